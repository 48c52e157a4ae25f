// The per-family parsers and the Fenk-U "LP" decoding, fed packet lists built here.

#include "boxpacket.h"
#include "checksum.h"
#include "fenkpacketparser.h"
#include "lhframe.h"
#include "lpdecoder.h"
#include "lpstreamscanner.h"
#include "playbacktestutil.h"
#include "recvboxdataproc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// ---- Raxo ----

TEST(RaxoParser, PointsAreConvertedFromTheWireUnits)
{
    // The packet of type 1 carries index 1, one point and frame flag 2. The flag closes a frame,
    // so the parser returns 1 and the recorder also sees its closing empty frame.
    const auto packet = make_raxo_packet(1, 1, {raxo_point(1234, 500, -1500, 32767, 99)}, 2);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({packet})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].progress, 0.0f);
    // Copied out field by field, because UserPointData is packed and the EXPECT macros bind
    // references.
    const UserPointData p = rec.frames[0].points.at(0);
    const float x = p.x, y = p.y, z = p.z, d = p.distance;
    const uint16_t i = p.intensity, depth = p.depth;
    // Traced through: x = 500 / 1000 * 2 = 1.0. The i16 maximum 32767 gives z = 65.534, and the
    // distance is 1234 / 100 = 12.34.
    EXPECT_EQ(x, 500.0f / 1000.0f * 2.0f);
    EXPECT_EQ(y, -1500.0f / 1000.0f * 2.0f);
    EXPECT_EQ(z, 32767.0f / 1000.0f * 2.0f);
    EXPECT_EQ(d, 1234.0f / 100.0f);
    EXPECT_EQ(i, 99);
    EXPECT_EQ(depth, 0);
}

TEST(RaxoParser, CountIsTheU16AloneAndTypes13And14Count)
{
    std::vector<RaxoPoint> pts(60);
    // The u16 count of 60 decides alone; count_b = 2 adds nothing. Types 14 and 13 give 60 + 60 =
    // 120 points, and only b's flag ends the frame.
    auto a = make_raxo_packet(14, 1, pts, 0, 0, /*count_b=*/2);
    auto b = make_raxo_packet(13, 2, pts, 2);
    // The type-4 packet comes after the frame end and adds no points, so the closing frame stays
    // empty.
    auto imu = make_raxo_packet(4, 3, pts, 2);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({a, b, imu})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].points.size(), 120u);
    EXPECT_TRUE(rec.frames[1].points.empty());
}

TEST(RaxoParser, ShortPacketsAndPointsPastTheEndAreNotRead)
{
    auto full = make_raxo_packet(1, 1, std::vector<RaxoPoint>(10), 0);
    Bytes cut(full.begin(), full.end() - 15); // 8 whole points and half of the 9th
    Bytes header_only(full.begin(), full.begin() + 44);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // No packet ends a frame, so the return is 0 and the 8 whole points land in the closing frame.
    // The 44-byte header-only packet adds none, and 3 bytes are too few to read at all.
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({cut, header_only, Bytes(3, 0x5A)})), 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].points.size(), 8u);
}

// indices become the packet indices in order. drops is the exact list of MSG_ERROR texts expected
// from them.
struct GapCase {
    std::vector<uint16_t> indices;
    std::vector<std::string> drops;
};

void PrintTo(const GapCase &c, std::ostream *os)
{
    *os << "indices";
    for (uint16_t i : c.indices)
        *os << " " << i;
}

class RaxoIndexGaps : public testing::TestWithParam<GapCase> {};

TEST_P(RaxoIndexGaps, AreReported)
{
    std::vector<Bytes> packets;
    for (uint16_t index : GetParam().indices)
        packets.push_back(make_raxo_packet(1, index, {}, 0));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.parse_data_raxo_e(to_list(packets));
    std::vector<std::string> drops;
    for (const QByteArray &t : rec.texts(MSG_ERROR))
        drops.push_back(t.toStdString());
    EXPECT_EQ(drops, GetParam().drops);
}

