// The algorithm-box receiver against a fake box on 127.0.0.2:6002 (the program on 127.0.0.1:6002),
// its re-send queue driven through a clock seam, and its datagram handling on its own.

#include "boxpacket.h"
#include "fakebox.h"
#include "lhframe.h"
#include "vimoprotocol.h"
#include "zonemonitor.h"
#include "receiverprobe.h"
#include "receivernotices.h"
#include "recvboxdataproc.h"
#include "testpoints.h"
#include "zonealarm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Serves as both the receiver's local port and the fake box's port on its own address.
constexpr int kBoxPort = 6002;

// The box's own signals, besides those every receiver has.
void watch_box_signals(ReceiverProbe &probe, RecvBoxDataProc *rx)
{
    // The probe is the context object, so these connections end when the probe is destroyed.
    QObject::connect(rx, &RecvBoxDataProc::sig_uploadtype, &probe,
                     [&probe](int t) { probe.upload_types.push_back(t); });
    QObject::connect(rx, &RecvBoxDataProc::sig_cacheclean, &probe, [&probe] { ++probe.cache_cleans; });
}

void watch_box(ReceiverProbe &probe, RecvBoxDataProc *rx)
{
    // watch connects the signals shared by all receivers; the box-specific ones are added after.
    probe.watch(rx);
    watch_box_signals(probe, rx);
}

// upload_type defaults to 0, the point upload that TwoPointDatagramGivesATwoPointFrame sees
// reported.
LhabSpec points_spec(std::vector<BoxPoint> pts, uint8_t frame_flag, uint8_t upload_type = 0)
{
    LhabSpec s;
    s.points = std::move(pts);
    s.frame_flag = frame_flag;
    s.upload_type = upload_type;
    return s;
}

// The single point is what the datagram yields when objects are not shown;
// ObjectRecordsAreKeyedById counts one per datagram in that mode.
LhabSpec object_spec(uint8_t id, float cx, float cy, float cz, uint8_t b6, uint8_t b7, uint8_t frame_flag)
{
    LhabSpec s;
    s.upload_type = BOX_UPLOAD_OBJECTS;
    s.object_id = id;
    s.cx = cx;
    s.cy = cy;
    s.cz = cz;
    s.byte6 = b6;
    s.byte7 = b7;
    s.frame_flag = frame_flag;
    s.points = {{0.5f, 0.25f, 0.125f, 1}};
    return s;
}

// Copies the bytes so they can be compared with posted QByteArray payloads.
QByteArray bytes(const std::vector<uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
}

// A receiver running against the fake box, its re-send clock in the test's hands.
class BoxSession : public ReceiverFixture<RecvBoxDataProc> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.ok()) << "port 6002 on 127.0.0.2";
        makeReceiver();
        // The clock is installed before init and start, so every send time in the re-send queue
        // comes from the test's clock.
        rx->setClock([this] { return clock.load(); });
        rx->init(kBoxPort, "127.0.0.2", kBoxPort);
        watch_box_signals(probe, rx.get());
        rx->start();
        // The hello is awaited and then cleared, so each test sees only the datagrams it caused.
        ASSERT_TRUE(fake.peer().wait_for(1, 30000));
        fake.peer().clear_received();
    }

    // What the fake has received, in order, once everything the receiver sent before this call
    // has arrived: a marker sent last on the same socket comes last.
    std::vector<Datagram> received_in_order()
    {
        // Sent through the receiver's own SendCmd, so it travels on the same socket as everything
        // before it.
        static const std::vector<uint8_t> marker = {'L', 'H', 's', 'y', 'n', 'c'};
        EXPECT_TRUE(rx->SendCmd(reinterpret_cast<const char *>(marker.data()), int(marker.size())));
        std::vector<Datagram> got;
        EXPECT_TRUE(wait_until([&] {
            got = fake.peer().received();
            return !got.empty() && got.back().bytes == marker;
        }));
        fake.peer().clear_received();
        // The marker is removed, leaving only the datagrams sent before this call.
        if (!got.empty())
            got.pop_back();
        return got;
    }

    // Atomic because the receiver thread reads it through the setClock lambda while the test
    // writes it.
    std::atomic<qint64> clock{1700000000000};
    FakeBox fake;
};

} // namespace

