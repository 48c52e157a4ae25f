#pragma once
// Numbers as other programs write them in text files (C's printf in every conversion, a C++
// stream, Python's repr and str): an optional sign, digits with or without a point ("5", "5.",
// ".5", "0005.50"), an optional exponent of either sign ("1.5e3", "5E-07", "-1e+06"); each kept
// to its own digits. A PCD file holds millions of them: the common form (no exponent, no more
// digits than are kept) is read inline, every other by the general reader.

#include <cstdint>
#include <string_view>

// The most digits after the point that a value carries: a float's smallest (1.4e-45) written
// whole has 60.
constexpr int FILE_VALUE_MAX_DECIMALS = 63;

// The significant digits a number read from a text keeps whole: more than any double is written
// with (17). A number of more is rounded to as many.
constexpr int FILE_VALUE_DIGITS = 18;

struct TextNumber {
    // The value: units x 10^-decimals, with 0 <= decimals <= FILE_VALUE_MAX_DECIMALS and no
    // zero at the end of the units while decimals > 0 ("2.500" is 25 and 1). |units| holds
    // FILE_VALUE_DIGITS digits at most; a number of more significant digits, or of more digits
    // after the point than FILE_VALUE_MAX_DECIMALS, is rounded there (half away from zero).
    int64_t units = 0;
    int decimals = 0;
    bool minus = false; // the sign written: a zero's too
    // The digits after the point that the text gives the number, its exponent counted
    // ("1.25e1" gives 1, "5e2" none): the resolution it was written to. At most
    // FILE_VALUE_MAX_DECIMALS.
    int written = 0;
    // Digits were rounded off (see units).
    bool rounded = false;
    // The value is 10^FILE_VALUE_DIGITS or more: larger than units hold (units and decimals are
    // then unset). No map coordinate is.
    bool huge = false;
};

enum class TextNumberKind {
    Number,
    NaN, // "nan" in any case, with a sign or without, as writers print a missing value
    Bad, // anything else: empty, "inf", hexadecimal, "1.2.3", "1e", a second sign
};

namespace text_number_detail {
// 10^0 .. 10^22, exact as doubles.
inline constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
TextNumberKind read_any(std::string_view text, TextNumber *out);
double double_of_any(std::string_view text, const TextNumber &n);
} // namespace text_number_detail

// Reads the whole of `text` as a number.
inline TextNumberKind read_text_number(std::string_view text, TextNumber *out)
{
    const char *c = text.data();
    const char *const end = c + text.size();
    bool minus = false;
    if (c < end && (*c == '+' || *c == '-'))
        minus = *c++ == '-';
    // Digits and a point, no more than are kept: the units are the digits as they stand. (More
    // digits wrap m, which is then left for the general reader.)
    uint64_t m = 0;
    int digits = 0;
    for (; c < end && unsigned(*c - '0') < 10; ++c, ++digits)
        m = m * 10 + uint64_t(*c - '0');
    int after = 0;
    if (c < end && *c == '.') {
        const char *const point = ++c;
        for (; c < end && unsigned(*c - '0') < 10; ++c)
            m = m * 10 + uint64_t(*c - '0');
        after = int(c - point);
        digits += after;
    }
    if (c != end || digits == 0 || digits > FILE_VALUE_DIGITS)
        return text_number_detail::read_any(text, out);
    TextNumber n;
    n.minus = minus;
    n.written = after;
    int decimals = m == 0 ? 0 : after;
    while (decimals > 0 && m % 10 == 0) {
        m /= 10;
        --decimals;
    }
    n.units = minus ? -int64_t(m) : int64_t(m);
    n.decimals = decimals;
    *out = n;
    return TextNumberKind::Number;
}

// The double nearest a number read from `text`: as a reader of the text would get it (infinite
// for a huge one beyond a double).
inline double text_number_double(std::string_view text, const TextNumber &n)
{
    constexpr int64_t kExact = int64_t(1) << 53;
    if (!n.huge && !n.rounded && n.decimals <= 22 && n.units < kExact && n.units > -kExact) {
        if (n.units == 0)
            return n.minus ? -0.0 : 0.0;
        return double(n.units) / text_number_detail::kExactPow10[n.decimals]; // both exact: rounded once
    }
    return text_number_detail::double_of_any(text, n);
}
