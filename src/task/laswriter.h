#pragma once
// Writes a frame as a LAS 1.2 file, point format 3 (34-byte records), scale 0.000001 and
// offset 0 on every axis, no variable-length records; header fields not named below are zero.
// Points of a LAS file are written on that file's own grid (its scale and offset, which their
// shift carries): read back, every record is the integer it was. Other points that lie relative
// to a shift (pointshift.h) are written with the shift as the offset and the scale of their
// file's resolution (a millimetre when it has none): read back, every coordinate is the one
// shown, to that scale. The header's box is that of the values written, as a reader gets them
// back, so it holds every point.

#include "pointshift.h"
#include "userpointdata.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

enum class LasWriteError {
    None,
    Empty,      // a LAS header needs at least one point for its bounding box
    OutOfRange, // a coordinate does not fit the 32-bit scaled integers (or is not a number)
    Open,       // the file cannot be created
    Write,      // writing failed (disk full, ...)
};

class LasWriter {
public:
    static constexpr double kScale = 0.000001;
    static constexpr size_t kHeaderSize = 227;
    static constexpr size_t kRecordLength = 34;

    // The scale and offset a file is written with, per axis.
    struct Layout {
        double scale[3] = {kScale, kScale, kScale};
        double offset[3] = {0.0, 0.0, 0.0};
    };
    // The grid of the LAS file the points come from, when they have one; else scale 0.000001 and
    // offset 0 for points without a shift, and the shift as the offset and the file's resolution
    // (or a millimetre) as the scale for points with one.
    static Layout layout_for(const PointShift &shift);
    // The same, leaving out the file's grid.
    static Layout shift_layout_for(const PointShift &shift);

    // Checks every coordinate before the file is touched, so a refused frame leaves no file. A
    // frame that does not fit its file's grid (points from elsewhere) is written as points
    // without a grid are.
    bool write(const char *path, const PointFrame &frame, const PointShift &shift = PointShift());
    LasWriteError error() const { return error_; }
    const char *error_text() const;

    // v / scale rounded half away from zero; false when the result does not fit in 32 bits.
    static bool quantize(double v, int32_t *out) { return quantize(v, kScale, out); }
    static bool quantize(double v, double scale, int32_t *out)
    {
        // Half away from zero without a branch on the sign (random signs mispredict).
        const double q = v / scale;
        const double r = q + std::copysign(0.5, q);
        if (!(r > -2147483649.0) | !(r < 2147483648.0)) // also refuses NaN
            return false;
        *out = int32_t(r);
        return true;
    }

    // The scaled integers of points relative to `shift` on `layout`.
    class Quantizer {
    public:
        Quantizer(const PointShift &shift, const Layout &layout)
        {
            // In double: the shift and the offset are map coordinates, the point a float
            // beside the shift. Without a grid the offset is the shift itself, and the point is
            // written as points always were.
            const double at[3] = {shift.x, shift.y, shift.z};
            for (int k = 0; k < 3; ++k) {
                base_[k] = at[k] - layout.offset[k];
                scale_[k] = layout.scale[k];
            }
        }
        // False when one of them does not fit in 32 bits.
        bool operator()(const UserPointData &p, int32_t out[3]) const
        {
            const float local[3] = {p.x, p.y, p.z};
            bool ok = true;
            for (int k = 0; k < 3; ++k)
                ok = quantize(double(local[k]) + base_[k], scale_[k], &out[k]) && ok;
            return ok;
        }

    private:
        double base_[3];
        double scale_[3];
    };

    // The box of the integers a frame is written with, per axis; false when a point does not
    // fit `layout`.
    struct Box {
        int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
        int32_t hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    };
    static bool box_of(const PointFrame &frame, const PointShift &shift, const Layout &layout, Box *box);

    // The 227-byte header for these points (bounding box from their x, y, z).
    static void make_header(const PointFrame &frame, uint8_t *out)
    {
        make_header(frame, PointShift(), out);
    }
    // The same for points relative to `shift`: its layout, and the box of the values written
    // (points that do not fit the layout left out of it).
    static void make_header(const PointFrame &frame, const PointShift &shift, uint8_t *out);
    // The header of `points` points on `layout` with the box of the integers written, turned
    // into coordinates as a reader turns them.
    static void make_header(size_t points, const Layout &layout, const Box &box, uint8_t *out);

private:
    bool fail(LasWriteError e)
    {
        error_ = e;
        return false;
    }
    LasWriteError error_ = LasWriteError::None;
};
