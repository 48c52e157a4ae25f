// Files written to break a guess: a scanner's dead channel every sixteenth record, strays near the
// survey on one axis, a survey in two parts 30.9 km apart, degrees at 1e-7, a PCD file whose first
// rows are zeros or nan, a grid offset off its own step. Whatever the shift makes of them, every
// value shown and written is the file's own, to its resolution; the snapshots keep a LAS file's
// grid and its coordinate reference, and hold every point on a grid that holds them.

#include "lasreader.h"
#include "laswriter.h"
#include "lhframe.h"
#include "pcdwriter.h"
#include "playbacktestutil.h"
#include "pointshift.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Opened = OpenedPointFile;

Opened open_file(const std::string &path, bool las)
{
    return open_point_file(path, las);
}

std::string shown(const PointValues &values, const UserPointData &p)
{
    return shown_values(values, p);
}

std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// What a LAS file's record i is, to the digits of each axis, from its integers.
std::string record_text(const SurveyLas &las, size_t i, const int decimals[3])
{
    std::string out;
    for (int k = 0; k < 3; ++k) {
        // Integer arithmetic on the decimal of scale and offset: exact where a double is not.
        const long double v = (long double)(las.records[i][k]) * (long double)(las.scale[k])
                              + (long double)(las.offset[k]);
        char text[64];
        std::snprintf(text, sizeof text, "%.*Lf", decimals[k], v);
        out += (k > 0 ? " " : "") + std::string(text);
    }
    return out;
}

WrittenLas read_las(const std::string &path)
{
    return read_written_las(path);
}

// Records around (x, y) `spread` metres each way, heights `up`, on `scale` against `offset`.
void add_survey(SurveyLas &las, double x, double y, double spread, std::array<double, 2> up, int n, int seed)
{
    std::mt19937 rng{uint32_t(seed)};
    std::uniform_real_distribution<double> across(-spread, spread), height(up[0], up[1]);
    for (int i = 0; i < n; ++i) {
        const Point3 c = {x + across(rng), y + across(rng), height(rng)};
        std::array<int32_t, 3> r;
        for (int k = 0; k < 3; ++k)
            r[k] = int32_t(std::llround((c[k] - las.offset[k]) / las.scale[k]));
        las.records.push_back(r);
    }
}

struct GuessCase {
    const char *name;
    SurveyLas las;
    int decimals[3];
    Point3 shift; // where the view draws it from
};

void PrintTo(const GuessCase &c, std::ostream *os)
{
    *os << c.name;
}

GuessCase sixteen_beams()
{
    // A scanner of 16 beams whose first is dead: every sixteenth record a failed return at the
    // origin, 65,536 records, so that every 16th record is all a strided sample would see.
    SurveyLas las = empty_las({0.01, 0.01, 0.01}, {0, 0, 0});
    SurveyLas survey = empty_las({0.01, 0.01, 0.01}, {0, 0, 0});
    add_survey(survey, 2445180, 5001234, 200, {100, 300}, 61440, 3);
    size_t next = 0;
    for (int i = 0; i < 65536; ++i)
        las.records.push_back(i % 16 == 0 ? std::array<int32_t, 3>{0, 0, 0} : survey.records[next++]);
    return {"sixteen_beams_one_dead", las, {2, 2, 2}, {2445000, 5001000, 0}};
}

GuessCase strays_near_on_one_axis()
{
    // 24 records 616 km off in x and y whose heights lie 20 km up: near the survey's in z alone.
    SurveyLas las = empty_las({0.001, 0.001, 0.001}, {2445000, 5001000, 0});
    add_survey(las, 2445180, 5001234, 300, {100, 300}, 39176, 5);
    for (int i = 0; i < 24; ++i)
        las.records.insert(las.records.begin() + 1000 * i,
                           {int32_t(616000000 + i), int32_t(616000000 - i), int32_t(20000000 + i)});
    return {"strays_near_on_one_axis", las, {3, 3, 3}, {2445000, 5001000, 0}};
}

