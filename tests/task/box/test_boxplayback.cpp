// Playback of algorithm-box recordings: the parser fed packet lists built here, beside the live
// receiver handed the same datagrams, and the scan of raw captures.

#include "boxpacket.h"
#include "lhframe.h"
#include "playbacktestutil.h"
#include "rawboxscanner.h"
#include "recvboxdataproc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(BoxParser, EmptyFrameEndIsAFrame)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_EQ(proc.parse_data_box(to_list({make_box_packet({}, 2), Bytes(11, 2)})), 1);
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_TRUE(rec.frames[0].points.empty());
}

TEST(BoxParser, CountBeyondThePacketReadsOnlyWholePoints)
{
    auto packet = make_box_packet({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2);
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
    const char *name;
    Bytes bytes;
};

Bytes dnsAnswer()
{
    // A neighbour's name resolved: one question, four addresses and two more in the additional
    // records.
    Bytes d = {0x1a, 0x2b, 0x81, 0x80, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02};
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
    points.points = {{1.5f, -2.0f, 0.25f, 9}, {3.0f, 4.0f, 5.0f, 200}};
    points.frame_flag = BOX_FRAME_END;
    // A text reply of the box, and a zone monitor's posting of its objects.
    Bytes reply = make_cut_lh_frame(0xFFBC, 70, 90, 0);
    reply[5] = 3;
    reply[11] = BOX_FRAME_END;
    Bytes lmsg(514, 0);
    std::memcpy(lmsg.data(), "LMSG", 4);
    lmsg[5] = 30;
    lmsg[11] = BOX_FRAME_END;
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

// ---- raw captures ----

// The blocks of a raw box capture are cut at their markers, each whole. They are no datagrams
// the box's receiver takes (no "LHAB"): no frame is made of them, and the file says that it
// holds nothing to play.
TEST(RawReader, BoxBlocksAreCutAtTheirMarkers)
{
    Bytes file;
    std::vector<Bytes> blocks;
    for (int k = 0; k < 5; ++k) {
        Bytes block(54, uint8_t(k));
        wr_u16(&block[0], k % 2 == 0 ? 30 : 90);
        block[11] = k == 1 || k == 4 ? 2 : 0;
        blocks.push_back(block);
        append(file, block);
        file.push_back(0xFF);
    }
    file.insert(file.begin(), {'L', 'M'});
    file.insert(file.begin() + 2, 111, 0x00); // an "LM" block of 113 bytes before
    struct Dropped : PlaybackSink {
    } sink;
    PacketViews views;
    RawBoxScanner().scan(file.data(), file.size(), 0, true, views, sink);
    std::vector<Bytes> cut;
    for (const PacketView &v : views)
        cut.emplace_back(v.data, v.data + v.size);
    EXPECT_EQ(cut, blocks);

    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.RawReader(temp_file("box.raw", file).c_str(), LIDAR_ALG_BOX));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(5, 0));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    EXPECT_TRUE(rec.frames[0].points.empty());
    EXPECT_EQ(rec.texts(MSG_WARM).size(), 1u) << "nothing to play";
}

} // namespace