TEST(BoxReceiverStart, SaysHelloFromItsPort)
{
    FakeBox fake;
    ASSERT_TRUE(fake.ok());
    RecvBoxDataProc rx;
    rx.setBindAddress("127.0.0.1");
    rx.init(kBoxPort, "127.0.0.2", kBoxPort);
    ReceiverProbe probe;
    watch_box(probe, &rx);
    rx.start();
    ASSERT_TRUE(fake.peer().wait_for(1, 30000));
    const Datagram hello = fake.peer().received()[0];
    EXPECT_EQ(std::string(hello.bytes.begin(), hello.bytes.end()), "hello");
    EXPECT_EQ(hello.from_ip, "127.0.0.1");
    EXPECT_EQ(hello.from_port, kBoxPort);
    rx.stop();
    ASSERT_TRUE(rx.wait(5000));
    // drain_events delivers the queued signals before the probe is inspected.
    drain_events();
    // Neither a start message nor reception messages; the stop message only.
    ASSERT_EQ(probe.data.size(), 1u);
    EXPECT_EQ(probe.data[0].type, MSG_WARM);
    EXPECT_EQ(probe.data[0].text(), "Disconnect lidar connection successful");
}

TEST_F(BoxSession, TwoPointDatagramGivesATwoPointFrame)
{
    // Frame flag 2 ends the frame, so this single datagram is posted as a whole frame.
    fake.send(make_lhab(points_spec({{1.5f, -2.25f, 0.75f, 200}, {-3.0f, 4.0f, 1e-3f, 7}}, 2)));
    ASSERT_TRUE(wait_until([&] { return probe.frames.size() == 1; }));
    EXPECT_EQ(probe.frame_types[0], LIDAR_ALG_BOX);
    const auto &f = probe.frames[0];
    ASSERT_EQ(f.size(), 2u);
    const UserPointData a = testsupport::point(1.5f, -2.25f, 0.75f, 200);
    const UserPointData b = testsupport::point(-3.0f, 4.0f, 1e-3f, 7);
    // memcmp checks the whole packed point, including every byte beyond x, y, z and intensity,
    // against testsupport::point.
    EXPECT_EQ(std::memcmp(&f[0], &a, sizeof(a)), 0);
    EXPECT_EQ(std::memcmp(&f[1], &b, sizeof(b)), 0);
    ASSERT_TRUE(wait_until([&] { return probe.upload_types.size() == 1; }));
    EXPECT_EQ(probe.upload_types[0], 0);
}

TEST_F(BoxSession, FramesSpanDatagramsAndOtherSendersAreDropped)
{
    FakeBox stranger(kBoxPort, "127.0.0.3");
    ASSERT_TRUE(stranger.ok());
    stranger.send(make_lhab(points_spec({{9, 9, 9, 9}}, 0)));
    fake.send(make_lhab(points_spec({{1, 1, 1, 1}}, 0)));
    stranger.send(make_lhab(points_spec({{9, 9, 9, 9}}, 2)));
    fake.send(make_lhab(points_spec({{2, 2, 2, 2}, {3, 3, 3, 3}}, 2)));
    ASSERT_TRUE(wait_until([&] { return probe.frames.size() == 1; }));
    ASSERT_EQ(probe.frames[0].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const float x = probe.frames[0][size_t(i)].x;
        EXPECT_EQ(x, float(i + 1));
    }
}

TEST_F(BoxSession, DatagramsThatNeverEndAFrameStayBoundedAndTheNextFrameArrivesWithItsEnd)
{
    // Full datagrams that never set the frame flag, twice and a bit over the bound.
    std::vector<BoxPoint> many(255);
    for (size_t j = 0; j < many.size(); ++j)
        many[j] = {float(j), 1.0f, 2.0f, 9};
    const std::vector<uint8_t> stray = make_lhab(points_spec(many, 0));
    const size_t perBound = RecvBoxDataProc::kMaxFramePoints / many.size();
    ASSERT_TRUE(send_in_bursts(kBoxPort, 2 * perBound + 10, 200, [&](size_t) { fake.send(stray); }));

    const std::string notice = frame_overflow_notice(RecvBoxDataProc::kMaxFramePoints).toLocal8Bit().toStdString();
    // The overflow shows up as the one error notice; no frame is posted for the overflowing
    // points.
    ASSERT_TRUE(wait_until([&] { return probe.count(MSG_ERROR, notice) == 1; }));
    EXPECT_TRUE(probe.frames.empty());

    // A real frame end: the frame is posted at once, ending with that datagram's points.
    fake.send(make_lhab(points_spec({{1.5f, -2.25f, 0.75f, 200}}, 2)));
    ASSERT_TRUE(wait_until([&] { return probe.frames.size() == 1; }));
    const std::vector<UserPointData> &f = probe.frames[0];
    ASSERT_FALSE(f.empty());
    // The posted frame stays within the bound, and its last point has intensity 200. So the ending
    // datagram's points are appended even after overflow, not dropped.
    EXPECT_LE(f.size(), RecvBoxDataProc::kMaxFramePoints);
    const int last = f.back().intensity;
    EXPECT_EQ(last, 200);
    // Neither the high-water mark nor, after stopping, the storage capacity grew beyond the bound.
    EXPECT_LE(rx->framePointsHighWater(), RecvBoxDataProc::kMaxFramePoints);

    ASSERT_TRUE(stopReceiver());
    EXPECT_LE(rx->frameCapacity(), RecvBoxDataProc::kMaxFramePoints);
}

