#include "filevalues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

using namespace file_value_bits;
static_assert(offsetof(UserPointData, distance) == kCarryAt, "the values are carried from the distance on");
static_assert(offsetof(UserPointData, deep_field) + sizeof(uint16_t) - kCarryAt == 8,
              "distance, depth and deep field are eight bytes in a row");

constexpr uint64_t kIndexMask = kHeld - 1;
constexpr int64_t kLasMask = int64_t(kFieldMask);

// 10^0 .. 10^31 as the nearest doubles (exact up to 10^22).
constexpr double kPow10[kFieldDecimals + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                               1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                               1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};

// 10^0 .. 10^18.
constexpr int64_t kPow10Int[19] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

inline uint64_t carried(const UserPointData &p)
{
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t *>(&p) + kCarryAt, sizeof w);
    return w;
}

inline void carry(UserPointData &p, uint64_t w)
{
    std::memcpy(reinterpret_cast<uint8_t *>(&p) + kCarryAt, &w, sizeof w);
}

// The nearest integer, halves away from zero; false where there is none in 64 bits. Written out
// rather than called: encoding and decoding must round alike, and a file has millions of values.
inline bool nearest(double x, int64_t *out)
{
    if (!(std::fabs(x) < 4.0e18))
        return false;
    int64_t r = int64_t(x);
    const double rest = x - double(r);
    r += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    *out = r;
    return true;
}

// The value of `bits` low bits with their sign.
inline int64_t signed_low(uint64_t v, int bits)
{
    const uint64_t m = (uint64_t(1) << bits) - 1;
    const int64_t u = int64_t(v & m);
    return u >= (int64_t(1) << (bits - 1)) ? u - (int64_t(1) << bits) : u;
}

// The integer near `estimate` whose low `bits` bits are `low`.
inline int64_t restore(int64_t estimate, uint64_t low, int bits)
{
    return estimate + signed_low(low - uint64_t(estimate), bits);
}

constexpr __int128 kInt128Max = ~(__int128(1) << 127);

// u x 10^e, false where it would not fit.
bool scale_up(__int128 u, int e, __int128 *out)
{
    for (int i = 0; i < e; ++i) {
        if (u > kInt128Max / 10 || u < -(kInt128Max / 10))
            return false;
        u *= 10;
    }
    *out = u;
    return true;
}

// Puts values in their file's table: the word of the point that holds their index.
uint64_t hold(const HeldValues &h, std::vector<HeldValues> &held)
{
    const uint64_t w = kMarker | kHeld | (uint64_t(held.size()) & kIndexMask);
    held.push_back(h);
    return w;
}

// The point's floats and what it carries.
void place(UserPointData &p, const float f[3], uint64_t w)
{
    p.x = f[0];
    p.y = f[1];
    p.z = f[2];
    carry(p, w);
}

// The digits of |u| in decimal, most significant first; returns their count.
int digits_of(unsigned __int128 u, char *out)
{
    char tmp[48];
    int n = 0;
    while (u > UINT64_MAX) {
        // Nineteen digits at a time in 64-bit arithmetic once the value fits.
        const unsigned __int128 q = u / 10;
        tmp[n++] = char('0' + int(u - q * 10));
        u = q;
    }
    const auto r = std::to_chars(out, out + 24, uint64_t(u));
    int m = int(r.ptr - out);
    // What was taken off above comes after, in order.
    for (int i = n - 1; i >= 0; --i)
        out[m++] = tmp[i];
    return m;
}

// The float a value's text gives: rounded once, from its digits.
__attribute__((noinline)) float float_of_text(const DecimalValue &v, double nearest)
{
    char text[DECIMAL_TEXT_MAX];
    char *e = format_decimal(text, v, v.decimals);
    float f = float(nearest);
    std::from_chars(text, e, f);
    return f;
}

inline bool is_digit(char c)
{
    return unsigned(c - '0') < 10;
}

} // namespace

__int128 pow10_128(int e)
{
    __int128 r = 1;
    for (int i = 0; i < std::min(e, 38); ++i)
        r *= 10;
    return r;
}

__int128 divide_by_pow10(__int128 u, int e)
{
    if (e <= 0)
        return u;
    if (e > 38)
        return 0;
    return divide_rounded(u, pow10_128(e));
}

__int128 divide_rounded(__int128 a, __int128 b)
{
    __int128 q = a / b;
    const __int128 r = a % b;
    if (r * 2 >= b)
        ++q;
    else if (-r * 2 >= b)
        --q;
    return q;
}

