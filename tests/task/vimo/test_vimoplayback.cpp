// Playback of Vimo-E recordings: the parser fed packet lists built here, the scan of raw
// captures and the "udpp" records.

#include "lhframe.h"
#include "playbacktestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds a point from range in millimetres and the elevation and azimuth codes in thousandths of a
// degree.
VimoPoint vimo(uint32_t range, uint32_t elevation, uint32_t azimuth, uint8_t intensity)
{
    VimoPoint p;
    p.range_mm = range;
    p.elevation = elevation;
    p.azimuth = azimuth;
    p.intensity = intensity;
    return p;
}

TEST(VimoParser, PackedPolarPointsBecomeCartesian)
{
    // Elevation 0 is straight up for any azimuth, and elevation 90000 with azimuth 0 lies on +x.
    // Range 2500 at 45000/45000 gives x = y = 2.5 · cos²45° = 1.25 and z = 2.5 · sin 45°.
    const auto packet = make_vimo_e_packet(0, {vimo(1000, 0, 123456, 5), vimo(1000, 90000, 0, 6),
                                               vimo(2500, 45000, 45000, 7)});
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Far fewer than 23040 points still yield one frame when the list ends. The return is 0
    // because no frame closed before then.
    EXPECT_EQ(proc.parse_data_vimo_e(to_list({packet})), 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    const auto &pts = rec.frames[0].points;
    ASSERT_EQ(pts.size(), 3u);
    const float x0 = pts[0].x, y0 = pts[0].y, z0 = pts[0].z;
    EXPECT_NEAR(x0, 0.0f, 1e-6);
    EXPECT_NEAR(y0, 0.0f, 1e-6);
    EXPECT_NEAR(z0, 1.0f, 1e-6);
    const float x1 = pts[1].x, z1 = pts[1].z;
    EXPECT_FLOAT_EQ(x1, 1.0f);
    // The horizontal point's z must be exactly 0, while its x needs only float equality.
    EXPECT_EQ(z1, 0.0f);
    const float x2 = pts[2].x, y2 = pts[2].y, z2 = pts[2].z;
    EXPECT_NEAR(x2, 1.25f, 1e-5);
    EXPECT_NEAR(y2, 1.25f, 1e-5);
    EXPECT_NEAR(z2, 2.5f * std::sqrt(0.5f), 1e-5);
    const uint16_t i2 = pts[2].intensity;
    EXPECT_EQ(i2, 7);
}

TEST(VimoParser, StatusPacketReportsMirrorThenMotor)
{
    // Status bits 0xC0 report the mirror value first, then the motor value divided by ten.
    const auto packet = make_vimo_e_packet(1, {vimo(1, 1, 1, 1)}, 0xC0, 321, 125);
    // A status packet without points still reports its fault. Here playback reports a motor fault
    // again after an earlier one, which the live receiver does not.
    const auto other = make_vimo_e_packet(1, {}, 0x40, 0, 300);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.parse_data_vimo_e(to_list({packet, other}));
    const auto t = rec.texts(MSG_ERROR);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], QByteArray(" mirror :321"));
    EXPECT_EQ(t[1], QByteArray(" main motor:12.5 "));
    EXPECT_EQ(t[2], QByteArray(" main motor:30 "));
}