TEST_F(BoxSession, CommandRepliesReachTheDispatcherAsText)
{
    // The box answers each text command with the complement of its command word: settings
    // (S_PACK) with 0xFFAC, actions (C_PACK) with 0xFFBC; both reach the dispatcher as text.
    // Another command word's answer (117 gets 0xFF8A) is not a text reply.
    fake.set_answer_commands(true);
    const char setting[] = "LSCIR:3H";
    // sizeof - 1 leaves out the string's terminating null.
    const auto set_cmd = lh_make_crc_frame(S_PACK, 42, setting, sizeof(setting) - 1);
    ASSERT_TRUE(rx->SendCmd(reinterpret_cast<const char *>(set_cmd.data()), int(set_cmd.size())));
    ASSERT_TRUE(wait_until([&] { return probe.of_type(MSG_CMD_INFO).size() == 1; }));
    // The fake's "OK" reaches the dispatcher padded with two zero bytes.
    EXPECT_EQ(probe.of_type(MSG_CMD_INFO)[0].data, QByteArray("OK\0\0", 4));
    // Four bytes that are not a built frame are refused.
    EXPECT_FALSE(rx->SendCmd("xxxx", 4));

    const char other[] = "LGETPARH";
    const auto other_cmd = lh_make_crc_frame(117, 43, other, sizeof(other) - 1);
    ASSERT_TRUE(rx->SendCmd(reinterpret_cast<const char *>(other_cmd.data()), int(other_cmd.size())));
    const char action[] = "LSSFCH";
    const auto act_cmd = lh_make_crc_frame(C_PACK, 44, action, sizeof(action) - 1);
    ASSERT_TRUE(rx->SendCmd(reinterpret_cast<const char *>(act_cmd.data()), int(act_cmd.size())));
    // Only two text replies arrive: the setting's and the action's; the answer to 117 does not
    // count.
    ASSERT_TRUE(wait_until([&] { return probe.of_type(MSG_CMD_INFO).size() == 2; }));
    // All three commands reach the box in the order sent.
    const std::vector<Datagram> got = received_in_order();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, set_cmd);
    EXPECT_EQ(got[1].bytes, other_cmd);
    EXPECT_EQ(got[2].bytes, act_cmd);

    // 0xFFAD is not a text reply word and posts nothing. 0xFFAC's text arrives with a trailing
    // zero byte, 12 bytes in all.
    fake.send(FakeBox::reply(0xFFAD, 1, "ignored"));
    fake.send(FakeBox::reply(0xFFAC, 2, "CPUTmp:451,"));
    ASSERT_TRUE(wait_until([&] { return probe.of_type(MSG_CMD_INFO).size() == 3; }));
    EXPECT_EQ(probe.of_type(MSG_CMD_INFO)[2].data, QByteArray("CPUTmp:451,\0", 12));
}

TEST(FakeBoxAnswers, TextCommandsWithTheComplementOfTheirCommandWord)
{
    // Port 0 lets the system choose; fake.port() reports the port it got.
    FakeBox fake(0);
    ASSERT_TRUE(fake.ok());
    fake.set_answer_commands(true);
    FakePeer host("127.0.0.1");
    ASSERT_TRUE(host.ok());
    host.start();
    const struct {
        uint16_t cmd;
        uint16_t answer;
    } cases[] = {{S_PACK, 0xFFAC}, {C_PACK, 0xFFBC}, {QUERY_PACK, 0xB8AC}, {117, 0xFF8A}};
    uint16_t seq = 7;
    for (const auto &c : cases) {
        host.clear_received();
        // The sequence number changes per case, and each answer must echo it.
        const auto req = lh_make_crc_frame(c.cmd, seq, "LSSFCH", 6);
        host.send_to(fake.ip(), fake.port(), req);
        ASSERT_TRUE(host.wait_for(1, 30000)) << c.cmd;
        const std::vector<uint8_t> r = host.received()[0].bytes;
        EXPECT_EQ(r, FakeBox::reply(c.answer, seq, "OK")) << c.cmd;
        ++seq;
    }
}

