#pragma once
// What a point of a LAS or PCD file carries of the file itself, so that every value the program
// shows or writes of it is the one the file holds: a LAS record's integers, a PCD number's own
// digits. The float a point has beside its file's shift is for drawing; a float of a far file
// steps by millimetres or more, and the file's values are finer than that wherever it lies.
//
// The point keeps what its float leaves out in the eight bytes no file fills (distance, depth,
// deep field): enough of the low bits of each value that, with the float, the value comes back
// whole. A point whose value lies too far from its float for that (a micrometre grid far from the
// shift, a number of many digits) keeps an index into a table of its file's instead. Either way
// every point comes back exact, and a file's points take no memory beyond its frame but for the
// few such points. A point that carries nothing (one a program made, not read from the file) is
// told apart by a marker bit; what it has is its float beside the shift.

#include "textnumber.h"
#include "userpointdata.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A number in decimal: units x 10^-decimals, exact.
struct DecimalValue {
    __int128 units = 0;
    int decimals = 0;
    // A zero written with its sign ("-0.000", as C and Python print a negative value rounded to
    // zero): it is shown and written so, and equals zero otherwise.
    bool minus = false;
};

// Room format_decimal may use (it writes at most FILE_VALUE_MAX_DECIMALS + 9 digits after the
// point, and 39 before it).
constexpr size_t DECIMAL_TEXT_MAX = 128;

// Writes `v` in fixed notation with `decimals` digits after the point (none and no point for 0):
// digits it lacks are zeros, and digits beyond are rounded half away from zero. Returns the end
// of the text; no terminating zero is written.
char *format_decimal(char *out, const DecimalValue &v, int decimals);
std::string decimal_text(const DecimalValue &v, int decimals);
// The same, but a value of more than `digits` significant digits at `decimals` is rounded to that
// many first (half away from zero), the digits after them written as zeros: what a reader that
// keeps `digits` of a number gives back exactly.
char *format_decimal_digits(char *out, const DecimalValue &v, int decimals, int digits);
// The double nearest `v`, as a reader of its text would get it.
double decimal_to_double(const DecimalValue &v);
// The float nearest `v` less `whole`, an integer a float holds (a file's shift): the float its
// text would give were the shift taken off first, rounded once. `nearest` is the double nearest
// `v`, which settles all but the rare value whose double lies half-way between two floats.
float decimal_to_float(const DecimalValue &v, double nearest, double whole = 0.0);
// True where rounding the double `d` to a float can differ from rounding the value it stands
// for: d lies exactly half-way between two floats, or near the ends of a float's range.
inline bool float_tie(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const double a = std::fabs(d);
    return !((a >= 0x1p-125 && a < 0x1p127 && (bits & 0x1FFFFFFFu) != 0x10000000u) || d == 0.0);
}
// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare_decimals(const DecimalValue &a, const DecimalValue &b);
// `v` with `decimals` digits after the point (rounded half away from zero where that is fewer);
// false where the units would not fit.
bool rescale_decimal(const DecimalValue &v, int decimals, DecimalValue *out);
// The decimal a double is written as with `decimals` digits (rounded to nearest); false for a
// value that is not finite or too large.
bool decimal_of_double(double v, int decimals, DecimalValue *out);
// 10^e for 0 <= e <= 38, what 128 bits hold (10^38 beyond).
__int128 pow10_128(int e);
// u / 10^e rounded half away from zero (u itself for e <= 0, 0 beyond 10^38).
__int128 divide_by_pow10(__int128 u, int e);
// a / b (b > 0) rounded half away from zero.
__int128 divide_rounded(__int128 a, __int128 b);

// The number as a decimal value.
inline DecimalValue decimal_of(const TextNumber &n)
{
    DecimalValue v;
    v.units = n.units;
    v.decimals = n.decimals;
    v.minus = n.minus && n.units == 0;
    return v;
}
// The float nearest the number less `whole` (decimal_to_float), its double `nearest` at hand.
inline float text_number_float(const TextNumber &n, double nearest, double whole)
{
    if (whole == 0.0 && !float_tie(nearest))
        return float(nearest);
    return decimal_to_float(decimal_of(n), nearest, whole);
}
// The whole of `text` as a decimal of every digit it shows ("-0.0130" is -130 and 4, its zeros
// kept): a number the program wrote, read back. False for anything but a number, and for more
// digits than 128 bits hold.
bool decimal_from_text(std::string_view text, DecimalValue *out);
// The shortest decimal that gives back `v` (a finite double) when read: the digits a program
// wrote a value as, read back from the double it was stored in. False for a value too large
// for TextNumber.
bool shortest_decimal(double v, TextNumber *out);

