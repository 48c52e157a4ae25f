// Where a cloud lies: the shift a point file's points are kept relative to, taken from the middle
// of the whole cloud once it is read, not moved by a few stray points, and the digits a file's
// grid carries.

#include "pointshift.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Point3 = std::array<double, 3>;

struct Cloud {
    const char *name;
    std::vector<Point3> points;
    Point3 shift;
};

void PrintTo(const Cloud &c, std::ostream *os)
{
    *os << c.name;
}

// `n` points evenly spread over [lo, hi] on each axis (a fixed seed), in the order given by
// `first` first (a corner, a stray).
std::vector<Point3> spread(int n, Point3 lo, Point3 hi, std::vector<Point3> first = {}, int seed = 7)
{
    std::mt19937 rng(seed);
    std::vector<Point3> out = std::move(first);
    for (int i = 0; i < n; ++i) {
        Point3 p;
        for (int k = 0; k < 3; ++k)
            p[k] = std::uniform_real_distribution<double>(lo[k], hi[k])(rng);
        out.push_back(p);
    }
    return out;
}

// The shift of `points` as a reader takes it: their full extent tracked while reading, the
// strays judged from the points themselves.
PointShift shift_of(const std::vector<Point3> &points)
{
    CloudExtent full;
    for (const Point3 &p : points)
        for (int k = 0; k < 3; ++k)
            full.add(k, p[k]);
    const auto at = [&points](size_t i, int k) { return points[i][k]; };
    return point_shift_for(cloud_extent(points.size(), at, full));
}

std::vector<Point3> with_strays(std::vector<Point3> points, const std::vector<Point3> &strays, size_t every)
{
    for (size_t s = 0; s < strays.size(); ++s)
        points.insert(points.begin() + long(std::min(points.size(), s * every)), strays[s]);
    return points;
}

// `points` with `stray` put before every (n-1)th of them: every nth record of the result.
std::vector<Point3> every_nth(const std::vector<Point3> &points, Point3 stray, size_t n)
{
    std::vector<Point3> out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i % (n - 1) == 0)
            out.push_back(stray);
        out.push_back(points[i]);
    }
    return out;
}

class CloudShift : public testing::TestWithParam<Cloud> {};

} // namespace

TEST_P(CloudShift, IsTheMiddleOfTheCloudWithoutItsStrays)
{
    const Cloud &c = GetParam();
    const PointShift s = shift_of(c.points);
    EXPECT_EQ(s.x, c.shift[0]);
    EXPECT_EQ(s.y, c.shift[1]);
    EXPECT_EQ(s.z, c.shift[2]);
    for (const double v : {s.x, s.y, s.z})
        EXPECT_FALSE(v == 0.0 && std::signbit(v)) << "no -0 for no shift";
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    PointShift, CloudShift,
    testing::Values(
        // A sensor's cloud: no shift, the floats as they always were.
        Cloud{"sensor", spread(5000, {-60, -60, -3}, {60, 60, 20}), {0, 0, 0}},
        Cloud{"within_10_km", spread(100, {-9999, -9999, -9999}, {9999, 9999, 9999}), {0, 0, 0}},
        // A corridor 30 km across whose first record lies at a corner: the middle, not the corner.
        Cloud{"corridor_first_at_corner",
              spread(40000, {2430180, 5001000, 80}, {2460180, 5031000, 400}, {{2430180, 5001000, 80}}),
              {2445000, 5016000, 0}},
        // A failed return at the origin before a survey 2,445 km out, and a few more among
        // thousands: the survey's middle.
        Cloud{"stray_at_origin_first",
              spread(9999, {2445000, 5001000, 100}, {2445400, 5001300, 300}, {{0, 0, 0}}),
              {2445000, 5001000, 0}},
        Cloud{"strays_among_thousands",
              with_strays(spread(10000, {636000, 1712000, 40}, {637500, 1713400, 90}),
                          {{0, 0, 0}, {1e9, 1e9, 1e9}, {0, 0, 0}, {-4e6, 0, 0}, {0, 0, 0}}, 2000),
              {637000, 1713000, 0}},
        // Garbage that is not a few records but a quarter of the file, all at one place far off:
        // the survey, which holds most of the points, not halfway between the two.
        Cloud{"a_quarter_at_a_billion",
              with_strays(spread(10000, {636000, 1712000, 40}, {637500, 1713400, 90}),
                          std::vector<Point3>(3000, Point3{1e9, 1e9, 1e9}), 3),
              {637000, 1713000, 0}},
        // A cloud near the origin with garbage far away: still no shift (the garbage is left out
        // of the view, and said).
        Cloud{"near_with_far_garbage",
              with_strays(spread(3000, {-50, -50, 0}, {50, 50, 10}), {{1e9, 1e9, 0}, {0, -2e8, 0}}, 1000),
              {0, 0, 0}},
        // Wherever it lies: a cloud at a billion metres, and one below zero.
        Cloud{"a_billion_metres", spread(3000, {1e9 - 200, 1e9 - 200, 0}, {1e9 + 200, 1e9 + 200, 50}), {1e9, 1e9, 0}},
        Cloud{"west_south_below",
              spread(2000, {-98500, -56650, -81050}, {-98300, -56550, -80950}),
              {-98000, -57000, -81000}},
        // Three points, one of them a failed return: the two that agree.
        Cloud{"three_points", {{2445180, 5001234, 100}, {0, 0, 0}, {2445190, 5001240, 110}}, {2445000, 5001000, 0}},
        // Points without a finite coordinate do not count.
        Cloud{"nan_and_inf",
              with_strays(spread(500, {512000, 4987000, 0}, {512400, 4987400, 60}),
                          {{kNan, kNan, kNan}, {HUGE_VAL, 0, 0}}, 100),
              {512000, 4987000, 0}},
        // Every point counts, not a sample: a 16-beam scanner whose dead beam writes a failed
        // return at the origin every 16th record, 65,536 records (a strided sample saw only those).
        Cloud{"sixteen_beams_one_dead",
              every_nth(spread(61440, {2445000, 5001000, 100}, {2445400, 5001300, 300}), Point3{0, 0, 0}, 16),
              {2445000, 5001000, 0}},
        // Strays are points: 24 of them 616 km off in x and y, their height 20 km up, near the
        // survey's on that axis alone, move no axis of the shift.
        Cloud{"strays_near_on_one_axis",
              with_strays(spread(39176, {2445000, 5001000, 100}, {2445400, 5001300, 300}),
                          std::vector<Point3>(24, Point3{3061000, 5617000, 20000}), 1000),
              {2445000, 5001000, 0}},
        // A survey in two parts 30.9 km apart, 51 % and 49 %, in cells that do not touch: one cloud.
        Cloud{"two_parts_30_9_km",
              with_strays(spread(5100, {2429990, 5001000, 100}, {2429999, 5001010, 110}),
                          spread(4900, {2460890, 5001000, 100}, {2460899, 5001010, 110}, {}, 9), 1),
              {2445000, 5001000, 0}},
        // Another part joins the bulk with a tenth of the points, within 1,000 km of it.
        Cloud{"a_ninth_of_the_points_100_km_off",
              with_strays(spread(9100, {600000, 4000000, 0}, {600100, 4000100, 10}),
                          spread(900, {700000, 4000000, 0}, {700100, 4000100, 10}, {}, 10), 10),
              {600000, 4000000, 0}},
        Cloud{"a_tenth_of_the_points_100_km_off",
              with_strays(spread(8900, {600000, 4000000, 0}, {600100, 4000100, 10}),
                          spread(1100, {700000, 4000000, 0}, {700100, 4000100, 10}, {}, 10), 8),
              {650000, 4000000, 0}},
        Cloud{"half_of_the_points_1100_km_off",
              with_strays(spread(5000, {600000, 4000000, 0}, {600100, 4000100, 10}),
                          spread(5000, {1700200, 4000000, 0}, {1700300, 4000100, 10}, {}, 10), 1),
              {600000, 4000000, 0}},
        Cloud{"half_of_the_points_900_km_off",
              with_strays(spread(5000, {600000, 4000000, 0}, {600100, 4000100, 10}),
                          spread(5000, {1500200, 4000000, 0}, {1500300, 4000100, 10}, {}, 10), 1),
              {1050000, 4000000, 0}},
        Cloud{"nothing_finite", {{kNan, kNan, kNan}}, {0, 0, 0}}, Cloud{"empty", {}, {0, 0, 0}}),
    [](const testing::TestParamInfo<Cloud> &info) { return std::string(info.param.name); });

