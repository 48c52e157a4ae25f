#include "pointshift.h"

#include <algorithm>
#include <cmath>

PointShift point_shift_for(const CloudExtent &extent, int decimals)
{
    PointShift s;
    s.decimals = std::min(decimals, POINT_SHIFT_MAX_DECIMALS);
    bool far = false;
    for (int k = 0; k < 3; ++k) {
        if (extent.empty(k))
            return s; // no point with a position: nothing to keep near
        far = far || std::max(std::fabs(extent.lo[k]), std::fabs(extent.hi[k])) > POINT_SHIFT_BEYOND_M;
    }
    if (!far)
        return s;
    double *const axes[3] = {&s.x, &s.y, &s.z};
    for (int k = 0; k < 3; ++k) {
        // Halved before they are added: two ends near the largest double would overflow.
        const double middle = extent.lo[k] / 2 + extent.hi[k] / 2;
        // (+ 0.0: a middle just below zero rounds to -0, which is no shift either.)
        *axes[k] = std::round(middle / POINT_SHIFT_STEP_M) * POINT_SHIFT_STEP_M + 0.0;
    }
    return s;
}

PointShift point_shift_for(double x, double y, double z, int decimals)
{
    CloudExtent at;
    at.add(0, x);
    at.add(1, y);
    at.add(2, z);
    return point_shift_for(at, decimals);
}

void stray_bounds(std::vector<double> &sample, double *lo, double *hi)
{
    const size_t m = sample.size();
    if (m == 0) {
        *lo = HUGE_VAL;
        *hi = -HUGE_VAL;
        return;
    }
    std::sort(sample.begin(), sample.end());
    // The bulk is a group holding most of the sample, where the sorted values break into groups
    // at gaps wider than a stray's distance: a file of a survey and thousands of garbage records
    // far off (a quarter of the file, say) is shown at the survey, not halfway between the two
    // where neither fits in a view.
    size_t best = 0, bestCount = 0;
    for (size_t start = 0, i = 1; i <= m; ++i) {
        if (i < m && !(sample[i] - sample[i - 1] > POINT_SHIFT_STRAY_M))
            continue;
        if (i - start > bestCount) {
            best = start;
            bestCount = i - start;
        }
        start = i;
    }
    double a, b;
    if (2 * bestCount > m) {
        a = sample[best];
        b = sample[best + bestCount - 1];
    } else {
        // No group holds most of the points (parts of one cloud far apart, points spread thinly
        // over a wide area): the bulk is the sample without a hundredth and one at each end.
        // Two points have no bulk to stray from.
        size_t trim = m >= 3 ? 1 + m / 100 : 0;
        trim = std::min(trim, (m - 1) / 2);
        a = sample[trim];
        b = sample[m - 1 - trim];
    }
    const double reach = std::max(POINT_SHIFT_STRAY_M, b - a);
    *lo = a - reach;
    *hi = b + reach;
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

namespace {

// The digits after the decimal point of an offset as a program wrote it (636000.005 gives 3).
// Its binary value is a hair off the decimal: a margin of a few of its last bits.
int decimals_of_offset(double offset)
{
    double m = offset;
    for (int d = 0; d < 9; ++d, m *= 10.0)
        if (std::fabs(m - std::round(m)) <= 1e-12 * std::max(1.0, std::fabs(m)))
            return d;
    return 9;
}

} // namespace

int decimals_of_grid(const PointGrid &grid)
{
    if (!grid.valid())
        return -1;
    int d = 0;
    for (int k = 0; k < 3; ++k)
        d = std::max({d, decimals_of_scale(grid.scale[k]), decimals_of_offset(grid.offset[k])});
    return d;
}

double scale_of_decimals(int decimals)
{
    return std::pow(10.0, -double(decimals < 0 ? 0 : decimals > 9 ? 9 : decimals));
}

void register_point_shift_meta_type()
{
    qRegisterMetaType<PointShift>("PointShift");
}
