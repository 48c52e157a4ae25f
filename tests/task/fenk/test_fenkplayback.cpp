// Playback of Fenk-U recordings: the parser and the "LP" decoding fed packet lists built here,
// and the split of a raw stream.

#include "checksum.h"
#include "fenkpacketparser.h"
#include "lhframe.h"
#include "lpdecoder.h"
#include "lpstreamscanner.h"
#include "playbacktestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Counts up from start. The sum is taken in size_t and then cast to uint16_t, so ramp(3, 65535)
// gives 65535, 0, 1.
std::vector<uint16_t> ramp(size_t n, uint16_t start)
{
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
        // Type 1 carries three floats per point: x = base + j, y = -j and z = 1000. Every other
        // type carries 20 16-bit values starting at base + 100 * type, so base 2000 with type 3
        // gives 2300 to 2319.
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
        // Each plane is cut into sub-packages of 24 bytes and appended in the order of the types,
        // so one measurement's packets stay together.
        for (Bytes &s : make_lp_plane(int16_t(type), index, w, h, content, 24))
            out.push_back(std::move(s));
    }
    return out;
}

TEST(FenkUParser, AllFiveTypesEmitFromTheSecondMeasurementOn)
{
    std::vector<Bytes> packets;
    // The bases 0, 1000 and 2000 keep every plane's values distinct, so a value read back names
    // both its measurement and its type.
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1, 2, 3, 4, 5}, uint16_t(m * 1000)))
            packets.push_back(std::move(b));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // The parser reports 2 emitted measurements, yet three frames are recorded. The third is the
    // empty one at 100 percent checked at the end.
    EXPECT_EQ(proc.parse_data_fenk_u(to_list(packets)), 2);
    // The highest type is the Fenk-U parser's own, kept from packet to packet.
    uint8_t highest = 0;
    PlaybackSink none;
    std::vector<PacketView> views;
    for (const Bytes &b : packets)
        views.push_back({b.data(), b.size()});
    // The same packets through the free function, with a sink that keeps nothing, give the same
    // count. The highest type seen, 5, is left in the variable passed in.
    EXPECT_EQ(parse_fenk_u_packets(views.data(), views.size(), none, &highest), 2);
    EXPECT_EQ(highest, 5);
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.texts(MSG_DATA_TYPE), (std::vector<QByteArray>{"5", "5"}));
    // With P packets per measurement, the first frame is posted at packet index 2P - 1 of 3P, the
    // last packet of the second measurement. Its progress is therefore (2P - 1) * 100 / (3P).
    const size_t per_measurement = packets.size() / 3;
    EXPECT_EQ(rec.frames[0].progress, float((2 * per_measurement - 1) * 100.0 / packets.size()));
    ASSERT_EQ(rec.frames[0].points.size(), 20u);
    for (size_t j = 0; j < 20; ++j) {
        // The second posted frame carries the third measurement, base 2000.
        const UserPointData p = rec.frames[1].points[j];
        const float x = p.x, y = p.y, z = p.z, d = p.distance;
        const uint16_t in = p.intensity, depth = p.depth, deep = p.deep_field;
        // Coordinates come back divided by 1000: an x of 2000 + j reads 2 + j / 1000, and a z of
        // 1000 reads 1.
        EXPECT_EQ(x, float(2000 + j) / 1000.0f);
        EXPECT_EQ(y, -float(j) / 1000.0f);
        EXPECT_EQ(z, 1.0f);
        EXPECT_EQ(d, float(2000 + 200 + j));
        // Intensity is the truncated square root of the type-3 value, so 2300 gives 47. Distance
        // is the type-2 value as sent, and depth and deep field take types 4 and 5 unchanged.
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
    // With only type-1 planes, the type text is "1" and no plane fills distance or intensity.
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1}, uint16_t(m)))
            packets.push_back(std::move(b));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_fenk_u(to_list(packets)), 2);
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
    // A 40 x 50 plane of 2000 values counting from 1, sent in sub-packages of 1000 bytes.
    const auto subs = make_lp_plane(2, 7, 40, 50, lp_u16_content(ramp(2000, 1)), 1000);
    int last = 0;
    for (const Bytes &s : subs)
        last = decode_lp_packet(int(s.size()), reinterpret_cast<const char *>(s.data()), &plane, &consumed, nullptr);
    // Completion returns the plane's data type, here 2. value_count still reports all 2000 values
    // while the store keeps the first 1500, and index 1499 holds 1500 because the ramp starts at
    // 1.
    EXPECT_EQ(last, 2);
    EXPECT_EQ(plane.value_count, 2000);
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
    EXPECT_EQ(rec.texts(MSG_CMD_INFO)[0], QByteArray(reinterpret_cast<const char *>(reply.data()), int(reply.size())));
}

