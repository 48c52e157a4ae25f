#include "pointshift.h"

#include "viewrange.h"

#include <algorithm>
#include <cmath>

PointShift point_shift_for(double x, double y, double z, int decimals)
{
    PointShift s;
    s.decimals = decimals;
    const double far = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    // A NaN compares false: no shift. Nor for a point beyond what any view places: the
    // reader drops it, and it must not move the others.
    if (!(far > POINT_SHIFT_BEYOND_M) || !(far <= double(FILE_COORD_LIMIT_M)))
        return s;
    s.x = std::round(x / POINT_SHIFT_STEP_M) * POINT_SHIFT_STEP_M;
    s.y = std::round(y / POINT_SHIFT_STEP_M) * POINT_SHIFT_STEP_M;
    s.z = std::round(z / POINT_SHIFT_STEP_M) * POINT_SHIFT_STEP_M;
    return s;
}

int decimals_of_scale(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        return -1;
    double m = scale;
    for (int d = 0; d < 9; ++d, m *= 10.0) {
        // A scale written as a decimal is not exact in binary: compare with a margin far below
        // any digit.
        if (std::round(m) >= 1.0 && std::fabs(m - std::round(m)) <= 1e-6 * m)
            return d;
    }
    return 9;
}

double scale_of_decimals(int decimals)
{
    return std::pow(10.0, -double(decimals < 0 ? 0 : decimals > 9 ? 9 : decimals));
}

void register_point_shift_meta_type()
{
    qRegisterMetaType<PointShift>("PointShift");
}
