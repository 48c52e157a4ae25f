// Numbers as other programs write them: PCD numbers in every form C, C++ and Python print,
// more digits than a double holds, a zero with its sign, fields of several columns; LAS grids
// of either sign, long offsets and fine scales. Each is read through the reader, shown as the
// point table shows it, written in both snapshots and read again: what the program writes, its
// reader gives back.

#include "laswriter.h"
#include "lhframe.h"
#include "playbacktestutil.h"
#include "pointfileprobe.h"
#include "pointshift.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string pcd_file(const std::string &dir, const std::string &name, const std::string &fields,
                     const std::string &count, const std::vector<std::string> &rows)
{
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << "# .PCD v0.7\nVERSION 0.7\nFIELDS " << fields << "\n";
    if (!count.empty())
        out << "COUNT " << count << "\n";
    out << "WIDTH " << rows.size() << "\nHEIGHT 1\nPOINTS " << rows.size() << "\nDATA ascii\n";
    for (const std::string &r : rows)
        out << r << "\n";
    return path;
}

std::string las_file(const std::string &dir, const std::string &name, const SurveyLas &las)
{
    const std::string path = dir + "/" + name;
    const Bytes b = las.bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), long(b.size()));
    return path;
}

std::vector<std::string> table(const OpenedPointFile &f)
{
    const PointValues values(f.shift);
    std::vector<std::string> out;
    for (const UserPointData &p : f.points)
        out.push_back(shown_values(values, p));
    return out;
}

// The data lines of a PCD snapshot without their intensity.
std::vector<std::string> snapshot_lines(const std::string &path)
{
    std::vector<std::string> out;
    for (const std::string &line : pcd_data_lines(path))
        out.push_back(line.substr(0, line.rfind(' ')));
    return out;
}

// A decimal of `units` x 10^-decimals written out, from its digits alone.
std::string decimal(int64_t units, int decimals)
{
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (decimals > 0) {
        if (digits.size() <= size_t(decimals))
            digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), ".");
    }
    return (units < 0 ? "-" : "") + digits;
}

// What a LAS record is on an axis, to `decimals` digits, in long double (whose 64 bits hold
// every value used here to its last digit).
std::string las_value(long double record, long double scale, long double offset, int decimals)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, record * scale + offset);
    return text;
}

struct Snapshots {
    std::vector<std::string> pcdLines;
    OpenedPointFile pcdAgain;
    WrittenLas las;
    OpenedPointFile lasAgain;
};

Snapshots snapshots(const std::string &dir, const OpenedPointFile &f)
{
    Snapshots s;
    PlaybackProc proc;
    const std::string pcd = dir + "/shot.pcd", las = dir + "/shot.las";
    EXPECT_TRUE(proc.PCDWriter(pcd.c_str(), f.points, f.shift));
    s.pcdLines = snapshot_lines(pcd);
    s.pcdAgain = open_point_file(pcd, false);
    if (proc.LASWriter(las.c_str(), f.points, f.shift)) {
        s.las = read_written_las(las);
        s.lasAgain = open_point_file(las, true);
    }
    return s;
}

} // namespace

// Each number as written, whatever form it was written in: the table, the PCD snapshot and the
// snapshot opened again show it to the axis's digits (the most any row was written with).
TEST(NumberForms, EveryFormComesBackAsWritten)
{
    const std::string dir = testsupport::make_temp_subdir("forms");
    const std::string path = pcd_file(dir, "forms.pcd", "x y z", "",
                                      {"5e2 1.5e3 1E+03", "5.00012e+06 -1e+06 .5", "-0.000 +12.25 5.",
                                       "0005.50 -2.5e-1 1.25e1", "+.5 0.30000000000000004e1 -.5"});
    const OpenedPointFile f = open_point_file(path, false);
    ASSERT_EQ(f.points.size(), 5u) << "every row a point";
    const std::vector<std::string> want = {
        "500.000 1500.0000000000000000 1000.0", "5000120.000 -1000000.0000000000000000 0.5",
        "-0.000 12.2500000000000000 5.0",       "5.500 -0.2500000000000000 12.5",
        "0.500 3.0000000000000004 -0.5",
    };
    EXPECT_EQ(table(f), want);
    const Snapshots s = snapshots(dir, f);
    EXPECT_EQ(s.pcdLines, want);
    EXPECT_EQ(table(s.pcdAgain), want);
    // (Its LAS snapshot holds y on a coarser grid: a megametre at 16 digits is more than 32 bits.)
    EXPECT_EQ(s.lasAgain.points.size(), 5u);
}

