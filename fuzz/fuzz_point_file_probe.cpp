// The point-file probes (LAS and PCD), over the whole input and over its head: a file the probe
// lets through whole is one its reader reads a point of, and a file the probe refuses, whole or
// by its head, is one its reader refuses or reads no point of.

#include "lasreader.h"
#include "pcdreader.h"
#include "pointfileprobe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LasReader las;
    const bool las_plays = las.open(data, size) && las.available_points() > 0;
    if (probe_las_head(data, size, size).isEmpty() != las_plays)
        std::abort();

    PcdReader pcd;
    PointFrame points;
    const bool pcd_plays = pcd.read(reinterpret_cast<const char *>(data), size, points) && pcd.rows() > 0;
    const char *text = reinterpret_cast<const char *>(data);
    if (size <= POINT_FILE_PROBE_BYTES && probe_pcd_head(text, size, size).isEmpty() != pcd_plays)
        std::abort();
    // A head of the file: what it cannot settle is let through.
    const size_t head = size / 2;
    if (!probe_pcd_head(text, head, size).isEmpty() && pcd_plays)
        std::abort();
    return 0;
}
