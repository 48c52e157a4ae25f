/*
 * Walks a raw capture record by record. It collects 128-point packets as views into the buffer and
 * steps over every other record.
 */
#include "rawvimoscanner.h"

#include "lhframe.h"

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
            // For example, 128 points give 10*128+36 = 1316 bytes.
            const size_t length = 10 * n + 36;
            // A packet running past the buffer returns its length instead of 0, leaving p where it
            // was.
            if (p + length > size)
                return length;
            if (n == 128) {
                out.push_back({data + p, length});
                // The one byte after each packet is skipped as well.
                p += length + 1;
            } else {
                // A packet with any other count is not taken; the scan resumes two bytes on.
                p += 2;
            }
        } else {
            p += 1;
        }
        return 0;
    });
}