// How an axis of a file forms its values.
struct FileAxis {
    // A LAS file's: value = record integer x scale + offset (the header's doubles).
    double scale = 0.0;
    double offset = 0.0;
    // Both of them as the shortest decimals that give back the header's doubles (scale =
    // scaleUnits x 10^-scaleDecimals, offset likewise): the decimals the program that wrote the
    // file meant. A value is then record x scale + offset in decimal, exact. False only where
    // that does not fit 128 bits (a scale of 1e-30): the values are then taken from double.
    bool decimal = false;
    int64_t scaleUnits = 0;
    int scaleDecimals = 0;
    int64_t offsetUnits = 0;
    int offsetDecimals = 0;
    // The digits after the point the file's values carry on this axis, judged from the whole file:
    // what is shown and written. A LAS file's: the more of scale's and offset's.
    int decimals = 0;
};

// A LAS file's variable-length record, as the file holds it.
struct LasRecord {
    std::string user; // 16 bytes in the file, without its padding
    uint16_t id = 0;
    std::string description; // 32 bytes in the file, without its padding
    std::vector<uint8_t> data;
};

// A file's values kept beside a point that cannot carry them itself.
struct HeldValues {
    int64_t units[3] = {0, 0, 0};
    int8_t decimals[3] = {0, 0, 0};
    uint8_t minusZero = 0; // bit k: axis k is a zero written with its sign
};

// What the points of one file need to give back its values. Made once by the file's reader and
// never changed after: the frames, the views and the writers share it.
struct FilePoints {
    enum class Kind : uint8_t {
        Las,     // the values are a LAS file's records on its grid (FileAxis scale and offset)
        Decimal, // the values are numbers of a text (PCD), each with its own digits
    };
    Kind kind = Kind::Decimal;
    FileAxis axis[3];
    // Values of the points that hold an index here.
    std::vector<HeldValues> held;
    // The LAS file's coordinate reference records (GeoTIFF keys and parameters, WKT): carried
    // into a LAS snapshot of its points, so that their coordinates still say where on Earth
    // they lie.
    std::vector<LasRecord> crs;
    // The reference is in WKT: a snapshot carrying it is LAS 1.4 with the global encoding's WKT
    // bit, as the format ties the two.
    bool crsWkt = false;

    // The axis of a LAS file whose header gives this scale and offset. A scale of 0 or one that is
    // no finite number (or an offset that is none) makes no grid: `grid` is then false.
    static FileAxis las_axis(double scale, double offset);
    // True when a LAS header's scale and offset make a grid whose records the points carry.
    static bool las_grid(double scale, double offset)
    {
        return scale != 0.0 && std::isfinite(scale) && std::isfinite(offset);
    }
};

// How a point carries its file's values: in the eight bytes of distance, depth and deep field,
// a marker, and three fields of 20 bits, one an axis. A LAS value keeps its low 20 bits: its
// float gives the rest while the float lies within half a million steps of the file's grid. A
// decimal keeps its digits after the point (5 bits, at most 31) and its low 15 bits: a float
// within 16,384 of its last digit. Or the point holds an index into its file's table.
namespace file_value_bits {
constexpr size_t kCarryAt = 14;                 // offsetof(UserPointData, distance)
constexpr uint64_t kMarker = uint64_t(1) << 63; // the point carries its file's values
constexpr uint64_t kHeld = uint64_t(1) << 62;   // ... as an index into its file's table
constexpr int kFieldBits = 20;
constexpr uint64_t kFieldMask = (uint64_t(1) << kFieldBits) - 1;
constexpr int kLowBits = 15;
constexpr uint64_t kLowMask = (uint64_t(1) << kLowBits) - 1;
constexpr int kFieldDecimals = 31;
} // namespace file_value_bits

// Puts a file's values into its points beside the floats drawn, and takes them out again.
// `shift` is what the floats lie relative to.
class FileValueCodec {
public:
    FileValueCodec(const FilePoints &file, const double shift[3]);