// A survey written with printf("%g"): six digits, a northing with an exponent. Every point opens,
// none is taken for one beyond placing, and its snapshot is written and opens whole again.
TEST(NumberForms, ASurveyWrittenWithPercentG)
{
    const std::string dir = testsupport::make_temp_subdir("gsurvey");
    std::vector<std::string> rows, want;
    for (int i = 0; i < 20000; ++i) {
        // Integers of six digits at most (and a northing of six significant ones): %g loses none.
        const double x = 636000 + i % 200, y = 5000120 + 10 * (i / 200), z = 100.5 + (i % 7);
        char row[96], text[96];
        std::snprintf(row, sizeof row, "%g %g %g", x, y, z);
        std::snprintf(text, sizeof text, "%.0f %.0f %.1f", x, y, z);
        rows.push_back(row);
        want.push_back(text);
    }
    ASSERT_EQ(rows[0], "636000 5.00012e+06 100.5");
    const OpenedPointFile f = open_point_file(pcd_file(dir, "g.pcd", "x y z", "", rows), false);
    EXPECT_TRUE(f.logged.empty()) << f.logged.front().toStdString();
    ASSERT_EQ(f.points.size(), rows.size());
    EXPECT_EQ(table(f), want);
    EXPECT_EQ(f.shift.y, 5001000.0) << "the middle of the survey";
    const Snapshots s = snapshots(dir, f);
    EXPECT_EQ(s.pcdLines, want);
    EXPECT_EQ(table(s.pcdAgain), want);
    EXPECT_EQ(s.lasAgain.points.size(), rows.size());
}

// Up to 18 significant digits are kept whole: 8 decimals at a 5,000 km northing, 13 near the
// origin, a double's 17 as Python's repr writes them. Each value comes back digit for digit
// through both snapshots, and its float is the float nearest it less the shift, rounded once.
TEST(NumberForms, FifteenToEighteenDigitsComeBackWhole)
{
    const std::string dir = testsupport::make_temp_subdir("digits");
    std::mt19937_64 rng(72);
    const struct {
        const char *name;
        int64_t base[3];
        int decimals;
        int64_t spread;
    } sets[] = {
        {"8_decimals_at_5000_km", {63612345678901, 500012312345678, 10012345678}, 8, 20000000000},
        {"13_decimals_near_the_origin", {1234567890123, -9876543210987, 5000000000000}, 13, 9000000000000},
        {"17_digits_as_repr_writes", {123456789012345678, 98765432109876543, 12345678901234567}, 17, 99999},
        {"10_decimals_at_500_km", {5000001234567890, 41000001234567890, 1234567890}, 10, 300000000000},
    };
    for (const auto &set : sets) {
        SCOPED_TRACE(set.name);
        std::vector<std::string> rows;
        std::vector<int64_t> units[3];
        for (int i = 0; i < 3000; ++i) {
            std::string row;
            for (int k = 0; k < 3; ++k) {
                const int64_t u = set.base[k] + int64_t(rng() % uint64_t(set.spread));
                units[k].push_back(u);
                row += (k > 0 ? " " : "") + decimal(u, set.decimals);
            }
            rows.push_back(row);
        }
        const OpenedPointFile f = open_point_file(pcd_file(dir, std::string(set.name) + ".pcd", "x y z", "", rows),
                                                  false);
        ASSERT_EQ(f.points.size(), rows.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.shift.file->axis[k].decimals, set.decimals);
        EXPECT_EQ(table(f), rows);
        // The float drawn: the value less the shift, written out and read once as a float.
        const double shift[3] = {f.shift.x, f.shift.y, f.shift.z};
        int rounded = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const float got[3] = {f.points[i].x, f.points[i].y, f.points[i].z};
            for (int k = 0; k < 3; ++k) {
                __int128 s = __int128(int64_t(shift[k]));
                for (int d = 0; d < set.decimals; ++d)
                    s *= 10;
                const __int128 rest = units[k][i] - s;
                rounded += got[k] != std::strtof(decimal(int64_t(rest), set.decimals).c_str(), nullptr) ? 1 : 0;
            }
        }
        EXPECT_EQ(rounded, 0) << "floats other than the one nearest the value less the shift";
        const Snapshots s = snapshots(dir, f);
        EXPECT_EQ(s.pcdLines, rows);
        EXPECT_EQ(table(s.pcdAgain), rows);
    }
}

