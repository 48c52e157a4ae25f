// LAS and PCD: the readers (own fixtures and real files), the writers, the number format.

#include "lasreader.h"
#include "laswriter.h"
#include "lhframe.h"
#include "numberformat.h"
#include "pcdreader.h"
#include "pcdwriter.h"
#include "pointfilereaders.h"
#include "playbacktestutil.h"
#include "testpoints.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sched.h>
#include <thread>

namespace {

// Every point the tests write comes from here, so each one carries the same fixed distance that no
// written file can hold.
UserPointData pt(float x, float y, float z, uint16_t intensity)
{
    UserPointData p = testsupport::point(x, y, z, intensity);
    p.distance = 9.0f; // not part of either file
    return p;
}

// Reads the whole file as text so that a written PCD file can be compared with an expected string
// or searched for one header line.
std::string read_text(const std::string &path)
{
    const Bytes b = testsupport::read_file(path);
    return std::string(b.begin(), b.end());
}

// ---- LAS writer ----

TEST(LasWriter, ThreePointFileIsByteExact)
{
    // The bounding box the header must hold comes from these three points: x runs from -1 to 2, y
    // from 0 to 5 and z from -3 to 0.
    const PointFrame frame = {pt(1.5f, 0.0f, -3.0f, 10), pt(-1.0f, 5.0f, 0.0f, 65535), pt(2.0f, 2.5f, -0.25f, 0)};
    const std::string path = testsupport::make_temp_subdir("las") + "/three.las";
    PlaybackProc proc;
    ASSERT_TRUE(proc.LASWriter(path.c_str(), frame));

    // The expected file is a 227-byte LAS 1.2 header with no variable-length records, followed by
    // three 34-byte records of point format 3. Every byte the test does not set stays zero.
    Bytes expected(227 + 3 * 34, 0);
    std::memcpy(&expected[0], "LASF", 4);
    expected[24] = 1;
    expected[25] = 2;
    // The header size and the offset to the point data are both 227, because no record sits
    // between the header and the points.
    wr_u16(&expected[94], 227);
    wr_u32(&expected[96], 227);
    expected[104] = 3;
    wr_u16(&expected[105], 34);
    wr_u32(&expected[107], 3);
    // Stores the bit pattern of a double through wr_u64, the same helper the integer fields use,
    // so each double has the same byte order.
    auto put_f64 = [&](size_t at, double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        wr_u64(&expected[at], bits);
    };
    // The x, y and z scales are each one micrometre. The offsets that follow them stay zero,
    // because all three points lie near the origin.
    for (size_t c = 0; c < 3; ++c)
        put_f64(131 + 8 * c, 0.000001);
    const double box[6] = {2.0, -1.0, 5.0, 0.0, 0.0, -3.0}; // max x, min x, max y, min y, ...
    for (size_t k = 0; k < 6; ++k)
        put_f64(179 + 8 * k, box[k]);
    // Each coordinate divided by the scale gives these integers. For example, x = 1.5 m divided by
    // 0.000001 gives 1500000, and z = -0.25 m gives -250000.
    const int32_t xyz[3][3] = {{1500000, 0, -3000000}, {-1000000, 5000000, 0}, {2000000, 2500000, -250000}};
    const uint16_t intensity[3] = {10, 65535, 0};
    for (size_t i = 0; i < 3; ++i) {
        // A record begins with X, Y and Z as 32-bit integers, and the intensity follows at byte
        // 12. The other 20 bytes of the record stay zero.
        uint8_t *r = &expected[227 + 34 * i];
        for (size_t c = 0; c < 3; ++c)
            wr_u32(r + 4 * c, uint32_t(xyz[i][c]));
        wr_u16(r + 12, intensity[i]);
    }
    EXPECT_EQ(testsupport::read_file(path), expected);
}

// v is a coordinate in metres. fits is what quantize must return, and X is the integer it must
// store when the value fits.
struct QuantizeCase {
    double v;
    bool fits;
    int32_t X;
};

// gtest names a failing parameter with this output, the value in metres, and does not dump the
// struct's bytes.
void PrintTo(const QuantizeCase &c, std::ostream *os)
{
    *os << c.v;
}

class LasQuantize : public testing::TestWithParam<QuantizeCase> {};

TEST_P(LasQuantize, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit)
{
    // X starts at a value that no case expects, so a case that fits shows that quantize really
    // stored its result.
    int32_t X = 12345;
    EXPECT_EQ(LasWriter::quantize(GetParam().v, &X), GetParam().fits) << GetParam().v;
    if (GetParam().fits) {
        EXPECT_EQ(X, GetParam().X);
    }
}

// The scale is one micrometre, so 0.0000026 is 2.6 units and rounds to 3, and -0.0000026 rounds to
// -3. 2147.483647 m gives 2147483647, the int32 maximum. 2147.4837 m would give 2147483700, which
// is beyond that maximum, so it is refused, as are NaN and infinity.
INSTANTIATE_TEST_SUITE_P(Cases, LasQuantize,
                         testing::Values(QuantizeCase{1.5, true, 1500000}, QuantizeCase{-1.5, true, -1500000},
                                         QuantizeCase{0.0000026, true, 3}, QuantizeCase{-0.0000026, true, -3},
                                         QuantizeCase{0.0000024, true, 2}, QuantizeCase{-0.0000024, true, -2},
                                         QuantizeCase{2147.483647, true, 2147483647},
                                         QuantizeCase{-2147.483648, true, -2147483647 - 1},
                                         QuantizeCase{2147.4837, false, 0}, QuantizeCase{-2148.0, false, 0},
                                         QuantizeCase{1e30, false, 0}, QuantizeCase{NAN, false, 0},
                                         QuantizeCase{INFINITY, false, 0}));

// Points a micrometre's integers cannot hold from the origin are written on a grid that holds
// them (its offset in the middle of the cloud); what no grid holds (a point that is no number) is
// refused, and leaves no file.
TEST(LasWriter, PointsBeyondTheScaledRangeAreWrittenOnAGridThatHoldsThem)
{
    // 2148 m and -3000 m both lie beyond the 2147.483647 m that micrometre integers reach from the
    // origin.
    const std::string dir = testsupport::make_temp_subdir("las");
    const struct {
        const char *name;
        PointFrame frame;
    } fitted[] = {
        {"beyond_2147_m", {pt(1, 1, 1, 1), pt(2148.0f, 0, 0, 0)}},
        {"one_point_below", {pt(0, -3000.0f, 0, 0)}},
    };
    for (const auto &c : fitted) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".las";
        LasWriter w;
        ASSERT_TRUE(w.write(path.c_str(), c.frame));
        const Bytes bytes = testsupport::read_file(path);
        LasReader reader;
        ASSERT_TRUE(reader.open(bytes.data(), bytes.size()));
        const LasHeader &h = reader.header();
        LasPoint p;
        for (size_t i = 0; i < c.frame.size(); ++i) {
            ASSERT_TRUE(reader.read_point(i, &p));
            const float want[3] = {c.frame[i].x, c.frame[i].y, c.frame[i].z};
            const int32_t got[3] = {p.X, p.Y, p.Z};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(h.scale[k], 0.000001) << "the micrometre kept";
                // The scale must stay one micrometre, so the writer can only reach these points by
                // moving the offset. Each point rebuilt from its integer must come within just
                // over half a micrometre of the float that was written.
                EXPECT_NEAR(got[k] * h.scale[k] + h.offset[k], double(want[k]), 0.6e-6);
            }
        }
    }

    const std::string path = dir + "/nan.las";
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // A NaN anywhere in the frame makes the whole write fail.
    EXPECT_FALSE(proc.LASWriter(path.c_str(), {pt(1, 1, 1, 1), pt(NAN, 0, 0, 0)}));
    struct stat st {};
    // stat failing shows that the refused write left no file behind, not even a partial one.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(rec.texts(MSG_LOG).size(), 1u) << "the log says why";

    // Each failure has its own error code: a coordinate no grid holds, an empty frame, and a
    // folder that cannot be opened.
    LasWriter w;
    EXPECT_FALSE(w.write(path.c_str(), {pt(0, INFINITY, 0, 0)}));
    EXPECT_EQ(w.error(), LasWriteError::OutOfRange);
    EXPECT_FALSE(w.write(path.c_str(), {}));
    EXPECT_EQ(w.error(), LasWriteError::Empty);
    EXPECT_FALSE(w.write("/nonexistent-folder/x.las", {pt(0, 0, 0, 0)}));
    EXPECT_EQ(w.error(), LasWriteError::Open);
}

