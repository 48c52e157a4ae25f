// Point files far from the origin (survey files in map coordinates): each is drawn relative to a
// shift of its own, in the floats the frames carry, while every point carries the file's own
// values, which the program shows and writes. Files near the origin keep their floats as they
// were.

#include "lasreader.h"
#include "laswriter.h"
#include "lhframe.h"
#include "numberformat.h"
#include "pcdreader.h"
#include "pcdwriter.h"
#include "playbacktestutil.h"
#include "pointshift.h"
#include "testpoints.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

// Axis k of point p as the point table shows it.
std::string shown(const PointValues &values, const UserPointData &p, int k)
{
    char text[DECIMAL_TEXT_MAX];
    return std::string(text, values.text(text, p, k));
}

// The digits a file's values carry on axis k.
int file_decimals(const PointShift &s, int k)
{
    return s.file != nullptr ? s.file->axis[k].decimals : -1;
}

// What a played file gave: its one frame, the shift it said and the lines it logged.
struct Played {
    PointFrame points;
    std::vector<PointShift> shifts;
    std::vector<QByteArray> logged;
};

Played play(const std::string &path, bool las)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    Played out;
    QObject::connect(&proc, &PlaybackProc::sig_pointShift, [&out](PointShift s) { out.shifts.push_back(s); });
    EXPECT_TRUE(las ? proc.LASReader(path.c_str()) : proc.PCDReader(path.c_str()));
    EXPECT_EQ(rec.frames.size(), 1u);
    if (!rec.frames.empty())
        out.points = rec.frames[0].points;
    out.logged = rec.texts(MSG_LOG);
    return out;
}

struct FarLas {
    const char *name;
    Point3 centre;
    double spread;
    std::array<double, 2> up;
    double scale;
    Point3 offset;
    bool shifted;
    int decimals;
};

void PrintTo(const FarLas &c, std::ostream *os)
{
    *os << c.name;
}

class FarLasFiles : public testing::TestWithParam<FarLas> {};

} // namespace

// Files near the origin and in map coordinates, with the header's offset near the points, at
// zero, and of another sign: every coordinate comes back to its scale, as played and as written
// again (LAS and PCD), and a file near the origin gives the floats it always gave.
TEST_P(FarLasFiles, KeepEveryCoordinateToItsScale)
{
    const FarLas &c = GetParam();
    const SurveyLas las = survey_las(c.centre, c.spread, c.up, c.scale, c.offset);
    const std::string dir = testsupport::make_temp_subdir("far");
    const std::string path = temp_file("survey.las", las.bytes());
    const Played played = play(path, true);
    ASSERT_EQ(played.shifts.size(), 1u);
    const PointShift shift = played.shifts[0];
    EXPECT_EQ(!shift.isZero(), c.shifted);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file_decimals(shift, k), c.decimals);
    ASSERT_EQ(played.points.size(), las.records.size());
    const PointValues values(shift);
    int wrong = 0, floats = 0;
    for (size_t i = 0; i < las.records.size(); ++i) {
        const Point3 want = las.coordinate(i);
        const float local[3] = {played.points[i].x, played.points[i].y, played.points[i].z};
        int64_t record[3];
        ASSERT_TRUE(values.records(played.points[i], record));
        for (int k = 0; k < 3; ++k) {
            if (!c.shifted)
                floats += local[k] != float(want[k]) ? 1 : 0; // as such a file was always read
            wrong += record[k] != las.records[i][k] ? 1 : 0;
            // A float near the shift holds far more than the file's scale.
            EXPECT_LT(std::fabs(local[k]), c.shifted ? 2000.0f : 300.0f);
        }
    }
    EXPECT_EQ(wrong, 0) << "records off their integer";
    EXPECT_EQ(floats, 0) << "floats other than such a file always gave";

    // Written again as LAS: on the file's own grid, every record the integer it was, near the
    // origin as far from it, inside the box the header gives.
    PlaybackProc proc;
    const std::string out = dir + "/again.las";
    ASSERT_TRUE(proc.LASWriter(out.c_str(), played.points, shift));
    const Bytes written = testsupport::read_file(out);
    LasReader reader;
    ASSERT_TRUE(reader.open(written.data(), written.size())) << reader.error_text();
    const LasHeader &h = reader.header();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.scale[k], c.scale);
        EXPECT_EQ(h.offset[k], c.offset[k]);
    }
    wrong = 0;
    int outside = 0;
    LasPoint p;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i) {
        const int32_t back[3] = {p.X, p.Y, p.Z};
        for (int k = 0; k < 3; ++k) {
            wrong += back[k] != las.records[i][k] ? 1 : 0;
            const double v = back[k] * h.scale[k] + h.offset[k];
            outside += v < h.min[k] || v > h.max[k] ? 1 : 0;
        }
    }
    EXPECT_EQ(reader.available_points(), las.records.size());
    EXPECT_EQ(wrong, 0) << "records written back off their integer";
    EXPECT_EQ(outside, 0) << "coordinates outside the header's box";

    // Written as PCD and played again: the same coordinates, to the scale.
    const std::string pcd = dir + "/again.pcd";
    ASSERT_TRUE(proc.PCDWriter(pcd.c_str(), played.points, shift));
    const Played again = play(pcd, false);
    ASSERT_EQ(again.shifts.size(), 1u);
    ASSERT_EQ(again.points.size(), las.records.size());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file_decimals(again.shifts[0], k), c.decimals) << "the digits written are the file's";
    const PointValues againValues(again.shifts[0]);
    wrong = 0;
    for (size_t i = 0; i < las.records.size(); ++i)
        for (int k = 0; k < 3; ++k)
            wrong += shown(againValues, again.points[i], k) != shown(values, played.points[i], k) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "PCD coordinates other than the LAS file's";
}

