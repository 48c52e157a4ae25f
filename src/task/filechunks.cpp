/*
 * Reads a regular file front to back into one growing buffer. next() drops the bytes the caller
 * has used, keeps the rest at the front and refills up to the buffer's capacity. The buffer grows
 * to the part size, or doubles when a full buffer could not be used at all. trailing_zeros_start
 * scans the file backwards with pread, which does not move the read position that next() relies
 * on.
 */
#include "filechunks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileChunks::~FileChunks()
{
    close();
}

bool FileChunks::open(const char *path)
{
    close();
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A file that is not regular reports ENODEV. The error is saved before close() so that the
        // caller sees it.
        const int error = S_ISREG(st.st_mode) ? errno : ENODEV;
        close();
        errno = error;
        return false;
    }
    size_ = uint64_t(st.st_size);
    read_ = 0;
    at_ = 0;
    length_ = 0;
    return true;
}

void FileChunks::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool FileChunks::next(size_t done)
{
    done = std::min(done, length_);
    // Stuck means a full buffer from which nothing was used. The buffer then doubles, for example
    // from 2 MiB to 4 MiB, so that a longer record can fit.
    const bool stuck = done == 0 && capacity_ > 0 && length_ == capacity_;
    if (done > 0) {
        std::memmove(buffer_.get(), buffer_.get() + done, length_ - done);
        length_ -= done;
        at_ += done;
    }
    const size_t want = std::max(part_, stuck ? 2 * capacity_ : capacity_);
    if (want > capacity_) {
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[want]);
        if (length_ > 0)
            std::memcpy(bigger.get(), buffer_.get(), length_);
        buffer_ = std::move(bigger);
        capacity_ = want;
    }
    // Reads until the buffer is full or the file's size is reached. A read interrupted by a signal
    // is retried.
    while (length_ < capacity_ && read_ < size_) {
        const size_t room = size_t(std::min<uint64_t>(capacity_ - length_, size_ - read_));
        const ssize_t r = ::read(fd_, buffer_.get() + length_, room);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0) {
            size_ = read_; // the file has shrunk since it was opened: it ends here
            break;
        }
        length_ += size_t(r);
        read_ += uint64_t(r);
    }
    return true;
}

uint64_t FileChunks::trailing_zeros_start()
{
    // Works backwards in 64 KiB blocks. For example, a 100-byte file whose last 10 bytes are zero
    // returns 90, and an all-zero file returns 0.
    uint8_t block[64 * 1024];
    uint64_t end = size_;
    while (end > 0) {
        const size_t n = size_t(std::min<uint64_t>(sizeof(block), end));
        ssize_t r;
        do
            r = ::pread(fd_, block, n, off_t(end - n));
        while (r < 0 && errno == EINTR);
        // A short or failed read gives size_, which treats the file as having no trailing zeros.
        if (r != ssize_t(n))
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