TEST(LasWriter, RoundTripThroughTheReader)
{
    PointFrame frame;
    // The seeds are fixed, so every run writes the same 5000 points. z is divided by 100, which
    // keeps it within 20 m, so z is held to a tighter tolerance than x.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-2000.0f, 2000.0f);
    for (int i = 0; i < 5000; ++i)
        frame.push_back(pt(coord(rng), coord(rng), coord(rng) / 100.0f, uint16_t(rng())));
    const std::string path = testsupport::make_temp_subdir("las") + "/round.las";
    PlaybackProc proc;
    ASSERT_TRUE(proc.LASWriter(path.c_str(), frame));
    PlaybackRecorder rec(proc);
    // The reader hands the whole file on as one frame at 100 percent progress, in the same order
    // the points were written.
    ASSERT_TRUE(proc.LASReader(path.c_str()));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    const PointFrame &back = rec.frames[0].points;
    ASSERT_EQ(back.size(), frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        const float ax = frame[i].x, bx = back[i].x, az = frame[i].z, bz = back[i].z;
        const uint16_t ai = frame[i].intensity, bi = back[i].intensity;
        EXPECT_NEAR(ax, bx, 1e-4);
        EXPECT_NEAR(az, bz, 1e-5);
        EXPECT_EQ(ai, bi);
        EXPECT_TRUE(carries_file_values(back[i])) << "a file's point carries its record";
    }
}