INSTANTIATE_TEST_SUITE_P(
    PointShift, FarLasFiles,
    testing::Values(
        // A town in map coordinates, the offset near it.
        FarLas{"town_636km", {636412.5, 1712345.25, 0}, 400, {80, 120}, 0.01, {636000, 1712000, 0}, true, 2},
        // A northing of 5 million metres and an easting of 2.4 million, to the millimetre.
        FarLas{"northing_5e6", {2445180.0, 5001234.0, 0}, 300, {250, 310}, 0.001, {2445000, 5001000, 0}, true, 3},
        // The same kind of file with the offsets left at zero.
        FarLas{"offset_zero", {512345.0, 4987654.0, 0}, 200, {40, 60}, 0.01, {0, 0, 0}, true, 2},
        // West, south and below, as a vegetation scan's local grid.
        FarLas{"negative", {-98000.0, -56000.0, 0}, 150, {-81050, -80950}, 0.001, {-98000, -56000, -81000}, true, 3},
        // Near the origin, 44 to 254 m up: no shift, the floats it always gave.
        FarLas{"above_the_camera", {0, 0, 0}, 30, {44, 254}, 0.01, {0, 0, 0}, false, 2}),
    [](const testing::TestParamInfo<FarLas> &info) { return std::string(info.param.name); });