// From the table: a step of one, a repeat and a step backward (8 to 1) report nothing. A forward
// skip and the wrap from 65535 to 0 each report one line naming both indices.
INSTANTIATE_TEST_SUITE_P(Cases, RaxoIndexGaps,
                         testing::Values(GapCase{{1, 2, 3, 5}, {"drop package last index: 3 now index:5"}},
                                         // A recording that begins mid-stream: its first packet sets the count.
                                         GapCase{{7, 8, 1, 2}, {}}, GapCase{{291, 292, 293, 294}, {}},
                                         GapCase{{291, 292, 294, 295}, {"drop package last index: 292 now index:294"}},
                                         GapCase{{0, 1, 2}, {}},
                                         GapCase{{65534, 65535, 0, 1}, {"drop package last index: 65535 now index:0"}},
                                         GapCase{{1, 1, 1}, {}}));

// ---- Vimo-E ----

VimoPoint vimo(uint32_t range, uint32_t elevation, uint32_t azimuth, uint8_t intensity)
{
    // Fills the four fields read by the Vimo-E parser: range in millimetres, elevation, azimuth
    // and intensity.
    VimoPoint p;
    p.range_mm = range;
    p.elevation = elevation;
    p.azimuth = azimuth;
    p.intensity = intensity;
    return p;
}

TEST(VimoParser, PackedPolarPointsBecomeCartesian)
{
    // The expectations fix the geometry: elevation is measured from the z axis in thousandths of a
    // degree. So elevation 0 puts 1000 mm at z = 1 whatever the azimuth (123456). At 2500 mm with
    // 45000/45000, x = y = 2.5 · sin45 · cos45 = 1.25 and z = 2.5 · cos45 ≈ 1.768.
    const auto packet = make_vimo_e_packet(0, {vimo(1000, 0, 123456, 5), vimo(1000, 90000, 0, 6),
                                               vimo(2500, 45000, 45000, 7)});
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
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
    // A kind-1 packet with flags 0xC0 reports both mirror 321 and motor 125. The other, with 0x40,
    // reports the motor alone.
    const auto packet = make_vimo_e_packet(1, {vimo(1, 1, 1, 1)}, 0xC0, 321, 125);
    const auto other = make_vimo_e_packet(1, {}, 0x40, 0, 300);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.parse_data_vimo_e(to_list({packet, other}));
    const auto t = rec.texts(MSG_ERROR);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], QByteArray(" mirror :321"));
    // The motor value is divided by ten: 125 becomes "12.5" and 300 becomes "30".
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
    longer.resize(longer.size() + 4);
    const Bytes sound = make_vimo_e_packet(0, {vimo(2, 1, 1, 1)});
    const Bytes status = make_vimo_e_packet(1, {}, 0x80, 9);
    const Bytes kindTwo = make_vimo_e_packet(2, {vimo(1, 1, 1, 1)});
    // A packet with n points is 36 + 10n bytes. The line gives the actual length, then the
    // expected one: the two-point packet cut to 40 expects 56.
    const QByteArray cutLine = "pointcloud packet length error:  40 56";
    // The one-point packet is 46 bytes, and 4 added bytes make it 50.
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
        // Nothing here ends a frame, so each case has only the closing frame. It holds the sound
        // packet's single point or none.
        ASSERT_EQ(rec.frames.size(), 1u);
        EXPECT_EQ(rec.frames[0].points.size(), c.points) << "the damaged packets are skipped";
    }
}