// ---- LAS reader ----

struct RealLas {
    // points is the record count the file must give. x, y, z and intensity describe its first
    // point, in the file's own coordinates.
    const char *file;
    uint64_t points;
    double x, y, z;
    uint16_t intensity;
};

void PrintTo(const RealLas &c, std::ostream *os)
{
    *os << c.file;
}

class RealLasFiles : public testing::TestWithParam<RealLas> {};

TEST_P(RealLasFiles, ReadTheirPoints)
{
    const RealLas &c = GetParam();
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    std::vector<PointShift> shifts;
    // Collects every shift the reader emits. One file must give exactly one shift.
    QObject::connect(&proc, &PlaybackProc::sig_pointShift, [&shifts](PointShift s) { shifts.push_back(s); });
    ASSERT_TRUE(proc.LASReader(data_path(std::string("las/") + c.file).c_str()));
    ASSERT_EQ(rec.frames.size(), 1u);
    ASSERT_EQ(rec.frames[0].points.size(), c.points);
    ASSERT_EQ(shifts.size(), 1u);
    // The file's first point is copied out, and its coordinates and intensity are checked against
    // the table.
    const UserPointData p = rec.frames[0].points[0];
    // The points lie relative to the file's shift (map coordinates here): with it added they
    // are the file's to the millimetre the table gives, however far from the origin.
    const double x = double(p.x) + shifts[0].x, y = double(p.y) + shifts[0].y, z = double(p.z) + shifts[0].z;
    const uint16_t i = p.intensity;
    EXPECT_NEAR(x, c.x, 0.0006) << c.file;
    EXPECT_NEAR(y, c.y, 0.0006);
    EXPECT_NEAR(z, c.z, 0.0006);
    EXPECT_EQ(i, c.intensity);
}

// The last case checks a file of four points whose first point lies at 1, 1, 1.
INSTANTIATE_TEST_SUITE_P(Laspy, RealLasFiles,
                         testing::Values(RealLas{"simple.las", 1065, 637012.24, 849028.31, 431.66, 143},
                                         RealLas{"simple1_1.las", 1065, 637012.24, 849028.31, 431.66, 143},
                                         RealLas{"simple1_3.las", 999, -234935.841, 5800843.145, 265.094, 1},
                                         RealLas{"test1_4.las", 1000, 1694510.387, 1816497.966, 5598.360, 41},
                                         RealLas{"extrabytes.las", 1065, 637012.24, 849028.31, 431.66, 143},
                                         RealLas{"unregistered_extra_bytes.las", 4, 1, 1, 1, 0}));

TEST(LasReader, LazIsRefusedWithAClearMessage)
{
    // The LAZ refusal is checked at two levels: LasReader::open with its error code, and the
    // player's error message.
    const Bytes file = testsupport::read_file(data_path("las/simple.laz"));
    LasReader reader;
    EXPECT_FALSE(reader.open(file.data(), file.size()));
    EXPECT_EQ(reader.error(), LasError::Compressed);
    EXPECT_NE(reader.error_text().find("LAZ"), std::string::npos);

    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_FALSE(proc.LASReader(data_path("las/simple.laz").c_str()));
    // A refused file sends no frame at all, only its error message.
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.texts(MSG_ERROR),
              std::vector<QByteArray>{"can not open las file: compressed LAS (LAZ) files are not read"});
}