TEST_F(BoxSession, ZoneMonitorDatagramsArePostedWhole)
{
    auto list = FakeBox::lmsg(514, 0);
    // A 514-byte posting with byte 5 changed must still be posted byte for byte.
    list[5] = 0x11;
    fake.send(list);
    // Read from its first byte, a 308-byte posting has the zone id "S": it is still posted
    // whole, and the readers' decoder refuses it.
    fake.send(FakeBox::lmsg(308, 0));
    fake.send(FakeBox::lmsg(20, 3));
    ASSERT_TRUE(wait_until([&] { return probe.of_type(MSG_ZONE_MONITOR).size() == 3; }));
    ASSERT_TRUE(stopReceiver());
    const auto posted = probe.of_type(MSG_ZONE_MONITOR);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].data, bytes(list));
    EXPECT_EQ(posted[1].data, bytes(FakeBox::lmsg(308, 0)));
    // The decoder refuses it, yet it was posted whole.
    EXPECT_FALSE(zone_alarm_decode(reinterpret_cast<const uint8_t *>(posted[1].data.constData()),
                                   size_t(posted[1].data.size()), nullptr));
    EXPECT_EQ(posted[2].data, bytes(FakeBox::lmsg(20, 3)));
}

TEST_F(BoxSession, MalformedDatagramsThroughTheSocket)
{
    LhabSpec lying = points_spec({{1, 1, 1, 1}}, 0);
    // Announces 255 points but carries one. The receiver reads only that one whole point into the
    // open frame.
    lying.announced = 255;
    auto cut = make_lhab(points_spec({}, 2));
    // One byte short of the 54-byte header.
    cut.resize(53);
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {'L'}, {'L', 'H', 0xBC}, cut, make_lhab(lying), std::vector<uint8_t>(9000, 'L'), // more than the loop reads
    };
    for (const auto &d : bad)
        fake.send(d);
    fake.send(make_lhab(points_spec({{2, 2, 2, 2}}, 2)));
    ASSERT_TRUE(wait_until([&] { return probe.frames.size() == 1; }));
    EXPECT_EQ(probe.frames[0].size(), 2u) << "the lying datagram's one point, then the last one";
    // None of the malformed datagrams produced a sig_data post.
    EXPECT_TRUE(probe.data.empty());
}

TEST_F(BoxSession, UnansweredCommandIsSentFourTimesAbout1500msApart)
{
    const QByteArray payload("abcde");
    // Every send, the first and each re-send, must equal this frame.
    const auto frame = lh_make_crc_frame(0x1234, 77, payload.constData(), 5);
    const qint64 t0 = clock.load();
    // false marks it as not a repeat, so it is queued (BoxQueue shows a repeat never is).
    rx->send_cmd_net(0x1234, 77, 5, payload, false);
    ASSERT_EQ(rx->pendingCommands().size(), 1u);

    struct Step {
        qint64 at;
        size_t sends;  // datagrams at the box afterwards
        size_t queued; // entries left
    } steps[] = {
        {200, 1, 1},  {1500, 1, 1},                             // not yet more than 1500 ms
        {1501, 2, 1}, {2800, 2, 1}, {3002, 3, 1}, {4503, 4, 0}, // the fourth send drops it
        {6004, 4, 0}, {9000, 4, 0},
    };
    std::vector<Datagram> got = received_in_order();
    for (const Step &s : steps) {
        // cmdReissued compares each pending entry's send time with this clock, and
        // received_in_order gathers what that call sent.
        clock = t0 + s.at;
        rx->cmdReissued();
        const auto more = received_in_order();
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(got.size(), s.sends) << s.at;
        EXPECT_EQ(rx->pendingCommands().size(), s.queued) << s.at;
    }
    ASSERT_EQ(got.size(), 4u);
    for (const Datagram &d : got)
        EXPECT_EQ(d.bytes, frame);
}