// A number of more digits than are kept is its first 18, rounded, never another number; a zero
// keeps its sign.
TEST(NumberForms, LongNumbersAndSignedZeros)
{
    const std::string dir = testsupport::make_temp_subdir("long");
    const OpenedPointFile f = open_point_file(pcd_file(dir, "long.pcd", "x y z", "",
                                                       {"500000.0000000000000000000000000000000000001 -0.000 1",
                                                        "500000.5 -0.0 -0.000000000000000000004",
                                                        "500001.999999999999999999999 0.25 2"}),
                                              false);
    ASSERT_EQ(f.points.size(), 3u);
    const std::string zeros(37, '0');
    const std::vector<std::string> want = {
        "500000." + zeros + " -0.000 1.000000000000000000000",
        "500000.5" + zeros.substr(1) + " -0.000 -0.000000000000000000004",
        "500002." + zeros + " 0.250 2.000000000000000000000",
    };
    EXPECT_EQ(table(f), want);
    const Snapshots s = snapshots(dir, f);
    EXPECT_EQ(s.pcdLines, want);
    EXPECT_EQ(table(s.pcdAgain), want);
}

// COUNT spreads a field over as many columns: the fields after it are read from their own.
// A file whose x, y or z spans more than one is refused from its header, saying why.
TEST(NumberForms, CountSpreadsAFieldOverItsColumns)
{
    const std::string dir = testsupport::make_temp_subdir("count");
    const OpenedPointFile f = open_point_file(pcd_file(dir, "normal.pcd", "normal x y z intensity hist", "2 1 1 1 1 3",
                                                       {"0.1 0.2 1.5 2.5 3.5 7 9 9 9", "nan nan 4 5 6 8 0 0 0"}),
                                              false);
    EXPECT_EQ(table(f), (std::vector<std::string>{"1.5 2.5 3.5", "4.0 5.0 6.0"}));
    ASSERT_EQ(f.points.size(), 2u);
    EXPECT_EQ(int(f.points[0].intensity), 7); // a packed field: read by value
    EXPECT_EQ(int(f.points[1].intensity), 8);

    for (const auto &refused : {std::pair<std::string, std::string>{"x y z", "2 1 1"}, {"x y z", "1 1 3"}}) {
        const std::string path = pcd_file(dir, "axis.pcd", refused.first, refused.second, {"1 2 3 4"});
        const QString why = probe_pcd_file(path.c_str());
        EXPECT_NE(why.indexOf("x, y or z field spans more than one column"), -1) << why.toStdString();
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        EXPECT_FALSE(proc.PCDReader(path.c_str()));
        ASSERT_FALSE(rec.texts(MSG_ERROR).empty());
        EXPECT_NE(rec.texts(MSG_ERROR)[0].indexOf("x, y or z field spans more than one column"), -1);
    }
    for (const char *count : {"1 1", "1 0 1", "1 x 1"}) {
        const std::string path = pcd_file(dir, "bad.pcd", "x y z", count, {"1 2 3"});
        EXPECT_NE(probe_pcd_file(path.c_str()).indexOf("invalid PCD header"), -1) << count;
    }
}

