// What a file's point carries of the file: a LAS record's integers, a PCD number's own digits,
// given back whole whatever lies between the value and the float drawn beside the shift, and
// nothing for a point that carries none.

#include "filevalues.h"
#include "pointshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(__int128 units, int decimals, int shown)
{
    DecimalValue v;
    v.units = units;
    v.decimals = decimals;
    return decimal_text(v, shown);
}

FilePoints las_file(double scale, double offset)
{
    FilePoints f;
    f.kind = FilePoints::Kind::Las;
    for (int k = 0; k < 3; ++k)
        f.axis[k] = FilePoints::las_axis(scale, offset);
    return f;
}

struct LasCase {
    const char *name;
    double scale;
    double offset;
    double shift; // on every axis
    int64_t record[3];
    bool held; // beside the point, not in it
};

void PrintTo(const LasCase &c, std::ostream *os)
{
    *os << c.name;
}

class LasRecords : public testing::TestWithParam<LasCase> {};

struct DecimalCase {
    const char *name;
    double shift;
    int64_t units[3];
    int decimals[3];
    bool held;
};

void PrintTo(const DecimalCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecimalNumbers : public testing::TestWithParam<DecimalCase> {};

} // namespace

TEST(DecimalText, WritesTheDigitsItIsGiven)
{
    EXPECT_EQ(text(24451801255, 4, 4), "2445180.1255");
    EXPECT_EQ(text(24451801255, 4, 6), "2445180.125500");
    EXPECT_EQ(text(24451801255, 4, 2), "2445180.13") << "half away from zero";
    EXPECT_EQ(text(-24451801255, 4, 2), "-2445180.13");
    EXPECT_EQ(text(-946639387, 7, 7), "-94.6639387");
    EXPECT_EQ(text(5, 3, 3), "0.005");
    EXPECT_EQ(text(-5, 3, 3), "-0.005");
    EXPECT_EQ(text(0, 0, 3), "0.000");
    EXPECT_EQ(text(7, 0, 0), "7");
    EXPECT_EQ(text(1, 40, 40), "0.0000000000000000000000000000000000000001");
    // Beyond 64 bits: a LAS record times a long scale and offset.
    EXPECT_EQ(text(__int128(123456789012345678) * 1000000000 + 9, 9, 9), "123456789012345678.000000009");

    DecimalValue a, b;
    a.units = 15;
    a.decimals = 1;
    b.units = 1500;
    b.decimals = 3;
    EXPECT_EQ(compare_decimals(a, b), 0);
    b.units = 1501;
    EXPECT_EQ(compare_decimals(a, b), -1);
    a.units = -1;
    a.decimals = 0;
    b.units = __int128(1) << 120; // too large to be brought to another's digits
    b.decimals = 60;
    EXPECT_EQ(compare_decimals(a, b), -1);
    EXPECT_EQ(compare_decimals(b, a), 1);
    EXPECT_EQ(decimal_to_double(a), -1.0);
}

// A LAS point's record comes back integer for integer: from the low bits the point keeps beside
// its float, or, where the float lies too far from the value for that (a micrometre far from the
// shift), from the table of its file.
TEST_P(LasRecords, ComeBackWhole)
{
    const LasCase &c = GetParam();
    FilePoints file = las_file(c.scale, c.offset);
    const double shift[3] = {c.shift, c.shift, c.shift};
    const FileValueCodec codec(file, shift);
    UserPointData p;
    p.selected = 1;
    codec.put_record(p, c.record, file.held);
    EXPECT_EQ(file.held.size(), c.held ? 1u : 0u);
    EXPECT_TRUE(carries_file_values(p));
    EXPECT_EQ(p.selected, 1) << "the window's own byte is left alone";
    int64_t back[3];
    int decimals[3];
    ASSERT_TRUE(codec.get(p, file.held, back, decimals));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(back[k], c.record[k]);
    // The float is the one drawn, as such a file was always read.
    EXPECT_EQ(p.x, float(double(c.record[0]) * c.scale + (c.offset - c.shift)));
}

