#pragma once
// What the playback scans hand to the parsers, and what the parsers report back. Kept free of
// QObject so that the scans and parsers can be driven from a plain (pointer, length) entry
// point: by PlaybackProc, by the fuzz targets and by the benchmarks alike.

#include "userpointdata.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One device packet: a view into a buffer that outlives the parse (the file contents, or the
// bytes of a capture), so cutting a 100 MB file into packets copies nothing.
struct PacketView {
    const uint8_t *data = nullptr;
    size_t size = 0;
};
using PacketViews = std::vector<PacketView>;

// Receives what a parser finds. PlaybackProc turns each call into its signals; the defaults
// drop everything but the frames. The contract is every family's: what one family's parser
// keeps between packets stays in that parser.
//
// The frame under way lives with the sink: a parser asks it for room for the points of each
// packet and decodes straight into that room, so a sink that keeps frames (FrameCache) can
// give memory of its own and every point is written once. By default the sink assembles the
// frame in a buffer of its own and hands it to frame() when it ends.
class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;

    // Room for `n` more points at the end of the frame under way, every point in its default
    // state (all fields 0); valid until the next grow() or end_frame().
    virtual UserPointData *grow(size_t n)
    {
        const size_t before = buffer_.size();
        buffer_.resize(before + n);
        return buffer_.data() + before;
    }
    // Room for `n` more points in the frame under way, taken at once: a reader that knows how
    // many points its frame will hold (a whole point file) says so before it grows it.
    virtual void reserve(size_t n) { buffer_.reserve(buffer_.size() + n); }
    // Gives back the last `n` points of the frame under way: room taken by grow() that the
    // parser left unfilled (points it dropped as unfit to be shown).
    virtual void shrink(size_t n) { buffer_.resize(buffer_.size() - std::min(n, buffer_.size())); }
    // Points in the frame under way.
    virtual size_t pending() const { return buffer_.size(); }
    // The frame under way from its first point (pending() of them): a reader whose points are
    // finished only once all of them are in (a point file, whose shift depends on the whole
    // cloud) works on them where they lie. Valid until the next grow() or end_frame().
    virtual UserPointData *pending_points() { return buffer_.data(); }
    // Ends the frame under way and starts the next one empty; progress below 100 except for
    // the one final frame of a parse.
    virtual void end_frame(float progress)
    {
        frame(buffer_, progress);
        buffer_.clear(); // the capacity stays: the next frame is assembled in the same memory
    }

    // A completed frame, handed on by the default end_frame().
    virtual void frame(const PointFrame &points, float progress) {}
    // What a parser has to say beside its frames, as the worker posts it (sig_data): `type` a
    // MsgType, `text` in the user's language. Each family says in its own words what it finds
    // wrong in a file (a packet out of order or of the wrong length, a fault the device
    // reported) and what the window takes from the file (the data type a frame was made of).
    virtual void report(int type, const QString &text) {}
    // A complete command reply found among a file's packets.
    virtual void command_reply(const uint8_t *data, size_t size) {}
    // True once nobody wants the rest of this parse: the parser stops walking its packets.
    virtual bool stopped() const { return false; }

protected:
    PointFrame buffer_; // the default frame under way
};

// Progress of the packet at zero-based position i of n: i * 100 / n in double precision,
// handed on as a float that always stays below 100 (100 marks the end of the file).
float playback_progress(size_t i, size_t n);