// A PCD file in map coordinates: its first point decides the shift, the rows' digits its
// resolution, and written again each coordinate is the text it was.
TEST(PointShift, FarPcdKeepsItsDigits)
{
    std::ostringstream text;
    text << "VERSION 0.7\nFIELDS x y z intensity\nSIZE 8 8 8 2\nTYPE F F F U\nCOUNT 1 1 1 1\n"
            "WIDTH 4\nHEIGHT 1\nPOINTS 4\nDATA ascii\n";
    const char *rows[] = {"2445180.125 5001234.250 101.5 7", "2445180.126 5001234.251 101.501 8",
                          "2445312.000 5001001.999 44.004 9", "2444999.875 5001500.5 254 10"};
    for (const char *r : rows)
        text << r << "\n";
    const std::string dir = testsupport::make_temp_subdir("farpcd");
    const std::string path = dir + "/far.pcd";
    std::ofstream(path) << text.str();
    const Played played = play(path, false);
    ASSERT_EQ(played.shifts.size(), 1u);
    const PointShift s = played.shifts[0];
    EXPECT_EQ(s.x, 2445000.0);
    EXPECT_EQ(s.y, 5001000.0);
    EXPECT_EQ(s.z, 0.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file_decimals(s, k), 3);
    ASSERT_EQ(played.points.size(), 4u);
    // Two points a millimetre apart stay a millimetre apart (a float of 2445180 steps by 0.25).
    EXPECT_NEAR(double(played.points[1].x) - double(played.points[0].x), 0.001, 1e-4);
    EXPECT_NEAR(double(played.points[1].y) - double(played.points[0].y), 0.001, 1e-4);

    const std::string out = dir + "/again.pcd";
    ASSERT_TRUE(PlaybackProc().PCDWriter(out.c_str(), played.points, s));
    std::ifstream in(out);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[3], "SIZE 8 8 8 2") << "the coordinates are declared as doubles";
    EXPECT_EQ(lines[11], "2445180.125 5001234.250 101.500 7");
    EXPECT_EQ(lines[12], "2445180.126 5001234.251 101.501 8");
    EXPECT_EQ(lines[13], "2445312.000 5001001.999 44.004 9");
    EXPECT_EQ(lines[14], "2444999.875 5001500.500 254.000 10");
}