TEST_F(BoxSession, AcknowledgedCommandIsNotSentAgain)
{
    rx->send_cmd_net(0x1234, 78, 4, QByteArray("abcd"), false);
    rx->send_cmd_net(0x1234, 79, 4, QByteArray("efgh"), false);
    // The sequence number matches, but the entry is removed only when the magic is LH_MAGIC.
    rx->CmdRecv(0x1111, 78); // wrong magic: not this one
    ASSERT_EQ(rx->pendingCommands().size(), 2u);
    rx->CmdRecv(LH_MAGIC, 78);
    const auto left = rx->pendingCommands();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sn, 79);
    rx->CmdRecv(LH_MAGIC, 79);
    EXPECT_TRUE(rx->pendingCommands().empty());
    // With the queue empty, a pass 2000 ms later resends nothing, leaving the two original sends.
    clock = clock.load() + 2000;
    rx->cmdReissued();
    EXPECT_EQ(received_in_order().size(), 2u) << "only the first sends";
}

TEST_F(BoxSession, ResendTimingHoldsAcrossTheWrapOfTheTruncatedClock)
{
    // The 32-bit send time turns negative between the two readings.
    clock = (qint64(1) << 40) + 0x7FFFFF00;
    rx->send_cmd_net(0x1234, 5, 4, QByteArray("wrap"), false);
    clock = (qint64(1) << 40) + 0x80000100; // 512 ms later
    rx->cmdReissued();
    EXPECT_EQ(rx->pendingCommands()[0].count, 1);
    clock = (qint64(1) << 40) + 0x80000600; // 1792 ms after the send
    rx->cmdReissued();
    EXPECT_EQ(rx->pendingCommands()[0].count, 2);
    EXPECT_EQ(received_in_order().size(), 2u);
}

TEST_F(BoxSession, ZoneCommandWaitsForTheNextDatagramFromTheBox)
{
    zones table{};
    table.count = 1;
    table.shapes[0].kind = 2;
    table.shapes[0].zone_id = 3;
    table.shapes[0].param[0] = 1000;
    // The request and its table are stored until a datagram from the box arrives.
    rx->recv_zoneCmd(10, table);
    EXPECT_EQ(rx->pendingZoneCommand(), 10);
    const zones stored = rx->storedZoneTable();
    EXPECT_EQ(stored.count, 1);
    EXPECT_EQ(stored.shapes[0].zone_id, 3);
    rx->recv_zoneCmd(11, table); // the newer request wins
    // Nothing from the box yet: the request waits (the reply below is what releases it).
    EXPECT_EQ(rx->pendingZoneCommand(), 11);
    fake.send(FakeBox::reply(0xFFBC, 1, "OK"));
    // Any datagram from the box releases the waiting request; the same reply also reaches the
    // dispatcher as text.
    ASSERT_TRUE(wait_until([&] { return rx->pendingZoneCommand() == 0; }));
    ASSERT_TRUE(wait_until([&] { return probe.of_type(MSG_CMD_INFO).size() == 1; }));
}

TEST(BoxQueue, ZoneCommandsReplaceEachOther)
{
    // Never initialised or started, so only the queue logic runs.
    RecvBoxDataProc rx; // no socket: the queue alone
    rx.setClock([] { return qint64(1000); });
    rx.send_cmd_net(0x0101, 1, 4, QByteArray("aaaa"), false);
    rx.send_cmd_net(RecvBoxDataProc::kZoneWrite, 2, 4, QByteArray("bbbb"), false);
    rx.send_cmd_net(0x0102, 3, 4, QByteArray("cccc"), false);
    rx.send_cmd_net(RecvBoxDataProc::kZoneRead, 4, 4, QByteArray("dddd"), false);
    rx.send_cmd_net(0x0103, 5, 4, QByteArray("eeee"), true); // a repeat is never queued
    auto q = rx.pendingCommands();
    // The zone write (sn 2) was replaced by the later zone read in the same position. So at most
    // one zone request is queued, and the read keeps its own sn, payload, magic, count 1 and clock
    // time 1000.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].cmd, 0x0101);
    EXPECT_EQ(q[1].cmd, RecvBoxDataProc::kZoneRead);
    EXPECT_EQ(q[1].sn, 4);
    EXPECT_EQ(std::memcmp(q[1].payload, "dddd", 4), 0);
    EXPECT_EQ(q[1].magic, LH_MAGIC);
    EXPECT_EQ(q[1].count, 1);
    EXPECT_EQ(q[1].sendTime, 1000);
    EXPECT_EQ(q[2].cmd, 0x0102);

    // An accepted zone reply clears the zone requests only.
    rx.CmdRecv(LH_MAGIC, 0xFFFF);
    q = rx.pendingCommands();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].cmd, 0x0101);
    EXPECT_EQ(q[1].cmd, 0x0102);

    // Payloads beyond 1024 bytes, or beyond what the buffer holds, are refused.
    rx.send_cmd_net(0x0104, 6, 1025, QByteArray(1025, 'x'), false);
    rx.send_cmd_net(0x0104, 7, 8, QByteArray("short"), false);
    rx.send_cmd_net(0x0104, 8, -1, QByteArray("short"), false);
    EXPECT_EQ(rx.pendingCommands().size(), 2u);
    rx.send_cmd_net(0x0104, 9, 1024, QByteArray(1024, 'y'), false);
    EXPECT_EQ(rx.pendingCommands().size(), 3u);
}