char *format_decimal(char *out, const DecimalValue &v, int decimals)
{
    decimals = std::clamp(decimals, 0, FILE_VALUE_MAX_DECIMALS + 9);
    // A value of more digits after the point than that is written to as many (rounded).
    __int128 u = v.units;
    int own = v.decimals;
    if (decimals < own) {
        u = divide_by_pow10(u, own - decimals);
        own = decimals;
    }
    char digits[48];
    const bool negative = u < 0 || (v.units == 0 && v.minus);
    const int n = digits_of(negative ? (unsigned __int128)(-u) : (unsigned __int128)u, digits);
    char *e = out;
    if (negative)
        *e++ = '-';
    if (n <= own) {
        *e++ = '0';
        *e++ = '.';
        for (int i = n; i < own; ++i)
            *e++ = '0';
        std::memcpy(e, digits, size_t(n));
        e += n;
    } else {
        std::memcpy(e, digits, size_t(n - own));
        e += n - own;
        if (own > 0) {
            *e++ = '.';
            std::memcpy(e, digits + (n - own), size_t(own));
            e += own;
        }
    }
    if (decimals > own) {
        if (own == 0)
            *e++ = '.';
        for (int i = own; i < decimals; ++i)
            *e++ = '0';
    }
    return e;
}

std::string decimal_text(const DecimalValue &v, int decimals)
{
    char text[DECIMAL_TEXT_MAX];
    return std::string(text, format_decimal(text, v, decimals));
}

char *format_decimal_digits(char *out, const DecimalValue &v, int decimals, int digits)
{
    DecimalValue r;
    if (digits <= 0 || !rescale_decimal(v, std::clamp(decimals, 0, FILE_VALUE_MAX_DECIMALS + 9), &r))
        return format_decimal(out, v, decimals);
    const __int128 limit = pow10_128(std::min(digits, 38));
    if (r.units < limit && r.units > -limit)
        return format_decimal(out, v, decimals);
    // Rounded where the digits end, then brought back to its place: the digits after it are zeros.
    int cut = 0;
    for (__int128 m = r.units < 0 ? -r.units : r.units; m >= limit; m /= 10)
        ++cut;
    DecimalValue kept;
    kept.units = divide_by_pow10(r.units, cut);
    if (kept.units >= limit || kept.units <= -limit) { // 999.. rounded up to 1000..
        kept.units = divide_by_pow10(kept.units, 1);
        ++cut;
    }
    if (!scale_up(kept.units, cut, &kept.units))
        return format_decimal(out, v, decimals);
    kept.decimals = r.decimals;
    return format_decimal(out, kept, decimals);
}

double decimal_to_double(const DecimalValue &v)
{
    if (v.units == 0)
        return v.minus ? -0.0 : 0.0;
    const __int128 limit = __int128(1) << 53;
    if (v.units > -limit && v.units < limit && v.decimals >= 0 && v.decimals <= 22)
        return double(int64_t(v.units)) / kPow10[v.decimals]; // both exact: rounded once
    char text[DECIMAL_TEXT_MAX];
    char *e = format_decimal(text, v, v.decimals);
    double d = 0.0;
    if (std::from_chars(text, e, d).ec == std::errc::result_out_of_range) {
        // Beyond a double either way: its digits before the point say which.
        const bool large = v.decimals < 38 && (v.units >= pow10_128(v.decimals) || v.units <= -pow10_128(v.decimals));
        d = large ? HUGE_VAL : 0.0;
        if (v.units < 0)
            d = -d;
    }
    return d;
}

float decimal_to_float(const DecimalValue &v, double nearest, double whole)
{
    if (whole == 0.0)
        return float_tie(nearest) ? float_of_text(v, nearest) : float(nearest);
    // Most of a far file's values: few digits after the point, and beside the shift a double
    // holds them exactly, so that it is rounded once.
    if (v.decimals >= 0 && v.decimals <= 18 && std::fabs(whole) < 1.0e9) {
        const __int128 d = v.units - __int128(int64_t(whole)) * kPow10Int[v.decimals];
        constexpr __int128 kExact = __int128(1) << 53;
        if (d < kExact && d > -kExact) {
            const double x = double(int64_t(d)) / kPow10[v.decimals];
            if (!float_tie(x))
                return float(x);
        }
    }
    // The value less the shift, exact: the shift is whole metres. A value of more digits after the
    // point than that leaves room for lies far below a float's step at the shift: it is taken to
    // as many first.
    DecimalValue d;
    if (!rescale_decimal(v, std::min(v.decimals, 29), &d))
        return float(nearest - whole);
    __int128 w;
    if (!(std::fabs(whole) < 1.0e18) || !scale_up(__int128(int64_t(whole)), d.decimals, &w))
        return float(nearest - whole);
    d.units -= w;
    d.minus = false;
    return decimal_to_float(d, decimal_to_double(d));
}