GuessCase two_parts_30_9_km()
{
    // A millimetre file 30.9 km across: 51 % of it at one end, 49 % at the other.
    SurveyLas las = empty_las({0.001, 0.001, 0.001}, {2430000, 5001000, 0});
    add_survey(las, 2430010, 5001100, 10, {100, 120}, 15300, 7);
    add_survey(las, 2460900, 5001100, 10, {100, 120}, 14700, 8);
    return {"two_parts_30_9_km", las, {3, 3, 3}, {2445000, 5001000, 0}};
}

GuessCase degrees()
{
    // A geographic file: longitude and latitude at 1e-7 degrees, heights at a centimetre.
    SurveyLas las = empty_las({1e-7, 1e-7, 0.01}, {0, 0, 0});
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> lon(-946700000, -946600000), lat(389600000, 389700000), h(20000, 30000);
    for (int i = 0; i < 5380; ++i)
        las.records.push_back({lon(rng), lat(rng), h(rng)});
    las.records[0] = {-946639387, 389654321, 25713};
    return {"degrees_at_1e-7", las, {7, 7, 2}, {0, 0, 0}};
}

GuessCase tenth_of_a_millimetre_near()
{
    // A tenth of a millimetre at 8 to 9 km: within 10 km of the origin, where no shift is taken.
    SurveyLas las = empty_las({0.0001, 0.0001, 0.0001}, {0, 0, 0});
    add_survey(las, 8500, 8500, 500, {10, 60}, 40000, 13);
    return {"tenth_mm_at_8_km", las, {4, 4, 4}, {0, 0, 0}};
}

GuessCase half_unit_offset()
{
    // An offset half a unit off its millimetre grid: every value ends in 5 at the fourth digit.
    SurveyLas las = empty_las({0.001, 0.001, 0.001}, {500000.0005, 4000000.0005, 0.0005});
    add_survey(las, 490000, 4000100, 50, {10, 20}, 3000, 17);
    las.records[0] = {-10000000, 100000, 10000}; // 490000.0005 4000100.0005 10.0005
    return {"offset_half_a_unit_off", las, {4, 4, 4}, {490000, 4000000, 0}};
}

class GuessedFiles : public testing::TestWithParam<GuessCase> {};

} // namespace

// Whatever the shift is taken to be, the table, the LAS snapshot (record for record, on the
// file's grid) and the PCD snapshot give every record's value to the file's resolution.
TEST_P(GuessedFiles, GiveEveryValueBack)
{
    const GuessCase &c = GetParam();
    const std::string dir = testsupport::make_temp_subdir("guess");
    const std::string path = dir + "/survey.las";
    {
        const Bytes b = c.las.bytes();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), long(b.size()));
    }
    const Opened opened = open_file(path, true);
    ASSERT_EQ(opened.points.size(), c.las.records.size()) << "every point drawn";
    ASSERT_NE(opened.shift.file, nullptr);
    EXPECT_EQ(opened.shift.x, c.shift[0]);
    EXPECT_EQ(opened.shift.y, c.shift[1]);
    EXPECT_EQ(opened.shift.z, c.shift[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(opened.shift.file->axis[k].decimals, c.decimals[k]);

    const PointValues values(opened.shift);
    int wrongShown = 0;
    for (size_t i = 0; i < c.las.records.size(); ++i)
        wrongShown += shown(values, opened.points[i]) != record_text(c.las, i, c.decimals) ? 1 : 0;
    EXPECT_EQ(wrongShown, 0) << "values shown other than the file's";
    EXPECT_EQ(shown(values, opened.points[0]), record_text(c.las, 0, c.decimals));

    PlaybackProc proc;
    const std::string las = dir + "/shot.las";
    ASSERT_TRUE(proc.LASWriter(las.c_str(), opened.points, opened.shift));
    const WrittenLas written = read_las(las);
    ASSERT_EQ(written.points.size(), c.las.records.size());
    int moved = 0;
    for (size_t i = 0; i < written.points.size(); ++i)
        moved += written.points[i].X != c.las.records[i][0] || written.points[i].Y != c.las.records[i][1]
                         || written.points[i].Z != c.las.records[i][2]
                     ? 1
                     : 0;
    EXPECT_EQ(moved, 0) << "records written back other than they were";
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(written.header.scale[k], c.las.scale[k]);
        EXPECT_EQ(written.header.offset[k], c.las.offset[k]);
    }

    const std::string pcd = dir + "/shot.pcd";
    ASSERT_TRUE(proc.PCDWriter(pcd.c_str(), opened.points, opened.shift));
    const std::vector<std::string> lines = pcd_data_lines(pcd);
    ASSERT_EQ(lines.size(), c.las.records.size());
    int wrongLines = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        wrongLines += lines[i] != record_text(c.las, i, c.decimals) + " " + std::to_string(uint16_t(i * 37)) ? 1 : 0;
    EXPECT_EQ(wrongLines, 0) << "PCD snapshot lines other than the file's values";

    // The PCD snapshot opened again gives the same values, and its own LAS snapshot the same.
    const Opened again = open_file(pcd, false);
    ASSERT_EQ(again.points.size(), c.las.records.size());
    const PointValues againValues(again.shift);
    int wrongAgain = 0;
    for (size_t i = 0; i < again.points.size(); ++i)
        wrongAgain += shown(againValues, again.points[i]) != record_text(c.las, i, c.decimals) ? 1 : 0;
    EXPECT_EQ(wrongAgain, 0);
}