// A coordinate a double holds but a float does not, even beside the far file's shift, is a line
// that does not parse, as it is in a file near the origin: never a point at infinity.
TEST(PointShift, FarPcdRowBeyondAFloatIsABadLine)
{
    const std::string text = "VERSION 0.7\nFIELDS x y z\nSIZE 8 8 8\nTYPE F F F\nCOUNT 1 1 1\n"
                             "WIDTH 4\nHEIGHT 1\nPOINTS 4\nDATA ascii\n"
                             "2445180.125 5001234.250 101.5\n"
                             "1e300 5001234.250 101.5\n"
                             "2445180.125 -1e39 101.5\n"
                             "2445180.126 5001234.251 1e308\n";
    PcdReader reader;
    PointFrame points;
    ASSERT_TRUE(reader.read(text.data(), text.size(), points));
    EXPECT_EQ(reader.bad_lines(), 3u);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(reader.shift().x, 2445000.0);
    for (const UserPointData &p : points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// A sensor's points near the origin are written as they always were: the six-digit PCD and the
// micrometre LAS.
TEST(PointShift, ASensorsPointsAreWrittenAsBefore)
{
    PointFrame frame(2);
    frame[0].x = 1.5f;
    frame[0].y = -2.25f;
    frame[0].z = 9999.0f;
    frame[1].x = 0.125f;
    std::string a, b;
    PcdWriter::append_point(a, frame[0]);
    PcdWriter::append_point(b, frame[0], PointShift());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "1.5 -2.25 9999 0\n");
    EXPECT_EQ(PcdWriter::header(2), PcdWriter::header(2, false));
    uint8_t plain[LasWriter::kHeaderSize];
    LasWriter::make_header(frame, plain);
    EXPECT_EQ(rd_f64(plain + 131), 0.000001);
    EXPECT_EQ(rd_f64(plain + 155), 0.0);
}

TEST(PointShift, ShiftResolutionAndFixedText)
{
    struct ShiftCase {
        Point3 at;
        Point3 shift;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ShiftCase shifts[] = {
        {{1.5, -20, 3}, {0, 0, 0}},
        {{9999, -9999, 0}, {0, 0, 0}},
        {{10001, 5, 2}, {10000, 0, 0}},
        {{2445180.7, 5001734.2, 254}, {2445000, 5002000, 0}},
        {{-98412, -56600, -81020}, {-98000, -57000, -81000}},
        {{nan, 5e6, 0}, {0, 0, 0}},
        {{2e8, 0, 0}, {2e8, 0, 0}}, // beyond what a float places from the origin: beside its shift
    };
    for (const ShiftCase &c : shifts) {
        const PointShift s = point_shift_for(c.at[0], c.at[1], c.at[2]);
        EXPECT_EQ(s.x, c.shift[0]) << c.at[0];
        EXPECT_EQ(s.y, c.shift[1]) << c.at[1];
        EXPECT_EQ(s.z, c.shift[2]) << c.at[2];
        EXPECT_EQ(s.file, nullptr);
    }
    const std::pair<std::pair<double, int>, const char *> texts[] = {{{2445180.12, 2}, "2445180.12"},
                                                                     {{-98000.25, 3}, "-98000.250"},
                                                                     {{0.5, 0}, "0"},
                                                                     {{1.25, 1}, "1.2"},
                                                                     {{5001234.25, 9}, "5001234.250000000"}};
    for (const auto &[in, want] : texts) {
        char buf[FORMAT_FIXED_MAX];
        const std::string got(buf, format_fixed(buf, in.first, in.second));
        char ref[64];
        std::snprintf(ref, sizeof(ref), "%.*f", in.second, in.first);
        EXPECT_EQ(got, want) << in.first;
        EXPECT_EQ(got, ref);
    }
    // Too long for fixed notation: the exponent form, within the room.
    char buf[FORMAT_FIXED_MAX];
    const std::string huge(buf, format_fixed(buf, 1e300, 3));
    EXPECT_NE(huge.find("e+300"), std::string::npos) << huge;
}

namespace {

// A survey, as a LAS file (its records) or as the PCD file of the same coordinates (each written
// to the digits the LAS grid gives).
struct Kept {
    const char *name;
    bool las;
    Point3 centre;
    double spread;
    std::array<double, 2> up;
    double scale;
    Point3 offset;
    std::vector<Point3> first; // records put before the survey's (a corner, a stray)
    int decimals;
    int n;
};

void PrintTo(const Kept &c, std::ostream *os)
{
    *os << c.name;
}

SurveyLas kept_survey(const Kept &c)
{
    SurveyLas las = survey_las(c.centre, c.spread, c.up, c.scale, c.offset, c.n - int(c.first.size()));
    for (size_t f = 0; f < c.first.size(); ++f) {
        std::array<int32_t, 3> r;
        for (int k = 0; k < 3; ++k)
            r[k] = int32_t(std::llround((c.first[f][k] - c.offset[k]) / c.scale));
        las.records.insert(las.records.begin() + long(f), r);
    }
    return las;
}

std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The data line of point i as the PCD file has it (and as a PCD snapshot writes it).
std::string pcd_line(const SurveyLas &las, size_t i, int decimals)
{
    const Point3 c = las.coordinate(i);
    return fixed(c[0], decimals) + " " + fixed(c[1], decimals) + " " + fixed(c[2], decimals) + " "
           + std::to_string(uint16_t(i * 37));
}

std::string pcd_file(const SurveyLas &las, int decimals)
{
    const std::string n = std::to_string(las.records.size());
    std::string text = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z intensity\n"
                       "SIZE 8 8 8 2\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH "
                       + n
                       + "\nHEIGHT 1\n"
                         "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS "
                       + n + "\nDATA ascii\n";
    for (size_t i = 0; i < las.records.size(); ++i)
        text += pcd_line(las, i, decimals) + "\n";
    return text;
}

class KeptToTheirResolution : public testing::TestWithParam<Kept> {};

} // namespace

// Wide surveys whose first record lies at a corner, a failed return at the origin before a survey
// far out, a grid whose offset is off its own step, a survey at a billion metres: every point is
// shown, and every coordinate shown, written as LAS and written as PCD is the file's own to its
// resolution. A LAS file written back from a LAS file is its records, integer for integer.
TEST_P(KeptToTheirResolution, ShownAndWrittenBack)
{
    const Kept &c = GetParam();
    const SurveyLas las = kept_survey(c);
    const size_t n = las.records.size();
    const std::string dir = testsupport::make_temp_subdir("kept");
    std::string path;
    if (c.las) {
        path = temp_file("survey.las", las.bytes());
    } else {
        path = dir + "/survey.pcd";
        std::ofstream(path) << pcd_file(las, c.decimals);
    }
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    std::vector<PointShift> shifts;
    QObject::connect(&proc, &PlaybackProc::sig_pointShift, [&shifts](PointShift s) { shifts.push_back(s); });
    ASSERT_TRUE(c.las ? proc.LASReader(path.c_str()) : proc.PCDReader(path.c_str()));
    ASSERT_EQ(shifts.size(), 1u);
    ASSERT_EQ(rec.frames.size(), 1u);
    const PointShift shift = shifts[0];
    const PointFrame &points = rec.frames[0].points;
    ASSERT_EQ(points.size(), n) << "every point shown";
    EXPECT_TRUE(rec.texts(MSG_LOG).empty()) << "nothing left out";
    ASSERT_NE(shift.file, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file_decimals(shift, k), c.decimals);
    EXPECT_EQ(shift.file->kind == FilePoints::Kind::Las, c.las) << "a LAS file's grid goes with its points";

    // Shown as the point table and the analysis panel show a coordinate: the file's own, to its
    // digits.
    const PointValues values(shift);
    int wrong = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point3 want = las.coordinate(i);
        for (int k = 0; k < 3; ++k)
            wrong += shown(values, points[i], k) != fixed(want[k], c.decimals) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "coordinates shown off the file's digits";

    // A LAS snapshot: the file's own grid and records when it is one, else the shift and the
    // file's digits; the header's box that of the values written.
    const std::string lasOut = dir + "/shot.las";
    ASSERT_TRUE(proc.LASWriter(lasOut.c_str(), points, shift));
    const Bytes written = testsupport::read_file(lasOut);
    LasReader reader;
    ASSERT_TRUE(reader.open(written.data(), written.size())) << reader.error_text();
    ASSERT_EQ(reader.available_points(), n);
    const LasHeader &h = reader.header();
    if (c.las) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(h.scale[k], c.scale);
            EXPECT_EQ(h.offset[k], c.offset[k]);
        }
    }
    wrong = 0;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    LasPoint p;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i) {
        const int32_t back[3] = {p.X, p.Y, p.Z};
        const Point3 want = las.coordinate(i);
        for (int k = 0; k < 3; ++k) {
            const double v = back[k] * h.scale[k] + h.offset[k];
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
            wrong += c.las ? back[k] != las.records[i][k] : fixed(v, c.decimals) != fixed(want[k], c.decimals);
        }
    }
    EXPECT_EQ(wrong, 0) << "LAS snapshot off the file's coordinates";
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.min[k], lo[k]) << "the box is the points' own, axis " << k;
        EXPECT_EQ(h.max[k], hi[k]);
    }

    // A PCD snapshot: each line the file's coordinates to its digits.
    const std::string pcdOut = dir + "/shot.pcd";
    ASSERT_TRUE(proc.PCDWriter(pcdOut.c_str(), points, shift));
    const std::vector<std::string> lines = pcd_data_lines(pcdOut);
    ASSERT_EQ(lines.size(), n);
    wrong = 0;
    for (size_t i = 0; i < n; ++i)
        wrong += lines[i] != pcd_line(las, i, c.decimals) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "PCD snapshot lines off the file's";
}

