#include "framecache.h"

#include "memoryhints.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <thread>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
constexpr size_t kPoint = sizeof(UserPointData);

size_t round_up(size_t v, size_t to)
{
    return (v + to - 1) / to * to;
}

} // namespace

struct FrameCache::Block {
    explicit Block(size_t bytes) : memory(bytes), base(memory.data()), size(memory.size()) {}
    HugeMapping memory;
    uint8_t *const base;
    const size_t size;
    size_t used = 0;   // bytes ever handed out: beyond them the block is still all zero
    size_t filled = 0; // bytes given their pages ahead of the writer (the filler's lock)
    // The cache's lock: where its last frame committed ends, and whether a writer fills it now.
    size_t committed = 0;
    bool writing = false;
};

// Gives the writer's block its pages ahead of the writer, on a thread of its own. Each call for
// a few megabytes costs a fraction of the faults page by page, and the pages are huge where the
// kernel has them; beside the decoder, their zeroing costs the decoder nothing.
class FrameCache::Filler {
public:
    ~Filler()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    // Pages for `block` up to `to`, in the background.
    void ask(const std::shared_ptr<Block> &block, size_t to)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        block_ = block;
        target_ = to;
        wake_.notify_one();
    }
    // Asks for nothing more and waits for what is under way; returns how far `block` was
    // given its pages.
    size_t stop(const Block &block)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        block_.reset();
        target_ = 0;
        idle_.wait(lock, [this] { return !busy_; });
        return block.filled;
    }
    // How far the writer knows a block to have its pages: what it gave back, or what it wrote
    // itself (the frame it moved into a fresh block).
    void set_filled(Block &block, size_t to)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        block.filled = to;
    }

private:
    static constexpr size_t kStep = size_t(2) << 20;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || (block_ != nullptr && block_->filled < target_); });
            if (quit_)
                return;
            const std::shared_ptr<Block> b = block_;
            const size_t from = b->filled;
            const size_t to = std::min(target_, from + kStep);
            busy_ = true;
            lock.unlock();
            ::madvise(b->base + from, to - from, MADV_POPULATE_WRITE);
            lock.lock();
            b->filled = std::max(b->filled, to);
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::shared_ptr<Block> block_;
    size_t target_ = 0;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

// 64 MiB: large enough that a whole file's frames take a few blocks, small enough that the
// unused end of the last block (mapped, but never touched, so never resident) stays small beside
// them.
FrameCache::FrameCache(size_t block_bytes) : block_bytes_(std::max(block_bytes, kHugePage)) {}

FrameCache::~FrameCache() = default;

std::shared_ptr<FrameCache::Block> FrameCache::map_block(size_t bytes) const
{
    auto b = std::make_shared<Block>(std::max(bytes, block_bytes_));
    if (b->base == nullptr)
        throw std::bad_alloc();
    return b;
}

size_t FrameCache::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

size_t FrameCache::points(size_t k) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return k < frames_.size() ? frames_[k].points : 0;
}

FrameRef FrameCache::frame(size_t k) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (k >= frames_.size())
        return FrameRef();
    const Entry &e = frames_[k];
    return FrameRef(blocks_[e.block], e.data, e.points);
}

size_t FrameCache::total_points() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return total_points_;
}

size_t FrameCache::reserved_bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const std::shared_ptr<Block> &b : blocks_)
        n += b->size;
    return n;
}

void FrameCache::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
    blocks_.clear();
    total_points_ = 0;
    ++generation_;
}

void FrameCache::seal()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
}

void FrameCache::append(const UserPointData *points, size_t n)
{
    if (points == nullptr || n == 0)
        return;
    Writer writer(*this);
    writer.ahead_ = false; // one frame, written at once: nothing to fill ahead of it
    std::memcpy(static_cast<void *>(writer.grow(n)), points, n * kPoint);
    writer.commit();
}

// ---- a writer ----

FrameCache::Writer::Writer(FrameCache &cache) : cache_(cache)
{
    std::lock_guard<std::mutex> lock(cache_.mutex_);
    generation_ = cache_.generation_;
    // Goes on after the last frame committed (a writer of frames one by one), unless another
    // writer fills that block now: then the first grow() takes a fresh one.
    if (!cache_.blocks_.empty() && !cache_.blocks_.back()->writing) {
        cur_ = cache_.blocks_.back();
        cur_->writing = true;
        cur_index_ = cache_.blocks_.size() - 1;
        cur_offset_ = cur_->committed;
    }
}

FrameCache::Writer::~Writer()
{
    pending_ = 0;
    if (cur_ == nullptr)
        return;
    // What was given pages ahead and not written goes back at once: the next file may be
    // smaller, and a live session needs none of it.
    Block &b = *cur_;
    const size_t filled = std::max(stop_filling(b), round_up(b.used, kPage));
    const size_t keep = round_up(cur_offset_, kPage);
    if (filled > keep) {
        ::madvise(b.base + keep, filled - keep, MADV_DONTNEED);
        set_filled(b, keep);
        b.used = std::min(b.used, keep);
    }
    release_block();
}

