// The ASCII PCD reader, over the whole input and a part at a time as playback reads a file:
// both give the same points and counts.

#include "pcdreader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PcdReader reader;
    PointFrame points;
    const bool ok = reader.read(reinterpret_cast<const char *>(data), size, points);
    if (!ok && !points.empty())
        std::abort();
    // Points with and without a position never exceed the header's count.
    if (ok && points.size() + reader.no_position() > reader.points_promised())
        std::abort();

    struct Frame : PlaybackSink {
        PointFrame &points() { return buffer_; }
    } sink;
    PcdReader parts;
    parts.begin(sink, 0.0f, size);
    std::vector<char> buffer;
    size_t part = 1 + size % 311, read = 0;
    while (!parts.done()) {
        const size_t take = std::min(part - std::min(part, buffer.size()), size - read);
        buffer.insert(buffer.end(), data + read, data + read + take);
        read += take;
        const bool last = read == size;
        const size_t done = parts.feed(buffer.data(), buffer.size(), last);
        if (last)
            break;
        if (done == 0 && buffer.size() >= part)
            part *= 2;
        buffer.erase(buffer.begin(), buffer.begin() + long(done));
    }
    const bool parts_ok = parts.finish();
    if (parts_ok != ok || parts.rows() != reader.rows() || parts.bad_lines() != reader.bad_lines()
        || parts.no_position() != reader.no_position() || sink.points().size() != points.size()
        || (!points.empty()
            && std::memcmp(sink.points().data(), points.data(), points.size() * sizeof(UserPointData)) != 0))
        std::abort();
    return 0;
}
