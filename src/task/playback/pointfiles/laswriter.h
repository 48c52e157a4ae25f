#pragma once
// Writes a frame as a LAS file, point format 3 (34-byte records): LAS 1.2, or LAS 1.4 where the
// coordinate reference carried is WKT. Header fields not named below are zero.
// - The points of a LAS file are written on that file's own grid (its scale and offset) with
//   its coordinate reference records: read back, every record is the integer it was.
// - The points of a PCD file are written at the file's resolution on each axis (10^-digits), each
//   coordinate the file's own number.
// - A sensor's points are written at a micrometre with offset 0, as ever; other points beside a
//   shift, at a millimetre.
// Where the 32-bit integers of LAS do not hold every point at that scale with offset 0, the
// offset is the middle of the cloud; where its spread is too wide even so, the scale is made
// coarser (ten times, as often as it takes) on that axis, and the writer says so. The header's
// box is that of the integers written, as a reader gets them back, so it holds every point.

#include "pointshift.h"
#include "userpointdata.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class LasWriteError {
    None,
    Empty,      // a LAS header needs at least one point for its bounding box
    OutOfRange, // a coordinate is not a number, or the frame holds more points than LAS counts
    Open,       // the file cannot be created
    Write,      // writing failed (disk full, ...)
};

class LasWriter {
public:
    static constexpr double kScale = 0.000001;
    static constexpr size_t kHeaderSize = 227;   // LAS 1.2
    static constexpr size_t kHeaderSize14 = 375; // LAS 1.4
    static constexpr size_t kRecordLength = 34;

    // The grid a file is written on, per axis: coordinate = integer x scale + offset.
    struct Layout {
        double scale[3] = {kScale, kScale, kScale};
        double offset[3] = {0.0, 0.0, 0.0};
        // The same as decimals: scale 10^-decimals, offset offsetUnits x 10^-decimals. Unused
        // (decimals -1) on a LAS file's own grid, whose integers are its records.
        int decimals[3] = {6, 6, 6};
        __int128 offsetUnits[3] = {0, 0, 0};
        bool ownGrid = false;
    };

    // Checks every coordinate before the file is touched, so a refused frame leaves no file.
    bool write(const char *path, const PointFrame &frame, const PointShift &shift = PointShift());
    LasWriteError error() const { return error_; }
    const char *error_text() const;
    // The grid the last write() used, and on which axes it had to be coarser than the points'
    // resolution (their spread is wider than 2^32 steps of it).
    const Layout &layout() const { return layout_; }
    bool coarser(int axis) const { return coarser_[axis]; }
    // The resolution the points have on `axis`, in digits after the point, before any coarsening.
    int wanted_decimals(int axis) const { return wanted_[axis]; }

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

    // The box of the integers a frame is written with, per axis.
    struct Box {
        int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
        int32_t hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    };

    // The 227-byte header for these points, as write() writes it (no records carried).
    static void make_header(const PointFrame &frame, uint8_t *out) { make_header(frame, PointShift(), out); }
    static void make_header(const PointFrame &frame, const PointShift &shift, uint8_t *out);
    // The header of `points` points on `layout` with the box of the integers written, turned
    // into coordinates as a reader turns them; `version_minor` 2 (227 bytes) or 4 (375 bytes),
    // with `records` records of `record_bytes` bytes in all between it and the points.
    static void make_header(size_t points, const Layout &layout, const Box &box, uint8_t *out, int version_minor = 2,
                            uint32_t records = 0, uint32_t record_bytes = 0, uint16_t global_encoding = 0);

private:
    bool fail(LasWriteError e)
    {
        error_ = e;
        return false;
    }
    LasWriteError error_ = LasWriteError::None;
    Layout layout_;
    bool coarser_[3] = {false, false, false};
    int wanted_[3] = {6, 6, 6};
};