    // True when every LAS record from lo to hi on each axis, drawn beside the shift, lies near
    // enough its float to come back from the bits its point keeps: then put_record_near() does
    // for each of them what put_record() does, without a look at each. A file's millions of
    // points take the one check.
    bool las_near(const int64_t lo[3], const int64_t hi[3]) const;
    void put_record_near(UserPointData &p, const int64_t record[3]) const
    {
        const float f[3] = {las_float(0, record[0]), las_float(1, record[1]), las_float(2, record[2])};
        put_record_near(p, record, f);
    }
    // The same with the record's floats (las_float) at hand.
    void put_record_near(UserPointData &p, const int64_t record[3], const float f[3]) const
    {
        using namespace file_value_bits;
        p.x = f[0];
        p.y = f[1];
        p.z = f[2];
        const uint64_t w = kMarker | (uint64_t(record[0]) & kFieldMask)
                           | (uint64_t(record[1]) & kFieldMask) << kFieldBits
                           | (uint64_t(record[2]) & kFieldMask) << (2 * kFieldBits);
        std::memcpy(reinterpret_cast<uint8_t *>(&p) + kCarryAt, &w, sizeof w);
    }
    // True when a LAS record whose floats are these comes back from the bits its point keeps:
    // one comparison an axis.
    bool las_point_near(const float f[3]) const
    {
        return std::fabs(f[0]) < lasNearFloat_[0] && std::fabs(f[1]) < lasNearFloat_[1]
               && std::fabs(f[2]) < lasNearFloat_[2];
    }
    // The same for decimal values lying from lo to hi on each axis (in double) with at most
    // `decimals` digits after the point.
    bool decimal_near(const double lo[3], const double hi[3], const int decimals[3]) const;
    // True when the decimal values of these floats and digits come back from the bits their
    // point keeps: a number's own digits decide, and a file of short numbers beside a few of
    // many digits (a float's noise printed whole) is mostly near. Three comparisons a point.
    bool decimal_point_near(const float f[3], const int decimals[3]) const
    {
        for (int k = 0; k < 3; ++k)
            if (!(decimals[k] >= 0 && decimals[k] <= file_value_bits::kFieldDecimals
                  && std::fabs(f[k]) < nearFloat_[k][decimals[k]]))
                return false;
        return true;
    }
    void put_decimal_near(UserPointData &p, const float f[3], const int64_t units[3], const int decimals[3]) const
    {
        using namespace file_value_bits;
        p.x = f[0];
        p.y = f[1];
        p.z = f[2];
        uint64_t w = kMarker;
        for (int k = 0; k < 3; ++k)
            w |= (uint64_t(decimals[k]) << kLowBits | (uint64_t(units[k]) & kLowMask)) << (kFieldBits * k);
        std::memcpy(reinterpret_cast<uint8_t *>(&p) + kCarryAt, &w, sizeof w);
    }

    // A LAS point: its floats beside the shift (as drawn) and its record's integers. A point that
    // cannot carry them holds an index into `held`, which takes them.
    void put_record(UserPointData &p, const int64_t record[3], std::vector<HeldValues> &held) const;
    // A decimal point: its floats `f` (the numbers nearest, beside the shift) and its numbers. A
    // zero written with its sign (bit k of `minusZero` for axis k) is always held: its bits would
    // say zero.
    void put_decimal(UserPointData &p, const float f[3], const int64_t units[3], const int decimals[3],
                     std::vector<HeldValues> &held, uint8_t minusZero = 0) const;

    // The file's numbers of point p: a LAS point's record integers (decimals 0), a decimal
    // point's numbers with their digits, and in `minusZero` (where given) the bits of a zero
    // written with its sign. False for a point that carries none.
    bool get(const UserPointData &p, const std::vector<HeldValues> &held, int64_t units[3], int decimals[3],
             uint8_t *minusZero = nullptr) const;

    // The float of value `v` beside the shift on `axis` (as a reader draws it).
    float las_float(int axis, int64_t record) const { return float(double(record) * scale_[axis] + base_[axis]); }

private:
    bool las_ok(int k, float f, int64_t record, uint64_t *field) const;
    bool decimal_ok(int k, float f, int64_t units, int decimals, uint64_t *field) const;
    int64_t las_estimate(int k, float f, bool *ok) const;
    int64_t decimal_estimate(int k, float f, int decimals, bool *ok) const;

    FilePoints::Kind kind_;
    double scale_[3];
    double inverse_[3];
    double base_[3]; // LAS: offset - shift
    double shift_[3];
    // Decimal values: the largest float beside the shift whose value of d digits after the point
    // still comes back from the bits a point keeps, per axis and d.
    float nearFloat_[3][file_value_bits::kFieldDecimals + 1];
    // LAS values: the largest float beside the shift whose record comes back so, per axis.
    float lasNearFloat_[3];
};

// True when point p carries a file's values (it was read from a file and is as read).
bool carries_file_values(const UserPointData &p);
