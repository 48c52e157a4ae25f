// The ASCII PCD reader.

#include "pcdreader.h"

#include <cstdlib>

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
    return 0;
}