// ---- the LP decoder ----

int decode(const Bytes &b, LpPlaneBuffer &plane, int *consumed, char *msg = nullptr)
{
    // Hands the decoder the byte count as an int and the bytes as char. msg stays null when the
    // test does not read the message.
    return decode_lp_packet(int(b.size()), reinterpret_cast<const char *>(b.data()), &plane, consumed, msg);
}

TEST(LpDecoder, DataWithoutHeaderIsRefused)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    // Zeroed so the string compare always reads a terminated message.
    char msg[LP_MESSAGE_SIZE] = {};
    const auto subs = make_lp_plane(3, 1, 4, 1, lp_u16_content(ramp(4, 0)), 4);
    EXPECT_EQ(decode(subs[1], plane, &consumed, msg), LP_REFUSED);
    EXPECT_STREQ(msg, "dat.data_type == -1");
    // A refused sub-package is still consumed whole, so the caller moves on to the next one.
    EXPECT_EQ(consumed, int(subs[1].size()));
}

TEST(LpDecoder, SkippedOffsetRefusesTheRestOfThePlane)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    char msg[LP_MESSAGE_SIZE] = {};
    // 1000 values in sub-packages of 512 bytes; the second sub-package is lost.
    const auto subs = make_lp_plane(2, 9, 100, 10, lp_u16_content(ramp(1000, 0)), 512);
    // One header and four data sub-packages: 2000 bytes cut into 512, 512, 512 and 464.
    ASSERT_EQ(subs.size(), 5u);
    EXPECT_EQ(decode(subs[0], plane, &consumed), LP_ACCEPTED);
    EXPECT_EQ(decode(subs[1], plane, &consumed), LP_ACCEPTED);
    EXPECT_EQ(decode(subs[3], plane, &consumed, msg), LP_REFUSED);
    // The header ends at 44 and the first data piece at 44 + 512 = 556. The piece after the lost
    // one starts at 556 + 512 = 1068, and idx is the frame index 9 given above.
    EXPECT_STREQ(msg, "last end offset:556 now start offset:1068  idx:9");
    // It would line up with the refused one, but the plane has a hole: refused too.
    EXPECT_EQ(decode(subs[4], plane, &consumed), LP_REFUSED);
    // The next header starts over.
    const auto next = make_lp_plane(2, 10, 2, 1, lp_u16_content({5, 6}), 4);
    // A new header for frame 10 clears the hole, and its one data piece completes the 2 x 1 plane
    // of type 2.
    EXPECT_EQ(decode(next[0], plane, &consumed), LP_ACCEPTED);
    EXPECT_EQ(decode(next[1], plane, &consumed), 2);
}

