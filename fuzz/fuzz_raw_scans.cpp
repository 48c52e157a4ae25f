// Every raw scan (each model's, as its row names it, and the "udpp" recording's) over the same
// bytes; and the same bytes scanned a part at a time, as playback reads a file, must give what
// the whole gives.

#include "devicemodels.h"
#include "fuzzsupport.h"
#include "lpstreamscanner.h"
#include "playbackscans.h"
#include "udppscanner.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

void check_inside(const PacketViews &packets, const uint8_t *data, size_t size)
{
    for (const PacketView &v : packets)
        if (v.data < data || v.data + v.size > data + size)
            std::abort();
}

// Packets and replies, copied out of the bytes they lie in.
struct Found : PlaybackSink {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<std::vector<uint8_t>> replies;
    void command_reply(const uint8_t *data, size_t size) override { replies.emplace_back(data, data + size); }
    void take(const PacketViews &views)
    {
        for (const PacketView &v : views)
            packets.emplace_back(v.data, v.data + v.size);
    }
};

// In parts of a size the input's length picks, each part following what the scan was not done
// with, a part that gave nothing growing, as the reader of parts does; the want of the scan met.
void scan_in_parts(PacketScanner &scanner, const uint8_t *data, size_t size, Found &found)
{
    std::vector<uint8_t> buffer;
    size_t part = 16 + size % 977, read = 0, at = 0;
    size_t want = 0;
    while (!scanner.done()) {
        const size_t room = std::max(part, want);
        const size_t take = std::min(room - std::min(room, buffer.size()), size - read);
        buffer.insert(buffer.end(), data + read, data + read + take);
        read += take;
        const bool last = read == size;
        PacketViews views;
        const size_t done = scanner.scan(buffer.data(), buffer.size(), at, last, views, found);
        check_inside(views, buffer.data(), buffer.size());
        found.take(views);
        want = scanner.want();
        if (last)
            break;
        if (done > buffer.size())
            std::abort();
        if (done == 0 && buffer.size() >= part)
            part *= 2;
        buffer.erase(buffer.begin(), buffer.begin() + long(done));
        at += done;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Make = std::function<std::unique_ptr<PacketScanner>()>;
    std::vector<Make> makes = {[] { return std::make_unique<UdppScanner>(); }};
    std::vector<std::unique_ptr<PacketScanner> (*)(uint64_t)> raw; // models that share a scan run it once
    for (const DeviceModel &m : device_models())
        if (m.rawScanner != nullptr && std::find(raw.begin(), raw.end(), m.rawScanner) == raw.end()) {
            raw.push_back(m.rawScanner);
            makes.push_back([scan = m.rawScanner, size] { return scan(size); });
        }
    for (const Make &make : makes) {
        Found whole;
        PacketViews packets;
        make()->scan(data, size, 0, true, packets, whole);
        check_inside(packets, data, size);
        whole.take(packets);
        Found parts;
        const std::unique_ptr<PacketScanner> scanner = make();
        scan_in_parts(*scanner, data, size, parts);
        if (parts.packets != whole.packets || parts.replies != whole.replies)
            std::abort();
    }
    // The functions that cut a whole file at once are the same scans.
    PacketViews udpp;
    scan_udpp_records(data, size, udpp);
    check_inside(udpp, data, size);
    PacketViews packets;
    CheckingSink sink;
    split_lp_stream(data, size, packets, sink);
    check_inside(packets, data, size);
    return 0;
}