// Why a file is refused reaches the message log in the user's language: every reason the LAS
// and PCD readers give has its Chinese words, and no translation leaves it in English.
TEST(PointFileReasons, AreSaidInTheUsersLanguage)
{
    // This lists every LasError reason, and each one is turned into its English text.
    std::vector<std::string> reasons;
    for (LasError e : {LasError::TooShort, LasError::Signature, LasError::Compressed, LasError::Version,
                       LasError::HeaderSize, LasError::PointFormat, LasError::RecordLength, LasError::PointOffset})
        reasons.push_back(LasReader::error_text(e));
    // A binary PCD file and a text with no header give the PCD reader's two kinds of refusal.
    for (const std::string text : {"FIELDS x y z\nPOINTS 1\nDATA binary\n", "no header at all\n"}) {
        PcdReader pcd;
        PointFrame points;
        EXPECT_FALSE(pcd.read(text.data(), text.size(), points));
        reasons.push_back(pcd.error_text());
    }
    for (const std::string &r : reasons)
        EXPECT_EQ(point_file_reason(r).toStdString(), r) << "no translation: the reader's own words";

    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromStdString(testsupport::binary_dir() + "/translations/Chinese.qm")));
    QCoreApplication::installTranslator(&chinese);
    for (const std::string &r : reasons) {
        SCOPED_TRACE(r);
        const QString said = point_file_reason(r);
        // A character at or above U+4E00, the start of the CJK Unified Ideographs, shows that the
        // reason came back translated.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](QChar c) { return c.unicode() >= 0x4E00; }))
            << said.toStdString();
    }
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_FALSE(proc.LASReader(data_path("las/simple.laz").c_str()));
    EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{"无法打开LAS文件: 不读取压缩的LAS(LAZ)文件"});

    // What the readers say of a file they read, in their own words as well: a PCD file that
    // ends early and holds rows without a position, a LAS file that holds fewer records than
    // its header counts and one far beyond the rest of its cloud.
    rec.clear();
    const std::string dir = testsupport::make_temp_subdir("said");
    const std::string pcd = dir + "/short.pcd";
    // The header counts five points, but the file holds one placed row and one row of NaN,
    // followed by blank lines. The reader still plays the file.
    std::ofstream(pcd) << "FIELDS x y z\nPOINTS 5\nDATA ascii\n1 2 3\nnan nan nan\n" << std::string(5000, '\n');
    EXPECT_TRUE(proc.PCDReader(pcd.c_str()));
    const std::string las = dir + "/short.las";
    ASSERT_TRUE(LasWriter().write(las.c_str(), {pt(1, 2, 3, 4), pt(5, 6, 7, 8), pt(9, 1, 2, 3), pt(1500, 0, 0, 1)}));
    Bytes bytes = testsupport::read_file(las);
    wr_u32(&bytes[107], 6);                    // two records more than it holds
    wr_f64(&bytes[131], 0.1);                  // x in decimetres: 100 to 900 km,
    wr_u32(&bytes[227 + 3 * 34], 2000000000u); // and the last at 200,000 km
    EXPECT_TRUE(proc.LASReader(temp_file("short.las", bytes).c_str()));
    // The two files must give two log texts and two warnings between them, and every one of them
    // must contain Chinese.
    EXPECT_EQ(rec.texts(MSG_LOG).size(), 2u);
    EXPECT_EQ(rec.texts(MSG_WARM).size(), 2u);
    for (const std::vector<QByteArray> &texts : {rec.texts(MSG_LOG), rec.texts(MSG_WARM)})
        for (const QByteArray &t : texts) {
            // The recorded texts are bytes, so they are decoded with fromLocal8Bit before any
            // character is checked.
            const QString text = QString::fromLocal8Bit(t);
            EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; }))
                << t.toStdString();
        }
    QCoreApplication::removeTranslator(&chinese);
}

TEST(LasReader, LyingPointCountReadsWhatTheFileHolds)
{
    const std::string path = testsupport::make_temp_subdir("las") + "/lie.las";
    ASSERT_TRUE(LasWriter().write(path.c_str(), {pt(1, 2, 3, 4), pt(5, 6, 7, 8), pt(9, 1, 2, 3)}));
    Bytes file = testsupport::read_file(path);
    // The file holds 227 + 3 × 34 = 329 bytes. Cutting 10 bytes leaves 92 bytes of records, which
    // is two whole records. The header still reports its count of 4000000000.
    wr_u32(&file[107], 4000000000u);
    file.resize(file.size() - 10); // and the last record is cut
    LasReader reader;
    ASSERT_TRUE(reader.open(file.data(), file.size()));
    EXPECT_EQ(reader.header().point_count, 4000000000u);
    EXPECT_EQ(reader.available_points(), 2u);

    // LAS 1.4 with a 64-bit count far beyond the file.
    Bytes v14(375, 0);
    std::memcpy(&v14[0], "LASF", 4);
    v14[24] = 1;
    v14[25] = 4;
    wr_u16(&v14[94], 375);
    wr_u32(&v14[96], 375);
    v14[104] = 6;
    wr_u16(&v14[105], 30);
    wr_u64(&v14[247], 0xFFFFFFFFFFFFull);
    v14.resize(375 + 30 * 2 + 7, 0);
    ASSERT_TRUE(reader.open(v14.data(), v14.size()));
    EXPECT_EQ(reader.available_points(), 2u);
}

