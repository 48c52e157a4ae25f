/*
 * Splits a raw box capture into 54-byte packet views, walking it with steps<12>; "LH" frames are
 * skipped by their u16 length at offset 6 plus 13 bytes, "LM" blocks by 113.
 */
#include "rawboxscanner.h"

#include "lhframe.h"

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
            // A marked packet cut off by the buffer's end is not emitted; 54 is returned instead.
            if (p + 54 > size)
                return 54;
            out.push_back({data + p, 54});
            // 55 steps over the packet and the one byte that follows it.
            p += 55;
            return 0;
        }
        p += 1;
        return 0;
    });
}