TEST(VimoParser, FrameIsEmittedAbove23040Points)
{
    // 128 points per packet: 180 packets give exactly 23040, which does not exceed the limit. So
    // no frame is emitted before the end, and the closing frame carries all of them at progress
    // 100.
    const Bytes packet = make_vimo_e_packet(0, std::vector<VimoPoint>(128, vimo(1000, 0, 0, 1)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_vimo_e(to_list(std::vector<Bytes>(180, packet))), 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    EXPECT_EQ(rec.frames[0].points.size(), 23040u);

    rec.clear();
    // Of 362 packets, the 181st (index 180) brings 23168 > 23040 and emits a frame. The 362nd
    // (index 361) does the same once more, and an empty closing frame follows.
    EXPECT_EQ(proc.parse_data_vimo_e(to_list(std::vector<Bytes>(362, packet))), 2);
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.frames[0].points.size(), 23168u);
    EXPECT_EQ(rec.frames[0].progress, float(180 * 100.0 / 362));
    EXPECT_EQ(rec.frames[1].progress, float(361 * 100.0 / 362));
    EXPECT_TRUE(rec.frames[2].points.empty());
}

// ---- algorithm box ----

TEST(BoxParser, EmptyFrameEndIsAFrame)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // The point-less packet with flag 2 still ends a frame, so the return is 1. The 11-byte run of
    // 2s ends nothing.
    EXPECT_EQ(proc.parse_data_box(to_list({make_box_packet({}, 2), Bytes(11, 2)})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_TRUE(rec.frames[0].points.empty());
}

TEST(BoxParser, CountBeyondThePacketReadsOnlyWholePoints)
{
    auto packet = make_box_packet({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2);
    // Byte 5 is the point count. Claiming 200 in a packet that holds 2 must still yield only the 2
    // points present.
    packet[5] = 200;
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.parse_data_box(to_list({packet}));
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].points.size(), 2u);
}

// Datagrams that reach the box's port, or a capture of a box session: the box's own points
// among what else travels there. Each but the first would make points read without the "LHAB"
// magic (its byte 5 counts some, its floats are small) and ends a frame by its byte 11.
struct BoxDatagram {
    // A named datagram seen on the box's port. The name is used for SCOPED_TRACE.
    const char *name;
    Bytes bytes;
};

Bytes dnsAnswer()
{
    // A neighbour's name resolved: one question, four addresses and two more in the additional
    // records.
    Bytes d = {0x1a, 0x2b, 0x81, 0x80, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02};
    // Each label is written with its length byte first, as DNS names are encoded.
    for (const char *label : {"sensor2", "local"}) {
        d.push_back(uint8_t(std::strlen(label)));
        d.insert(d.end(), label, label + std::strlen(label));
    }
    d.insert(d.end(), {0x00, 0x00, 0x01, 0x00, 0x01});
    for (int k = 0; k < 6; ++k)
        d.insert(d.end(), {0xc0, 0x0c, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x04, 0xc0, 0xa8, 0x01,
                           uint8_t(100 + k)});
    return d;
}

std::vector<BoxDatagram> boxPortTraffic()
{
    LhabSpec points;
    // The box's own datagram: two points and the frame-end flag.
    points.points = {{1.5f, -2.0f, 0.25f, 9}, {3.0f, 4.0f, 5.0f, 200}};
    points.frame_flag = BOX_FRAME_END;
    // A text reply of the box, and a zone monitor's posting of its objects.
    Bytes reply = make_cut_lh_frame(0xFFBC, 70, 90, 0);
    // Byte 5 and byte 11 are set so that, read without the magic check, the reply counts points
    // and ends a frame.
    reply[5] = 3;
    reply[11] = BOX_FRAME_END;
    Bytes lmsg(514, 0);
    std::memcpy(lmsg.data(), "LMSG", 4);
    lmsg[5] = 30;
    lmsg[11] = BOX_FRAME_END;
    // The box's datagram with byte 3 changed, so it misses the magic by one byte.
    Bytes nearMiss = make_lhab(points);
    nearMiss[3] = 'X';
    return {
        {"the box's points", make_lhab(points)},
        {"a reply of the box", reply},
        {"a zone monitor's posting", lmsg},
        {"a name server's answer", dnsAnswer()},
        {"LHAX", nearMiss},
    };
}

// Playback takes a datagram as the box's where the live receiver does, by the one test of its
// magic, and reads from it the live receiver's points: anything else on the port, read as
// points, made a recorded session show points the box never sent (3.4e-36, 8e-28) and cut its
// frames where byte 11 happened to be 2.
TEST(BoxParser, TakesWhatTheLiveReceiverTakes)
{
    for (const BoxDatagram &d : boxPortTraffic()) {
        SCOPED_TRACE(d.name);
        std::vector<UserPointData> unchecked;
        // Preconditions that make each case mean something: read without the magic, every datagram
        // yields points and carries the frame-end flag.
        ASSERT_GT(box_append_points(d.bytes.data(), d.bytes.size(), unchecked), 0u)
            << "read without the magic, the datagram makes points";
        ASSERT_EQ(d.bytes[BOX_FRAME_FLAG_AT], BOX_FRAME_END);

        // The live receiver handed the datagram as its loop hands it one, on this thread.
        RecvBoxDataProc live;
        std::vector<std::vector<UserPointData>> liveFrames;
        QObject::connect(&live, &RecvBoxDataProc::sig_framedata,
                         [&liveFrames](const std::vector<UserPointData> &f, int) { liveFrames.push_back(f); });
        live.ParseDatagram(d.bytes.data(), d.bytes.size());
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        const int frames = proc.parse_data_box(to_list({d.bytes}));
        ASSERT_EQ(frames, int(liveFrames.size()));
        // Playback adds its closing empty frame after those that match the live receiver.
        ASSERT_EQ(rec.frames.size(), size_t(frames) + 1);
        EXPECT_TRUE(rec.frames.back().points.empty());
        for (size_t f = 0; f < size_t(frames); ++f) {
            const std::vector<UserPointData> &want = liveFrames[f];
            const PointFrame &got = rec.frames[f].points;
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                // Copied out: the points are packed, and a reference to a field is misaligned.
                const float g[3] = {got[i].x, got[i].y, got[i].z}, w[3] = {want[i].x, want[i].y, want[i].z};
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(g[k], w[k]);
                const uint16_t gi = got[i].intensity, wi = want[i].intensity;
                EXPECT_EQ(gi, wi);
            }
        }
        const bool theBoxs = box_is_lhab(d.bytes.data(), d.bytes.size());
        // Only a datagram that passes box_is_lhab may produce a frame: the box's own points give
        // 1, every other datagram gives 0.
        EXPECT_EQ(frames, theBoxs ? 1 : 0);
    }
}