namespace {

struct GridCase {
    const char *name;
    SurveyLas las;
    int decimals[3];
    Point3 shift;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

GridCase negative_scales()
{
    // Scales of both signs, offsets of their own on each axis, 616 km out.
    SurveyLas las = empty_las({-0.001, 0.01, -0.0001}, {616000.5, 5001000.25, 100.125});
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> a(-900000, 900000), b(-90000, 90000), c(-500000, 500000);
    for (int i = 0; i < 4000; ++i)
        las.records.push_back({a(rng), b(rng), c(rng)});
    las.records[0] = {51, -51, 51};
    return {"negative_scales", las, {3, 2, 4}, {616000, 5001000, 0}};
}

GridCase held_micrometres()
{
    // A micrometre grid far from the shift on every axis, y and z offsets apart from x's: the
    // values are held beside the points, not in them.
    SurveyLas las = empty_las({1e-6, 1e-6, 1e-6}, {2445000.123456, 5001000.654321, 1200.5});
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> a(-2000000000, 2000000000);
    for (int i = 0; i < 3000; ++i)
        las.records.push_back({a(rng), a(rng), a(rng) / 4});
    return {"held_micrometres", las, {6, 6, 6}, {2445000, 5001000, 1000}};
}

GridCase long_offsets()
{
    // An offset of many digits at map size, and a grid of a tenth of a nanometre beside it.
    SurveyLas las = empty_las({0.001, 1e-10, 0.01}, {512345.678901234, 0.0, 674522.0 + 1.3e-5});
    las.records.push_back({0, 13110437, 1});
    las.records.push_back({-1, -13110437, 100});
    las.records.push_back({123456, 2000000000, -100});
    return {"long_offsets", las, {9, 10, 6}, {512000, 0, 675000}};
}

GridCase scales_apart()
{
    // Each axis its own scale, far out: where the cloud lies is taken with each axis's.
    SurveyLas las = empty_las({0.01, 0.001, 1.0}, {2445000, 5001000, 0});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> a(17000, 19000), b(233000, 235000), c(90, 110);
    for (int i = 0; i < 2000; ++i)
        las.records.push_back({a(rng), b(rng), c(rng)});
    return {"scales_apart", las, {2, 3, 0}, {2445000, 5001000, 0}};
}

GridCase long_scales()
{
    // A scale of many digits, and one of a third: values of more digits than a PCD number keeps.
    SurveyLas las = empty_las({1.16451354e-06, 1.0 / 3.0, 0.01}, {1694000, 773592, 0});
    for (int i = 0; i < 300; ++i)
        las.records.push_back({438321234 + 7919 * i, 3 * i + 1, 2500 + i});
    return {"long_scales", las, {14, 16, 2}, {1695000, 774000, 0}};
}

class LasGridFiles : public testing::TestWithParam<GridCase> {};

} // namespace

// Every value of a LAS file is record x scale + offset on the shortest decimals of its header's
// doubles, whatever their sign: shown so, written back record for record on the file's own grid,
// and through a PCD snapshot whose numbers read back as they were written.
TEST_P(LasGridFiles, GiveEveryValueOnTheirGrid)
{
    const GridCase &c = GetParam();
    const std::string dir = testsupport::make_temp_subdir("grids");
    const OpenedPointFile f = open_point_file(las_file(dir, "grid.las", c.las), true);
    ASSERT_EQ(f.points.size(), c.las.records.size());
    ASSERT_NE(f.shift.file, nullptr) << "a grid of any nonzero scale carries its values";
    EXPECT_EQ(f.shift.x, c.shift[0]);
    EXPECT_EQ(f.shift.y, c.shift[1]);
    EXPECT_EQ(f.shift.z, c.shift[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f.shift.file->axis[k].decimals, c.decimals[k]) << k;
    const bool longDigits = std::string(c.name) == "long_scales";
    int wrong = 0;
    const std::vector<std::string> shown = table(f);
    for (size_t i = 0; i < shown.size() && !longDigits; ++i) {
        std::string want;
        for (int k = 0; k < 3; ++k)
            want += (k > 0 ? " " : "") + las_value(c.las.records[i][k], c.las.scale[k], c.las.offset[k], c.decimals[k]);
        wrong += shown[i] != want ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "values shown other than record x scale + offset";

    const Snapshots s = snapshots(dir, f);
    ASSERT_EQ(s.las.points.size(), c.las.records.size());
    int moved = 0;
    for (size_t i = 0; i < s.las.points.size(); ++i)
        moved += s.las.points[i].X != c.las.records[i][0] || s.las.points[i].Y != c.las.records[i][1]
                         || s.las.points[i].Z != c.las.records[i][2]
                     ? 1
                     : 0;
    EXPECT_EQ(moved, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.las.header.scale[k], c.las.scale[k]);
        EXPECT_EQ(s.las.header.offset[k], c.las.offset[k]);
        EXPECT_LE(s.las.header.min[k], s.las.header.max[k]) << "the box the right way round";
    }
    EXPECT_EQ(table(s.lasAgain), shown);
    // The PCD snapshot reads back as it was written, and a snapshot of it is written alike.
    EXPECT_EQ(table(s.pcdAgain), s.pcdLines);
    if (!longDigits)
        EXPECT_EQ(s.pcdLines, shown);
    const Snapshots again = snapshots(testsupport::make_temp_subdir("grids_again"), s.pcdAgain);
    EXPECT_EQ(again.pcdLines, s.pcdLines) << "a snapshot of a snapshot drifts";
}

INSTANTIATE_TEST_SUITE_P(NumberForms, LasGridFiles,
                         testing::Values(negative_scales(), held_micrometres(), long_offsets(), scales_apart(),
                                         long_scales()),
                         [](const testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

// Digits of a grid of many: the table shows them all, the PCD snapshot keeps the first 18.
TEST(NumberForms, ValuesOfMoreDigitsThanAPcdNumberKeeps)
{
    const std::string dir = testsupport::make_temp_subdir("longgrid");
    const GridCase c = long_scales();
    const OpenedPointFile f = open_point_file(las_file(dir, "long.las", c.las), true);
    const std::vector<std::string> shown = table(f);
    ASSERT_EQ(shown.size(), 300u);
    EXPECT_EQ(shown[0], "1694510.43101186250836 773592.3333333333333333 25.00");
    EXPECT_EQ(shown[1], "1694510.44023364523162 773593.3333333333333332 25.01");
    const Snapshots s = snapshots(dir, f);
    EXPECT_EQ(s.pcdLines[0], "1694510.43101186251000 773592.3333333333330000 25.00");
    EXPECT_EQ(table(s.pcdAgain)[0], s.pcdLines[0]);
}

// A LAS 1.2 file carrying a WKT reference: its snapshot is LAS 1.4 with the WKT bit, as the
// format ties the two, and opens again with its reference.
TEST(NumberForms, AWktReferenceMakesALas14Snapshot)
{
    const std::string dir = testsupport::make_temp_subdir("wkt12");
    SurveyLas las = empty_las({0.01, 0.01, 0.01}, {500000, 5000000, 0});
    for (int i = 0; i < 10; ++i)
        las.records.push_back({i, i, i});
    LasRecord wkt;
    wkt.user = "LASF_Projection";
    wkt.id = 2112;
    const std::string text = "PROJCS[\"ETRS89 / Poland CS92\"]";
    wkt.data.assign(text.begin(), text.end());
    las.vlrs.push_back(wkt);
    const OpenedPointFile f = open_point_file(las_file(dir, "wkt.las", las), true);
    const Snapshots s = snapshots(dir, f);
    EXPECT_EQ(s.las.header.version_minor, 4);
    EXPECT_EQ(s.las.header.global_encoding & 0x10, 0x10);
    ASSERT_EQ(s.las.records.size(), 1u);
    EXPECT_EQ(s.las.records[0].data, wkt.data);
    ASSERT_NE(s.lasAgain.shift.file, nullptr);
    EXPECT_TRUE(s.lasAgain.shift.file->crsWkt);
}