TEST(BoxReceiverStart, PortInUseIsReported)
{
    FakePeer holder("127.0.0.1");
    ASSERT_TRUE(holder.ok());
    RecvBoxDataProc rx;
    rx.setBindAddress("127.0.0.1");
    // The local port is already held, so start fails and the thread ends on its own, which lets
    // wait return.
    rx.init(holder.port(), "127.0.0.2", kBoxPort);
    ReceiverProbe probe;
    watch_box(probe, &rx);
    rx.start();
    ASSERT_TRUE(rx.wait(5000));
    drain_events();
    // The local port is named, with what holds it; the warning says the same.
    const std::string line = "open socket failed: local port " + std::to_string(holder.port())
                             + " is already in use; another program (or another copy of this one) may hold it";
    ASSERT_EQ(probe.data.size(), 1u);
    EXPECT_EQ(probe.data[0].type, MSG_ERROR);
    EXPECT_EQ(probe.data[0].text(), line);
    ASSERT_EQ(probe.bind_failures.size(), 1u);
    // The bind failure also reaches its own signal with the same text.
    EXPECT_EQ(probe.bind_failures[0].toStdString(), line);
    // A session that never ran reports no disconnection when it is stopped.
    rx.stop();
    drain_events();
    EXPECT_EQ(probe.count(MSG_WARM, "Disconnect lidar connection successful"), 0);
    EXPECT_EQ(probe.data.size(), 1u);
}

TEST(BoxReceiverStop, EveryCallReportsTheDisconnection)
{
    RecvBoxDataProc rx;
    ReceiverProbe probe;
    watch_box(probe, &rx);
    // A receiver that was never started reports a disconnection on every stop call, here two.
    rx.stop();
    rx.stop();
    EXPECT_EQ(probe.count(MSG_WARM, "Disconnect lidar connection successful"), 2);
}

// ---- datagram handling, without sockets ----

namespace {

struct Direct : DirectReceiver<RecvBoxDataProc> {
    // The box signals are watched on the probe; feed hands each datagram straight to the receiver.
    Direct() { watch_box_signals(probe, &rx); }
};

} // namespace

TEST(BoxDecoding, ObjectRecordsAreKeyedById)
{
    Direct d;
    d.rx.SetShowObjects(true);
    d.feed(make_lhab(object_spec(5, 1, 2, 3, 0xA6, 0xA7, 0)));
    d.feed(make_lhab(object_spec(5, 4, 5, 6, 0xB6, 0xB7, 0))); // same id: replaces
    d.feed(make_lhab(object_spec(9, 7, 8, 9, 0xC6, 0xC7, 2))); // new id, frame end
    ASSERT_EQ(d.probe.frames.size(), 1u);
    const auto &objs = d.probe.frames[0];
    ASSERT_EQ(objs.size(), 2u);
    // Copied into locals because the points are packed.
    const float x0 = objs[0].x, y0 = objs[0].y, z0 = objs[0].z, x1 = objs[1].x;
    EXPECT_EQ(x0, 4.0f);
    EXPECT_EQ(y0, 5.0f);
    EXPECT_EQ(z0, 6.0f);
    EXPECT_EQ(x1, 7.0f);
    const uint16_t in0 = objs[0].intensity;
    // The record keeps the replacing datagram's centre (4, 5, 6). Its bytes 12 and 13 hold 0 and
    // the id 5, so the intensity reads 5 * 256. Bytes 14 and 15 hold byte7 then byte6, and every
    // later byte is zero.
    EXPECT_EQ(in0, 5 * 256);
    const auto *raw = reinterpret_cast<const uint8_t *>(&objs[0]);
    EXPECT_EQ(raw[12], 0);
    EXPECT_EQ(raw[13], 5);
    EXPECT_EQ(raw[14], 0xB7);
    EXPECT_EQ(raw[15], 0xB6);
    for (size_t i = 16; i < sizeof(UserPointData); ++i)
        EXPECT_EQ(raw[i], 0) << i;
    EXPECT_EQ(box_object_id(objs[1]), 9);

    // With the objects flag off the same datagrams give their points.
    d.rx.SetShowObjects(false);
    d.feed(make_lhab(object_spec(5, 1, 2, 3, 0, 0, 0)));
    d.feed(make_lhab(object_spec(6, 1, 2, 3, 0, 0, 2)));
    ASSERT_EQ(d.probe.frames.size(), 2u);
    EXPECT_EQ(d.probe.frames[1].size(), 2u);
}

