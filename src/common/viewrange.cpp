/*
 * Filters points by coordinate range in place.
 */
#include "viewrange.h"

bool point_coordinates_ok(const UserPointData &p, float limit)
{
    // Packed fields: read by value.
    const float x = p.x, y = p.y, z = p.z;
    return coordinate_ok(x, limit) && coordinate_ok(y, limit) && coordinate_ok(z, limit);
}

size_t keep_points_in_view(UserPointData *points, size_t n, float limit)
{
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!point_coordinates_ok(points[i], limit))
            continue;
        // For example, if point 2 fails and point 3 passes, point 3 moves to slot 2; nothing is
        // copied before the first drop.
        if (kept != i)
            points[kept] = points[i];
        ++kept;
    }
    return kept;
}