// A box session captured with everything else on its port plays its own frames alone, each
// whole: the replies and postings between its datagrams neither add points nor end a frame.
TEST(BoxParser, ASessionAmongOtherTrafficPlaysItsOwnFrames)
{
    const std::vector<BoxDatagram> traffic = boxPortTraffic();
    std::vector<Bytes> session;
    std::vector<Bytes> mixed;
    // Six box datagrams of 4 points each. Flags on k = 2 and k = 5 make two frames of 12. Each
    // datagram is followed by every other datagram in traffic except its entry 0, which is the
    // box's own.
    for (int k = 0; k < 6; ++k) {
        LhabSpec s;
        for (int j = 0; j < 4; ++j)
            s.points.push_back({float(k), float(j), 1.0f, uint8_t(k * 4 + j)});
        s.frame_flag = k % 3 == 2 ? BOX_FRAME_END : 0;
        session.push_back(make_lhab(s));
        mixed.push_back(session.back());
        for (size_t t = 1; t < traffic.size(); ++t)
            mixed.push_back(traffic[t].bytes);
    }
    PlaybackProc proc;
    PlaybackRecorder alone(proc);
    EXPECT_EQ(proc.parse_data_box(to_list(session)), 2);
    PlaybackProc other;
    PlaybackRecorder among(other);
    EXPECT_EQ(other.parse_data_box(to_list(mixed)), 2);
    ASSERT_EQ(among.frames.size(), alone.frames.size());
    for (size_t f = 0; f < alone.frames.size(); ++f) {
        EXPECT_EQ(among.frames[f].points.size(), alone.frames[f].points.size()) << "frame " << f;
        EXPECT_EQ(among.frames[f].points.size(), f < 2 ? 12u : 0u) << "frame " << f;
    }
}

// ---- Fenk-U ----

std::vector<uint16_t> ramp(size_t n, uint16_t start)
{
    // Values wrap modulo 65536 through the uint16_t cast.
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint16_t(start + i);
    return v;
}

// One measurement of a 10 x 2 sensor: planes of the listed types, in order.
std::vector<Bytes> measurement(uint32_t index, const std::vector<int> &types, uint16_t base)
{
    const uint16_t w = 10, h = 2;
    std::vector<Bytes> out;
    for (int type : types) {
        Bytes content;
        // The type-1 plane holds floats: x = base + j, y = -j, z = 1000. Every other type holds
        // u16 values starting at base + 100 * type, one per pixel.
        if (type == 1) {
            std::vector<float> xyz;
            for (int j = 0; j < w * h; ++j) {
                xyz.push_back(float(base + j));
                xyz.push_back(float(-j));
                xyz.push_back(1000.0f);
            }
            content = lp_xyz_content(xyz);
        } else {
            content = lp_u16_content(ramp(w * h, uint16_t(base + 100 * type)));
        }
        for (Bytes &s : make_lp_plane(int16_t(type), index, w, h, content, 24))
            out.push_back(std::move(s));
    }
    return out;
}

