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

// ---- numbers as other programs write them ----

namespace {

struct FormCase {
    const char *text;
    const char *shown; // at the digits it was written with
    int written;
    bool rounded;
};

std::string shown_as_written(const TextNumber &n)
{
    return decimal_text(decimal_of(n), n.written);
}

} // namespace

// Every form C's printf (%f, %e, %g), a C++ stream and Python's repr and str give a number, and
// the forms hand-written files have: each read to its own digits, as written.
TEST(TextNumbers, EveryFormAWriterPrints)
{
    const FormCase cases[] = {
        {"5e2", "500", 0, false},
        {"1.5e3", "1500", 0, false},
        {"1E+03", "1000", 0, false},
        {"5.00012e+06", "5000120", 0, false}, // printf("%g") of a northing
        {"-1e+06", "-1000000", 0, false},
        {"4.2108e+06", "4210800", 0, false},
        {"1.5e-3", "0.0015", 4, false},
        {"1E-07", "0.0000001", 7, false},
        {"-2.5e-1", "-0.25", 2, false},
        {"1.250e1", "12.50", 2, false},
        {"-0.000", "-0.000", 3, false}, // a negative value printed to three digits
        {"-0", "-0", 0, false},
        {"+0.0", "0.0", 1, false},
        {"+.5", "0.5", 1, false},
        {".5", "0.5", 1, false},
        {"-.5", "-0.5", 1, false},
        {"5.", "5", 0, false},
        {"0005.50", "5.50", 2, false},
        {"+12", "12", 0, false},
        {"0.30000000000000004", "0.30000000000000004", 17, false}, // Python's repr
        {"5000123.12345678", "5000123.12345678", 8, false},        // 15 significant digits
        {"999999999999999999", "999999999999999999", 0, false},    // 18 nines: whole
        {"1694510.38693468412", "1694510.38693468412", 11, false},
        // More significant digits than kept: the first 18, rounded half away from zero.
        {"1234567.123456789012", "1234567.123456789010", 12, true},
        {"1.000000000000000005", "1.000000000000000010", 18, true},
        {"-1.000000000000000005", "-1.000000000000000010", 18, true},
        {"1.000000000000000004", "1.000000000000000000", 18, true},
        {"9.999999999999999999", "10.000000000000000000", 18, true}, // no wrap of 64 bits
        {"500000.0000000000000000000000000000000000001", "500000.0000000000000000000000000000000000000", 37, true},
        // More than 63 digits after the point keep 63.
        {"1.5e-63", "0.000000000000000000000000000000000000000000000000000000000000002", 63, true},
        {"1e-70", "0.000000000000000000000000000000000000000000000000000000000000000", 63, true},
    };
    for (const FormCase &c : cases) {
        TextNumber n;
        ASSERT_EQ(read_text_number(c.text, &n), TextNumberKind::Number) << c.text;
        EXPECT_EQ(n.written, c.written) << c.text;
        EXPECT_EQ(n.rounded, c.rounded) << c.text;
        EXPECT_EQ(shown_as_written(n), c.shown) << c.text;
        EXPECT_TRUE(n.decimals >= 0 && n.decimals <= FILE_VALUE_MAX_DECIMALS) << c.text;
        EXPECT_TRUE(n.units > -1000000000000000000 && n.units < 1000000000000000000) << c.text;
        if (n.decimals > 0)
            EXPECT_NE(n.units % 10, 0) << c.text << ": its zeros at the end are taken off";
        // The double is the one the text itself gives.
        const double d = text_number_double(c.text, n);
        EXPECT_EQ(d, std::strtod(c.rounded ? c.shown : c.text, nullptr)) << c.text;
        EXPECT_EQ(std::signbit(d), c.text[0] == '-') << c.text;
    }
}

TEST(TextNumbers, WhatIsNoNumber)
{
    for (const char *t : {"nan", "NaN", "-nan", "+nan", "NAN", "nan(123)"}) {
        TextNumber n;
        EXPECT_EQ(read_text_number(t, &n), TextNumberKind::NaN) << t;
    }
    for (const char *t :
         {"",    "+",    "-",        ".",     "-.",  "e5",    "1e",   "1e+",  "1e-", "1.2.3", "--1",  "+-1",
          "inf", "-inf", "infinity", "0x1p3", "1,5", "1e5.5", "nanx", ".nan", "1 2", "1d5",   "1e5e5"}) {
        TextNumber n;
        EXPECT_EQ(read_text_number(t, &n), TextNumberKind::Bad) << '"' << t << '"';
    }
    // Larger than units hold: no map coordinate is.
    for (const char *t : {"1e18", "-1e18", "1000000000000000000", "3e38", "1e400"}) {
        TextNumber n;
        ASSERT_EQ(read_text_number(t, &n), TextNumberKind::Number) << t;
        EXPECT_TRUE(n.huge) << t;
        EXPECT_EQ(std::fabs(text_number_double(t, n)), std::fabs(std::strtod(t, nullptr))) << t;
    }
}

