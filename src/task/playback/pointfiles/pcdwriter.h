#pragma once
// Writes a frame as an ASCII PCD 0.7 file: eleven header lines, then "x y z intensity" per
// point, every line ended by a single line feed. Coordinates are written as "%g" writes them
// in the C locale (six significant digits), whatever the user's locale; intensity as the full
// 16-bit decimal value, which the header declares as a 2-byte unsigned field.
// Points of a LAS or PCD file are written as their file holds them (filevalues.h), in fixed
// notation to the file's resolution on each axis, and the header declares their coordinates as
// 8-byte floats: six digits would make one number of a whole town. Other points beside a shift
// are written with the shift added, to a millimetre.

#include "pointshift.h"
#include "userpointdata.h"

#include <string>

class PcdWriter {
public:
    bool write(const char *path, const PointFrame &frame, const PointShift &shift = PointShift());
    const std::string &error() const { return error_; }

    // The eleven header lines for `points` points; `wide` declares 8-byte coordinates.
    static std::string header(size_t points, bool wide = false);
    // Appends one data line (of a point relative to `shift`).
    static void append_point(std::string &out, const UserPointData &p);
    static void append_point(std::string &out, const UserPointData &p, const PointShift &shift);

private:
    std::string error_;
};