int compare_decimals(const DecimalValue &a, const DecimalValue &b)
{
    const int d = std::max(a.decimals, b.decimals);
    __int128 ua, ub;
    const bool fa = scale_up(a.units, d - a.decimals, &ua);
    const bool fb = scale_up(b.units, d - b.decimals, &ub);
    if (fa && fb)
        return ua < ub ? -1 : ua > ub ? 1 : 0;
    // One of them too large to be scaled: it is the larger in magnitude.
    const __int128 big = fa ? b.units : a.units;
    const int sign = big < 0 ? -1 : 1;
    return fa ? -sign : sign;
}

bool rescale_decimal(const DecimalValue &v, int decimals, DecimalValue *out)
{
    DecimalValue r;
    r.decimals = decimals;
    if (decimals >= v.decimals) {
        if (!scale_up(v.units, decimals - v.decimals, &r.units))
            return false;
    } else {
        r.units = divide_by_pow10(v.units, v.decimals - decimals);
    }
    *out = r;
    return true;
}

bool decimal_of_double(double v, int decimals, DecimalValue *out)
{
    decimals = std::clamp(decimals, 0, FILE_VALUE_MAX_DECIMALS);
    if (!std::isfinite(v) || std::fabs(v) >= 1e30)
        return false;
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return false;
    __int128 u = 0;
    bool negative = false;
    for (const char *c = text; c < r.ptr; ++c) {
        if (*c == '-')
            negative = true;
        else if (*c >= '0' && *c <= '9')
            u = u * 10 + (*c - '0');
    }
    out->units = negative ? -u : u;
    out->decimals = decimals;
    return true;
}