TEST(LasReader, MalformedHeadersAreRefused)
{
    const std::string path = testsupport::make_temp_subdir("las") + "/ok.las";
    ASSERT_TRUE(LasWriter().write(path.c_str(), {pt(1, 2, 3, 4)}));
    const Bytes good = testsupport::read_file(path);
    struct Case {
        size_t at;
        std::vector<uint8_t> bytes;
        LasError error;
    };
    // Each case writes a few bytes at an offset in an otherwise valid one-point file. The cases
    // cover the signature, the version, the header size (both too small and far too large), the
    // point format, a format byte of 0x83 with its top bit set, a record length too short for the
    // format, and a point offset either inside the header or far beyond the end of the file.
    const Case cases[] = {
        {0, {'L', 'A', 'S', 'G'}, LasError::Signature},
        {24, {2}, LasError::Version},
        {94, {100, 0}, LasError::HeaderSize},
        {94, {0xFF, 0xFF}, LasError::HeaderSize},
        {104, {11}, LasError::PointFormat},
        {104, {0x83}, LasError::Compressed},
        {105, {19, 0}, LasError::RecordLength},
        {96, {10, 0, 0, 0}, LasError::PointOffset},
        {96, {0xFF, 0xFF, 0xFF, 0x7F}, LasError::PointOffset},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.at));
        LasReader reader;
        EXPECT_FALSE(reader.open(bad.data(), bad.size()));
        EXPECT_EQ(reader.error(), c.error) << c.at;
    }
    LasReader reader;
    // 226 bytes is one byte short of the 227-byte header, which is refused before any field is
    // read.
    EXPECT_FALSE(reader.open(good.data(), 226));
    EXPECT_EQ(reader.error(), LasError::TooShort);
}

// ---- PCD writer ----

TEST(PcdWriter, ThreePointFileHasTheHeaderAndOneLinePerPoint)
{
    const std::string path = testsupport::make_temp_subdir("pcd") + "/three.pcd";
    PlaybackProc proc;
    // Each value is written with %g at six significant digits. 123456.7 becomes 123457, -0.0 keeps
    // its sign as -0, 1e-5 becomes 1e-05 and 1e10 becomes 1e+10.
    ASSERT_TRUE(proc.PCDWriter(path.c_str(), {pt(1.5f, -2.0f, 0.0001f, 7), pt(123456.7f, 0.1f, -0.0f, 300),
                                              pt(1e-5f, 3.14159265f, 1e10f, 65535)}));
    const std::string expected = "# .PCD v0.7 - Point Cloud Data file format\n"
                                 "VERSION 0.7\n"
                                 "FIELDS x y z intensity\n"
                                 "SIZE 4 4 4 2\n"
                                 "TYPE F F F U\n"
                                 "COUNT 1 1 1 1\n"
                                 "WIDTH 3\n"
                                 "HEIGHT 1\n"
                                 "VIEWPOINT 0 0 0 1 0 0 0\n"
                                 "POINTS 3\n"
                                 "DATA ascii\n"
                                 "1.5 -2 0.0001 7\n"
                                 "123457 0.1 -0 300\n"
                                 "1e-05 3.14159 1e+10 65535\n";
    // In the header, SIZE gives intensity 2 bytes and the three coordinates 4 bytes each.
    EXPECT_EQ(read_text(path), expected);
}

TEST(PcdWriter, EmptyFrameAndUnwritablePath)
{
    const std::string path = testsupport::make_temp_subdir("pcd") + "/empty.pcd";
    PlaybackProc proc;
    // Unlike the LAS writer, the PCD writer accepts an empty frame and writes a header with POINTS
    // 0.
    ASSERT_TRUE(proc.PCDWriter(path.c_str(), {}));
    EXPECT_NE(read_text(path).find("POINTS 0\nDATA ascii\n"), std::string::npos);
    EXPECT_FALSE(proc.PCDWriter("/nonexistent-folder/x.pcd", {pt(1, 1, 1, 1)}));
}

// A large frame is formatted in slices on several threads; the file must be the same as the
// lines written one after the other.
// Written by worker threads when the process may use several cores, by the caller alone when
// it is held to one; the file is the same either way.
class PcdLargeFrame : public ::testing::TestWithParam<bool> {};

TEST_P(PcdLargeFrame, IsWrittenInOrder)
{
    // The frame is large enough for the writer to split it into slices.
    PointFrame frame(250003);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-80.0f, 80.0f);
    for (UserPointData &p : frame)
        p = pt(coord(rng), coord(rng), coord(rng), uint16_t(rng()));
    // The expected text is built on one thread, with the header followed by each point in turn.
    // The threaded write must give exactly this text.
    std::string expected = PcdWriter::header(frame.size());
    for (const UserPointData &p : frame)
        PcdWriter::append_point(expected, p);
    const std::string path = testsupport::make_temp_subdir("pcd") + "/large.pcd";
    bool ok = false;
    // On a thread of its own, so that holding it to one core leaves the test's thread alone.
    std::thread writer([&] {
        // The thread is pinned to the first CPU in its current affinity set. Threads the writer
        // starts from it inherit that single CPU.
        if (GetParam()) {
            cpu_set_t all, one;
            ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
            CPU_ZERO(&one);
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &all)) {
                    CPU_SET(c, &one);
                    break;
                }
            ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
        }
        ok = PcdWriter().write(path.c_str(), frame);
    });
    writer.join();
    ASSERT_TRUE(ok);
    const std::string written = read_text(path);
    // The sizes are compared first for a short message. The full strings are compared as a bool so
    // that a failure does not print hundreds of thousands of lines.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// The suffixes name the two cases after the parameter: false means every core and true means one
