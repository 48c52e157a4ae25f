// Point files far from the origin (survey files in map coordinates): each keeps its points
// relative to a shift of its own, in the floats the frames carry, and the shift is added back
// in double when the points are written. Files near the origin keep their points as they were.

#include "lasreader.h"
#include "laswriter.h"
#include "lhframe.h"
#include "numberformat.h"
#include "pcdreader.h"
#include "pcdwriter.h"
#include "playbacktestutil.h"
#include "pointshift.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

// What a played file gave: its one frame and the shift it said.
struct Played {
    PointFrame points;
    std::vector<PointShift> shifts;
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
    return out;
}

// The scaled integer a coordinate gives on an axis of `scale` and `offset`.
int64_t scaled(double v, double scale, double offset)
{
    return std::llround((v - offset) / scale);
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
    EXPECT_EQ(shift.decimals, c.decimals);
    ASSERT_EQ(played.points.size(), las.records.size());
    const double shifts[3] = {shift.x, shift.y, shift.z};
    int wrong = 0;
    for (size_t i = 0; i < las.records.size(); ++i) {
        const Point3 want = las.coordinate(i);
        const float local[3] = {played.points[i].x, played.points[i].y, played.points[i].z};
        for (int k = 0; k < 3; ++k) {
            if (!c.shifted)
                wrong += local[k] != float(want[k]) ? 1 : 0; // as such a file was always read
            else
                wrong += scaled(double(local[k]) + shifts[k], c.scale, c.offset[k]) != las.records[i][k] ? 1 : 0;
            // A float near the shift holds far more than the file's scale.
            EXPECT_LT(std::fabs(local[k]), c.shifted ? 2000.0f : 300.0f);
        }
    }
    EXPECT_EQ(wrong, 0) << "coordinates off their scaled integer";

    // Written again as LAS: the shift is the offset, the file's scale the scale, and every
    // record the same integer where the file had a shift.
    PlaybackProc proc;
    const std::string out = dir + "/again.las";
    ASSERT_TRUE(proc.LASWriter(out.c_str(), played.points, shift));
    const Bytes written = testsupport::read_file(out);
    LasReader reader;
    ASSERT_TRUE(reader.open(written.data(), written.size())) << reader.error_text();
    const LasHeader &h = reader.header();
    if (c.shifted) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(h.scale[k], c.scale);
            EXPECT_EQ(h.offset[k], shifts[k]);
        }
    }
    wrong = 0;
    LasPoint p;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i) {
        const int32_t back[3] = {p.X, p.Y, p.Z};
        for (int k = 0; k < 3; ++k) {
            const double v = back[k] * h.scale[k] + h.offset[k];
            wrong += scaled(v, c.scale, c.offset[k]) != las.records[i][k] ? 1 : 0;
        }
        // The box the header gives holds every point.
        EXPECT_GE(back[0] * h.scale[0] + h.offset[0], h.min[0] - c.scale);
        EXPECT_LE(back[1] * h.scale[1] + h.offset[1], h.max[1] + c.scale);
    }
    EXPECT_EQ(reader.available_points(), las.records.size());
    EXPECT_EQ(wrong, 0) << "written coordinates off their scaled integer";

    // Written as PCD and played again: the same coordinates, to the scale.
    const std::string pcd = dir + "/again.pcd";
    ASSERT_TRUE(proc.PCDWriter(pcd.c_str(), played.points, shift));
    const Played again = play(pcd, false);
    ASSERT_EQ(again.shifts.size(), 1u);
    ASSERT_EQ(again.points.size(), las.records.size());
    const double againShifts[3] = {again.shifts[0].x, again.shifts[0].y, again.shifts[0].z};
    if (c.shifted)
        EXPECT_EQ(again.shifts[0].decimals, c.decimals) << "the digits written are the file's";
    wrong = 0;
    for (size_t i = 0; i < las.records.size(); ++i) {
        const float local[3] = {again.points[i].x, again.points[i].y, again.points[i].z};
        for (int k = 0; k < 3; ++k) {
            const double v = double(local[k]) + againShifts[k];
            // Near the origin the PCD keeps its six digits, as it always did.
            if (c.shifted)
                wrong += scaled(v, c.scale, c.offset[k]) != las.records[i][k] ? 1 : 0;
            else
                wrong += std::fabs(v - las.coordinate(i)[k]) > 1e-5 * std::max(1.0, std::fabs(v)) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "PCD coordinates off their scale";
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
    EXPECT_EQ(s.decimals, 3);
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

// Near the origin nothing changes: no shift, the six-digit PCD and the micrometre LAS.
TEST(PointShift, FilesNearTheOriginAreWrittenAsBefore)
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
    EXPECT_EQ(PcdWriter::header(2), PcdWriter::header(2, false));
    uint8_t plain[LasWriter::kHeaderSize], shifted[LasWriter::kHeaderSize];
    LasWriter::make_header(frame, plain);
    PointShift none;
    none.decimals = 2; // a file's resolution alone changes nothing
    LasWriter::make_header(frame, none, shifted);
    EXPECT_EQ(std::memcmp(plain, shifted, sizeof(plain)), 0);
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
        {{2e8, 0, 0}, {0, 0, 0}}, // beyond what any view places: dropped, never a shift
    };
    for (const ShiftCase &c : shifts) {
        const PointShift s = point_shift_for(c.at[0], c.at[1], c.at[2], 2);
        EXPECT_EQ(s.x, c.shift[0]) << c.at[0];
        EXPECT_EQ(s.y, c.shift[1]) << c.at[1];
        EXPECT_EQ(s.z, c.shift[2]) << c.at[2];
        EXPECT_EQ(s.decimals, 2);
    }
    // Finer than a float holds beside its shift: four decimals.
    EXPECT_EQ(point_shift_for(2445180.1234567, 5001234.5, 3, 7).decimals, 4);
    EXPECT_EQ(point_shift_for(1, 2, 3, 7).decimals, 4);
    EXPECT_EQ(point_shift_for(2445180, 5001234, 3, -1).decimals, -1);
    const std::pair<double, int> scales[] = {{1, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {0.0001, 4},
                                             {1e-6, 6}, {0.25, 2}, {0.005, 3}, {0, -1}, {-0.01, -1}};
    for (const auto &[scale, decimals] : scales)
        EXPECT_EQ(decimals_of_scale(scale), decimals) << scale;
    const std::pair<std::pair<double, int>, const char *> texts[] = {
        {{2445180.12, 2}, "2445180.12"}, {{-98000.25, 3}, "-98000.250"}, {{0.5, 0}, "0"},
        {{1.25, 1}, "1.2"}, {{5001234.25, 9}, "5001234.250000000"}};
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