bool decimal_from_text(std::string_view text, DecimalValue *out)
{
    const char *c = text.data();
    const char *const end = c + text.size();
    bool minus = false;
    if (c < end && (*c == '+' || *c == '-'))
        minus = *c++ == '-';
    __int128 u = 0;
    int after = 0;
    bool any = false;
    bool point = false;
    for (; c < end; ++c) {
        if (is_digit(*c)) {
            if (u > kInt128Max / 10 - 9)
                return false;
            u = u * 10 + (*c - '0');
            after += point ? 1 : 0;
            any = true;
        } else if (*c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    int exponent = 0;
    if (c < end) {
        if ((*c != 'e' && *c != 'E') || ++c == end)
            return false;
        const bool negative = *c == '-';
        if (*c == '+' || *c == '-')
            ++c;
        if (c == end)
            return false;
        for (; c < end; ++c) {
            if (!is_digit(*c) || exponent > 100000)
                return false;
            exponent = exponent * 10 + (*c - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    if (!any)
        return false;
    DecimalValue v;
    v.units = minus ? -u : u;
    v.decimals = after - exponent;
    v.minus = minus && u == 0;
    if (v.decimals < 0) {
        if (!scale_up(v.units, -v.decimals, &v.units))
            return false;
        v.decimals = 0;
    }
    if (v.decimals > FILE_VALUE_MAX_DECIMALS + 9)
        return false;
    *out = v;
    return true;
}

bool shortest_decimal(double v, TextNumber *out)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return r.ec == std::errc()
           && read_text_number(std::string_view(text, size_t(r.ptr - text)), out) == TextNumberKind::Number
           && !out->huge;
}

namespace {

int digit_count(uint64_t u)
{
    int n = 1;
    for (; u >= 10; u /= 10)
        ++n;
    return n;
}

} // namespace

FileAxis FilePoints::las_axis(double scale, double offset)
{
    FileAxis a;
    a.scale = scale;
    a.offset = offset;
    if (!las_grid(scale, offset)) {
        a.decimals = 9;
        return a;
    }
    // The digits the writer of the file gave its grid: the shortest decimals that read back as the
    // header's doubles (0.01 is stored as 0.01000000000000000020816681711721685, and was written
    // 0.01). Every value on the grid is then a decimal of their digits, exact.
    TextNumber s, o;
    const bool scaleShort = shortest_decimal(scale, &s) && !s.rounded;
    const bool offsetShort = shortest_decimal(offset, &o) && !o.rounded;
    a.decimals = std::max(scaleShort ? s.decimals : FILE_VALUE_MAX_DECIMALS, offsetShort ? o.decimals : 0);
    // record x scale + offset in units of the value's last digit, for any record of 32 bits, in
    // 128 bits.
    const auto fits = [&a](const TextNumber &n, int extra) {
        return digit_count(uint64_t(n.units < 0 ? -n.units : n.units)) + extra + (a.decimals - n.decimals) <= 37;
    };
    if (scaleShort && offsetShort && fits(s, 10) && fits(o, 0)) {
        a.decimal = true;
        a.scaleUnits = s.units;
        a.scaleDecimals = s.decimals;
        a.offsetUnits = o.units;
        a.offsetDecimals = o.decimals;
    }
    return a;
}

FileValueCodec::FileValueCodec(const FilePoints &file, const double shift[3]) : kind_(file.kind)
{
    for (int k = 0; k < 3; ++k) {
        shift_[k] = shift[k];
        scale_[k] = file.axis[k].scale;
        inverse_[k] = scale_[k] != 0.0 ? 1.0 / scale_[k] : 0.0;
        // In double: the offset and the shift are map coordinates, the point a float beside the
        // shift.
        base_[k] = file.axis[k].offset - shift[k];
        // As decimal_near() counts the error of an estimate, solved for the float: a quarter of
        // the reach, the rest for roundings.
        const double reach = double(int64_t(1) << (kLowBits - 2)) - 1.0;
        for (int d = 0; d <= kFieldDecimals; ++d) {
            const double f = (reach / kPow10[d] - 2 * std::fabs(shift[k]) * 0x1p-50) / (0x1p-24 + 0x1p-49);
            nearFloat_[k][d] = f > 0.0 ? float(std::min(f, 1.0e30)) : 0.0f;
        }
        // As las_near() counts, for any record of 32 bits.
        const double lasReach = double(int64_t(1) << (kFieldBits - 2)) - 2.0;
        const double scale = scale_[k];
        double f = 0.0;
        if (scale != 0.0 && std::isfinite(scale) && std::isfinite(base_[k]))
            f = (lasReach - 2.0 * std::fabs(base_[k] / scale) * 0x1p-51) * std::fabs(scale) / (0x1p-24 + 0x1p-51);
        lasNearFloat_[k] = f > 0.0 ? float(std::min(f, 1.0e30)) : 0.0f;
    }
}

__attribute__((always_inline)) inline int64_t FileValueCodec::las_estimate(int k, float f, bool *ok) const
{
    int64_t r = 0;
    *ok = inverse_[k] != 0.0 && nearest((double(f) - base_[k]) * inverse_[k], &r);
    return r;
}

__attribute__((always_inline)) inline int64_t FileValueCodec::decimal_estimate(int k, float f, int decimals,
                                                                               bool *ok) const
{
    int64_t r = 0;
    *ok = nearest((double(f) + shift_[k]) * kPow10[decimals], &r);
    return r;
}

bool FileValueCodec::las_ok(int k, float f, int64_t record, uint64_t *field) const
{
    bool ok = false;
    const int64_t estimate = las_estimate(k, f, &ok);
    if (!ok || record - estimate < -(int64_t(1) << (kFieldBits - 1))
        || record - estimate >= (int64_t(1) << (kFieldBits - 1)))
        return false;
    *field = uint64_t(record & kLasMask);
    return true;
}

bool FileValueCodec::decimal_ok(int k, float f, int64_t units, int decimals, uint64_t *field) const
{
    if (decimals < 0 || decimals > kFieldDecimals)
        return false;
    bool ok = false;
    const int64_t estimate = decimal_estimate(k, f, decimals, &ok);
    if (!ok || units - estimate < -(int64_t(1) << (kLowBits - 1)) || units - estimate >= (int64_t(1) << (kLowBits - 1)))
        return false;
    *field = uint64_t(decimals) << kLowBits | (uint64_t(units) & kLowMask);
    return true;
}

// The farthest a value's estimate from its float may be: a quarter of the reach of the bits the
// point keeps (the rest for the roundings of the estimate itself, counted below with a margin).
// Rounding a value to a float costs at most 2^-24 of it; each double operation 2^-53 of its result.
bool FileValueCodec::las_near(const int64_t lo[3], const int64_t hi[3]) const
{
    const double reach = double(int64_t(1) << (kFieldBits - 2));
    for (int k = 0; k < 3; ++k) {
        const double scale = std::fabs(scale_[k]); // a grid may run either way
        if (!(scale > 0.0) || !std::isfinite(inverse_[k]) || !std::isfinite(base_[k]))
            return false;
        const double ends[2] = {double(lo[k]) * scale_[k] + base_[k], double(hi[k]) * scale_[k] + base_[k]};
        const double f = std::max(std::fabs(ends[0]), std::fabs(ends[1]));
        const double n = std::max(std::fabs(double(lo[k])), std::fabs(double(hi[k])));
        const double error = f * 0x1p-24 / scale + (n * scale + 2 * std::fabs(base_[k]) + f) * 0x1p-51 / scale
                             + n * 0x1p-50 + 1.0;
        if (!(error < reach))
            return false;
    }
    return true;
}

bool FileValueCodec::decimal_near(const double lo[3], const double hi[3], const int decimals[3]) const
{
    const double reach = double(int64_t(1) << (kLowBits - 2));
    for (int k = 0; k < 3; ++k) {
        if (decimals[k] < 0 || decimals[k] > kFieldDecimals || !std::isfinite(lo[k]) || !std::isfinite(hi[k]))
            return false;
        const double f = std::max(std::fabs(lo[k] - shift_[k]), std::fabs(hi[k] - shift_[k]));
        const double v = std::max(std::fabs(lo[k]), std::fabs(hi[k]));
        const double error = (f * 0x1p-24 + (v + std::fabs(shift_[k]) + f) * 0x1p-50) * kPow10[decimals[k]] + 1.0;
        if (!(error < reach))
            return false;
    }
    return true;
}

void FileValueCodec::put_record(UserPointData &p, const int64_t record[3], std::vector<HeldValues> &held) const
{
    float f[3];
    uint64_t w = kMarker;
    bool fits = true;
    for (int k = 0; k < 3; ++k) {
        f[k] = las_float(k, record[k]);
        uint64_t field = 0;
        fits = fits && las_ok(k, f[k], record[k], &field);
        w |= field << (kFieldBits * k);
    }
    HeldValues h;
    std::copy(record, record + 3, h.units);
    place(p, f, fits ? w : hold(h, held));
}

void FileValueCodec::put_decimal(UserPointData &p, const float f[3], const int64_t units[3], const int decimals[3],
                                 std::vector<HeldValues> &held, uint8_t minusZero) const
{
    uint64_t w = kMarker;
    bool fits = minusZero == 0;
    for (int k = 0; k < 3; ++k) {
        uint64_t field = 0;
        fits = fits && decimal_ok(k, f[k], units[k], decimals[k], &field);
        w |= field << (kFieldBits * k);
    }
    HeldValues h;
    for (int k = 0; k < 3; ++k) {
        h.units[k] = units[k];
        h.decimals[k] = int8_t(decimals[k]);
    }
    h.minusZero = minusZero;
    place(p, f, fits ? w : hold(h, held));
}

bool FileValueCodec::get(const UserPointData &p, const std::vector<HeldValues> &held, int64_t units[3], int decimals[3],
                         uint8_t *minusZero) const
{
    const uint64_t w = carried(p);
    if ((w & kMarker) == 0)
        return false;
    if (minusZero != nullptr)
        *minusZero = 0;
    if ((w & kHeld) != 0) {
        const uint64_t i = w & kIndexMask;
        if (i >= held.size())
            return false;
        if (minusZero != nullptr)
            *minusZero = held[size_t(i)].minusZero;
        for (int k = 0; k < 3; ++k) {
            units[k] = held[size_t(i)].units[k];
            decimals[k] = kind_ == FilePoints::Kind::Las ? 0 : held[size_t(i)].decimals[k];
        }
        return true;
    }
    const float f[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        const uint64_t field = (w >> (kFieldBits * k)) & kFieldMask;
        bool ok = false;
        if (kind_ == FilePoints::Kind::Las) {
            const int64_t estimate = las_estimate(k, f[k], &ok);
            units[k] = restore(estimate, field, kFieldBits);
            decimals[k] = 0;
        } else {
            const int d = int(field >> kLowBits);
            const int64_t estimate = decimal_estimate(k, f[k], d, &ok);
            units[k] = restore(estimate, field & kLowMask, kLowBits);
            decimals[k] = d;
        }
        if (!ok)
            return false; // a float moved since it was read: the point is no longer the file's
    }
    return true;
}

bool carries_file_values(const UserPointData &p)
{
    return (carried(p) & kMarker) != 0;
}