// core.
INSTANTIATE_TEST_SUITE_P(PcdWriter, PcdLargeFrame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "OneCore" : "EveryCore");
                         });

TEST(PcdFiles, RoundTripKeepsSixSignificantDigits)
{
    PointFrame frame;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
    for (int i = 0; i < 3000; ++i)
        frame.push_back(pt(coord(rng), coord(rng), coord(rng), uint16_t(rng())));
    const std::string path = testsupport::make_temp_subdir("pcd") + "/round.pcd";
    PlaybackProc proc;
    ASSERT_TRUE(proc.PCDWriter(path.c_str(), frame));
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.PCDReader(path.c_str()));
    ASSERT_EQ(rec.frames.size(), 1u);
    const PointFrame &back = rec.frames[0].points;
    ASSERT_EQ(back.size(), frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        const float ax = frame[i].x, bx = back[i].x, ay = frame[i].y, by = back[i].y;
        const uint16_t ai = frame[i].intensity, bi = back[i].intensity;
        // Six significant digits allow a relative error of up to 5e-6. For example, 499.1234 is
        // written as 499.123, an error of 4e-4, which is well inside 499 × 1e-5 + 1e-6.
        EXPECT_NEAR(ax, bx, std::fabs(ax) * 1e-5 + 1e-6);
        EXPECT_NEAR(ay, by, std::fabs(ay) * 1e-5 + 1e-6);
        EXPECT_EQ(ai, bi);
    }
}

// ---- PCD reader ----

struct PcdCase {
    // ok is what read must return. points are the kept points in order, with intensity given as a
    // float. no_position counts the rows whose coordinates are NaN.
    const char *name;
    std::string text;
    bool ok;
    std::vector<std::array<float, 4>> points; // x, y, z, intensity
    size_t no_position = 0;                   // rows whose x, y or z is nan
};

void PrintTo(const PcdCase &c, std::ostream *os)
{
    *os << c.name;
}

class PcdReading : public testing::TestWithParam<PcdCase> {};

TEST_P(PcdReading, Cases)
{
    const PcdCase &c = GetParam();
    PcdReader reader;
    PointFrame out;
    // Each case checks three things: what read returns, how many rows lacked a position, and every
    // kept point exactly.
    EXPECT_EQ(reader.read(c.text.data(), c.text.size(), out), c.ok) << c.name;
    EXPECT_EQ(reader.no_position(), c.no_position) << c.name;
    ASSERT_EQ(out.size(), c.points.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
        const float x = out[i].x, y = out[i].y, z = out[i].z;
        const uint16_t in = out[i].intensity;
        EXPECT_EQ(x, c.points[i][0]) << c.name << " point " << i;
        EXPECT_EQ(y, c.points[i][1]) << c.name;
        EXPECT_EQ(z, c.points[i][2]) << c.name;
        EXPECT_EQ(in, uint16_t(c.points[i][3])) << c.name;
    }
}

// The head ends at "POINTS ", so each case appends its own count and DATA line.
const std::string kHead = "# .PCD v0.7\nVERSION 0.7\nFIELDS x y z intensity\nPOINTS ";

// Row i is "i 0.5 -1 i*10". For example, lines(2) gives "0 0.5 -1 0" and "1 0.5 -1 10".
std::string lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(i) + " 0.5 -1 " + std::to_string(i * 10) + "\n";
    return s;
}

// line_points(n) gives the points that lines(n) must read back as, in the same order.
std::vector<std::array<float, 4>> line_points(int n)
{
    std::vector<std::array<float, 4>> v;
    for (int i = 0; i < n; ++i)
        v.push_back({float(i), 0.5f, -1.0f, float(i * 10)});
    return v;
}

