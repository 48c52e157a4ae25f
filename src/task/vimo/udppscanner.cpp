/*
 * Walks a "udpp" recording record by record, moving on a byte at a time where no mark stands, and
 * keeps each 1316-byte payload as a view into the data.
 */
#include "udppscanner.h"

#include "lhframe.h"

#include <cstring>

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
        // A record that the data cuts off is not taken, and p stays at its mark.
        if (p + 8 + kPacket > size)
            return 8 + kPacket;
        out.push_back({data + p + 8, kPacket});
        // 8 + 1316 + 1: p moves on 1325 bytes.
        p += 8 + kPacket + 1;
        return 0;
    });
}

void scan_udpp_records(const uint8_t *data, size_t size, PacketViews &out)
{
    reserve_packet_views(out, size);
    UdppScanner scanner;
    PlaybackSink none;
    scanner.scan(data, size, 0, true, out, none);
}