INSTANTIATE_TEST_SUITE_P(PointFileValues, GuessedFiles,
                         testing::Values(sixteen_beams(), strays_near_on_one_axis(), two_parts_30_9_km(), degrees(),
                                         tenth_of_a_millimetre_near(), half_unit_offset()),
                         [](const testing::TestParamInfo<GuessCase> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (ch == '-' || ch == '.')
                                     ch = '_';
                             return n;
                         });

namespace {

struct PcdCase {
    const char *name;
    std::string rows;
    int decimals[3];
};

void PrintTo(const PcdCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string pcd_text(const std::string &rows, size_t n)
{
    return "# .PCD v0.7\nVERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH " + std::to_string(n)
           + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS " + std::to_string(n) + "\nDATA ascii\n" + rows;
}

std::string rows_of(const char *row, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += std::string(row) + "\n";
    return out;
}

std::string survey_rows(int n, int decimals, double x, double y, int seed)
{
    std::mt19937 rng{uint32_t(seed)};
    std::uniform_real_distribution<double> d(-100, 100);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += fixed(x + d(rng), decimals) + " " + fixed(y + d(rng), decimals) + " " + fixed(50 + d(rng) / 10, decimals)
               + "\n";
    return out;
}

class PcdResolution : public testing::TestWithParam<PcdCase> {};

} // namespace

// A PCD file's resolution comes from every row it has: rows of zeros, of nan or coarser rows
// before the survey do not make it coarser, and each number comes back as it was written.
TEST_P(PcdResolution, IsJudgedFromEveryRow)
{
    const PcdCase &c = GetParam();
    const std::vector<std::string> rows = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < c.rows.size()) {
            const size_t nl = c.rows.find('\n', start);
            out.push_back(c.rows.substr(start, nl - start));
            start = nl + 1;
        }
        return out;
    }();
    const std::string dir = testsupport::make_temp_subdir("pcdres");
    const std::string path = dir + "/rows.pcd";
    std::ofstream(path) << pcd_text(c.rows, rows.size());
    const Opened opened = open_file(path, false);
    ASSERT_NE(opened.shift.file, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(opened.shift.file->axis[k].decimals, c.decimals[k]) << k;
    // Every placed row as written, to the axis's digits.
    std::vector<std::string> want;
    for (const std::string &r : rows) {
        if (r.find("nan") != std::string::npos)
            continue;
        std::istringstream in(r);
        std::string out;
        for (int k = 0; k < 3; ++k) {
            std::string t;
            in >> t;
            const size_t dot = t.find('.');
            const int has = dot == std::string::npos ? 0 : int(t.size() - dot - 1);
            if (has < c.decimals[k])
                t += (has == 0 ? "." : "") + std::string(size_t(c.decimals[k] - has), '0');
            out += (k > 0 ? " " : "") + t;
        }
        want.push_back(out);
    }
    ASSERT_EQ(opened.points.size(), want.size());
    const PointValues values(opened.shift);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i)
        wrong += shown(values, opened.points[i]) != want[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0);

    // The LAS snapshot at that resolution: every value on its scale, nothing said.
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const std::string las = dir + "/shot.las";
    ASSERT_TRUE(proc.LASWriter(las.c_str(), opened.points, opened.shift));
    EXPECT_TRUE(rec.texts(MSG_LOG).empty());
    const WrittenLas written = read_las(las);
    ASSERT_EQ(written.points.size(), want.size());
    wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const int32_t xyz[3] = {written.points[i].X, written.points[i].Y, written.points[i].Z};
        std::string line;
        for (int k = 0; k < 3; ++k)
            line += (k > 0 ? " " : "")
                    + fixed(xyz[k] * written.header.scale[k] + written.header.offset[k], c.decimals[k]);
        wrong += line != want[i] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "LAS snapshot off the file's values";
}