TEST(BoxDecoding, UploadTypeAndCacheClean)
{
    Direct d;
    // Two frame ends with upload type 0 post that type once; the type-2 datagram without a frame
    // end posts nothing. So a type is posted at a frame end only when it differs from the last one
    // posted.
    d.feed(make_lhab(points_spec({{1, 1, 1, 1}}, 2, 0)));
    d.feed(make_lhab(points_spec({{1, 1, 1, 1}}, 2, 0)));
    d.feed(make_lhab(points_spec({}, 0, 2)));
    EXPECT_EQ(d.probe.upload_types, (std::vector<int>{0})) << "the first frame end always posts";

    // Object upload: two objects, then a frame end with no points and a zero clean word.
    d.rx.SetShowObjects(true);
    d.feed(make_lhab(object_spec(1, 1, 1, 1, 0, 0, 0)));
    d.feed(make_lhab(object_spec(2, 2, 2, 2, 0, 0, 0)));
    LhabSpec end;
    end.upload_type = BOX_UPLOAD_OBJECTS;
    end.frame_flag = 2;
    // Frame end with no points and a zero clean word: the cache is cleaned once, and the two
    // collected objects are posted.
    d.feed(make_lhab(end));
    EXPECT_EQ(d.probe.cache_cleans, 1);
    ASSERT_EQ(d.probe.frames.size(), 3u);
    EXPECT_EQ(d.probe.frames[2].size(), 2u) << "what the frame collected before the clean";
    EXPECT_EQ(d.probe.upload_types, (std::vector<int>{0, 2}));

    // A nonzero clean word triggers no clean, and with the same upload type nothing is posted. The
    // frame is empty because the objects went out with the previous frame.
    end.clean_word = 1; // not a clean
    d.feed(make_lhab(end));
    EXPECT_EQ(d.probe.cache_cleans, 1);
    EXPECT_EQ(d.probe.upload_types, (std::vector<int>{0, 2}));
    ASSERT_EQ(d.probe.frames.size(), 4u);
    EXPECT_TRUE(d.probe.frames[3].empty());
}

TEST(BoxDecoding, MalformedDatagrams)
{
    // Writes a header announcing n points, then truncates or zero-pads to the given size.
    auto lhab_cut = [](size_t size, uint8_t n, uint8_t flag) {
        LhabSpec s;
        s.frame_flag = flag;
        s.announced = n;
        auto d = make_lhab(s);
        d.resize(size, 0);
        return d;
    };
    // Traced: 54 bytes with flag 2 and count 255 gives one empty frame. 54 + 13 * 2 + 12 bytes
    // with count 200 holds two whole 13-byte points, so the frame has 2; the remaining 12 bytes
    // are not read. The cut text reply still posts the 'z' bytes it carries, while the cut zone
    // replies post nothing.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        std::vector<size_t> frames;    // sizes of the frames posted
        std::vector<QByteArray> posts; // sig_data payloads
    } cases[] = {
        {"LHAB header minus one", lhab_cut(53, 255, 2), {}, {}},
        {"LHAB magic only", lhab_cut(4, 0, 0), {}, {}},
        {"LHAB huge count, header only", lhab_cut(54, 255, 2), {0}, {}},
        {"LHAB count beyond the bytes", lhab_cut(54 + 13 * 2 + 12, 200, 2), {2}, {}},
        {"one byte", {'L'}, {}, {}},
        {"LH header cut", make_cut_lh_frame(0xFFAC, 4, 7, 'z'), {}, {}},
        {"reply, length beyond the datagram", make_cut_lh_frame(0xFFBC, 0xFFFF, 11, 'z'), {}, {QByteArray("zzz")}},
        {"zone read reply, cut", make_cut_lh_frame(0xA5B8, 0xFFFF, 8, 'z'), {}, {}},
        {"zone write reply, cut", make_cut_lh_frame(0xA5AC, 0xFFFF, 9, 'z'), {}, {}},
        {"LMS", {'L', 'M', 'S'}, {}, {}},
    };
    for (const Case &c : cases) {
        // A fresh receiver per case, so no partial frame carries over between cases.
        Direct d;
        d.feed(c.bytes);
        std::vector<size_t> frames;
        for (const auto &f : d.probe.frames)
            frames.push_back(f.size());
        EXPECT_EQ(frames, c.frames) << c.name;
        std::vector<QByteArray> posts;
        for (const Posted &p : d.probe.data)
            posts.push_back(p.data);
        EXPECT_EQ(posts, c.posts) << c.name;
    }
}