TEST(FenkUParser, AllFiveTypesEmitFromTheSecondMeasurementOn)
{
    std::vector<Bytes> packets;
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1, 2, 3, 4, 5}, uint16_t(m * 1000)))
            packets.push_back(std::move(b));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Measurement 0 emits nothing. Measurements 1 and 2 emit one frame each at their last packet,
    // so the return is 2.
    EXPECT_EQ(proc.parse_data_fenk_u(to_list(packets)), 2);
    // The highest type is the Fenk-U parser's own, kept from packet to packet.
    uint8_t highest = 0;
    PlaybackSink none;
    std::vector<PacketView> views;
    for (const Bytes &b : packets)
        views.push_back({b.data(), b.size()});
    // Run again through the free function into a sink that keeps nothing, to read the highest type
    // through the pointer it updates.
    EXPECT_EQ(parse_fenk_u_packets(views.data(), views.size(), none, &highest), 2);
    EXPECT_EQ(highest, 5);
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.texts(MSG_DATA_TYPE), (std::vector<QByteArray>{"5", "5"}));
    const size_t per_measurement = packets.size() / 3;
    // The first frame is emitted at the last packet of measurement 1, zero-based index 2 *
    // per_measurement - 1.
    EXPECT_EQ(rec.frames[0].progress, float((2 * per_measurement - 1) * 100.0 / packets.size()));
    ASSERT_EQ(rec.frames[0].points.size(), 20u);
    for (size_t j = 0; j < 20; ++j) {
        const UserPointData p = rec.frames[1].points[j];
        const float x = p.x, y = p.y, z = p.z, d = p.distance;
        const uint16_t in = p.intensity, depth = p.depth, deep = p.deep_field;
        // Traced for j = 3 in measurement 2: x = 2.003 and distance = 2203. Intensity is the
        // square root of 2303, truncated to 47.
        EXPECT_EQ(x, float(2000 + j) / 1000.0f);
        EXPECT_EQ(y, -float(j) / 1000.0f);
        EXPECT_EQ(z, 1.0f);
        EXPECT_EQ(d, float(2000 + 200 + j));
        EXPECT_EQ(in, uint16_t(std::sqrt(double(2000 + 300 + j))));
        EXPECT_EQ(depth, 2000 + 400 + j);
        EXPECT_EQ(deep, 2000 + 500 + j);
    }
    EXPECT_TRUE(rec.frames[2].points.empty());
    EXPECT_EQ(rec.frames[2].progress, 100.0f);
}

TEST(FenkUParser, OnlyXyzPlanesKeepTheOtherFieldsZero)
{
    std::vector<Bytes> packets;
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1}, uint16_t(m)))
            packets.push_back(std::move(b));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_fenk_u(to_list(packets)), 2);
    // With only the xyz plane, the highest type reported is 1, and the fields fed by the other
    // planes stay zero.
    EXPECT_EQ(rec.texts(MSG_DATA_TYPE), (std::vector<QByteArray>{"1", "1"}));
    const UserPointData p = rec.frames[0].points[3];
    const float d = p.distance;
    const uint16_t in = p.intensity;
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(in, 0);
}

TEST(FenkUParser, LargePlaneStoresOnly1500Values)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    // 40 × 50 = 2000 values fed one sub-package at a time. When the plane completes, the last call
    // returns 2, the type of this plane.
    const auto subs = make_lp_plane(2, 7, 40, 50, lp_u16_content(ramp(2000, 1)), 1000);
    int last = 0;
    for (const Bytes &s : subs)
        last = decode_lp_packet(int(s.size()), reinterpret_cast<const char *>(s.data()), &plane, &consumed, nullptr);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(plane.value_count, 2000);
    // The ramp starts at 1, so index i holds i + 1: index 1499 holds 1500, while value_count still
    // counts all 2000.
    EXPECT_EQ(plane.planes[0][1499], 1500);
    const UserPointData p = lp_make_point(plane, 1499);
    const float d = p.distance;
    EXPECT_EQ(d, 1500.0f);
}

TEST(FenkUParser, RepliesArePostedWhole)
{
    const Bytes reply = make_sum_reply(0x8007, Bytes(20, 0x33));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.parse_data_fenk_u(to_list({reply}));
    ASSERT_EQ(rec.texts(MSG_CMD_INFO).size(), 1u);
    // The MSG_CMD_INFO text is byte for byte the whole reply, header included.
    EXPECT_EQ(rec.texts(MSG_CMD_INFO)[0], QByteArray(reinterpret_cast<const char *>(reply.data()), int(reply.size())));
}

