#pragma once
// Where a point file's cloud lies: files users bring are often in map coordinates (an easting of
// hundreds of kilometres, a northing of millions of metres), where a float steps by decimetres.
// Such a file's points are kept relative to a shift of its own, in the floats every frame
// carries, and the shift is added back in double wherever a coordinate is shown or written.
// A sensor's recording, and any file near the origin, has no shift: its points are what they
// always were.

#include <QMetaType>

#include <cstdint>

struct PointShift {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The digits after the decimal point the file's coordinates carry (a LAS file's scale, the
    // digits a PCD file writes); -1 for points without a resolution of their own (a sensor's).
    int decimals = -1;

    bool isZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    bool operator==(const PointShift &o) const
    {
        return x == o.x && y == o.y && z == o.z && decimals == o.decimals;
    }
    bool operator!=(const PointShift &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(PointShift)

// Beyond this many metres from the origin on any axis a float no longer holds a millimetre: a
// file whose first point lies farther keeps its points relative to a shift. The nearer files
// (every sensor's, and files written from them) are kept as they are.
constexpr double POINT_SHIFT_BEYOND_M = 1.0e4;
// The shift is the first point rounded to whole kilometres: a round number, a multiple of any
// file's resolution, that leaves the rest of the cloud within a few kilometres of zero.
constexpr double POINT_SHIFT_STEP_M = 1000.0;

// The shift of a file whose first point lies at (x, y, z): zero near the origin (and for a point
// that is not finite), else the point rounded to POINT_SHIFT_STEP_M. `decimals` goes with it.
PointShift point_shift_for(double x, double y, double z, int decimals);

// The digits after the decimal point of a LAS scale (0.01 gives 2, 0.001 gives 3, 0.25 gives 2),
// at most 9; -1 for a scale that is not a positive number.
int decimals_of_scale(double scale);

// The scale a resolution of `decimals` digits writes (10^-decimals).
double scale_of_decimals(int decimals);

// Registers PointShift for queued connections. Safe to call more than once.
void register_point_shift_meta_type();
