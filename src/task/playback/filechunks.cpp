#include "filechunks.h"

#include "dirhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileChunks::FileChunks(size_t part_bytes) : part_(part_bytes) {}

FileChunks::~FileChunks()
{
    close();
}

bool FileChunks::open(const char *path)
{
    close();
    // A pipe swapped in for the file since it was chosen would hold the reader in open().
    fd_ = open_regular_file(path, &size_);
    if (fd_ < 0)
        return false;
    // One mapping for every slot. Huge pages only where they lie wholly inside the slots: the
    // rest of the last one would be memory nobody uses.
    const size_t slot = kFront + part_;
    const size_t used = slot * kSlots;
    memory_.reset(new HugeMapping(used));
    if (memory_->data() == nullptr) {
        memory_.reset();
        ::close(fd_);
        fd_ = -1;
        errno = ENOMEM;
        return false;
    }
    const size_t huge = used / kHugePageBytes * kHugePageBytes;
    if (memory_->size() > huge)
        ::madvise(memory_->data() + huge, memory_->size() - huge, MADV_NOHUGEPAGE);
    slots_.resize(kSlots);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot &s = slots_[i];
        s.memory = memory_->data() + i * slot;
        s.length = 0;
        s.full = false;
        s.end = false;
        s.error = 0;
    }
    produce_ = 0;
    consume_ = 0;
    held_ = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = cancelled_;
    }
    data_ = nullptr;
    length_ = 0;
    at_ = 0;
    last_ = false;
    spill_.clear();
    reader_ = std::thread([this] { readAhead(); });
    return true;
}

void FileChunks::cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        stop_ = true;
    }
    changed_.notify_all();
}

void FileChunks::close()
{
    if (reader_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    slots_.clear();
    memory_.reset();
    data_ = nullptr;
    length_ = 0;
    std::vector<uint8_t>().swap(spill_);
}

// Reads the file into the slots in turn, each as soon as the reader has given it back. What the
// file held when it was opened is read: a file that grows meanwhile (a recording still being
// written) is read as it was.
void FileChunks::readAhead()
{
    uint64_t done = 0;
    for (int first = 0;; ++first) {
        int i = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || (!slots_[produce_].full && produce_ != held_); });
            if (stop_)
                return;
            i = produce_;
        }
        Slot &s = slots_[size_t(i)];
        // The slot's memory is fresh with each file: given its pages in one call before its
        // first part, not fault by fault as the part is read into it.
        if (first < kSlots)
            ::madvise(s.memory, kFront + part_, MADV_POPULATE_WRITE);
        uint8_t *to = s.memory + kFront;
        size_t got = 0;
        int error = 0;
        bool end = false;
        while (got < part_) {
            if (done + got >= size_) {
                end = true;
                break;
            }
            const ssize_t r = ::read(fd_, to + got, size_t(std::min<uint64_t>(part_ - got, size_ - done - got)));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                error = errno;
                break;
            }
            if (r == 0) {
                end = true; // the file has shrunk since it was opened: it ends here
                break;
            }
            got += size_t(r);
        }
        done += got;
        end = end || done >= size_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            s.length = got;
            s.end = end;
            s.error = error;
            s.full = true;
            produce_ = (i + 1) % kSlots;
        }
        changed_.notify_all();
        if (end || error != 0)
            return;
    }
}

bool FileChunks::take(Slot **slot)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || slots_[consume_].full; });
    Slot &s = slots_[size_t(consume_)];
    if (!s.full || s.error != 0) {
        errno = s.full ? s.error : EINTR;
        return false;
    }
    *slot = &s;
    return true;
}

void FileChunks::hold()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_ >= 0)
            slots_[size_t(held_)].full = false; // back to the thread
        held_ = consume_;
        consume_ = (consume_ + 1) % kSlots;
    }
    changed_.notify_all();
}

bool FileChunks::next(size_t done, size_t want)
{
    done = std::min(done, length_);
    if (last_) {
        // Nothing follows: the reader only moves on.
        data_ += done;
        length_ -= done;
        at_ += done;
        return true;
    }
    const uint8_t *kept = data_ + done;
    const size_t keep = length_ - done;
    Slot *s = nullptr;
    if (!take(&s))
        return false;
    uint8_t *front = s->memory + kFront;
    if (keep <= kFront && keep + s->length >= want) {
        // What was kept goes in front of the part, which follows it without a copy.
        if (keep > 0)
            std::memmove(front - keep, kept, keep);
        spill_.clear();
        data_ = front - keep;
        length_ = keep + s->length;
        at_ += done;
        last_ = s->end;
        hold();
    } else {
        // More than the room in front (a line or record longer than it), or more than the part
        // brings: joined, each part copied once.
        std::vector<uint8_t> joined;
        joined.reserve(std::max(keep + s->length, std::min<uint64_t>(want, size_ - (at_ + done))));
        joined.insert(joined.end(), kept, kept + keep);
        for (;;) {
            joined.insert(joined.end(), front, front + s->length);
            last_ = s->end;
            hold();
            if (last_ || joined.size() >= want)
                break;
            if (!take(&s))
                return false;
            front = s->memory + kFront;
        }
        spill_.swap(joined);
        data_ = spill_.data();
        length_ = spill_.size();
        at_ += done;
    }
    // The file may have ended before the size it had when it was opened.
    if (last_)
        size_ = at_ + length_;
    return true;
}

size_t FileChunks::read_at(uint8_t *to, size_t size, uint64_t offset) const
{
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd_, to + got, size - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}

uint64_t FileChunks::trailing_zeros_start()
{
    uint8_t block[64 * 1024];
    uint64_t end = size_;
    while (end > 0) {
        const size_t n = size_t(std::min<uint64_t>(sizeof(block), end));
        if (read_at(block, n, end - n) != n)
            return size_;
        size_t k = n;
        while (k > 0 && block[k - 1] == 0)
            --k;
        if (k > 0)
            return end - n + k;
        end -= n;
    }
    return 0;
}
