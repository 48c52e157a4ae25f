// Playback of Raxo recordings: the parser fed packet lists built here, and the scan of raw
// captures.

#include "playbacktestutil.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(RaxoParser, PointsAreConvertedFromTheWireUnits)
{
    const auto packet = make_raxo_packet(1, 1, {raxo_point(1234, 500, -1500, 32767, 99)}, 2);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({packet})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].progress, 0.0f);
    const UserPointData p = rec.frames[0].points.at(0);
    const float x = p.x, y = p.y, z = p.z, d = p.distance;
    const uint16_t i = p.intensity, depth = p.depth;
    // Each coordinate is the wire value divided by 1000 and then multiplied by 2. So 500 gives
    // 1.0, -1500 gives -3.0 and 32767 gives 65.534. Distance is the wire value divided by 100, so
    // 1234 gives 12.34.
    EXPECT_EQ(x, 500.0f / 1000.0f * 2.0f);
    EXPECT_EQ(y, -1500.0f / 1000.0f * 2.0f);
    EXPECT_EQ(z, 32767.0f / 1000.0f * 2.0f);
    EXPECT_EQ(d, 1234.0f / 100.0f);
    EXPECT_EQ(i, 99);
    // Depth is not taken from the packet and stays 0.
    EXPECT_EQ(depth, 0);
}

TEST(RaxoParser, CountIsTheU16AloneAndTypes13And14Count)
{
    std::vector<RaxoPoint> pts(60);
    // Each packet carries 60 points. count_b is set only on the first packet, so a correct total
    // shows the point count comes from the u16 field alone.
    auto a = make_raxo_packet(14, 1, pts, 0, 0, /*count_b=*/2);
    auto b = make_raxo_packet(13, 2, pts, 2);
    auto imu = make_raxo_packet(4, 3, pts, 2);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({a, b, imu})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    // The 120 points are the 60 of the type 14 packet plus the 60 of the type 13 packet; the type
    // 4 packet adds none.
    EXPECT_EQ(rec.frames[0].points.size(), 120u);
    EXPECT_TRUE(rec.frames[1].points.empty());
}

TEST(RaxoParser, ShortPacketsAndPointsPastTheEndAreNotRead)
{
    auto full = make_raxo_packet(1, 1, std::vector<RaxoPoint>(10), 0);
    Bytes cut(full.begin(), full.end() - 15); // 8 whole points and half of the 9th
    // These 44 bytes are the header with no point after it.
    Bytes header_only(full.begin(), full.begin() + 44);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Neither the header-only packet nor the 3-byte one adds points, so the single frame holds
    // only the 8 whole points of the cut packet.
    EXPECT_EQ(proc.parse_data_raxo_e(to_list({cut, header_only, Bytes(3, 0x5A)})), 0);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].points.size(), 8u);
}

// A run of packet indices, fed in order, and the error texts the parser must post for it, in the
// same order.
struct GapCase {
    std::vector<uint16_t> indices;
    std::vector<std::string> drops;
};

// Names a case in test output by its indices alone, leaving the expected texts out.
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

// Indices above 255 show that the whole u16 is compared. A step from 65535 to 0 is still reported
// as a drop, while a repeated index or a run starting at 0 is not.
INSTANTIATE_TEST_SUITE_P(Cases, RaxoIndexGaps,
                         testing::Values(GapCase{{1, 2, 3, 5}, {"drop package last index: 3 now index:5"}},
                                         // A recording that begins mid-stream: its first packet sets the count.
                                         GapCase{{7, 8, 1, 2}, {}}, GapCase{{291, 292, 293, 294}, {}},
                                         GapCase{{291, 292, 294, 295}, {"drop package last index: 292 now index:294"}},
                                         GapCase{{0, 1, 2}, {}},
                                         GapCase{{65534, 65535, 0, 1}, {"drop package last index: 65535 now index:0"}},
                                         GapCase{{1, 1, 1}, {}}));

// ---- raw captures ----

TEST(RawReader, RaxoPacketsWithOneSpareByteEachAreAllFound)
{
    const auto packets = raxo_packets(6, 3, 4);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Each packet is followed by one spare byte, and the scan must still find all six packets and
    // group them into three frames.
    ASSERT_TRUE(proc.RawReader(temp_file("raxo.raw", concat(packets, 1)).c_str(), LIDAR_RAXO_E));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(6, 2));
    ASSERT_EQ(rec.frames.size(), 3u);
    expect_same_point(rec.frames[1].points[0], expected_raxo_point(3, 0));
}

TEST(RawReader, BackToBackRaxoPacketsMissTheSecond)
{
    const auto packets = raxo_packets(2, 2, 4);
    PacketViews views;
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // With no byte between the two packets, the scan counts only the first one.
    ASSERT_TRUE(proc.RawReader(temp_file("b2b.raw", concat(packets)).c_str(), LIDAR_RAXO_E));
    // The scan lands on the second packet's second byte and steps through it.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(1, 0));
}

} // namespace