// For "bad lines cost their point", POINTS 5 is never reached. Malformed and blank lines are
// skipped without counting, while the NaN row counts, so the count reaches only 3 and 4 4 4 4 is
// still kept. For intensity, 12.7 is truncated to 12, 70000 is clamped to 65535 and -3 is clamped
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcdReading,
    testing::Values(
        PcdCase{"no intensity column",
                "FIELDS x y z\nPOINTS 2\nDATA ascii\n1 2 3\n4 5 6\n",
                true,
                {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        PcdCase{"columns reordered", "FIELDS intensity z y x\nPOINTS 1\nDATA ascii\n9 3 2 1\n", true, {{1, 2, 3, 9}}},
        PcdCase{"other columns dropped",
                "FIELDS x rgb y z\nPOINTS 1\nDATA ascii\n1 4.2108e+06 2 3\n",
                true,
                {{1, 2, 3, 0}}},
        PcdCase{"count stops the read", kHead + "10\nDATA ascii\n" + lines(12), true, line_points(10)},
        PcdCase{"file ends early", kHead + "10\nDATA ascii\n" + lines(8), true, line_points(8)},
        PcdCase{"binary refused", kHead + "3\nDATA binary\n" + lines(3), false, {}},
        PcdCase{"no POINTS refused", "FIELDS x y z\nDATA ascii\n1 2 3\n", false, {}},
        PcdCase{"POINTS 0 refused", kHead + "0\nDATA ascii\n" + lines(3), false, {}},
        PcdCase{"POINTS not a number", kHead + "many\nDATA ascii\n" + lines(3), false, {}},
        PcdCase{"no DATA line", kHead + "3\n", false, {}},
        PcdCase{"comment with DATA ascii is a comment",
                "# DATA ascii\nFIELDS x y z\nPOINTS 1\nDATA ascii\n7 8 9\n",
                true,
                {{7, 8, 9, 0}}},
        PcdCase{"float intensity truncated and clamped",
                kHead + "4\nDATA ascii\n0 0 0 12.7\n0 0 0 70000\n0 0 0 -3\n0 0 0 +5\n",
                true,
                {{0, 0, 0, 12}, {0, 0, 0, 65535}, {0, 0, 0, 0}, {0, 0, 0, 5}}},
        PcdCase{"bad lines cost their point",
                kHead + "5\nDATA ascii\n1 1 1 1\n1 x 1 1\n2 2\n3,5 1 1 1\nnan 1 1 1\n\n  \n4 4 4 4\n",
                true,
                {{1, 1, 1, 1}, {4, 4, 4, 4}},
                1},
        PcdCase{"rows without a position are left out",
                kHead + "4\nDATA ascii\n1 1 1 1\nnan nan nan 0\n-nan -nan -nan nan\n2 2 2 2\n",
                true,
                {{1, 1, 1, 1}, {2, 2, 2, 2}},
                2},
        PcdCase{"rows without a position count towards POINTS",
                kHead + "3\nDATA ascii\nnan nan nan 0\n1 1 1 1\n0 NaN 0 0\n5 5 5 5\n",
                true,
                {{1, 1, 1, 1}},
                2},
        PcdCase{"nan intensity of a placed point is a bad line",
                kHead + "2\nDATA ascii\n1 1 1 nan\n2 2 2 2\n",
                true,
                {{2, 2, 2, 2}}},
        PcdCase{"an infinite coordinate is a bad line",
                kHead + "2\nDATA ascii\ninf 0 0 1\n2 2 2 2\n",
                true,
                {{2, 2, 2, 2}}},
        PcdCase{"nan in a column not kept",
                "FIELDS x y z normal_x\nPOINTS 2\nDATA ascii\n1 2 3 nan\n4 5 6 0.5\n",
                true,
                {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        PcdCase{"windows line ends", "FIELDS x y z\r\nPOINTS 1\r\nDATA ascii\r\n1.5 2 3\r\n", true, {{1.5f, 2, 3, 0}}},
        // The float a text gives, read once: a number whose double lies half-way between two
        // floats (rounded again it would be 1), one below a float's normal range, one below any
        // float (its float is 0); one beyond any float costs its line, as it always did.
        PcdCase{"floats of the text itself",
                "FIELDS x y z\nPOINTS 4\nDATA ascii\n1.0000000596046448 -1.0000000596046448 0\n1e-40 0 0\n"
                "1e-50 0 0\n1e39 0 0\n",
                true,
                {{1.00000012f, -1.00000012f, 0, 0}, {1e-40f, 0, 0, 0}, {0, 0, 0, 0}}},
        PcdCase{
            "huge count does not size the frame", kHead + "2000000000\nDATA ascii\n1 2 3 4\n", true, {{1, 2, 3, 4}}}));

// ---- numbers in the C locale whatever the user's ----

struct CommaDecimal : std::numpunct<char> {
    // A numpunct facet with a comma as the decimal point and dots grouping thousands in threes.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(PointFileNumbers, AGermanLocaleChangesNothing)
{
    // Replacing the global C++ locale returns the old one, which is restored at the end.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // setlocale's result is copied at once, because a later setlocale call may overwrite the text
    // it points to.
    const std::string saved_c = std::setlocale(LC_ALL, nullptr);
    // de_DE.UTF-8 may not be installed. The test then runs with only the C++ locale changed.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::ostringstream probe;
    probe << 1.5;
    // A stream created now would write 1.5 as "1,5", which shows the comma locale is in effect for
    // what follows.
    EXPECT_EQ(probe.str(), "1,5"); // the stream would write it this way

    const std::string dir = testsupport::make_temp_subdir("pcd");
    PlaybackProc proc;
    ASSERT_TRUE(proc.PCDWriter((dir + "/de.pcd").c_str(), {pt(1.5f, -0.25f, 1234.5f, 2)}));
    const std::string text = read_text(dir + "/de.pcd");
    // The writer still uses a dot and no thousands separator, whatever the locale.
    EXPECT_NE(text.find("\n1.5 -0.25 1234.5 2\n"), std::string::npos) << text;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.PCDReader((dir + "/de.pcd").c_str()));
    ASSERT_EQ(rec.frames.at(0).points.size(), 1u);
    const float x = rec.frames[0].points[0].x;
    EXPECT_EQ(x, 1.5f);

    std::setlocale(LC_ALL, saved_c.c_str());
    std::locale::global(saved);
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: checked the C++ locale only";
}

// The reference result: printf's %g formatting of the float, widened to double.
std::string printf_g(float v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return buf;
}

std::string fast_g(float v)
{
    char buf[FORMAT_G6_MAX];
    // format_g6 writes into a buffer of FORMAT_G6_MAX bytes and returns how many characters it
    // wrote.
    return std::string(buf, format_g6(buf, v));
}

TEST(NumberFormat, MatchesPrintfG)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // LC_NUMERIC is set to C so that printf's reference also writes a dot.
    std::setlocale(LC_NUMERIC, "C");
    // The fixed values lie where %g changes its output: where rounding to six digits carries over,
    // as with 999999.5 and 99999.95; where it switches between fixed and exponent form, around
    // 1e-4 and 1e6; at the largest float, the smallest normal float and the smallest subnormal
    // float; at 2^24; and at infinity and NaN.
    const float fixed[] = {0.0f,          -0.0f,          1.0f,
                           -1.0f,         1.5f,           0.1f,
                           0.0001f,       0.00001f,       0.000123456f,
                           123456.0f,     999999.0f,      999999.5f,
                           9999995.0f,    1e6f,           1e-5f,
                           99999.95f,     0.30000001f,    2147.4836f,
                           3.4028235e38f, -3.4028235e38f, 1.17549435e-38f,
                           1.4e-45f,      16777216.0f,    0.00009999995f,
                           INFINITY,      -INFINITY,      NAN};
    for (float v : fixed)
        EXPECT_EQ(fast_g(v), printf_g(v)) << printf_g(v);
    std::mt19937 rng(12345);
    int mismatches = 0;
    // Random bit patterns reach every kind of float. The loop stops after 10 mismatches to keep
    // the failure output short.
    for (int i = 0; i < 2000000 && mismatches < 10; ++i) {
        uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, 4);
        if (i % 2 == 0) // and plenty of ordinary coordinates
            v = float(int32_t(rng() % 2000000) - 1000000) / float(1 << (rng() % 20));
        if (fast_g(v) != printf_g(v)) {
            ++mismatches;
            ADD_FAILURE() << printf_g(v) << " != " << fast_g(v);
        }
    }
    // Every one of the 65536 intensity values must match std::to_string.
    for (uint32_t u = 0; u <= 65535; u += 1)
        if (char buf[8]; std::string(buf, format_u16(buf, uint16_t(u))) != std::to_string(u))
            ADD_FAILURE() << u;
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace

// ---- point files played back ----

// A point file from another program may carry map coordinates, which are shown as they are;
// values no view could place go before the frame is handed on.
TEST(PcdPlayback, PointsNoViewCanPlaceAreLeftOut)
{
    // The header counts six points. The map coordinate -234935.8, 5800843 is kept; 1e30, -1e9,
    // 3e38 and NaN are left out.
    const std::string path = testsupport::make_temp_subdir("pcd") + "/far.pcd";
    std::ofstream(path) << "VERSION 0.7\nFIELDS x y z intensity\nSIZE 4 4 4 2\nTYPE F F F U\n"
                           "COUNT 1 1 1 1\nWIDTH 6\nHEIGHT 1\nPOINTS 6\nDATA ascii\n"
                           "1.5 2 3 10\n"
                           "1e30 0 0 11\n"
                           "0 -1e9 0 12\n"
                           "-234935.8 5800843 265 13\n"
                           "0 0 3e38 14\n"
                           "nan 0 0 15\n";
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.PCDReader(path.c_str()));
    ASSERT_EQ(rec.frames.size(), 1u);
    std::vector<int> kept;
    for (const UserPointData &p : rec.frames[0].points)
        kept.push_back(p.intensity);
    // Each point is identified by its intensity, so the list shows which rows survived and in what
    // order.
    EXPECT_EQ(kept, (std::vector<int>{10, 13}));
}