size_t FrameCache::Writer::stop_filling(Block &b)
{
    // Without a filler of its own nobody else fills the block while the writer has it.
    return filler_ != nullptr ? filler_->stop(b) : b.filled;
}

void FrameCache::Writer::set_filled(Block &b, size_t to)
{
    if (filler_ != nullptr)
        filler_->set_filled(b, to);
    else
        b.filled = to;
}

void FrameCache::Writer::release_block()
{
    std::lock_guard<std::mutex> lock(cache_.mutex_);
    cur_->writing = false;
    // Cleared meanwhile, the block goes once nothing else holds it.
    cur_.reset();
}

void FrameCache::Writer::fill_ahead(size_t end)
{
    if (!ahead_ || end + kAheadBytes / 2 <= asked_)
        return; // asked far enough ahead already: no lock per packet
    asked_ = std::min(cur_->size, round_up(end + kAheadBytes, kHugePage));
    if (filler_ == nullptr)
        filler_.reset(new Filler);
    filler_->ask(cur_, asked_);
}

void FrameCache::Writer::move_pending(size_t need_points)
{
    const size_t need = need_points * kPoint;
    // The old block stays mapped until the frame under way has moved out of it.
    const std::shared_ptr<Block> old = cur_;
    const uint8_t *from = pending_ > 0 ? old->base + cur_offset_ : nullptr;
    std::shared_ptr<Block> fresh = cache_.map_block(need);
    if (from != nullptr) {
        std::memcpy(fresh->base, from, pending_ * kPoint);
        fresh->used = pending_ * kPoint;
        set_filled(*fresh, round_up(fresh->used, kPage));
    }
    if (old != nullptr)
        stop_filling(*old);
    asked_ = 0;
    std::lock_guard<std::mutex> lock(cache_.mutex_);
    fresh->writing = true;
    if (old != nullptr)
        old->writing = false;
    if (generation_ == cache_.generation_) {
        // A frame that filled a block of its own from the start takes a bigger one in its
        // place; any other goes on to the next.
        const bool replaces = old != nullptr && cur_offset_ == 0 && cur_index_ < cache_.blocks_.size()
                              && cache_.blocks_[cur_index_] == old && old->committed == 0;
        if (replaces) {
            cache_.blocks_[cur_index_] = fresh;
        } else {
            cache_.blocks_.push_back(fresh);
            cur_index_ = cache_.blocks_.size() - 1;
        }
    }
    // A writer the cache was cleared under keeps its block to itself: nothing of it is kept.
    cur_ = std::move(fresh);
    cur_offset_ = 0;
}

UserPointData *FrameCache::Writer::grow(size_t n)
{
    const size_t need = (pending_ + n) * kPoint;
    if (cur_ == nullptr || cur_offset_ + need > cur_->size)
        move_pending(pending_ + n);
    Block &b = *cur_;
    uint8_t *room = b.base + cur_offset_ + pending_ * kPoint;
    // Default points are all zero bytes. Memory the kernel has just mapped is zero already:
    // only what an earlier frame used is cleared, so each new page is written once.
    const size_t begin = size_t(room - b.base);
    const size_t end = begin + n * kPoint;
    if (begin < b.used)
        std::memset(room, 0, std::min(end, b.used) - begin);
    b.used = std::max(b.used, end);
    fill_ahead(end);
    pending_ += n;
    return reinterpret_cast<UserPointData *>(room);
}

UserPointData *FrameCache::Writer::pending_points()
{
    return cur_ != nullptr ? reinterpret_cast<UserPointData *>(cur_->base + cur_offset_) : nullptr;
}

void FrameCache::Writer::reserve(size_t n)
{
    if (cur_ == nullptr || cur_offset_ + (pending_ + n) * kPoint > cur_->size)
        move_pending(pending_ + n);
}

bool FrameCache::Writer::commit()
{
    std::lock_guard<std::mutex> lock(cache_.mutex_);
    const size_t n = pending_;
    pending_ = 0;
    if (n == 0 || generation_ != cache_.generation_ || cur_ == nullptr)
        return false; // the space is used again by the next frame
    const auto *first = reinterpret_cast<const UserPointData *>(cur_->base + cur_offset_);
    cache_.frames_.push_back({cur_index_, first, n});
    cache_.total_points_ += n;
    cur_offset_ += n * kPoint;
    cur_->committed = cur_offset_;
    return true;
}

bool FrameCache::Writer::restart()
{
    std::lock_guard<std::mutex> lock(cache_.mutex_);
    if (generation_ != cache_.generation_)
        return false;
    cache_.frames_.clear();
    cache_.blocks_.clear();
    cache_.total_points_ = 0;
    generation_ = ++cache_.generation_;
    if (cur_ != nullptr) {
        stop_filling(*cur_);
        cur_->writing = false;
    }
    cur_.reset();
    asked_ = 0;
    cur_index_ = 0;
    cur_offset_ = 0;
    pending_ = 0;
    return true;
}
