#pragma once
// Playback of the Vimo-E point and status packets (vimopacket.h): a packet of the wrong length
// among the sensor's packets and every fault a status packet carries are said in the message
// log.

#include "playbackparsers.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

class VimoPacketParser : public PacketParser {
    // Its words are the playback worker's: they keep the worker's translations.
    Q_DECLARE_TR_FUNCTIONS(PlaybackProc)
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;

private:
    // What a packet says of the sensor: a wrong length (a, the length b expected), a mirror
    // fault (a) or a main motor fault (a, tenths).
    struct Said {
        enum Kind : uint8_t { Length, Mirror, Motor } kind;
        uint64_t a;
        uint64_t b;
    };
    void say(const Said &said);
    void tell(const Said &said);

    // A Vimo-E packet carries no mark of its own: any datagram whose first byte is 0 or 1 reads
    // as one, and other traffic as packets of the wrong length (or, now and then, as a status
    // packet). What such packets say is the sensor's only in a file that holds the sensor's
    // packets: until a packet of the right length with points has come, it is kept, and told in
    // its order when one comes. A file without one holds no Vimo-E point, and its end report
    // says so in one line, as it does for every model.
    bool sensorSeen_ = false;
    std::vector<Said> kept_;
};

// Vimo-E point packets (kind 0 or 1; 10 t + 36 bytes with t the u16 at 5; packed polar points
// from 36). A frame is emitted as soon as it holds more than 23040 points.
int parse_vimo_e_packets(const PacketView *packets, size_t n, PlaybackSink &sink);
