#pragma once
// A file read front to back a part at a time: a reader that is done with the front of a part
// keeps the rest, and the next part follows it. Playing a file of 95 MB so needs a few megabytes
// of memory for its bytes, not 95. A thread of its own reads the next parts while the reader
// works on the one it has: copying a file out of the system's cache costs about as much as
// decoding it, and the two go side by side.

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
    // Stops reading (at once, whatever is read ahead) and closes the file.
    void close();
    // The file's size when it was opened, or where it ended if it has shrunk since.
    uint64_t size() const { return size_; }

    // Keeps the bytes of the current part from `done` on and follows them with the next part;
    // false when the file cannot be read (errno set). When none of a full part could be used
    // (done = 0), what follows is at least as long again.
    bool next(size_t done);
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

private:
    // A part read ahead, with room in front for what the reader kept of the part before.
    struct Slot {
        std::unique_ptr<uint8_t[]> memory;
        size_t length = 0; // bytes read, after the room in front
        bool full = false; // read, waiting for the reader
        bool end = false;  // the file ends with it
        int error = 0;     // the read failed (errno)
    };
    static constexpr size_t kFront = size_t(256) << 10;
    static constexpr int kSlots = 3;

    void readAhead();
    // Waits for the next slot read; false after an error.
    bool take(Slot **slot);

    size_t part_;
    int fd_ = -1;
    uint64_t size_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_;
    bool stop_ = false;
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
