#pragma once
// A file read front to back a part at a time: a reader that is done with the front of a part
// keeps the rest, and the next part follows it. Playing a file of 95 MB so needs a few megabytes
// of memory for its bytes, not 95. A thread of its own reads the next parts while the reader
// works on the one it has: copying a file out of the system's cache costs about as much as
// decoding it, and the two go side by side.
//
// The memory of the parts is taken at open() and given back at close(): a program that has
// played a file keeps none of it. It is one mapping backed by huge pages where the kernel has
// them, so that taking it anew for each file costs a few faults, not one per 4 KiB page.

#include "memoryhints.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FileChunks {
public:
    explicit FileChunks(size_t part_bytes = kPartBytes);
    ~FileChunks();
    static constexpr size_t kPartBytes = size_t(2) << 20;
    FileChunks(const FileChunks &) = delete;
    FileChunks &operator=(const FileChunks &) = delete;

    // Opens a regular file for reading and starts reading it; false (errno set) when it cannot
    // be opened or is not a regular file.
    bool open(const char *path);
    // Stops reading (at once, whatever is read ahead), closes the file and gives the memory of
    // the parts back.
    void close();
    // From any thread: the read under way, and any later one, fails at its next part (errno
    // EINTR). The reader still closes.
    void cancel();
    // The file's size when it was opened; once the last part is in hand (last()), where the file
    // ended, if it has shrunk since.
    uint64_t size() const { return size_; }

    // Keeps the bytes of the current part from `done` on and follows them with the next part;
    // false when the file cannot be read (errno set). When none of a full part could be used
    // (done = 0), what follows is at least as long again. With `want`, the bytes in hand from
    // `done` on are at least that many, or all the file has left: a record longer than a part
    // is joined in one go.
    bool next(size_t done, size_t want = 0);
    const uint8_t *data() const { return data_; }
    size_t length() const { return length_; }
    // The file offset of data()[0].
    uint64_t at() const { return at_; }
    // True once the part reaches the end of the file.
    bool last() const { return last_; }

    // Up to `size` bytes from `offset`, read apart from the parts (the header of a file); how
    // many came.
    size_t read_at(uint8_t *to, size_t size, uint64_t offset) const;
    // Where the run of zero bytes that ends the file begins (size() when its last byte is not
    // 0), read backwards from its end; size() when that cannot be read.
    uint64_t trailing_zeros_start();

    // Bytes of memory the parts hold (mapped, not necessarily resident): none once closed.
    size_t reserved_bytes() const { return (memory_ != nullptr ? memory_->size() : 0) + spill_.capacity(); }

private:
    // A part read ahead, with room in front for what the reader kept of the part before.
    struct Slot {
        uint8_t *memory = nullptr; // the room in front, then the part
        size_t length = 0;         // bytes read, after the room in front
        bool full = false;         // read, waiting for the reader
        bool end = false;          // the file ends with it
        int error = 0;             // the read failed (errno)
    };
    static constexpr size_t kFront = size_t(256) << 10;
    static constexpr int kSlots = 3;

    void readAhead();
    // Waits for the next slot read; false after an error.
    bool take(Slot **slot);
    // The slot taken is the one in hand now; the one before goes back to the reading thread.
    void hold();

    size_t part_;
    int fd_ = -1;
    uint64_t size_ = 0;
    std::unique_ptr<HugeMapping> memory_; // every slot's, while a file is open

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_;
    bool stop_ = false;
    bool cancelled_ = false;
    std::vector<Slot> slots_;
    int produce_ = 0; // the slot the thread reads into next
    int consume_ = 0; // the slot the reader takes next
    int held_ = -1;   // the slot the reader works in

    // The reader's view: in a slot, or in `spill_` when what it kept does not fit in front of
    // the next slot.
    const uint8_t *data_ = nullptr;
    size_t length_ = 0;
    uint64_t at_ = 0;
    bool last_ = false;
    std::vector<uint8_t> spill_;
};