INSTANTIATE_TEST_SUITE_P(
    PointFileValues, PcdResolution,
    testing::Values(
        // (Failed returns at the origin beside a survey 1,712 km out: still a millimetre in LAS.)
        PcdCase{"zeros_first", rows_of("0 0 0", 1100) + survey_rows(2000, 3, 636180, 1712234, 1), {3, 3, 3}},
        PcdCase{"nan_first", rows_of("nan nan nan", 1100) + survey_rows(2000, 4, 12, 34, 2), {4, 4, 4}},
        PcdCase{"centimetres_first",
                survey_rows(1500, 2, 636000, 1712000, 3) + survey_rows(1500, 3, 636000, 1712000, 4),
                {3, 3, 3}},
        PcdCase{"an_axis_of_its_own", "1.5 2.25 3\n10.125 4.5 7\n", {3, 2, 0}}),
    [](const testing::TestParamInfo<PcdCase> &info) { return std::string(info.param.name); });

// A LAS snapshot of a LAS file carries its coordinate reference: GeoTIFF keys in a LAS 1.2 file,
// WKT (kept after the points of a LAS 1.4 file) in a LAS 1.4 one; other records stay behind.
TEST(PointFileValues, ASnapshotKeepsTheCoordinateReference)
{
    const auto record = [](const char *user, uint16_t id, const std::string &data) {
        LasRecord r;
        r.user = user;
        r.id = id;
        r.description = "by the test";
        r.data.assign(data.begin(), data.end());
        return r;
    };
    const std::string keys("\x01\x00\x01\x00\x00\x00\x01\x00\x00\x0c\x00\x00\x01\x00\xe6\x10", 16);
    const std::string wkt = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                            "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    const std::string dir = testsupport::make_temp_subdir("crs");
    for (const bool wktFile : {false, true}) {
        SCOPED_TRACE(wktFile ? "WKT" : "GeoTIFF");
        SurveyLas las = degrees().las;
        las.records.resize(100);
        las.vlrs.push_back(record("LASF_Projection", 34735, keys));
        las.vlrs.push_back(record("LASF_Projection", 34737, "WGS 84|"));
        las.vlrs.push_back(record("liblas", 2112, "not a reference"));
        if (wktFile) {
            las.version_minor = 4;
            las.global_encoding = 0x10;
            las.evlrs.push_back(record("LASF_Projection", 2112, wkt));
        }
        const std::string path = dir + (wktFile ? "/wkt.las" : "/keys.las");
        const Bytes b = las.bytes();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), long(b.size()));
        const Opened opened = open_file(path, true);
        const std::string out = dir + "/shot.las";
        ASSERT_TRUE(PlaybackProc().LASWriter(out.c_str(), opened.points, opened.shift));
        const WrittenLas written = read_las(out);
        EXPECT_EQ(written.header.version_minor, wktFile ? 4 : 2);
        EXPECT_EQ(written.header.global_encoding & 0x10, wktFile ? 0x10 : 0);
        ASSERT_EQ(written.records.size(), wktFile ? 3u : 2u);
        EXPECT_EQ(written.records[0].id, 34735);
        EXPECT_EQ(written.records[0].data, std::vector<uint8_t>(keys.begin(), keys.end()));
        EXPECT_EQ(written.records[1].id, 34737);
        if (wktFile) {
            EXPECT_EQ(written.records[2].user, "LASF_Projection");
            EXPECT_EQ(written.records[2].id, 2112);
            EXPECT_EQ(written.records[2].data, std::vector<uint8_t>(wkt.begin(), wkt.end()));
        }
        ASSERT_EQ(written.points.size(), 100u);
        EXPECT_EQ(written.points[0].X, -946639387);
        // And opened again, its snapshot carries the same.
        const Opened again = open_file(out, true);
        ASSERT_NE(again.shift.file, nullptr);
        EXPECT_EQ(again.shift.file->crs.size(), written.records.size());
        EXPECT_EQ(again.shift.file->crsWkt, wktFile);
    }
}

