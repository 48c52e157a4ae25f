#pragma once
// The per-family parsers of playback: each walks a list of device packets once, in order, turns
// them into points, hands every completed frame to the sink with its progress, ends with one
// final frame at progress 100 (the points since the last frame end, possibly none) and returns
// the number of frames before that final one. Every packet is checked to be as long as the
// header fields read from it; points that would lie past the end of their packet are not read.
// The packet headers and points are read by the live receivers' decoders (raxopacket.h,
// vimopacket.h, boxpacket.h, lpdecoder.h); where playback treats a packet differently, the
// parser says so at the place where it does.

#include "playbacksink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct LpPlaneBuffer;

// A parser of one family fed one packet at a time, in file order: a reader that streams its
// file hands each packet on as it comes and keeps nothing of the file behind it. The functions
// below run one over a list of packets.
class PacketParser {
public:
    explicit PacketParser(PlaybackSink &sink) : sink_(sink) {}
    virtual ~PacketParser() = default;
    PacketParser(const PacketParser &) = delete;
    PacketParser &operator=(const PacketParser &) = delete;

    // One packet; `progress` is where it lies in the file, below 100.
    virtual void packet(const uint8_t *data, size_t size, float progress) = 0;
    // The one final frame at progress 100 (the points since the last frame end, possibly none);
    // returns the number of frames before it.
    int finish();
    bool stopped() const { return sink_.stopped(); }

protected:
    // Ends the frame under way as a completed frame and counts it.
    void close_frame(float progress)
    {
        sink_.end_frame(progress);
        ++frames_;
    }
    PlaybackSink &sink_;
    int frames_ = 0;
};

// Each packet of the list in turn (with its place in the list as its progress) until the sink
// says stop, then the final frame; the frames before the final one.
int run_packet_parser(PacketParser &parser, const PacketView *packets, size_t n);

class RaxoPacketParser : public PacketParser {
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;

private:
    int last_ = 0;
    uint64_t last_stamp_ = 0;
    // A recording starts wherever the sensor's count stood: the first packet only sets it.
    bool first_ = true;
};

class VimoPacketParser : public PacketParser {
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;
};

class BoxPacketParser : public PacketParser {
public:
    using PacketParser::PacketParser;
    void packet(const uint8_t *data, size_t size, float progress) override;
};

// Keeps the highest plane type completed in *highest_type (reset to 0 at its start).
class FenkPacketParser : public PacketParser {
public:
    FenkPacketParser(PlaybackSink &sink, uint8_t *highest_type);
    ~FenkPacketParser() override;
    void packet(const uint8_t *data, size_t size, float progress) override;

private:
    uint8_t *highest_;
    std::unique_ptr<LpPlaneBuffer> plane_;
};

// Raxo-E and Raxo-S point packets (0x5A 0xA5, type 1, 13 or 14): u16 index at 7, u16 count at
// 16, frame flag at 20 (2 ends a frame), u64 stamp at 37, 10-byte points from 45. An index that
// is neither the previous one plus 1 nor 1 is reported; the packet is used all the same.
int parse_raxo_packets(const PacketView *packets, size_t n, PlaybackSink &sink);

// Vimo-E point packets (kind 0 or 1; 10 t + 36 bytes with t the u16 at 5; packed polar points
// from 36). A frame is emitted as soon as it holds more than 23040 points.
int parse_vimo_e_packets(const PacketView *packets, size_t n, PlaybackSink &sink);

// Algorithm-box "LHAB" point packets: count at byte 5, frame flag at 11, 13-byte points
// (float x, y, z, intensity byte) from 54. Packets without the "LHAB" magic are skipped, as the
// live receiver skips them.
int parse_box_packets(const PacketView *packets, size_t n, PlaybackSink &sink);

// Fenk-U packets, each decoded once from its start as an "LP" sub-package or "LH" reply. A
// frame is emitted when a plane completes whose type equals the highest type completed so far
// in the run (kept in *highest_type, reset to 0 at the start).
int parse_fenk_u_packets(const PacketView *packets, size_t n, PlaybackSink &sink,
                         uint8_t *highest_type);
