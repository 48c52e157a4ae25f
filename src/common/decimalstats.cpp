/*
 * Accumulates the count, extremes, mean and population deviation of decimal values held as integer
 * units of their last digit. Each value is taken as an offset from the first one added. While
 * offsets stay under 2^62 units, their sum and sum of squares are kept exactly in 128 and 256 bits
 * with the wide-integer helpers here; past that, both sums switch for good to long double.
 * result() and band() read the same sums.
 */
#include "decimalstats.h"

#include <algorithm>
#include <cmath>

namespace {

using u128 = unsigned __int128;

// An offset below 2^62 squares below 2^124. With a 64-bit count, the sum stays below 2^126 as
// square() needs, and the squares stay below 2^188, as times() needs.
constexpr __int128 kNear = __int128(1) << 62;   // values summed exactly lie closer than this
// Units within plus or minus 2^125 keep the difference of any two of them inside a signed 128-bit
// value.
constexpr __int128 kUnits = __int128(1) << 125; // units compared without overflow

struct U256 {
    u128 lo = 0;
    u128 hi = 0;
};

void add_to(U256 &w, u128 x)
{
    w.lo += x;
    if (w.lo < x)
        ++w.hi;
}

// a x b for a of at most 192 bits (hi below 2^64).
U256 times(const U256 &a, uint64_t b)
{
    // a.lo is split into 64-bit halves so each product fits 128 bits; a.hi * b fits only because
    // a.hi is below 2^64.
    const u128 lo0 = u128(uint64_t(a.lo)) * b;
    const u128 lo1 = u128(uint64_t(a.lo >> 64)) * b;
    U256 r;
    r.lo = lo0;
    add_to(r, lo1 << 64);
    r.hi += (lo1 >> 64) + a.hi * b;
    return r;
}

// s x s for |s| below 2^126.
U256 square(u128 s)
{
    const u128 s0 = uint64_t(s), s1 = s >> 64;
    const u128 low = s0 * s0, mid = s0 * s1, high = s1 * s1;
    U256 r;
    r.lo = low;
    r.hi = high;
    // The cross term 2*s0*s1 at 2^64, as mid shifted by 65: the low bits go into lo with a carry,
    // and the bits pushed out go into hi.
    add_to(r, mid << 65);
    r.hi += mid >> 63;
    return r;
}

U256 minus(const U256 &a, const U256 &b)
{
    U256 r;
    r.lo = a.lo - b.lo;
    r.hi = a.hi - b.hi - (a.lo < b.lo ? 1 : 0);
    return r;
}

long double to_long_double(const U256 &w)
{
    return (long double)(w.hi) * 0x1p128L + (long double)(w.lo);
}

long double pow10_ld(int e)
{
    long double r = 1.0L;
    for (int i = 0; i < e; ++i)
        r *= 10.0L;
    return r;
}

// x rounded half away from zero, in 128 bits where it fits.
bool round_ld(long double x, __int128 *out)
{
    // Written negated so that NaN fails too, since no comparison with it is true.
    if (!(std::fabs(x) < 1.0e37L))
        return false;
    const long double r = x < 0 ? -std::floor(-x + 0.5L) : std::floor(x + 0.5L);
    *out = __int128(r);
    return true;
}

} // namespace

DecimalStatsSum::DecimalStatsSum(int decimals) : decimals_(std::clamp(decimals, 0, FILE_VALUE_MAX_DECIMALS)) {}

__attribute__((always_inline)) inline bool DecimalStatsSum::units(const DecimalValue &v, __int128 *out) const
{
    if (v.decimals == decimals_) { // every value of a LAS file
        *out = v.units;
        return v.units < kUnits && v.units > -kUnits;
    }
    DecimalValue r;
    if (!rescale_decimal(v, decimals_, &r) || r.units >= kUnits || r.units <= -kUnits)
        return false;
    *out = r.units;
    return true;
}

long double DecimalStatsSum::fromFirst(const DecimalValue &v) const
{
    __int128 u = 0;
    if (units(v, &u))
        return (long double)(u - first_);
    // Too many digits for 128 bits (a value of 40 digits): its double, in units.
    return (long double)(decimal_to_double(v)) * pow10_ld(decimals_) - (long double)(first_);
}