// Points the 32-bit integers of LAS cannot hold at their resolution from the origin are written
// with an offset in the middle of the cloud; a spread too wide even then gets a coarser scale on
// its axis alone, and the message log says so.
TEST(PointFileValues, ASnapshotHoldsEveryPointOnItsGrid)
{
    const std::string dir = testsupport::make_temp_subdir("grid");
    struct {
        const char *name;
        std::string rows;
        double scale[3];
        bool said;
    } cases[] = {
        // Micrometres at 8 to 9 km: 9e9 of them from the origin, a kilometre's spread.
        {"micrometres_at_8_km", survey_rows(500, 6, 8500, 8600, 5), {1e-6, 1e-6, 1e-6}, false},
        // A millimetre survey with failed returns 5,000 km away: centimetres across x.
        {"failed_returns_5000_km",
         survey_rows(500, 3, 2445180, 5001234, 6) + "7445180.000 5001234.000 50.000\n",
         {0.01, 0.001, 0.001},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".pcd";
        const size_t n = size_t(std::count(c.rows.begin(), c.rows.end(), '\n'));
        std::ofstream(path) << pcd_text(c.rows, n);
        const Opened opened = open_file(path, false);
        ASSERT_EQ(opened.points.size(), n);
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        const std::string out = dir + "/" + c.name + ".las";
        ASSERT_TRUE(proc.LASWriter(out.c_str(), opened.points, opened.shift));
        const WrittenLas written = read_las(out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(written.header.scale[k], c.scale[k]) << k;
        EXPECT_EQ(!rec.texts(MSG_LOG).empty(), c.said);
        if (c.said)
            EXPECT_NE(rec.texts(MSG_LOG)[0].indexOf("The LAS file holds x at a scale of 0.01"), -1)
                << rec.texts(MSG_LOG)[0].toStdString();
        // Every value on the scale written: the file's own where the scale is the file's.
        const PointValues values(opened.shift);
        int wrong = 0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t xyz[3] = {written.points[i].X, written.points[i].Y, written.points[i].Z};
            DecimalValue v[3];
            ASSERT_TRUE(values.values(opened.points[i], v));
            for (int k = 0; k < 3; ++k) {
                const int d = int(std::lround(-std::log10(c.scale[k])));
                wrong += fixed(xyz[k] * written.header.scale[k] + written.header.offset[k], d) != decimal_text(v[k], d)
                             ? 1
                             : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
