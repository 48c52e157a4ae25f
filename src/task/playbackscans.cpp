#include "playbackscans.h"

#include "lhframe.h"
#include "logmanager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kDumpMagic[7] = {'L', 'H', 'L', 'O', 'G', 'H', 0x00};

// The smallest block a file system loses: every file system's blocks are whole sectors.
constexpr size_t kSectorSize = 512;

// True when the last `n` bytes of `v` are zeros (n at most its size).
bool ends_in_zeros(const PacketView &v, size_t n)
{
    for (size_t i = v.size - n; i < v.size; ++i)
        if (v.data[i] != 0)
            return false;
    return true;
}

// The zeros at the end of the last whole record's payload, when they look like what a power cut
// leaves rather than like the record's own: 0 otherwise. `last` is the record's payload, from
// `last_at` (its offset in the file); the file's trailing zeros begin at `zeros_from`;
// `earlier` are the whole records before it.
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
size_t power_cut_tail(const PacketView &last, size_t last_at, size_t zeros_from, const PacketView *earlier,
                      size_t earlier_count)
{
    const size_t last_end = last_at + last.size;
    if (last.size == 0 || zeros_from >= last_end)
        return 0;
    const size_t tail = last_end - std::max(zeros_from, last_at);
    const size_t boundary = (zeros_from + kSectorSize - 1) / kSectorSize * kSectorSize;
    if (boundary >= last_end)
        return 0;
    for (size_t i = 0; i < earlier_count; ++i)
        if (earlier[i].size == last.size && ends_in_zeros(earlier[i], tail))
            return 0;
    return tail;
}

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

int scan_dump_records(const uint8_t *data, size_t size, PacketViews &out, size_t *cut_tail,
                      size_t *loose_tail, size_t *zeroed_tail)
{
    reserve_views(out, size);
    const size_t first = out.size(); // the caller's list may hold packets of its own
    int last_type = DUMP_NO_RECORD;
    size_t cut = 0;
    size_t p = 0;
    size_t whole_end = 0; // where the last whole record ends
    // Where the run of zeros that ends the file begins (size when the last byte is not 0).
    size_t zeros_from = size;
    while (zeros_from > 0 && data[zeros_from - 1] == 0)
        --zeros_from;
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
        if (length == 0 && p + 18 >= zeros_from) {
            // A header whose length, and all after it, is zeros: the zeros a power cut leaves
            // in blocks the file system never wrote, begun inside this header. Taken for an
            // empty record, its zeroed type would choose the parser of the whole file; an
            // empty record that the zeros merely follow would hold nothing to play either.
            break;
        }
        last_type = rd_u16(data + p + 16);
        if (uint64_t(p) + h + length > size) {
            cut = size - p;
            break;
        }
        out.push_back({data + p + h, size_t(length)});
        p += h + size_t(length);
        whole_end = p;
    }
    if (cut == 0 && p < size) {
        // The loop leaves a tail of up to one header unexamined: a record begun there and cut
        // off by the end of the file (a copy or a disk that ran out mid-record) is told apart
        // from stray bytes by its marker.
        const void *found = memmem(data + p, size - p, kDumpMagic, sizeof(kDumpMagic));
        if (found != nullptr) {
            const size_t q = size_t(static_cast<const uint8_t *>(found) - data);
            const size_t left = size - q;
            const bool header_whole = left >= DUMP_HEADER_SIZE;
            const uint8_t h = left > 7 ? data[q + 7] : DUMP_HEADER_SIZE;
            if (h >= DUMP_HEADER_SIZE) {
                if (!header_whole || uint64_t(h) + rd_u16(data + q + 18) > left)
                    cut = left;
                else if (uint64_t(h) + rd_u16(data + q + 18) == left)
                    whole_end = size; // an empty record closes the file
            }
        }
    }
    if (cut_tail != nullptr)
        *cut_tail = cut;
    if (loose_tail != nullptr)
        *loose_tail = size - whole_end;
    if (zeroed_tail != nullptr) {
        *zeroed_tail = 0;
        if (out.size() > first) {
            const PacketView &last = out.back();
            *zeroed_tail = power_cut_tail(last, size_t(last.data - data), zeros_from, out.data() + first,
                                          out.size() - first - 1);
        }
    }
    return last_type;
}

void scan_raw_raxo(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_views(out, size);
    size_t p = 0;
    while (p + 6 < size) {
        switch (data[p + 3]) {
        case 1: {
            if (p + 18 > size)
                return;
            const size_t n = size_t(rd_u16(data + p + 16)) * 10 + 45;
            if (p + n > size)
                return;
            out.push_back({data + p, n});
            p += n + 1;
            break;
        }
        case 4:
            p += 52;
            break;
        case 8:
            if (p + 13 > size)
                return;
            p += rd_u16(data + p + 11) != 0 ? 391 : 139;
            break;
        default:
            p += 1;
            break;
        }
    }
}

void scan_raw_vimo_e(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_views(out, size);
    size_t p = 0;
    while (p + 12 < size) {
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
                return;
            if (n == 128) {
                out.push_back({data + p, length});
                p += length + 1;
            } else {
                p += 2;
            }
        } else {
            p += 1;
        }
    }
}

void scan_raw_box(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_views(out, size);
    size_t p = 0;
    while (p + 12 < size) {
        if (data[p] == 'L' && data[p + 1] == 'H') {
            p += size_t(rd_u16(data + p + 6)) + 13;
            continue;
        }
        if (data[p] == 'L' && data[p + 1] == 'M') {
            p += 113;
            continue;
        }
        const uint16_t marker = rd_u16(data + p);
        if (marker == 30 || marker == 60 || marker == 90) {
            if (p + 54 > size)
                return;
            out.push_back({data + p, 54});
            p += 55;
            continue;
        }
        p += 1;
    }
}

void scan_udpp_records(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_views(out, size);
    constexpr size_t kPacket = 1316;
    uint64_t p = 0;
    while (p + 12 < size) {
        if (std::memcmp(data + p, "udpp", 4) != 0) {
            ++p;
            continue;
        }
        const uint64_t c = rd_u32(data + p + 4);
        if (c != kPacket) {
            p += 8 + c + 1;
            continue;
        }
        if (p + 8 + kPacket > size)
            return;
        out.push_back({data + p + 8, kPacket});
        p += 8 + kPacket + 1;
    }
}