void DecimalStatsSum::add(const DecimalValue &v)
{
    __int128 u = 0;
    const bool fits = units(v, &u);
    // After one value fails to fit, the extremes are compared as decimals from then on.
    allUnits_ = allUnits_ && fits;
    if (count_ == 0) {
        min_ = max_ = v;
        minUnits_ = maxUnits_ = u;
        // A first value that does not fit leaves 0 as the reference, so later offsets are plain
        // units.
        first_ = fits ? u : 0;
    } else if (allUnits_) {
        if (u < minUnits_) {
            minUnits_ = u;
            min_ = v;
        } else if (u > maxUnits_) {
            maxUnits_ = u;
            max_ = v;
        }
    } else {
        if (compare_decimals(v, min_) < 0)
            min_ = v;
        if (compare_decimals(v, max_) > 0)
            max_ = v;
    }
    // For a value that does not fit, u is 0 and this e is discarded; fromFirst() works the offset
    // out instead.
    const __int128 e = u - first_;
    if (fits && !spread_ && e < kNear && e > -kNear) {
        sum_ += e;
        U256 s{squaresLo_, squaresHi_};
        const uint64_t a = uint64_t(e < 0 ? -e : e); // below 2^62: one 64-bit product
        add_to(s, u128(a) * a);
        squaresLo_ = s.lo;
        squaresHi_ = s.hi;
    } else {
        if (!spread_) {
            // From here on in long double, from the exact sums so far.
            spread_ = true;
            sumLd_ = (long double)(sum_);
            squaresLd_ = to_long_double(U256{squaresLo_, squaresHi_});
        }
        const long double d = fits ? (long double)(e) : fromFirst(v);
        sumLd_ += d;
        squaresLd_ += d * d;
    }
    ++count_;
}

long double DecimalStatsSum::meanFromFirst() const
{
    if (count_ == 0)
        return 0.0L;
    return spread_ ? sumLd_ / (long double)(count_) : (long double)(sum_) / (long double)(count_);
}

long double DecimalStatsSum::varianceTimesCount2() const
{
    if (count_ == 0)
        return 0.0L;
    if (spread_) {
        const long double n = (long double)(count_);
        // Rounding in long double can make the difference slightly negative, so it is clamped.
        return std::max(0.0L, squaresLd_ * n - sumLd_ * sumLd_);
    }
    // n x sum of squares - sum^2, exact: the one rounding is to long double.
    const U256 nSquares = times(U256{squaresLo_, squaresHi_}, count_);
    const u128 s = sum_ < 0 ? u128(-sum_) : u128(sum_);
    return to_long_double(minus(nSquares, square(s)));
}

DecimalStats DecimalStatsSum::result() const
{
    DecimalStats r;
    r.count = count_;
    const int shown = decimals_ + DECIMAL_STATS_EXTRA_DIGITS;
    r.mean.decimals = shown;
    r.stddev.decimals = shown;
    r.range.decimals = decimals_;
    if (count_ == 0)
        return r;
    r.min = min_;
    r.max = max_;
    DecimalValue lo, hi;
    // The range is exact when both extremes rescale and their difference stays under 2^126 units;
    // otherwise it goes through doubles, and is zero if that fails too.
    if (rescale_decimal(min_, decimals_, &lo) && rescale_decimal(max_, decimals_, &hi)
        && hi.units - lo.units < kUnits * 2) {
        r.range.units = hi.units - lo.units;
    } else if (!decimal_of_double(decimal_to_double(max_) - decimal_to_double(min_), decimals_, &r.range)) {
        r.range = DecimalValue();
    }
    const long double scale = pow10_ld(DECIMAL_STATS_EXTRA_DIGITS);
    const long double n = (long double)(count_);
    // The mean: the first value and the exact sum of the rest, divided once.
    __int128 m = 0;
    if (!spread_) {
        const __int128 tens = __int128(scale);
        // Decimals 2, values 1.00, 1.01, 1.03: first_ 100, sum_ 4, m = 1000 + 40/3 through
        // divide_rounded = 1013, a mean of 1.013.
        m = first_ * tens + divide_rounded(sum_ * tens, __int128(count_));
    } else if (!round_ld(((long double)(first_) + sumLd_ / n) * scale, &m)) {
        m = 0;
    }
    r.mean.units = m;
    __int128 sd = 0;
    // The square root over n is the deviation in units, then times ten for the extra digit:
    // sqrt(14)/3*10, about 12.47, rounds to 12, that is 0.012.
    if (!round_ld(std::sqrt(varianceTimesCount2()) / n * scale, &sd))
        sd = 0;
    r.stddev.units = sd;
    return r;
}

DecimalStatsSum::Band DecimalStatsSum::band(double sigmas) const
{
    Band b;
    b.sum_ = this;
    if (count_ == 0) {
        // holds() compares a non-negative distance with -1, so it is false for every value.
        b.half_ = -1.0L; // holds nothing
        return b;
    }
    const long double n = (long double)(count_);
    b.centre_ = meanFromFirst();
    b.half_ = (long double)(sigmas)*std::sqrt(varianceTimesCount2()) / n;
    return b;
}

bool DecimalStatsSum::Band::holds(const DecimalValue &v) const
{
    // A default Band has no sum and holds nothing. Otherwise both sides are offsets from the first
    // value, in units.
    return sum_ != nullptr && std::fabs(sum_->fromFirst(v) - centre_) <= half_;
}