INSTANTIATE_TEST_SUITE_P(
    PointShift, KeptToTheirResolution,
    testing::Values(
        // A millimetre survey 30 km across, its first record at the south-west corner.
        Kept{"corridor_30km_las",
             true,
             {2445180, 5001234, 0},
             15000,
             {80, 400},
             0.001,
             {2445000, 5001000, 0},
             {{2430180, 4986234, 80}},
             3,
             40000},
        Kept{"corridor_30km_pcd",
             false,
             {2445180, 5001234, 0},
             15000,
             {80, 400},
             0.001,
             {2445000, 5001000, 0},
             {{2430180, 4986234, 80}},
             3,
             40000},
        // The offset a writer chose off its own centimetre: every coordinate has a third digit.
        Kept{"offset_off_its_grid_las",
             true,
             {636412.5, 1712345.25, 0},
             400,
             {80, 120},
             0.01,
             {636000.005, 1712000.005, 0.005},
             {},
             3,
             3000},
        // A failed return at the origin before a survey 2,445 km out.
        Kept{"stray_at_origin_las",
             true,
             {2445180, 5001234, 0},
             200,
             {100, 300},
             0.01,
             {0, 0, 0},
             {{0, 0, 0}},
             2,
             10000},
        Kept{"stray_at_origin_pcd",
             false,
             {2445180, 5001234, 0},
             200,
             {100, 300},
             0.01,
             {0, 0, 0},
             {{0, 0, 0}},
             2,
             10000},
        // Wherever a cloud lies, a shift brings it into view.
        Kept{"a_billion_metres_las", true, {1e9, 1e9, 0}, 200, {0, 50}, 0.01, {1e9, 1e9, 0}, {}, 2, 3000},
        Kept{"a_billion_metres_pcd", false, {1e9, 1e9, 0}, 200, {0, 50}, 0.001, {1e9, 1e9, 0}, {}, 3, 3000}),
    [](const testing::TestParamInfo<Kept> &info) { return std::string(info.param.name); });

