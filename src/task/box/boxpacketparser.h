#pragma once
// Playback of the algorithm box's "LHAB" point packets (boxpacket.h).

#include "playbackparsers.h"

#include <cstddef>
#include <cstdint>

class BoxPacketParser : public PacketParser {
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;
};

// Algorithm-box "LHAB" point packets: count at byte 5, frame flag at 11, 13-byte points
// (float x, y, z, intensity byte) from 54. Packets without the "LHAB" magic are skipped, as the
// live receiver skips them.
int parse_box_packets(const PacketView *packets, size_t n, PlaybackSink &sink);
