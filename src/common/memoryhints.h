#pragma once
// Hints to the kernel and the allocator for the large buffers playback and the sessions fill.

#include <cstddef>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and the pages fault in as written
#endif

// A large buffer about to be filled front to back: transparent huge pages spare most of its
// page faults (a 95 MB file would otherwise take some 24000 of them). A hint only: nothing
// changes where the kernel does not take it.
inline void advise_huge_pages(void *data, size_t size)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (size < 4 * kHuge)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// Anonymous memory of at least `size` bytes (rounded up to whole huge pages) that starts on a
// huge-page boundary, with the huge-page hint: the kernel backs only aligned 2 MiB ranges with
// huge pages, and only whole ones can be given back without splitting them first. Null when the
// system has no memory to map; give it back with munmap(p, huge_page_size(size)).
constexpr size_t kHugePageBytes = size_t(2) << 20;
inline size_t huge_page_size(size_t size)
{
    return (size + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}
inline uint8_t *map_huge_aligned(size_t size)
{
    const size_t rounded = huge_page_size(size > 0 ? size : 1);
    // One huge page more than needed, cut on a huge-page boundary.
    const size_t span = rounded + kHugePageBytes;
    void *raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(uintptr_t(kHugePageBytes) - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const uintptr_t tail = start + span - (aligned + rounded);
    if (tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + rounded), tail);
    // A hint: where the kernel has no huge pages to give, the memory works with small ones.
    ::madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t *>(aligned);
}

// Memory of map_huge_aligned, given back when it goes.
class HugeMapping {
public:
    HugeMapping() = default;
    explicit HugeMapping(size_t size) : size_(huge_page_size(size > 0 ? size : 1)), base_(map_huge_aligned(size_)) {}
    ~HugeMapping()
    {
        if (base_ != nullptr)
            ::munmap(base_, size_);
    }
    HugeMapping(const HugeMapping &) = delete;
    HugeMapping &operator=(const HugeMapping &) = delete;
    // Null when the system had no memory to map.
    uint8_t *data() const { return base_; }
    size_t size() const { return size_; }

private:
    size_t size_ = 0;
    uint8_t *base_ = nullptr;
};

// A large buffer whose contents are no longer needed, kept for the next fill: the kernel may
// take its pages back whenever it is short of memory, and until it does, the next fill writes
// into memory that is already there (no fault, no zeroing). A hint only, like the one above.
inline void release_lazily(void *data, size_t size)
{
    constexpr uintptr_t kPage = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_FREE);
}

// Gives the memory the allocator holds free back to the system. The frames of a session are
// copied on the receivers' threads and freed on the GUI thread, so the allocator keeps what they
// used in the receivers' arenas after the session has ended; a session's end is when that is
// worth the walk over them.
inline void return_free_memory()
{
    ::malloc_trim(0);
}
