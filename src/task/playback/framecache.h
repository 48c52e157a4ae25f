#pragma once
// The frames of a played file, kept for stepping through them: the playback session's frame
// cache, into which the playback worker decodes every point once.
//
// A 95 MB capture gives some 200 MB of frames. Kept as one heap vector per frame, every page of
// them is faulted in one 4 KiB page at a time (tens of microseconds each on some virtual
// machines: more than everything else caching costs together), and each frame is written twice,
// by the decoder and by the copy into the cache. Here they lie back to back in large blocks that
// the kernel backs with transparent huge pages, filled a few megabytes ahead of the writer in one
// call each (no fault per page), and the worker decodes straight into them.
//
// Frames are written through a Writer: the playback worker's, on its thread, decoding a file;
// or one made for a single copy (append), as a frame handed over by value is kept. Each writer
// has its frame under way, its block and the pages filled ahead of it to itself; what writers
// share (the frames committed, the blocks, the generation) is behind the cache's lock. So a copy
// appended on the GUI thread can never write where the worker writes: it takes the last block
// only when no writer is filling it, and a fresh one otherwise. The frames committed can be read
// from any thread meanwhile.
//
// clear() may come from another thread while a writer is still at work: what the writer commits
// afterwards is dropped (it belongs to the generation the writer began in), so the frames of a
// request the window has left never enter the cache.
//
// clear() gives the memory of the frames back (the next file may be much smaller, and a live
// session needs none of it). A frame handed out by frame() keeps the block it lies in: it stays
// valid, and unchanged, until it is dropped, whatever the cache does meanwhile.

#include "frameref.h"
#include "userpointdata.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class FrameCache {
public:
    // Blocks of `block_bytes` (rounded up to whole huge pages); a frame larger than that gets a
    // block of its own size.
    explicit FrameCache(size_t block_bytes = kBlockBytes);
    ~FrameCache();
    static constexpr size_t kBlockBytes = size_t(64) << 20;
    // How far ahead of the writer a block is given its pages.
    static constexpr size_t kAheadBytes = size_t(8) << 20;
    FrameCache(const FrameCache &) = delete;
    FrameCache &operator=(const FrameCache &) = delete;

    // Frames kept, and the points of frame k (0 when k is out of range).
    size_t size() const;
    size_t points(size_t k) const;
    // Frame k, valid for as long as the reference lives; empty when k is out of range.
    FrameRef frame(size_t k) const;
    // Points of all frames kept.
    size_t total_points() const;

    // Forgets every frame, and the frame a writer has under way; the memory goes back to the
    // system once no frame handed out lies in it.
    void clear();
    // Keeps every frame, but no writer begun before takes any more: what such a writer commits
    // from now on is dropped, as after clear(). A file left part-read keeps the frames it had.
    void seal();

    // Keeps a copy of `n` points as the next frame, through a writer of its own; nothing for
    // n = 0.
    void append(const UserPointData *points, size_t n);
    void append(const PointFrame &frame) { append(frame.data(), frame.size()); }

    class Writer;

    // Bytes of memory the cache holds (mapped, not necessarily resident).
    size_t reserved_bytes() const;

private:
    struct Block;
    struct Entry {
        size_t block; // index into blocks_
        const UserPointData *data;
        size_t points;
    };
    class Filler;
    std::shared_ptr<Block> map_block(size_t bytes) const;

    const size_t block_bytes_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Block>> blocks_; // of the frames of this generation
    std::vector<Entry> frames_;
    size_t total_points_ = 0;
    uint64_t generation_ = 0;
};

// One writer of frames, in place: grow() gives room for `n` more points at the end of the frame
// under way, every point in its default state (all fields 0), valid until the next grow() or
// commit(); commit() keeps the frame under way as the next frame when the cache has not been
// cleared since the writer began, and starts the next frame either way (a frame without points
// is not kept). Its end gives back what was filled ahead and not used. A writer is used by one
// thread at a time; the cache outlives it.
class FrameCache::Writer {
public:
    explicit Writer(FrameCache &cache);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    UserPointData *grow(size_t n);
    // Room for `n` more points in the frame under way from now on, so that a frame whose size
    // the writer knows (a whole point file) is never moved to a bigger block half-way.
    void reserve(size_t n);
    // Gives back the last `n` points of the frame under way (room a parser took and did not
    // fill); at most what is pending.
    void shrink(size_t n) { pending_ -= n < pending_ ? n : pending_; }
    size_t pending() const { return pending_; }
    // The frame under way from its first point; valid until the next grow() or commit().
    UserPointData *pending_points();
    bool commit();
    // The writer starts over: every frame of the cache is forgotten, as a clear() forgets them,
    // and the writer's further frames are kept. False, with nothing changed, when the cache has
    // been cleared since the writer began: it stays one whose frames are dropped.
    bool restart();

private:
    // Room for `need_points` at the start of a block after the current one (or a fresh one in
    // its place when it is too small), with the frame under way moved there.
    void move_pending(size_t need_points);
    // The writer has reached `end` of its block: the pages ahead of it are asked for.
    void fill_ahead(size_t end);
    // Lets go of the current block (under the cache's lock): another writer may fill it on.
    void release_block();
    // How far a block has its pages, once nothing fills it ahead any more; and the setter.
    size_t stop_filling(Block &b);
    void set_filled(Block &b, size_t to);
    friend class FrameCache;

    FrameCache &cache_;
    uint64_t generation_ = 0;
    // The block the writer fills, its own reference: a clear() that drops the block from the
    // cache leaves it to the writer until the writer is done.
    std::shared_ptr<Block> cur_;
    size_t cur_index_ = 0;  // its index in the cache's blocks (for this generation)
    size_t cur_offset_ = 0; // where the frame under way starts in it
    size_t pending_ = 0;
    size_t asked_ = 0;               // how far the current block's pages are asked for
    bool ahead_ = true;              // pages are filled ahead of the writer (not for a single copy)
    std::unique_ptr<Filler> filler_; // made when first asked for pages
};
