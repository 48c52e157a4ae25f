#include "textnumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

constexpr uint64_t kDigitsLimit = 1000000000000000000ull; // 10^FILE_VALUE_DIGITS
static_assert(FILE_VALUE_DIGITS == 18, "units of 18 digits fit in 64 bits");

inline bool is_digit(char c)
{
    return unsigned(c - '0') < 10;
}

// "nan", "NaN", "nan(...)": what C and Python print for a missing value.
bool is_nan_text(const char *c, const char *end)
{
    if (end - c < 3 || (c[0] | 0x20) != 'n' || (c[1] | 0x20) != 'a' || (c[2] | 0x20) != 'n')
        return false;
    c += 3;
    if (c == end)
        return true;
    if (*c++ != '(' || end[-1] != ')')
        return false;
    for (; c < end - 1; ++c)
        if (!is_digit(*c) && !((*c | 0x20) >= 'a' && (*c | 0x20) <= 'z') && *c != '_')
            return false;
    return true;
}

// m / 10^cut (cut of 1 to 19) rounded half away from zero.
uint64_t divide_by_tens(uint64_t m, int64_t cut)
{
    uint64_t d = 1;
    for (int64_t i = 0; i < cut; ++i)
        d *= 10;
    const uint64_t q = m / d, r = m % d;
    return q + (r >= d - r ? 1 : 0);
}

} // namespace

TextNumberKind text_number_detail::read_any(std::string_view text, TextNumber *out)
{
    const char *c = text.data();
    const char *const end = c + text.size();
    bool minus = false;
    if (c < end && (*c == '+' || *c == '-'))
        minus = *c++ == '-';
    const char *const body = c;
    // The first FILE_VALUE_DIGITS significant digits in m; of the rest only whether the first is
    // 5 or more (half away from zero) and whether any is not 0 (the value was rounded).
    uint64_t m = 0;
    int taken = 0;
    int64_t droppedBefore = 0; // digits before the point beyond those taken
    int64_t afterTaken = 0;    // digits after the point up to the last one taken, leading zeros too
    int64_t after = 0;         // digits after the point in all
    int firstDropped = -1;
    bool droppedNonzero = false;
    bool any = false;
    // One digit: taken while there is room (a leading zero takes none), else dropped. True
    // where it was taken.
    const auto digit = [&](int d) {
        any = true;
        if (taken < FILE_VALUE_DIGITS) {
            if (m != 0 || d != 0) {
                m = m * 10 + uint64_t(d);
                ++taken;
            }
            return true;
        }
        if (firstDropped < 0)
            firstDropped = d;
        droppedNonzero = droppedNonzero || d != 0;
        return false;
    };
    for (; c < end && is_digit(*c); ++c)
        if (!digit(*c - '0'))
            ++droppedBefore;
    if (c < end && *c == '.') {
        for (++c; c < end && is_digit(*c); ++c) {
            ++after;
            if (digit(*c - '0'))
                afterTaken = after;
        }
    }
    if (!any)
        return c == body && is_nan_text(c, end) ? TextNumberKind::NaN : TextNumberKind::Bad;
    int64_t exponent = 0;
    if (c < end) {
        if (*c != 'e' && *c != 'E')
            return TextNumberKind::Bad;
        ++c;
        bool negative = false;
        if (c < end && (*c == '+' || *c == '-'))
            negative = *c++ == '-';
        if (c == end)
            return TextNumberKind::Bad;
        for (; c < end; ++c) {
            if (!is_digit(*c))
                return TextNumberKind::Bad;
            if (exponent < 1000000)
                exponent = exponent * 10 + (*c - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    TextNumber n;
    n.minus = minus;
    n.written = int(std::clamp<int64_t>(after - exponent, 0, FILE_VALUE_MAX_DECIMALS));
    n.rounded = droppedNonzero;
    int64_t decimals = afterTaken - droppedBefore - exponent;
    if (firstDropped >= 5 && ++m == kDigitsLimit) {
        m /= 10;
        --decimals;
    }
    if (m == 0) {
        decimals = 0;
    } else {
        while (decimals > 0 && m % 10 == 0) {
            m /= 10;
            --decimals;
        }
        for (; decimals < 0; ++decimals) {
            if (m >= kDigitsLimit / 10) {
                n.huge = true;
                *out = n;
                return TextNumberKind::Number;
            }
            m *= 10;
        }
        if (decimals > FILE_VALUE_MAX_DECIMALS) {
            const int64_t cut = decimals - FILE_VALUE_MAX_DECIMALS;
            m = cut > 19 ? 0 : divide_by_tens(m, cut);
            n.rounded = true;
            decimals = FILE_VALUE_MAX_DECIMALS;
            while (decimals > 0 && m != 0 && m % 10 == 0) {
                m /= 10;
                --decimals;
            }
            if (m == 0)
                decimals = 0;
        }
    }
    n.units = minus ? -int64_t(m) : int64_t(m);
    n.decimals = int(decimals);
    *out = n;
    return TextNumberKind::Number;
}

double text_number_detail::double_of_any(std::string_view text, const TextNumber &n)
{
    if (n.huge || !n.rounded) {
        // The text itself: its value is the number's.
        if (!text.empty() && text[0] == '+')
            text.remove_prefix(1);
        double d = 0.0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
        if (r.ec == std::errc::result_out_of_range)
            d = n.minus ? -HUGE_VAL : HUGE_VAL; // only a huge number is beyond a double
        return d;
    }
    // Rounded off: the digits kept, written out and read.
    if (n.units == 0)
        return n.minus ? -0.0 : 0.0;
    char kept[96];
    char *e = kept;
    if (n.units < 0)
        *e++ = '-';
    e = std::to_chars(e, kept + 40, uint64_t(n.units < 0 ? -n.units : n.units)).ptr;
    *e++ = 'e';
    e = std::to_chars(e, kept + sizeof kept, -n.decimals).ptr;
    double d = 0.0;
    std::from_chars(kept, e, d);
    return d;
}
