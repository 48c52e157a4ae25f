#include "playbackscans.h"

#include "lhframe.h"
#include "logmanager.h"
#include "lpdecoder.h"
#include "lpsubpackage.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kDumpMagic[7] = {'L', 'H', 'L', 'O', 'G', 'H', 0x00};

// The smallest block a file system loses: every file system's blocks are whole sectors.
constexpr size_t kSectorSize = 512;

} // namespace

namespace {

// Room for the packets of a file of `size` bytes: device packets are hundreds of bytes or more,
// so the list rarely outgrows this (its untouched end costs nothing), and a long list is not
// copied again and again as it grows.
void reserve_views(PacketViews &out, size_t size)
{
    out.reserve(out.size() + size / 256 + 16);
}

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

int scan_dump_records(const uint8_t *data, size_t size, PacketViews &out, size_t *cut_tail,
                      size_t *loose_tail, size_t *zeroed_tail)
{
    reserve_views(out, size);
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


// The loop of the raw scans: `step(p)` at each place with more than `Look` bytes from it in hand
// moves p on (past the bytes in hand, for a skip), or says how many bytes from p it needs to go
// on; the scan then waits for them with the next part, or ends at the end of the file.
template <size_t Look, typename Step>
size_t PacketScanner::steps(const uint8_t *data, size_t size, uint64_t at, bool last, Step step)
{
    uint64_t p = 0;
    if (!resume(at, &p))
        return size;
    while (p + Look < size) {
        const size_t need = step(p);
        if (need > 0)
            return wait_at(p, size, at, last, need);
    }
    return wait_at(p, size, at, last);
}

template <>
size_t RawRaxoScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &)
{
    return steps<6>(data, size, at, last, [&](uint64_t &p) -> size_t {
        switch (data[p + 3]) {
        case 1: {
            if (p + 18 > size)
                return 18;
            const size_t n = size_t(rd_u16(data + p + 16)) * 10 + 45;
            if (p + n > size)
                return n;
            out.push_back({data + p, n});
            p += n + 1;
            return 0;
        }
        case 4:
            p += 52;
            return 0;
        case 8:
            if (p + 13 > size)
                return 13;
            p += rd_u16(data + p + 11) != 0 ? 391 : 139;
            return 0;
        default:
            p += 1;
            return 0;
        }
    });
}

template <>
size_t RawVimoScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &)
{
    return steps<12>(data, size, at, last, [&](uint64_t &p) -> size_t {
        const uint8_t b0 = data[p];
        const uint8_t b1 = data[p + 1];
        if (b0 == 0xFA && b1 == 0x88) {
            p += 521;
        } else if (b0 == 'L' && b1 == 'H') {
            p += size_t(rd_u16(data + p + 6)) + 13;
        } else if ((b0 == 0 || b0 == 1) && b1 == 0x24) {
            const size_t n = rd_u16(data + p + 5);
            const size_t length = 10 * n + 36;
            if (p + length > size)
                return length;
            if (n == 128) {
                out.push_back({data + p, length});
                p += length + 1;
            } else {
                p += 2;
            }
        } else {
            p += 1;
        }
        return 0;
    });
}

template <>
size_t RawBoxScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &)
{
    return steps<12>(data, size, at, last, [&](uint64_t &p) -> size_t {
        if (data[p] == 'L' && data[p + 1] == 'H') {
            p += size_t(rd_u16(data + p + 6)) + 13;
            return 0;
        }
        if (data[p] == 'L' && data[p + 1] == 'M') {
            p += 113;
            return 0;
        }
        const uint16_t marker = rd_u16(data + p);
        if (marker == 30 || marker == 60 || marker == 90) {
            if (p + 54 > size)
                return 54;
            out.push_back({data + p, 54});
            p += 55;
            return 0;
        }
        p += 1;
        return 0;
    });
}

template <>
size_t UdppScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &)
{
    constexpr size_t kPacket = 1316;
    return steps<12>(data, size, at, last, [&](uint64_t &p) -> size_t {
        if (std::memcmp(data + p, "udpp", 4) != 0) {
            ++p;
            return 0;
        }
        const uint64_t c = rd_u32(data + p + 4);
        if (c != kPacket) {
            p += 8 + c + 1;
            return 0;
        }
        if (p + 8 + kPacket > size)
            return 8 + kPacket;
        out.push_back({data + p + 8, kPacket});
        p += 8 + kPacket + 1;
        return 0;
    });
}

void scan_udpp_records(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_views(out, size);
    UdppScanner scanner;
    PlaybackSink none;
    scanner.scan(data, size, 0, true, out, none);
}

void split_lp_stream(const uint8_t *data, size_t size, PacketViews &out, PlaybackSink &sink)
{
    LpStreamScanner scanner(size);
    scanner.scan(data, size, 0, true, out, sink);
}

LpStreamScanner::LpStreamScanner(uint64_t file_size) : size_(file_size), plane_(new LpPlaneBuffer) {}

LpStreamScanner::~LpStreamScanner() = default;

size_t LpStreamScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out,
                             PlaybackSink &sink)
{
    uint64_t from = 0;
    if (!resume(at, &from))
        return size;
    if (last)
        size_ = at + size; // where the file ends as read
    // Offsets inside the decoder are ints: a playback file is far below 2 GB.
    const size_t s = std::min<size_t>(size, size_t(INT_MAX));
    size_t q = size_t(std::min<uint64_t>(from, s));
    for (;;) {
        int consumed = 0;
        const int r = decode_lp_packet(int(s - q), reinterpret_cast<const char *>(data + q), plane_.get(),
                                       &consumed, nullptr);
        if (r == LP_NO_MORE) {
            // No tag with its 12 bytes in what is in hand. The next sub-package or reply is handed
            // on with every byte since the last one (the whole file's split does so): all of it
            // is kept, and the next bytes in hand are at least twice as many.
            return wait_at(last ? s : q, size, at, last, 2 * (s - q) + LP_SCAN_MIN);
        }
        if (r == LP_NEED_MORE && !last) {
            // The tag found needs more than is in hand: when the file holds that much, it comes
            // whole with the next part; what the file cannot hold is decided as at its end.
            const size_t tag = q + size_t(consumed) - 1;
            uint64_t need = 0;
            if (data[tag + 1] == 'H')
                need = lp_sum_frame_end(data, tag) - tag;
            else
                need = s - tag < LP_PREFIX_SIZE ? LP_PREFIX_SIZE : uint64_t(rd_u32(data + tag + 12)) + LP_OVERHEAD;
            if (at + tag + need <= size_)
                return wait_at(q, size, at, last, size_t(tag - q + need));
        }
        if ((r >= 1 && r <= 5) || r == LP_ACCEPTED)
            out.push_back({data + q, size_t(consumed)});
        else if (r == LP_SUM_FRAME)
            sink.command_reply(data + q, size_t(consumed));
        q += size_t(consumed);
    }
}
