#pragma once
// Where a point file's cloud lies: files users bring are often in map coordinates (an easting of
// hundreds of kilometres, a northing of millions of metres), where a float steps by decimetres.
// Such a file's points are kept relative to a shift of its own, in the floats every frame
// carries, and the shift is added back in double wherever a coordinate is shown or written.
// A sensor's recording, and any file near the origin, has no shift: its points are what they
// always were.
//
// The shift is taken from where the whole cloud lies, once every point is read: the middle of
// its extent, leaving out a few stray points (a failed return at the origin, a record of
// garbage) that would otherwise drag it away from the survey. A LAS file's own grid (its scale
// and offset) goes with the shift, so that a snapshot of it writes every record back as the
// integer it was.

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A LAS file's grid: coordinate = integer * scale + offset, per axis. No grid (scale 0) for
// points that do not come from one (a sensor's, a PCD file's).
struct PointGrid {
    double scale[3] = {0.0, 0.0, 0.0};
    double offset[3] = {0.0, 0.0, 0.0};

    // Every scale a positive number and every offset a number: a grid a file can be written on.
    bool valid() const
    {
        for (int k = 0; k < 3; ++k)
            if (!(scale[k] > 0.0) || !std::isfinite(scale[k]) || !std::isfinite(offset[k]))
                return false;
        return true;
    }
    bool operator==(const PointGrid &o) const
    {
        return std::equal(scale, scale + 3, o.scale) && std::equal(offset, offset + 3, o.offset);
    }
    bool operator!=(const PointGrid &o) const { return !(*this == o); }
};

struct PointShift {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The digits after the decimal point the file's coordinates carry (a LAS file's scale and
    // offset, the digits a PCD file writes); -1 for points without a resolution of their own (a
    // sensor's).
    int decimals = -1;
    // The grid of the LAS file the points come from, near the origin as well as far from it.
    PointGrid grid;

    bool isZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    bool operator==(const PointShift &o) const
    {
        return x == o.x && y == o.y && z == o.z && decimals == o.decimals && grid == o.grid;
    }
    bool operator!=(const PointShift &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(PointShift)

// A cloud lying within this many metres of the origin on every axis keeps its points as they
// are (every sensor's, and files written from them): a float there still holds a millimetre.
constexpr double POINT_SHIFT_BEYOND_M = 1.0e4;
// The shift is the middle of the cloud rounded to whole kilometres: a round number, that leaves
// every point of a survey 30 km across within 15.5 km of it, where a float steps by 2^-10 m
// (0.98 mm).
constexpr double POINT_SHIFT_STEP_M = 1000.0;
// A point farther than this from the bulk of its cloud (and farther than the bulk is wide) is a
// stray: it does not move the shift. Every point of a cloud up to this wide is within it of every
// other, so no point of such a cloud is ever taken for a stray.
constexpr double POINT_SHIFT_STRAY_M = 3.0e4;
// The points the bulk of a cloud is judged from, evenly spread over the file.
constexpr size_t POINT_SHIFT_SAMPLE = 4096;

// A float within a kilometre of its shift holds a tenth of a millimetre and no more: a file's
// resolution finer than that (a scale of a micrometre, digits a program printed without thought)
// is shown and written to four decimals, where the rest would be the float's noise.
constexpr int POINT_SHIFT_MAX_DECIMALS = 4;

// Where a cloud lies on each axis. Empty (lo > hi) until a point is added.
struct CloudExtent {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    // Takes in a finite value of axis k (anything else is left out).
    void add(int k, double v)
    {
        if (!std::isfinite(v))
            return;
        lo[k] = std::min(lo[k], v);
        hi[k] = std::max(hi[k], v);
    }
    bool empty(int k) const { return !(lo[k] <= hi[k]); }
    bool holds(int k, double v) const { return lo[k] <= v && v <= hi[k]; }
};

// The shift of a cloud lying over `extent` (its strays left out): zero when it lies within
// POINT_SHIFT_BEYOND_M of the origin on every axis, or has no finite point; else the middle of
// each axis rounded to POINT_SHIFT_STEP_M. `decimals` goes with it, at most
// POINT_SHIFT_MAX_DECIMALS.
PointShift point_shift_for(const CloudExtent &extent, int decimals);
// The same for a cloud lying at the one point (x, y, z).
PointShift point_shift_for(double x, double y, double z, int decimals);

// From an even sample of a cloud's values on one axis (finite ones; sorted here): the interval
// beyond which a point is a stray. Its ends are the bulk's widened by POINT_SHIFT_STRAY_M or by
// the bulk's width, whichever is more. The bulk is the group of values lying within
// POINT_SHIFT_STRAY_M of each other that holds more than half the sample; where none does, the
// sample without its lowest and highest hundredth. Empty for an empty sample.
void stray_bounds(std::vector<double> &sample, double *lo, double *hi);

// Where the cloud of `n` points lies without its strays, from its `full` extent (every finite
// point, as the reader tracked it while reading) and the points themselves: `at(i, k)` gives
// point i's coordinate on axis k in double. Reads an even sample of the points, and all of them
// again only when some lie beyond the strays' bounds.
template <typename At>
CloudExtent cloud_extent(size_t n, const At &at, const CloudExtent &full)
{
    const size_t m = std::min(n, POINT_SHIFT_SAMPLE);
    std::vector<double> sample[3];
    for (auto &s : sample)
        s.reserve(m);
    for (size_t j = 0; j < m; ++j) {
        // Evenly over the file: a survey's strays may sit at its start, and its order is the
        // scanner's, not random.
        const size_t i = size_t(uint64_t(j) * n / m);
        for (int k = 0; k < 3; ++k) {
            const double v = at(i, k);
            if (std::isfinite(v))
                sample[k].push_back(v);
        }
    }
    CloudExtent keep;
    bool all = true;
    for (int k = 0; k < 3; ++k) {
        stray_bounds(sample[k], &keep.lo[k], &keep.hi[k]);
        all = all && (full.empty(k) || (keep.holds(k, full.lo[k]) && keep.holds(k, full.hi[k])));
    }
    if (all)
        return full;
    CloudExtent out;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = at(i, k);
            if (keep.holds(k, v))
                out.add(k, v);
        }
    return out;
}

// The digits after the decimal point of a LAS scale (0.01 gives 2, 0.001 gives 3, 0.25 gives 2),
// at most 9; -1 for a scale that is not a positive number.
int decimals_of_scale(double scale);
// The digits after the decimal point a grid's coordinates carry: its scales' and its offsets'
// (an offset of 636000.005 puts a third decimal on a centimetre's coordinates), at most 9; -1
// for a grid that is not valid.
int decimals_of_grid(const PointGrid &grid);

// The scale a resolution of `decimals` digits writes (10^-decimals).
double scale_of_decimals(int decimals);

// Registers PointShift for queued connections. Safe to call more than once.
void register_point_shift_meta_type();