// A cloud near the origin with a few records of garbage far beyond any view: the cloud keeps the
// floats it always had, and the message log says how many points were left out and why.
TEST(PointShift, GarbageBeyondTheViewIsLeftOutAndSaid)
{
    const std::string dir = testsupport::make_temp_subdir("garbage");
    SurveyLas las = survey_las({0, 0, 0}, 40, {0, 12}, 0.1, {0, 0, 0}, 3000);
    for (size_t at : {0, 1000, 2000})
        las.records.insert(las.records.begin() + long(at), {int32_t(2000000000), 0, 0}); // 2e8 m
    const std::string text = pcd_file(las, 1);
    const std::string pcd = dir + "/garbage.pcd";
    std::ofstream(pcd) << text;
    const char *said = "3 of the file's 3003 points lie more than 100000 km from the middle of its cloud, "
                       "farther than the view can place: they are not shown";
    for (const bool isLas : {true, false}) {
        SCOPED_TRACE(isLas ? "LAS" : "PCD");
        const Played played = play(isLas ? temp_file("garbage.las", las.bytes()) : pcd, isLas);
        ASSERT_EQ(played.shifts.size(), 1u);
        EXPECT_TRUE(played.shifts[0].isZero()) << "a cloud near the origin keeps its floats";
        const PointFrame &points = played.points;
        ASSERT_EQ(points.size(), 3000u);
        std::vector<std::string> rows = pcd_data_lines(pcd);
        std::vector<std::array<int32_t, 3>> records = las.records;
        for (const long at : {2000, 1000, 0}) {
            rows.erase(rows.begin() + at);
            records.erase(records.begin() + at);
        }
        // As such files were always read: a LAS record's coordinate in double made a float, a
        // PCD text's number read as a float.
        int wrong = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            float want[3];
            std::istringstream row(rows[i]);
            std::string token;
            for (int k = 0; k < 3; ++k) {
                row >> token;
                want[k] = isLas ? float(double(records[i][k]) * las.scale[k] + las.offset[k])
                                : std::strtof(token.c_str(), nullptr);
            }
            wrong += points[i].x != want[0] || points[i].y != want[1] || points[i].z != want[2] ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "the floats as they always were";
        EXPECT_EQ(played.logged, std::vector<QByteArray>{said});
    }
}

