#pragma once
// Playback of the Vimo-E point and status packets (vimopacket.h): a packet of the wrong length
// and every fault a status packet carries are said in the message log.

#include "playbackparsers.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

class VimoPacketParser : public PacketParser {
    // Its words are the playback worker's: they keep the worker's translations.
    Q_DECLARE_TR_FUNCTIONS(PlaybackProc)
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;
};

// Vimo-E point packets (kind 0 or 1; 10 t + 36 bytes with t the u16 at 5; packed polar points
// from 36). A frame is emitted as soon as it holds more than 23040 points.
int parse_vimo_e_packets(const PacketView *packets, size_t n, PlaybackSink &sink);
