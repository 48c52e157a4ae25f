#pragma once
// Statistics of one axis of a file's values, taken from the values themselves rather than from
// the floats drawn: the minimum, maximum and range exact, the mean and the deviation from exact
// sums, so that no digit shown of them is the noise of a float beside a shift or of a double
// summing millions of map coordinates.

#include "filevalues.h"

#include <cstdint>

struct DecimalStats {
    uint64_t count = 0;
    DecimalValue min;
    DecimalValue max;
    DecimalValue range;  // max - min, exact
    DecimalValue mean;   // rounded half away from zero to its decimals
    DecimalValue stddev; // population deviation, rounded to its decimals
};

// The digits after the point a mean or deviation of values of `decimals` digits is shown with:
// one more than the values have, the digit a mean of them first needs.
constexpr int DECIMAL_STATS_EXTRA_DIGITS = 1;

class DecimalStatsSum {
public:
    // Values of at most `decimals` digits after the point (the file's resolution on the axis).
    explicit DecimalStatsSum(int decimals = 0);

    void add(const DecimalValue &v);
    uint64_t count() const { return count_; }
    // Nothing added gives a count of 0 and zeros.
    DecimalStats result() const;

    // The values lying within a number of deviations of the mean, both ends taken in.
    class Band {
    public:
        bool holds(const DecimalValue &v) const;

    private:
        friend class DecimalStatsSum;
        const DecimalStatsSum *sum_ = nullptr;
        long double centre_ = 0.0L; // the mean less the first value, in units
        long double half_ = 0.0L;
    };
    Band band(double sigmas) const;

private:
    // A value in units of the last digit, less the first value: exactly where 128 bits hold it.
    bool units(const DecimalValue &v, __int128 *out) const;
    long double fromFirst(const DecimalValue &v) const;
    // The variance times count^2, in units squared; and the mean less the first, in units.
    long double varianceTimesCount2() const;
    long double meanFromFirst() const;

    int decimals_;
    uint64_t count_ = 0;
    DecimalValue min_;
    DecimalValue max_;
    // The extremes in units while every value fits them (compared as integers), else as decimals.
    __int128 minUnits_ = 0;
    __int128 maxUnits_ = 0;
    bool allUnits_ = true;
    // Exact sums of the values less the first, in units of the last digit: the first power in
    // 128 bits, the squares in 256 (lo, hi). Values that lie too far apart for that (2^62 units
    // and more) are summed in long double instead.
    __int128 first_ = 0;
    __int128 sum_ = 0;
    unsigned __int128 squaresLo_ = 0;
    unsigned __int128 squaresHi_ = 0;
    bool spread_ = false; // summed in long double
    long double sumLd_ = 0.0L;
    long double squaresLd_ = 0.0L;
};
