#pragma once
// What the per-family parsers of playback share: each walks a list of device packets once, in
// order, turns them into points, hands every completed frame to the sink with its progress, ends
// with one final frame at progress 100 (the points since the last frame end, possibly none) and
// returns the number of frames before that final one. Every packet is checked to be as long as
// the header fields read from it; points that would lie past the end of their packet are not
// read. The packet headers and points are read by the live receivers' decoders (raxopacket.h,
// vimopacket.h, boxpacket.h, lpdecoder.h); where playback treats a packet differently, the
// parser says so at the place where it does. Each family's parser lives in files of its own
// (raxopacketparser.h, vimopacketparser.h, boxpacketparser.h, fenkpacketparser.h) and is made by
// its model's row (devicemodels.h).

#include "playbacksink.h"

#include <cstddef>
#include <cstdint>

// A parser of one family fed one packet at a time, in file order: a reader that streams its
// file hands each packet on as it comes and keeps nothing of the file behind it. The functions
// of each family run one over a list of packets.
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