// A cloud of two parts 100 km apart is one cloud: no part is a few strays, and the shift lies
// between them (a file that wide keeps what a float holds there, which the README gives).
TEST(PointShift, TwoHalvesFarApartAreOneCloud)
{
    std::vector<Point3> a = spread(2000, {500000, 4000000, 0}, {500500, 4000500, 10});
    const std::vector<Point3> b = spread(2000, {600000, 4000000, 0}, {600500, 4000500, 10}, {}, 8);
    a.insert(a.end(), b.begin(), b.end());
    const PointShift s = shift_of(a);
    EXPECT_EQ(s.x, 550000.0);
    EXPECT_EQ(s.y, 4000000.0);
}

TEST(PointShift, DecimalsOfAGrid)
{
    const struct {
        Point3 scale;
        Point3 offset;
        int decimals[3];
        bool decimal;
    } grids[] = {
        {{0.01, 0.01, 0.01}, {636000, 1712000, 0}, {2, 2, 2}, true},
        {{0.001, 0.001, 0.01}, {0, 0, 0}, {3, 3, 2}, true},
        // An offset off its grid puts its digits on the coordinates of its axis.
        {{0.01, 0.01, 0.01}, {636000.005, 1712000, 0}, {3, 2, 2}, true},
        {{0.01, 0.01, 0.01}, {0, 0, 0.25}, {2, 2, 2}, true},
        {{0.1, 0.1, 0.1}, {0.3, 0, 0}, {1, 1, 1}, true}, // 0.3 is a hair off in binary
        {{1e-6, 1e-6, 1e-7}, {0, 0, 0}, {6, 6, 7}, true},
        {{0.0001, 0.001, 0.001}, {500000.0005, 0, 0}, {4, 3, 3}, true},
        // The digits of a long scale: every value a decimal of them.
        {{1.16451354e-06, 0.01, 0.01}, {0, 0, 0}, {14, 2, 2}, true},
        {{1.0 / 3.0, -0.01, 0.01}, {0, 0, 674522.0 + 1.3e-5}, {16, 2, 6}, true},
        // A grid of more digits than 128 bits count: the values in double, to its digits.
        {{1e-35, 0.01, 0.01}, {1e6, 0, 0}, {35, 2, 2}, false},
    };
    for (const auto &g : grids)
        for (int k = 0; k < 3; ++k) {
            const FileAxis a = FilePoints::las_axis(g.scale[k], g.offset[k]);
            EXPECT_EQ(a.decimals, g.decimals[k]) << g.scale[k] << " " << g.offset[k];
            if (k == 0) {
                EXPECT_EQ(a.decimal, g.decimal) << g.scale[k];
            }
        }
}