INSTANTIATE_TEST_SUITE_P(
    FileValues, LasRecords,
    testing::Values(LasCase{"millimetre_town", 0.001, 2445000, 2445000, {180125, 234250, 101500}, false},
                    LasCase{"ends_of_32_bits", 0.001, 0, 0, {INT32_MAX, INT32_MIN, 0}, false},
                    LasCase{"shift_far_from_the_points", 0.01, 0, 5e8, {636000000, -171200000, 7}, false},
                    LasCase{"degrees", 1e-7, 0, 0, {-946639387, 387654321, 2571}, false},
                    LasCase{"micrometre_within_2_km", 1e-6, 0, 0, {2000000000, -2000000000, 1}, false},
                    // A grid's offset 100,000 km from the shift, in micrometres; 100 km, in nanometres: values
                    // half a float's step from either float beside them.
                    LasCase{"micrometre_far_from_the_shift", 1e-6, 1e8, 0, {4000000, -2000000000, 1}, true},
                    LasCase{"nanometre_at_100_km", 1e-9, 1e5, 0, {3906250, 5, -7}, true}),
    [](const testing::TestParamInfo<LasCase> &info) { return std::string(info.param.name); });

// A PCD number comes back with its own digits, whatever they are.
TEST_P(DecimalNumbers, ComeBackWithTheirDigits)
{
    const DecimalCase &c = GetParam();
    FilePoints file;
    file.kind = FilePoints::Kind::Decimal;
    const double shift[3] = {c.shift, c.shift, c.shift};
    const FileValueCodec codec(file, shift);
    UserPointData p;
    float f[3];
    for (int k = 0; k < 3; ++k) {
        DecimalValue v;
        v.units = c.units[k];
        v.decimals = c.decimals[k];
        f[k] = float(decimal_to_double(v) - c.shift);
    }
    codec.put_decimal(p, f, c.units, c.decimals, file.held);
    EXPECT_EQ(file.held.size(), c.held ? 1u : 0u);
    int64_t back[3];
    int decimals[3];
    ASSERT_TRUE(codec.get(p, file.held, back, decimals));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back[k], c.units[k]) << k;
        EXPECT_EQ(decimals[k], c.decimals[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileValues, DecimalNumbers,
    testing::Values(DecimalCase{"survey_mm", 2445000, {2445180125, 5001234250, 101500}, {3, 3, 3}, false},
                    DecimalCase{"mixed_digits", 0, {15, 125, 7}, {1, 3, 0}, false},
                    DecimalCase{"pcl_eight_digits", 0, {12345678, 61232340, -98765432}, {12, 24, 7}, false},
                    DecimalCase{"failed_return_beside_a_far_shift", 2445000, {0, 0, 0}, {0, 0, 0}, false},
                    DecimalCase{"micrometres_far_from_the_shift", 0, {2445180123456, 1, 2}, {6, 0, 0}, true},
                    DecimalCase{"more_digits_than_a_field", 0, {1, 2, 3}, {40, 0, 0}, true}),
    [](const testing::TestParamInfo<DecimalCase> &info) { return std::string(info.param.name); });

// A point the program made (not read from a file) carries nothing: its float is all there is,
// even beside a file's shift.
TEST(FileValues, APointMadeElsewhereCarriesNothing)
{
    FilePoints file = las_file(0.001, 0);
    const double shift[3] = {2445000, 0, 0};
    const FileValueCodec codec(file, shift);
    UserPointData p;
    p.x = 180.125f;
    EXPECT_FALSE(carries_file_values(p));
    int64_t back[3];
    int decimals[3];
    EXPECT_FALSE(codec.get(p, file.held, back, decimals));

    PointShift s;
    s.x = 2445000;
    s.file = std::make_shared<FilePoints>(file);
    const PointValues values(s);
    char out[DECIMAL_TEXT_MAX];
    EXPECT_EQ(std::string(out, values.text(out, p, 0)), "2445180.125");
    // A held index beyond its file's table gives nothing either.
    UserPointData q;
    const uint64_t w = (uint64_t(3) << 62) | 99;
    std::memcpy(reinterpret_cast<uint8_t *>(&q) + offsetof(UserPointData, distance), &w, 8);
    EXPECT_FALSE(codec.get(q, file.held, back, decimals));
}
