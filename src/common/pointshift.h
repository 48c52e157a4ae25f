#pragma once
// Where a point file's cloud lies, and what its points give back of the file. Files users bring
// are often in map coordinates (an easting of hundreds of kilometres, a northing of millions of
// metres), where a float steps by decimetres. Such a file's points are drawn relative to a shift
// of their own, in the floats every frame carries; a sensor's recording, and any file near the
// origin, has no shift, and its floats are what they always were.
//
// The shift only decides how the cloud is drawn. What the program shows and writes of a file's
// point (the point table, the analysis panel, the snapshots) is the value the file holds, which
// each point carries (filevalues.h) whatever its distance from the shift.
//
// The shift is taken from where the whole cloud lies, once every point is read: the middle of
// its bulk, the points lying together, leaving out stray points (failed returns at the origin,
// records of garbage) that would otherwise drag it away from the survey, and the camera with it.

#include "filevalues.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PointShift {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The file the points were read from, and what they need to give back its values; none for
    // a sensor's points.
    std::shared_ptr<const FilePoints> file;

    bool isZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    bool operator==(const PointShift &o) const { return x == o.x && y == o.y && z == o.z && file == o.file; }
    bool operator!=(const PointShift &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(PointShift)

// A cloud whose bulk lies within this many metres of the origin on every axis is drawn as it is
// (every sensor's, and files written from them): a float there still steps by a millimetre.
constexpr double POINT_SHIFT_BEYOND_M = 1.0e4;
// The shift is the middle of the bulk rounded to whole kilometres: a round number.
constexpr double POINT_SHIFT_STEP_M = 1000.0;
// Points lying closer than this to each other on every axis belong to one group (they are
// judged in cells this wide: points in cells that touch are one group, so points up to twice as
// far apart may be). A cloud narrower than this on every axis is one group: none of its points
// is ever a stray, and it costs nothing to find out.
constexpr double POINT_SHIFT_STRAY_M = 3.0e4;
// The bulk of a cloud is its largest group, and every other group that holds at least this share
// of its points and lies within POINT_SHIFT_JOIN_M of it: two towns of one survey are one cloud,
// a tenth of failed returns at the origin or a quarter of garbage at a billion metres is not.
constexpr double POINT_SHIFT_JOIN_SHARE = 0.1;
constexpr double POINT_SHIFT_JOIN_M = 1.0e6;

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

// The shift of a cloud whose bulk lies over `extent`: zero when it lies within
// POINT_SHIFT_BEYOND_M of the origin on every axis, or has no finite point; else the middle of
// each axis rounded to POINT_SHIFT_STEP_M. It names no file.
PointShift point_shift_for(const CloudExtent &extent);
// The same for a cloud lying at the one point (x, y, z).
PointShift point_shift_for(double x, double y, double z);

// The groups a cloud's points form (see POINT_SHIFT_STRAY_M), counted in cells over every point
// of the cloud, in memory that does not grow with it: where the points take more cells than it
// keeps, the cells grow (to twice the size, as often as it takes).
class CloudGroups {
public:
    CloudGroups();
    ~CloudGroups();
    CloudGroups(const CloudGroups &) = delete;
    CloudGroups &operator=(const CloudGroups &) = delete;

    // A point with three finite coordinates.
    void add(const double v[3]);
    // Once every point is in: finds the groups and the bulk.
    void settle();
    // True when the point lies in the bulk (after settle()).
    bool in_bulk(const double v[3]) const;

private:
    struct Cells;
    std::unique_ptr<Cells> cells_;
};

// Where the cloud of `n` points lies without its strays, from its `full` extent (every finite
// point, as the reader tracked it while reading) and the points themselves: `at(i, k)` gives
// point i's coordinate on axis k in double. Every point counts, as a point (a stray on one axis
// is a stray on all three). A cloud narrower than POINT_SHIFT_STRAY_M on every axis is its full
// extent, without a look at its points; a wider one is read twice.
template <typename At> CloudExtent cloud_extent(size_t n, const At &at, const CloudExtent &full)
{
    bool wide = false;
    for (int k = 0; k < 3; ++k)
        wide = wide || (!full.empty(k) && full.hi[k] - full.lo[k] > POINT_SHIFT_STRAY_M);
    if (!wide)
        return full;
    CloudGroups groups;
    const auto point = [&at](size_t i, double v[3]) {
        for (int k = 0; k < 3; ++k)
            v[k] = at(i, k);
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    };
    double v[3];
    for (size_t i = 0; i < n; ++i)
        if (point(i, v))
            groups.add(v);
    groups.settle();
    CloudExtent out;
    for (size_t i = 0; i < n; ++i)
        if (point(i, v) && groups.in_bulk(v))
            for (int k = 0; k < 3; ++k)
                out.add(k, v[k]);
    return out;
}

// What the program gives of points that lie relative to `shift`: a file's own values where the
// points carry them, else their floats beside the shift.
class PointValues {
public:
    explicit PointValues(const PointShift &shift);

    // The points are a file's (they may carry its values).
    bool fromFile() const { return file_ != nullptr; }
    // The digits after the point a value of axis k is shown and written with: the file's own;
    // a millimetre for points beside a shift without a file; -1 for a sensor's points, which are
    // shown as floats always were (six significant digits).
    int decimals(int k) const { return decimals_[k]; }
    // The file's values of point p, exact. False for a point that carries none.
    bool values(const UserPointData &p, DecimalValue out[3]) const;
    // The record integers of a LAS file's point. False when p carries none, or the file is none.
    bool records(const UserPointData &p, int64_t out[3]) const;
    // The value of axis k of a LAS file's record integer, exact.
    DecimalValue las_value(int k, int64_t record) const;
    // Axis k of point p as shown and written: its file's value to decimals(k); without one, its
    // float plus the shift to decimals(k); a sensor's point as six significant digits.
    char *text(char *out, const UserPointData &p, int k) const;
    // The three axes, each followed by `separator`. With `digits` above 0, a file's value of more
    // significant digits than that is rounded to as many (format_decimal_digits): what a reader
    // keeping that many gives back exactly.
    char *texts(char *out, const UserPointData &p, char separator, int digits = 0) const;
    // Axis k of point p in double, the shift added: the file's value where p carries it.
    double position(const UserPointData &p, int k) const;
    const double *shift() const { return shift_; }

private:
    std::shared_ptr<const FilePoints> file_;
    double shift_[3];
    int decimals_[3];
    std::unique_ptr<FileValueCodec> codec_;
    // A LAS file's value on axis k in units of its last digit: record x scale_[k] + offset_[k].
    __int128 scale_[3] = {0, 0, 0};
    __int128 offset_[3] = {0, 0, 0};
};

// Registers PointShift for queued connections. Safe to call more than once.
void register_point_shift_meta_type();
