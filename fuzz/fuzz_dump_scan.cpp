// The dump scan over any bytes, then the parser its records' type picks.

#include "fuzzsupport.h"
#include "playbackparsers.h"
#include "playbackscans.h"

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
    if (cut > size || (cut > 0 && !packets.empty()
                       && packets.back().data + packets.back().size > data + size - cut))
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
    CheckingSink sink;
    uint8_t highest = 0;
    switch (type) {
    case 0: parse_fenk_u_packets(packets.data(), packets.size(), sink, &highest); break;
    case 1:
    case 2: parse_raxo_packets(packets.data(), packets.size(), sink); break;
    case 3: parse_vimo_e_packets(packets.data(), packets.size(), sink); break;
    case 4: parse_box_packets(packets.data(), packets.size(), sink); break;
    default: return 0;
    }
    if (sink.finals() != 1)
        std::abort();
    return 0;
}
