#pragma once
// Playback of the Raxo-E and Raxo-S point packets (raxopacket.h): the packet index is checked
// for continuity, and a gap is said in the message log.

#include "playbackparsers.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

class RaxoPacketParser : public PacketParser {
    // Its words are the playback worker's: they keep the worker's translations.
    Q_DECLARE_TR_FUNCTIONS(PlaybackProc)
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;

private:
    int last_ = 0;
    uint64_t last_stamp_ = 0;
    // A recording starts wherever the sensor's count stood: the first packet only sets it.
    bool first_ = true;
};

// Raxo-E and Raxo-S point packets (0x5A 0xA5, type 1, 13 or 14): u16 index at 7, u16 count at
// 16, frame flag at 20 (2 ends a frame), u64 stamp at 37, 10-byte points from 45. An index that
// is neither the previous one plus 1 nor 1 is reported; the packet is used all the same.
int parse_raxo_packets(const PacketView *packets, size_t n, PlaybackSink &sink);
