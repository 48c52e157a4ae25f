/*
 * Splits a raw Raxo capture into views of its point packets for playback, using byte 3 of each
 * block to step over IMU and type-8 blocks.
 */
#include "rawraxoscanner.h"

#include "lhframe.h"

size_t RawRaxoScanner::scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &)
{
    return steps<6>(data, size, at, last, [&](uint64_t &p) -> size_t {
        switch (data[p + 3]) {
        case 1: {
            if (p + 18 > size)
                return 18;
            // Example: a count of 100 at byte 16 makes a packet of 100 * 10 + 45 = 1045 bytes, and
            // p += n + 1 then skips the one byte that follows it.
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