// The float drawn is the float nearest the value less the shift, rounded once: a value's double
// half-way between two floats, or the difference from a shift, rounded again would be another.
TEST(TextNumbers, TheFloatIsTheNearestRoundedOnce)
{
    const struct {
        const char *text;
        double shift;
        const char *difference; // the value less the shift, written out
    } cases[] = {
        {"1.0000000596046448", 0.0, "1.0000000596046448"},
        {"-1.0000000596046448", 0.0, "-1.0000000596046448"},
        {"500000.0312500001", 500000.0, "0.0312500001"},
        // A float steps by 2^-9 at 16 km: a hair above, below and on the half step (to even).
        {"516384.00097656251", 500000.0, "16384.00097656251"},
        {"516384.00097656249", 500000.0, "16384.00097656249"},
        {"516384.0009765625", 500000.0, "16384.0009765625"},
        {"-483615.9990234375", -500000.0, "16384.0009765625"},
        {"-516384.00097656251", -500000.0, "-16384.00097656251"},
        {"500000.0000000000000000000000000000001", 500000.0, "0"},
        {"1e-50", 0.0, "1e-50"},
    };
    for (const auto &c : cases) {
        TextNumber n;
        ASSERT_EQ(read_text_number(c.text, &n), TextNumberKind::Number) << c.text;
        const float f = decimal_to_float(decimal_of(n), text_number_double(c.text, n), c.shift);
        EXPECT_EQ(f, std::strtof(c.difference, nullptr)) << c.text;
    }
}

TEST(DecimalText, ASignedZeroAndDigitsAWriterKeeps)
{
    DecimalValue z;
    z.minus = true;
    EXPECT_EQ(decimal_text(z, 3), "-0.000");
    EXPECT_EQ(compare_decimals(z, DecimalValue()), 0);
    EXPECT_TRUE(std::signbit(decimal_to_double(z)));

    // No more digits than a reader keeps: rounded there, zeros after.
    const auto digits = [](const char *text, int decimals, int keep) {
        DecimalValue v;
        EXPECT_TRUE(decimal_from_text(text, &v)) << text;
        char out[DECIMAL_TEXT_MAX];
        return std::string(out, format_decimal_digits(out, v, decimals, keep));
    };
    EXPECT_EQ(digits("773592.3333333333333333", 16, 18), "773592.3333333333330000");
    EXPECT_EQ(digits("773592.6666666666666666", 16, 18), "773592.6666666666670000");
    EXPECT_EQ(digits("-999999.9999999999999999", 16, 18), "-1000000.0000000000000000");
    EXPECT_EQ(digits("1694510.386934684", 9, 18), "1694510.386934684");
    EXPECT_EQ(digits("0.0013110437", 10, 18), "0.0013110437");

    DecimalValue v;
    ASSERT_TRUE(decimal_from_text("-0.0130", &v));
    EXPECT_EQ(v.decimals, 4);
    EXPECT_EQ(decimal_text(v, v.decimals), "-0.0130");
    ASSERT_TRUE(decimal_from_text("1694379.47765435812345678901", &v));
    EXPECT_EQ(decimal_text(v, v.decimals), "1694379.47765435812345678901");
    EXPECT_FALSE(decimal_from_text("1.2.3", &v));
    EXPECT_FALSE(decimal_from_text("", &v));
    EXPECT_FALSE(decimal_from_text("xxx", &v));
}

// A LAS grid's values to the digits of its scale and offset as written: the shortest decimals
// that read back as the header's doubles, whatever their sign and length.
TEST(LasGrids, ValuesToTheShortestDigitsOfScaleAndOffset)
{
    const struct {
        double scale;
        double offset;
        int64_t record;
        const char *value;
    } cases[] = {
        {0.01, 636000.0, 123456, "637234.56"},
        {-0.01, 0.0, 51, "-0.51"}, // a grid that runs the other way
        {-0.001, 2445180.0, -1234567, "2446414.567"},
        {0.001, 512345.678901234, 0, "512345.678901234"},
        {0.001, 512345.678901234, -1, "512345.677901234"},
        {1e-10, 0.0, 13110437, "0.0013110437"},
        {1.16451354e-06, 1694000.0, 438321234, "1694510.43101186250836"},
        {1.0 / 3.0, 773592.0, 1, "773592.3333333333333333"},
        {0.001, 674522.0 + 1.3e-5, 1, "674522.001013"}, // an offset with a double's noise
        {100.0, 0.5, 3, "300.5"},
    };
    for (const auto &c : cases) {
        FilePoints file = las_file(c.scale, c.offset);
        const double shift[3] = {0.0, 0.0, 0.0};
        const FileValueCodec codec(file, shift);
        UserPointData p;
        const int64_t r[3] = {c.record, c.record, c.record};
        codec.put_record(p, r, file.held);
        PointShift s;
        s.file = std::make_shared<FilePoints>(file);
        const PointValues values(s);
        DecimalValue v[3];
        ASSERT_TRUE(values.values(p, v)) << c.value;
        EXPECT_EQ(decimal_text(v[0], values.decimals(0)), c.value) << c.scale << " " << c.offset;
        EXPECT_TRUE(file.axis[0].decimal) << c.value;
    }
}