// A packet of the wrong length among the sensor's packets is damage: said in its place, and
// skipped; so is a status packet's fault. Before the first packet of the right length with points
// what packets say waits for one; a file without one holds no Vimo-E point at all (other traffic
// reads as packets of the wrong length, and now and then as a status packet), and nothing of
// what its packets would say is said.
TEST(VimoParser, WhatPacketsSayIsToldOnlyAmongTheSensorsPackets)
{
    auto cut = make_vimo_e_packet(0, {vimo(1, 1, 1, 1), vimo(1, 1, 1, 1)});
    cut.resize(40);
    auto longer = make_vimo_e_packet(1, {vimo(1, 1, 1, 1)}, 0x80, 7);
    // longer adds 4 bytes to a 46-byte one-point status packet, hence "50 46"; cut keeps 40 of the
    // 56 bytes its two points need.
    longer.resize(longer.size() + 4);
    const Bytes sound = make_vimo_e_packet(0, {vimo(2, 1, 1, 1)});
    const Bytes status = make_vimo_e_packet(1, {}, 0x80, 9);
    const Bytes kindTwo = make_vimo_e_packet(2, {vimo(1, 1, 1, 1)});
    // Playback lines put two spaces after the colon, unlike the receiver's length report.
    const QByteArray cutLine = "pointcloud packet length error:  40 56";
    const QByteArray longerLine = "pointcloud packet length error:  50 46";
    const QByteArray mirrorLine = " mirror :9";
    const struct {
        const char *name;
        std::vector<Bytes> packets;
        std::vector<QByteArray> lines;
        size_t points;
    } cases[] = {
        {"after a sound packet",
         {sound, cut, Bytes(20, 0), kindTwo, longer, status},
         {cutLine, longerLine, mirrorLine},
         1},
        {"before a sound packet",
         {cut, status, longer, Bytes(20, 0), sound, cut},
         {cutLine, mirrorLine, longerLine, cutLine},
         1},
        {"no sound packet", {cut, Bytes(20, 0), longer, status, kindTwo, cut}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        proc.parse_data_vimo_e(to_list(c.packets));
        EXPECT_EQ(rec.texts(MSG_ERROR), c.lines);
        // A frame is emitted at the end in every case, empty when no sound packet was found.
        ASSERT_EQ(rec.frames.size(), 1u);
        EXPECT_EQ(rec.frames[0].points.size(), c.points) << "the damaged packets are skipped";
    }
}

TEST(VimoParser, FrameIsEmittedAbove23040Points)
{
    const Bytes packet = make_vimo_e_packet(0, std::vector<VimoPoint>(128, vimo(1000, 0, 0, 1)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // 180 packets make exactly 23040 points, not more, so no frame closes in the loop (return 0).
    // The single frame comes at the end with progress 100.
    EXPECT_EQ(proc.parse_data_vimo_e(to_list(std::vector<Bytes>(180, packet))), 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    EXPECT_EQ(rec.frames[0].points.size(), 23040u);

    rec.clear();
    // With 362 packets, the first frame closes on packet index 180 at 181 × 128 = 23168 points and
    // the second on index 361. The end emits a third, empty frame. The return counts only the two
    // closed in the loop, and progress is the closing index × 100 / 362.
    EXPECT_EQ(proc.parse_data_vimo_e(to_list(std::vector<Bytes>(362, packet))), 2);
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.frames[0].points.size(), 23168u);
    EXPECT_EQ(rec.frames[0].progress, float(180 * 100.0 / 362));
    EXPECT_EQ(rec.frames[1].progress, float(361 * 100.0 / 362));
    EXPECT_TRUE(rec.frames[2].points.empty());
}

// ---- raw captures ----

TEST(RawReader, VimoCaptureKeepsOnly128PointPackets)
{
    std::vector<VimoPoint> pts(128);
    for (size_t j = 0; j < pts.size(); ++j) {
        pts[j].range_mm = uint32_t(1000 + j);
        pts[j].elevation = 90000;
        pts[j].azimuth = uint32_t(j * 1000);
        pts[j].intensity = uint8_t(j);
    }
    Bytes file;
    // The file holds five datagrams, each followed by a zero byte, but only the two 128-point
    // packets count (end_text(2, 0)). Together they give one frame of 256 points.
    append(file, make_vimo_e_packet(0, pts));
    file.push_back(0);
    const Bytes reply = lh_make_crc_frame(0xFFAC, 1, "OK", 2);
    append(file, reply);
    file.push_back(0);
    Bytes block(520, 0x11);
    // A 520-byte block starting 0xFA 0x88, which must not be taken for a point packet.
    block[0] = 0xFA;
    block[1] = 0x88;
    append(file, block);
    file.push_back(0);
    append(file, make_vimo_e_packet(1, std::vector<VimoPoint>(64))); // not 128 points: skipped
    file.push_back(0);
    append(file, make_vimo_e_packet(0, pts));
    file.push_back(0);

    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.RawReader(temp_file("vimo.raw", file).c_str(), LIDAR_VIMO_E));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(2, 0));
    ASSERT_EQ(rec.frames.size(), 1u);
    ASSERT_EQ(rec.frames[0].points.size(), 256u);
    // Elevation code 90000 lies in the horizontal plane; azimuth 90 degrees is +y.
    const UserPointData p = rec.frames[0].points[90];
    // Index 90 holds range 1090, azimuth 90000 and intensity 90, so y = 1.090 m.
    const float x = p.x, y = p.y, z = p.z;
    const uint16_t intensity = p.intensity;
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(y, 1.090f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(intensity, 90);
}

// ---- "udpp" records ----

Bytes vimo_128(uint8_t seed)
{
    // 128 points sharing range 2000 and azimuth seed × 1000, with elevations 0, 100, …, 12700. The
    // intensity equals seed, which identifies each record's points in the frame.
    std::vector<VimoPoint> pts(128);
    for (size_t j = 0; j < pts.size(); ++j) {
        pts[j].range_mm = 2000;
        pts[j].elevation = uint32_t(j * 100);
        pts[j].azimuth = uint32_t(seed) * 1000;
        pts[j].intensity = seed;
    }
    return make_vimo_e_packet(0, pts);
}

TEST(MarivexReader, RecordsWithASpareByteAreAllFound)
{
    std::vector<Bytes> records;
    for (uint8_t k = 0; k < 4; ++k)
        records.push_back(make_udpp_record(vimo_128(k)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // With one spare byte after each record, all four are found, and their 4 × 128 points make one
    // frame. Index 3 × 128 starts the record built with seed 3.
    ASSERT_TRUE(proc.MarivexReader(temp_file("a.vimo", concat(records, 1)).c_str(), LIDAR_VIMO_E));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(4, 0));
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("3"));
    ASSERT_EQ(rec.frames.size(), 1u);
    ASSERT_EQ(rec.frames[0].points.size(), 512u);
    const uint16_t intensity = rec.frames[0].points[3 * 128].intensity;
    EXPECT_EQ(intensity, 3);
}

TEST(MarivexReader, BackToBackRecordsMissEveryOther)
{
    std::vector<Bytes> records;
    for (uint8_t k = 0; k < 4; ++k)
        records.push_back(make_udpp_record(vimo_128(k)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Without the spare byte only two of the four records are found.
    ASSERT_TRUE(proc.MarivexReader(temp_file("b.vimo", concat(records)).c_str(), LIDAR_VIMO_E));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(2, 0));
}

TEST(MarivexReader, OtherLidarTypesReadNothing)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const Bytes file = concat({make_udpp_record(vimo_128(1))}, 1);
    // The file holds a Vimo-E record, but reading it as LIDAR_RAXO_E yields no frame and a count
    // of zero.
    ASSERT_TRUE(proc.MarivexReader(temp_file("c.vimo", file).c_str(), LIDAR_RAXO_E));
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(0, 0));
}

TEST(MarivexReader, OtherRecordLengthsAreSteppedOver)
{
    Bytes file = make_udpp_record(Bytes(100, 'u'));
    file.push_back(0);
    append(file, make_udpp_record(vimo_128(5)));
    file.push_back(0);
    // Returns one entry per Vimo-E record. The 100-byte record is stepped over, and the single
    // entry is the 128-point packet of 36 + 128 × 10 = 1316 bytes.
    const QList<QByteArray> list = PlaybackProc().parse_data_vimo_e_marivex(reinterpret_cast<const char *>(file.data()),
                                                                            int(file.size()));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].size(), 1316);
}

} // namespace