// A survey and, beyond the view, thousands of records at one place a billion metres out (a
// quarter of the file): the survey is shown at its own middle, every one of its points, and the
// garbage is left out and said. Taken halfway between the two, the shift placed neither.
TEST(PointShift, ASurveyIsShownBesideAQuarterOfGarbage)
{
    const std::string dir = testsupport::make_temp_subdir("quarter");
    // A grid on which both fit a record's 32 bits.
    SurveyLas las = survey_las({636412.5, 1712345.25, 0}, 400, {80, 120}, 0.25, {5e8, 5e8, 0}, 10000);
    const std::array<int32_t, 3> far = {int32_t(2000000000), int32_t(2000000000), 0}; // 1e9 m
    for (int i = 0; i < 3000; ++i)
        las.records.insert(las.records.begin() + 3 * i, far);
    const std::string pcd = dir + "/quarter.pcd";
    std::ofstream(pcd) << pcd_file(las, 2);
    for (const bool isLas : {true, false}) {
        SCOPED_TRACE(isLas ? "LAS" : "PCD");
        const Played played = play(isLas ? temp_file("quarter.las", las.bytes()) : pcd, isLas);
        ASSERT_EQ(played.shifts.size(), 1u);
        EXPECT_EQ(played.shifts[0].x, 636000.0);
        EXPECT_EQ(played.shifts[0].y, 1712000.0);
        EXPECT_EQ(played.points.size(), 10000u);
        EXPECT_EQ(played.logged,
                  std::vector<QByteArray>{"3000 of the file's 13000 points lie more than 100000 km from the middle of "
                                          "its cloud, farther than the view can place: they are not shown"});
    }
}

// A LAS header whose scale is no number gives no point a position: nothing is shown, and the
// message log says why.
TEST(PointShift, AScaleThatIsNoNumberIsSaid)
{
    SurveyLas las = survey_las({636412.5, 1712345.25, 0}, 400, {80, 120}, 0.01, {636000, 1712000, 0}, 500);
    las.scale[2] = std::numeric_limits<double>::quiet_NaN();
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.LASReader(temp_file("nan_scale.las", las.bytes()).c_str()));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_TRUE(rec.frames[0].points.empty());
    EXPECT_EQ(rec.texts(MSG_LOG),
              std::vector<QByteArray>{"500 of the file's 500 points have no finite position (the LAS header's "
                                      "scale or offset makes them infinite or not a number): they are not shown"});
}

namespace {

struct WrittenBox {
    const char *name;
    std::string file;  // a real LAS file played back, or
    PointFrame frame;  // points as a sensor or a PCD file gives them,
    PointShift shift;  // with their shift
    bool records_kept; // written back integer for integer
};

void PrintTo(const WrittenBox &c, std::ostream *os)
{
    *os << c.name;
}

PointFrame random_frame(float lo, float hi, int n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(lo, hi);
    PointFrame f(static_cast<size_t>(n));
    for (UserPointData &p : f) {
        p.x = d(rng);
        p.y = d(rng);
        p.z = d(rng) / 10;
    }
    return f;
}

// Points beside a shift that name no file.
PointShift pcd_shift(double x, double y)
{
    PointShift s;
    s.x = x;
    s.y = y;
    return s;
}

class WrittenBoxes : public testing::TestWithParam<WrittenBox> {};

} // namespace