TEST(LpDecoder, ShortAndCutOffInputNeedsMoreBytes)
{
    LpPlaneBuffer plane;
    // Set to -1 so each check shows that the decoder wrote it.
    int consumed = -1;
    const auto subs = make_lp_plane(2, 1, 4, 1, lp_u16_content(ramp(4, 0)), 8);
    Bytes cut(subs[0].begin(), subs[0].end() - 1);
    EXPECT_EQ(decode(cut, plane, &consumed), LP_NEED_MORE);
    EXPECT_EQ(consumed, 1); // the caller steps past this "L"
    Bytes tiny = {'x', 'L', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(decode(tiny, plane, &consumed), LP_NEED_MORE);
    // The "LP" tag at index 1 has twelve bytes behind it, but the sub-package is too short, so
    // consumed is 2, just past its "L".
    EXPECT_EQ(consumed, 2);
    Bytes huge = make_lp_subpackage(100, 0, Bytes(8, 0));
    wr_u32(&huge[12], 0xFFFFFFF0u);
    // A length of 0xFFFFFFF0 asks for more bytes instead of wrapping to a small size.
    EXPECT_EQ(decode(huge, plane, &consumed), LP_NEED_MORE);
    EXPECT_EQ(decode(Bytes(30, 'x'), plane, &consumed), LP_NO_MORE);
    // With no tag found, 19 bytes are consumed. That leaves the last 11, too few for a tag with
    // twelve bytes behind it.
    EXPECT_EQ(consumed, 19);
}

TEST(LpDecoder, SumFrameLengthIsCheckedIn64Bits)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    Bytes reply = make_sum_reply(1, Bytes(4, 1));
    EXPECT_EQ(decode(reply, plane, &consumed), LP_SUM_FRAME);
    EXPECT_EQ(consumed, int(reply.size()));
    // With the length field at 0xFFFFFFFF, the frame size does not wrap to a small value, so the
    // decoder waits for more bytes.
    wr_u32(&reply[8], 0xFFFFFFFFu);
    EXPECT_EQ(decode(reply, plane, &consumed), LP_NEED_MORE);
}

TEST(LpDecoder, HugeImageNeverCompletesByOverflow)
{
    LpPlaneBuffer plane;
    int consumed = 0;
    // 65535 x 65535 is 4,294,836,225 values, just under 2^32. The 100 values sent are each
    // accepted, and the plane never completes.
    const auto subs = make_lp_plane(4, 1, 65535, 65535, lp_u16_content(ramp(100, 0)), 100);
    for (const Bytes &s : subs)
        EXPECT_EQ(decode(s, plane, &consumed), LP_ACCEPTED);
}

TEST(LpDecoder, OtherDataTypesNeverComplete)
{
    for (int type : {0, 6, 10, 100, -5}) {
        LpPlaneBuffer plane;
        int consumed = 0;
        // For types outside 1 to 5, both the header and the values are accepted, and still nothing
        // completes.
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
    // The reply sits in the middle of the stream, after the first three sub-packages.
    parts.insert(parts.begin() + 3, reply);
    Bytes stream = concat(parts);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const QList<QByteArray> list = proc.split_lp_stream(reinterpret_cast<const char *>(stream.data()),
                                                        int(stream.size()));
    // The list holds exactly the plane sub-packages. The reply is left out of it and posted whole,
    // once.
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
    // A length of 5000 runs past the whole stream.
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
    // The last view ends at the stream's end, so the final sub-package is kept whole.
    EXPECT_EQ(views.back().data + views.back().size, stream.data() + stream.size());
}

TEST(RawReaderFenkU, StreamGivesFramesAndRepliesBeforeTheReport)
{
    std::vector<Bytes> parts;
    for (uint32_t m = 0; m < 3; ++m)
        for (Bytes &b : measurement(m, {1, 3}, uint16_t(m * 10)))
            parts.push_back(std::move(b));
    parts.insert(parts.begin() + 5, make_sum_reply(0x8002, Bytes(3, 1)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.RawReader(temp_file("fenk.raw", concat(parts, 0)).c_str(), LIDAR_FENK_U));
    EXPECT_EQ(rec.frames.size(), 3u);
    // There are two type texts for three measurements, each naming 3, the highest type present.
    EXPECT_EQ(rec.texts(MSG_DATA_TYPE), (std::vector<QByteArray>{"3", "3"}));
    // Compared with the text end_text builds from parts.size() - 1, the part count without the
    // reply, and 2.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(parts.size() - 1, 2));
    // The reply reaches the window before the model switch of the end report.
    EXPECT_EQ(rec.order.front(), "M16");
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("0"));
}

} // namespace
