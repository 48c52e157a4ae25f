// The dump scan over any bytes, then the parser its records' type picks; and the same bytes
// scanned a part at a time, as playback reads a file, must give what the whole gives.

#include "devicemodels.h"
#include "fuzzsupport.h"
#include "playbackparsers.h"
#include "playbackscans.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PacketViews packets;
    size_t cut = 0;
    size_t loose = 0;
    size_t zeroed = 0;
    const int type = scan_dump_records(data, size, packets, &cut, &loose, &zeroed);
    for (const PacketView &v : packets)
        if (v.data < data || v.data + v.size > data + size)
            std::abort();
    // A cut record lies after every whole one.
    if (cut > size || (cut > 0 && !packets.empty() && packets.back().data + packets.back().size > data + size - cut))
        std::abort();
    // The bytes that hold no whole record lie after every whole one, a cut record among them.
    if (loose > size || cut > loose
        || (!packets.empty() && packets.back().data + packets.back().size > data + size - loose))
        std::abort();
    // Zeros a power cut may have left end the last whole record, and the file after it holds
    // nothing but zeros.
    if (zeroed > 0) {
        if (packets.empty() || cut > 0 || zeroed > packets.back().size)
            std::abort();
        for (const uint8_t *b = packets.back().data + packets.back().size - zeroed; b < data + size; ++b)
            if (*b != 0)
                std::abort();
    }
    // In parts of a size the input's length picks, each part following what the scan was not
    // done with, a part that gave nothing growing, as the reader of parts does.
    {
        DumpScanner scanner(size, trailing_zeros_start(data, size));
        std::vector<uint8_t> buffer;
        size_t part = 16 + size % 977, read = 0, at = 0, found = 0;
        while (!scanner.done()) {
            const size_t take = std::min(part - std::min(part, buffer.size()), size - read);
            buffer.insert(buffer.end(), data + read, data + read + take);
            read += take;
            const bool last = read == size;
            PacketViews views;
            const size_t done = scanner.scan(buffer.data(), buffer.size(), at, last, views);
            for (const PacketView &v : views) {
                if (found >= packets.size() || v.size != packets[found].size
                    || std::memcmp(v.data, packets[found].data, v.size) != 0)
                    std::abort();
                ++found;
            }
            if (last)
                break;
            if (done == 0 && buffer.size() >= part)
                part *= 2;
            buffer.erase(buffer.begin(), buffer.begin() + long(done));
            at += done;
        }
        if (found != packets.size() || scanner.last_type() != type || scanner.cut_tail() != cut
            || scanner.loose_tail() != loose || scanner.zeroed_tail() != zeroed)
            std::abort();
    }
    // The parser of the model the records name, as playback takes it from the model's row.
    CheckingSink sink;
    const DeviceModel &model = device_model(type);
    if (model.makeParser == nullptr)
        return 0;
    run_packet_parser(*model.makeParser(sink), packets.data(), packets.size());
    if (sink.finals() != 1)
        std::abort();
    return 0;
}