// The zone table written to a box and read back through the real receiver: the engine's
// requests go out through the re-send queue, the box's replies come back into the engine.
TEST(BoxZones, WriteAndReadBackThroughTheReceiver)
{
    FakeBox box(kBoxPort);
    ASSERT_TRUE(box.ok()) << "port 6002 on 127.0.0.2";
    // The fake keeps a zone store and answers the zone frames written to or read from it.
    box.set_answer_zones(true);
    RecvBoxDataProc rx;
    rx.setBindAddress("127.0.0.1");
    rx.init(kBoxPort, "127.0.0.2", kBoxPort);
    std::vector<std::pair<int, QString>> progress;
    std::vector<zones> tables;
    QObject ctx;
    QObject::connect(&rx, &RecvBoxDataProc::sig_progress, &ctx,
                     [&](int rate, QString, QString info) { progress.emplace_back(rate, info); });
    QObject::connect(&rx, &RecvBoxDataProc::sig_zoneData, &ctx, [&](zones z) { tables.push_back(z); });
    rx.start();
    ASSERT_TRUE(box.peer().wait_for(1, 30000)) << "hello";
    // Sent from the box's address to the receiver's port; the content does not matter, only that a
    // datagram came from the box.
    auto heard_from_box = [&] { box.peer().send_to("127.0.0.1", kBoxPort, {'p', 'i', 'n', 'g'}); };

    zones table;
    table.shapes[table.count++] = ZONEALARM::make_default_shape(ZONEALARM::ZONE_SECTOR, 5, 2);
    table.shapes[table.count++] = ZONEALARM::make_default_shape(ZONEALARM::ZONE_ELLIPSE, 9, 1);
    rx.recv_zoneCmd(10, table);
    EXPECT_EQ(rx.pendingZoneCommand(), 10);
    heard_from_box(); // a zone command starts with the next datagram from the box
    // The box saw one erase and PIECES + 2 writes. From DEF_OFFSET on, its store matches the image
    // a reference ZoneAlarm builds from the same table.
    ASSERT_TRUE(wait_until([&] { return box.good_reload_count() == 1; }, 20000));
    ASSERT_TRUE(wait_until([&] { return !progress.empty() && progress.back().first == 100; }));
    EXPECT_EQ(box.erase_count(), 1);
    EXPECT_EQ(box.write_offsets().size(), size_t(ZONEALARM::ZoneAlarm::PIECES + 2));
    ZONEALARM::ZoneAlarm reference;
    reference.buildZoneImage(table);
    const std::vector<uint8_t> store = box.zone_store();
    ASSERT_EQ(store.size(), size_t(ZONEALARM::ZoneAlarm::IMAGE_SIZE));
    EXPECT_TRUE(std::equal(store.begin() + ZONEALARM::ZoneAlarm::DEF_OFFSET, store.end(),
                           reference.getZoneImage() + ZONEALARM::ZoneAlarm::DEF_OFFSET));
    EXPECT_TRUE(wait_until([&] { return rx.pendingCommands().empty(); }))
        << "the box's answer clears the queued zone frames";

    progress.clear();
    // Request 11 with an empty table; the table read back from the box arrives through
    // sig_zoneData.
    rx.recv_zoneCmd(11, zones());
    heard_from_box();
    ASSERT_TRUE(wait_until([&] { return tables.size() == 1; }, 20000));
    EXPECT_EQ(box.read_offsets().size(), size_t(ZONEALARM::ZoneAlarm::PIECES + 1));
    const zones &back = tables[0];
    ASSERT_EQ(back.count, 2);
    // Kind, zone id, area and all four parameters of both shapes survive the round trip.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.shapes[i].kind, table.shapes[i].kind);
        EXPECT_EQ(int(back.shapes[i].zone_id), int(table.shapes[i].zone_id));
        EXPECT_EQ(int(back.shapes[i].area), int(table.shapes[i].area));
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(back.shapes[i].param[j], table.shapes[i].param[j]);
    }
    ASSERT_TRUE(wait_until([&] { return !progress.empty() && progress.back().first == 100; }));

    rx.stop();
    ASSERT_TRUE(rx.wait(5000));
    drain_events();
}