// The box a LAS snapshot's header gives is that of the values written, as a reader gets them
// back: no point lies outside it, for real files written back and for points of any source.
TEST_P(WrittenBoxes, HoldEveryPointWritten)
{
    const WrittenBox &c = GetParam();
    PointFrame points = c.frame;
    PointShift shift = c.shift;
    Bytes original;
    if (!c.file.empty()) {
        original = testsupport::read_file(data_path("las/" + c.file));
        const Played played = play(data_path("las/" + c.file), true);
        ASSERT_EQ(played.shifts.size(), 1u);
        points = played.points;
        shift = played.shifts[0];
    }
    const std::string out = testsupport::make_temp_subdir("box") + "/shot.las";
    ASSERT_TRUE(PlaybackProc().LASWriter(out.c_str(), points, shift));
    const Bytes written = testsupport::read_file(out);
    LasReader reader, source;
    ASSERT_TRUE(reader.open(written.data(), written.size()));
    ASSERT_EQ(reader.available_points(), points.size());
    const LasHeader &h = reader.header();
    if (!original.empty())
        ASSERT_TRUE(source.open(original.data(), original.size()));
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int outside = 0, changed = 0;
    LasPoint p, q;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i) {
        const int32_t back[3] = {p.X, p.Y, p.Z};
        for (int k = 0; k < 3; ++k) {
            const double v = back[k] * h.scale[k] + h.offset[k];
            outside += v < h.min[k] || v > h.max[k] ? 1 : 0;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
        if (c.records_kept && source.read_point(i, &q))
            changed += p.X != q.X || p.Y != q.Y || p.Z != q.Z || p.intensity != q.intensity ? 1 : 0;
    }
    EXPECT_EQ(outside, 0) << "points outside the header's box";
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.min[k], lo[k]);
        EXPECT_EQ(h.max[k], hi[k]);
    }
    if (c.records_kept) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(h.scale[k], source.header().scale[k]);
            EXPECT_EQ(h.offset[k], source.header().offset[k]);
        }
        EXPECT_EQ(changed, 0) << "records written back other than they were";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PointShift, WrittenBoxes,
    testing::Values(WrittenBox{"simple", "simple.las", {}, {}, true},
                    WrittenBox{"simple1_1", "simple1_1.las", {}, {}, true},
                    WrittenBox{"simple1_3", "simple1_3.las", {}, {}, true},
                    WrittenBox{"extrabytes", "extrabytes.las", {}, {}, true},
                    WrittenBox{"unregistered_extra_bytes", "unregistered_extra_bytes.las", {}, {}, true},
                    // A micrometre's scale far from the shift: its records too.
                    WrittenBox{"test1_4", "test1_4.las", {}, {}, true},
                    WrittenBox{"sensor_floats", "", random_frame(-2000.3f, 1999.7f, 5000), {}, false},
                    WrittenBox{"pcd_far", "", random_frame(-15000.0f, 15000.0f, 5000), pcd_shift(2445000, 5001000),
                               false}),
    [](const testing::TestParamInfo<WrittenBox> &info) { return std::string(info.param.name); });

// Points that are not their file's (a frame from elsewhere with a LAS file's shift) are written
// at the file's resolution on a grid that holds them, never refused for the grid's sake.
TEST(PointShift, AFrameOffItsFilesGridIsWrittenOnAGridThatHoldsIt)
{
    PointShift shift = pcd_shift(2445000, 5001000);
    auto file = std::make_shared<FilePoints>();
    file->kind = FilePoints::Kind::Las;
    for (int k = 0; k < 3; ++k)
        file->axis[k] = FilePoints::las_axis(0.0001, 0.0); // 2,445 km in tenths of a millimetre do not fit 32 bits
    shift.file = file;
    const PointFrame frame = {testsupport::point(180.125f, 234.25f, 101.5f, 7)};
    const std::string out = testsupport::make_temp_subdir("offgrid") + "/shot.las";
    ASSERT_TRUE(PlaybackProc().LASWriter(out.c_str(), frame, shift));
    const Bytes written = testsupport::read_file(out);
    LasReader reader;
    ASSERT_TRUE(reader.open(written.data(), written.size()));
    EXPECT_EQ(reader.header().offset[0], 2445000.0);
    EXPECT_EQ(reader.header().scale[0], 0.0001);
    LasPoint p;
    ASSERT_TRUE(reader.read_point(0, &p));
    EXPECT_EQ(p.X, 1801250);
    EXPECT_EQ(p.Y, 2342500);
}