// ---- the LP decoder ----

int decode(const Bytes &b, LpPlaneBuffer &plane, int *consumed, char *msg = nullptr)
{
    return decode_lp_packet(int(b.size()), reinterpret_cast<const char *>(b.data()), &plane, consumed, msg);
}

TEST(LpDecoder, DataWithoutHeaderIsRefused)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    char msg[LP_MESSAGE_SIZE] = {};
    const auto subs = make_lp_plane(3, 1, 4, 1, lp_u16_content(ramp(4, 0)), 4);
    // The plane's second sub-package arrives with no header before it. consumed covers the whole
    // sub-package, so the caller skips it in one step.
    EXPECT_EQ(decode(subs[1], plane, &consumed, msg), LP_REFUSED);
    EXPECT_STREQ(msg, "dat.data_type == -1");
    EXPECT_EQ(consumed, int(subs[1].size()));
}

TEST(LpDecoder, SkippedOffsetRefusesTheRestOfThePlane)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    char msg[LP_MESSAGE_SIZE] = {};
    // 1000 values in sub-packages of 512 bytes; the second sub-package is lost.
    const auto subs = make_lp_plane(2, 9, 100, 10, lp_u16_content(ramp(1000, 0)), 512);
    ASSERT_EQ(subs.size(), 5u);
    EXPECT_EQ(decode(subs[0], plane, &consumed), LP_ACCEPTED);
    EXPECT_EQ(decode(subs[1], plane, &consumed), LP_ACCEPTED);
    EXPECT_EQ(decode(subs[3], plane, &consumed, msg), LP_REFUSED);
    // The gap 1068 − 556 = 512 is exactly the skipped sub-package.
    EXPECT_STREQ(msg, "last end offset:556 now start offset:1068  idx:9");
    // It would line up with the refused one, but the plane has a hole: refused too.
    EXPECT_EQ(decode(subs[4], plane, &consumed), LP_REFUSED);
    // The next header starts over.
    const auto next = make_lp_plane(2, 10, 2, 1, lp_u16_content({5, 6}), 4);
    EXPECT_EQ(decode(next[0], plane, &consumed), LP_ACCEPTED);
    // Once the new header is accepted, the two-value plane of type 2 completes and returns its
    // type.
    EXPECT_EQ(decode(next[1], plane, &consumed), 2);
}

TEST(LpDecoder, ShortAndCutOffInputNeedsMoreBytes)
{
    LpPlaneBuffer plane;
    int consumed = -1;
    const auto subs = make_lp_plane(2, 1, 4, 1, lp_u16_content(ramp(4, 0)), 8);
    Bytes cut(subs[0].begin(), subs[0].end() - 1);
    EXPECT_EQ(decode(cut, plane, &consumed), LP_NEED_MORE);
    EXPECT_EQ(consumed, 1); // the caller steps past this "L"
    Bytes tiny = {'x', 'L', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The stray 'x' and the "L" are both stepped over: consumed is 2.
    EXPECT_EQ(decode(tiny, plane, &consumed), LP_NEED_MORE);
    EXPECT_EQ(consumed, 2);
    Bytes huge = make_lp_subpackage(100, 0, Bytes(8, 0));
    wr_u32(&huge[12], 0xFFFFFFF0u);
    // A length of 0xFFFFFFF0 at byte 12 asks for more bytes rather than reading past the input.
    EXPECT_EQ(decode(huge, plane, &consumed), LP_NEED_MORE);
    // With no "LP" in 30 bytes, the decoder gives up, having consumed 19 of them.
    EXPECT_EQ(decode(Bytes(30, 'x'), plane, &consumed), LP_NO_MORE);
    EXPECT_EQ(consumed, 19);
}

TEST(LpDecoder, SumFrameLengthIsCheckedIn64Bits)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    Bytes reply = make_sum_reply(1, Bytes(4, 1));
    EXPECT_EQ(decode(reply, plane, &consumed), LP_SUM_FRAME);
    EXPECT_EQ(consumed, int(reply.size()));
    // A length of 0xFFFFFFFF at byte 8 plus the header would wrap in 32 bits to a small length
    // that fits. In 64 bits it exceeds the input.
    wr_u32(&reply[8], 0xFFFFFFFFu);
    EXPECT_EQ(decode(reply, plane, &consumed), LP_NEED_MORE);
}

