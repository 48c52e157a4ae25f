#pragma once
// A file read front to back a part at a time into one buffer that is used again for every part:
// a reader that is done with the front of a part keeps the rest, and the next part follows it.
// Playing a file of 95 MB so needs a few megabytes of memory for its bytes, not 95.

#include <cstddef>
#include <cstdint>
#include <memory>

class FileChunks {
public:
    explicit FileChunks(size_t part_bytes = kPartBytes) : part_(part_bytes) {}
    ~FileChunks();
    static constexpr size_t kPartBytes = size_t(2) << 20;
    FileChunks(const FileChunks &) = delete;
    FileChunks &operator=(const FileChunks &) = delete;

    // Opens a regular file for reading; false (errno set) when it cannot be opened or is not a
    // regular file.
    bool open(const char *path);
    void close();
    int fd() const { return fd_; }
    // The file's size when it was opened, or where it ended if it has shrunk since.
    uint64_t size() const { return size_; }

    // Keeps the bytes of the current part from `done` on and reads on after them; false when
    // the file cannot be read (errno set). When none of a full part could be used (done = 0),
    // the next part is larger.
    bool next(size_t done);
    const uint8_t *data() const { return buffer_.get(); }
    size_t length() const { return length_; }
    // The file offset of data()[0].
    uint64_t at() const { return at_; }
    // True once the part reaches the end of the file.
    bool last() const { return read_ >= size_; }

    // Where the run of zero bytes that ends the file begins (size() when its last byte is not
    // 0), read backwards from its end; size() when that cannot be read.
    uint64_t trailing_zeros_start();

private:
    size_t part_;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t read_ = 0; // bytes of the file read so far
    uint64_t at_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t length_ = 0;
};
