#include "playbackscans.h"

#include "lhframe.h"
#include "logmanager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kDumpMagic[7] = {'L', 'H', 'L', 'O', 'G', 'H', 0x00};

// The smallest block a file system loses: every file system's blocks are whole sectors.
constexpr size_t kSectorSize = 512;

} // namespace

size_t trailing_zeros_start(const uint8_t *data, size_t size)
{
    size_t from = size;
    while (from > 0 && data[from - 1] == 0)
        --from;
    return from;
}

DumpScanner::DumpScanner(uint64_t file_size, uint64_t zeros_from) : size_(file_size), zeros_from_(zeros_from) {}

DumpScanner::~DumpScanner() = default;

size_t PacketScanner::wait_at(uint64_t p, size_t size, uint64_t at, bool last, size_t need)
{
    next_ = at + p;
    if (last) {
        done_ = true;
        return size;
    }
    want_ = need;
    return size_t(std::min<uint64_t>(p, size));
}

size_t DumpScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out)
{
    if (done_)
        return size;
    if (last) {
        // Where the file ends as read: it may have shrunk since its size was taken.
        size_ = at + size;
        zeros_from_ = std::min(zeros_from_, size_);
    }
    size_t p = 0;
    while (p + DUMP_HEADER_SIZE < size) {
        if (data[p] != 'L') {
            // Resynchronise quickly: only an "L" can start a record.
            const void *next = std::memchr(data + p + 1, 'L', size - p - 1);
            p = next != nullptr ? size_t(static_cast<const uint8_t *>(next) - data) : size;
            continue;
        }
        const uint8_t h = data[p + 7];
        if (std::memcmp(data + p, kDumpMagic, sizeof(kDumpMagic)) != 0 || h < DUMP_HEADER_SIZE) {
            ++p;
            continue;
        }
        const uint64_t length = rd_u16(data + p + 18);
        if (length == 0 && at + p + 18 >= zeros_from_) {
            // A header whose length, and all after it, is zeros: the zeros a power cut leaves
            // in blocks the file system never wrote, begun inside this header. Taken for an
            // empty record, its zeroed type would choose the parser of the whole file; an
            // empty record that the zeros merely follow would hold nothing to play either.
            tail(data, size, at, p);
            return size;
        }
        const bool cut = uint64_t(p) + h + length > size;
        if (cut && !last)
            return p; // the record goes on in the next part
        const int type = rd_u16(data + p + 16);
        if (last_type_ != DUMP_NO_RECORD && type != last_type_)
            one_type_ = false;
        last_type_ = type;
        if (cut) {
            cut_ = size - p;
            done_ = true;
            return size;
        }
        out.push_back({data + p + h, size_t(length)});
        whole_record(data + p + h, size_t(length), at + p + h);
        p += h + size_t(length);
        whole_end_ = at + p;
    }
    if (!last)
        return p;
    tail(data, size, at, p);
    return size;
}

void DumpScanner::whole_record(const uint8_t *payload, size_t length, uint64_t at)
{
    if (has_last_) {
        if (zeros_by_length_ == nullptr)
            zeros_by_length_.reset(new uint32_t[65536]());
        uint32_t &most = zeros_by_length_[last_length_];
        most = std::max(most, uint32_t(last_zeros_));
    }
    size_t zeros = 0;
    while (zeros < length && payload[length - 1 - zeros] == 0)
        ++zeros;
    has_last_ = true;
    last_at_ = at;
    last_length_ = length;
    last_zeros_ = zeros;
}

void DumpScanner::tail(const uint8_t *data, size_t size, uint64_t at, size_t p)
{
    done_ = true;
    if (cut_ != 0 || p >= size)
        return;
    // The loop leaves a tail of up to one header unexamined, or stops at the zeros: a record
    // begun there and cut off by the end of the file (a copy or a disk that ran out mid-record)
    // is told apart from stray bytes by its marker.
    const void *found = memmem(data + p, size - p, kDumpMagic, sizeof(kDumpMagic));
    if (found == nullptr)
        return;
    const size_t q = size_t(static_cast<const uint8_t *>(found) - data);
    const uint64_t left = size_ > at + q ? size_ - (at + q) : 0; // bytes of the file from the marker on
    if (size - q < std::min<uint64_t>(left, DUMP_HEADER_SIZE))
        return; // the file has shrunk since its size was taken: its end is not what it was
    const bool header_whole = left >= DUMP_HEADER_SIZE;
    const uint8_t h = left > 7 ? data[q + 7] : DUMP_HEADER_SIZE;
    if (h < DUMP_HEADER_SIZE)
        return;
    if (!header_whole || uint64_t(h) + rd_u16(data + q + 18) > left)
        cut_ = left;
    else if (uint64_t(h) + rd_u16(data + q + 18) == left)
        whole_end_ = size_; // an empty record closes the file
}

// The zeros at the end of the last whole record's payload, when they look like what a power cut
// leaves rather than like the record's own: 0 otherwise.
//
// A file system loses whole blocks: the file keeps its length and the blocks never written read
// back as zeros, from a block boundary to the end of the file. A record whose payload runs into
// such a block is played with a zero tail and looks whole. Its own data can end in zeros too (a
// point with no echo, a reserved field): the tail counts as a power cut's only when
// - the zeros that end the file begin inside the payload and run on over its end,
// - they reach over a sector boundary of the file before the record's end (a record that
//   merely ends where a lost block begins is whole), and
// - no earlier record of the same length ends in as many zeros: a device whose packets end in
//   zeros of their own says so in every packet of that kind.
uint64_t DumpScanner::zeroed_tail() const
{
    if (!has_last_ || last_length_ == 0)
        return 0;
    const uint64_t last_end = last_at_ + last_length_;
    if (zeros_from_ >= last_end)
        return 0;
    const uint64_t tail = last_end - std::max(zeros_from_, last_at_);
    const uint64_t boundary = (zeros_from_ + kSectorSize - 1) / kSectorSize * kSectorSize;
    if (boundary >= last_end)
        return 0;
    if (zeros_by_length_ != nullptr && zeros_by_length_[last_length_] >= tail)
        return 0;
    return tail;
}

int scan_dump_records(const uint8_t *data, size_t size, PacketViews &out, size_t *cut_tail, size_t *loose_tail,
                      size_t *zeroed_tail)
{
    reserve_packet_views(out, size);
    DumpScanner scanner(size, trailing_zeros_start(data, size));
    scanner.scan(data, size, 0, true, out);
    if (cut_tail != nullptr)
        *cut_tail = size_t(scanner.cut_tail());
    if (loose_tail != nullptr)
        *loose_tail = size_t(scanner.loose_tail());
    if (zeroed_tail != nullptr)
        *zeroed_tail = size_t(scanner.zeroed_tail());
    return scanner.last_type();
}