TEST(LpDecoder, HugeImageNeverCompletesByOverflow)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    // 65535 × 65535 = 4294836225 values, and twice that in bytes exceeds 32 bits. With only 100
    // values sent, no sub-package may complete the plane.
    const auto subs = make_lp_plane(4, 1, 65535, 65535, lp_u16_content(ramp(100, 0)), 100);
    for (const Bytes &s : subs)
        EXPECT_EQ(decode(s, plane, &consumed), LP_ACCEPTED);
}

TEST(LpDecoder, OtherDataTypesNeverComplete)
{
    for (int type : {0, 6, 10, 100, -5}) {
        LpPlaneBuffer plane;
        int consumed = 0;
        // For these types, the second sub-package, which would finish a two-value plane, is still
        // only accepted.
        const auto subs = make_lp_plane(int16_t(type), 1, 2, 1, lp_u16_content({1, 2}), 4);
        EXPECT_EQ(decode(subs[0], plane, &consumed), LP_ACCEPTED);
        EXPECT_EQ(decode(subs[1], plane, &consumed), LP_ACCEPTED) << type;
    }
}

TEST(SplitLpStream, RepliesArePostedOnceAndStayOutOfTheList)
{
    std::vector<Bytes> parts = measurement(1, {1, 2}, 0);
    const size_t subs = parts.size();
    const Bytes reply = make_sum_reply(0x8001, Bytes(6, 9));
    // The reply sits between sub-packages. The list keeps only the sub-packages, and the reply is
    // posted once, whole.
    parts.insert(parts.begin() + 3, reply);
    Bytes stream = concat(parts);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const QList<QByteArray> list = proc.split_lp_stream(reinterpret_cast<const char *>(stream.data()),
                                                        int(stream.size()));
    EXPECT_EQ(size_t(list.size()), subs);
    ASSERT_EQ(rec.texts(MSG_CMD_INFO).size(), 1u);
    EXPECT_EQ(rec.texts(MSG_CMD_INFO)[0].size(), int(reply.size()));
}

TEST(SplitLpStream, CutOffSubPackageIsSteppedOver)
{
    // A sub-package whose length runs past the stream, then whole ones: the split steps past
    // the cut one's "L" and still finds what follows.
    const auto plane = make_lp_plane(3, 1, 4, 1, lp_u16_content(ramp(4, 1)), 8);
    Bytes bogus = make_lp_subpackage(0, 0, Bytes(4, 0));
    // A length of 5000 at byte 12 runs past the stream.
    wr_u32(&bogus[12], 5000);
    Bytes stream = bogus;
    for (const Bytes &s : plane)
        append(stream, s);
    PacketViews views;
    struct NullSink : PlaybackSink {
        void frame(const PointFrame &, float) override {}
    } sink;
    split_lp_stream(stream.data(), stream.size(), views, sink);
    ASSERT_EQ(views.size(), plane.size());
    // The last view ends exactly at the stream's end, so the sub-packages after the cut one are
    // found intact.
    EXPECT_EQ(views.back().data + views.back().size, stream.data() + stream.size());
}

TEST(RawReaderFenkU, StreamGivesFramesAndRepliesBeforeTheReport)
{
    std::vector<Bytes> parts;
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1, 3}, uint16_t(m * 10)))
            parts.push_back(std::move(b));
    // A reply inserted among six sub-packages (3 measurements of 2 planes).
    parts.insert(parts.begin() + 5, make_sum_reply(0x8002, Bytes(3, 1)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.RawReader(temp_file("fenk.raw", concat(parts, 0)).c_str(), LIDAR_FENK_U));
    EXPECT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.texts(MSG_DATA_TYPE), (std::vector<QByteArray>{"3", "3"}));
    // The report counts the packets without the reply, and the 2 frames emitted before the closing
    // one.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(parts.size() - 1, 2));
    // The reply reaches the window before the model switch of the end report.
    EXPECT_EQ(rec.order.front(), "M16");
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("0"));
}

TEST(PlaybackProgress, StaysBelowTheFinalHundred)
{
    EXPECT_EQ(playback_progress(0, 30), 0.0f);
    EXPECT_EQ(playback_progress(29, 30), float(29 * 100.0 / 30));
    // The test requires a value below 100 here, although 99.999999 itself rounds to 100.0f as a
    // float.
    EXPECT_LT(playback_progress(99999999, 100000000), 100.0f);
}

} // namespace
