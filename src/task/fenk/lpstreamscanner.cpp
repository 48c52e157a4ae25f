#include "lpstreamscanner.h"

#include "lhframe.h"
#include "lpdecoder.h"
#include "lpsubpackage.h"

#include <algorithm>
#include <climits>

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
        const int r = decode_lp_packet(int(s - q), reinterpret_cast<const char *>(data + q), plane_.get(), &consumed,
                                       nullptr);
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
