// The life of a live session that every family's receiver shares, with a family of the test's
// own on loopback: the receiver binds 127.0.0.1, the device sends from 127.0.0.2 and a stranger
// from 127.0.0.3. Which hooks run and when, the started line, the receive-buffer notice, the
// family's finish before the disconnection line, the silence of a session whose ports are held
// elsewhere, and what the two flags of the box's session change. The shared command send, as
// each real family's receiver applies its own rule, against a fake device on 127.0.0.2.

#include "datagramreceiver.h"
#include "fakepeer.h"
#include "receivernotices.h"
#include "receiverprobe.h"
#include "recvboxdataproc.h"
#include "recvdataproc.h"
#include "recvdataproc2.h"
#include "recvdataproc3.h"
#include "sockethelpers.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kFakeType = 77; // the lidar type the fake family's frames carry

std::vector<uint8_t> bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A device family of the test's: it listens on the ports it is given, says in the log what each
// hook saw, and records the hooks in the order they ran. A datagram "bad" raises five paced
// lines at once; the finish sends the frame still on its way.
class FakeFamily final : public DatagramReceiver {
public:
    struct Shape {
        std::vector<int> ports;    // the local ports, in order
        bool postsRunState = true; // false, as the box's session
        bool rearmsOnRun = true;   // false, as the box's session
        int largestRecvBuffer = UDP_RECV_BUFFER;
        int shrinkBufferTo = 0; // the receive buffer socket 0 is given before the session starts
    };

    FakeFamily(Shape shape, int device_port) : shape_(std::move(shape)) { loop().setDevice("127.0.0.2", device_port); }

    // As every family's: the loop's hooks never run on a half-destroyed family.
    ~FakeFamily() override { endRun(); }

    bool SendCmd(const char *cmd, int len) override { return loop().sendTo(0, cmd, size_t(len)); }

    using DatagramReceiver::refused;

    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    int turns() const { return turns_.load(); }

protected:
    std::vector<Listen> sockets() const override
    {
        std::vector<Listen> out;
        for (size_t i = 0; i < shape_.ports.size(); ++i)
            out.push_back({shape_.ports[i], QString("fake socket %1 failed").arg(i), 2048});
        return out;
    }
    void starting() override
    {
        record("starting");
        if (shape_.shrinkBufferTo > 0) {
            const int size = shape_.shrinkBufferTo;
            setsockopt(loop().socket(0), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        postText(MSG_LOG, "starting");
    }
    void datagram(int socket, const uint8_t *data, size_t size) override
    {
        const std::string text(data, data + size);
        record("datagram " + std::to_string(socket) + " " + text);
        postText(MSG_LOG, QString("datagram %1: %2").arg(socket).arg(QString::fromStdString(text)));
        if (text == "bad")
            for (int i = 0; i < 5; ++i)
                notices().offer(0, MSG_ERROR, [] { return QString("bad datagram"); });
    }
    void between() override { turns_.fetch_add(1); }
    void finish() override
    {
        record(loop().socket(0) != INVALID_SOCK ? "finish, sockets open" : "finish, sockets closed");
        emit sig_framedata(std::vector<UserPointData>(1), kFakeType);
        postText(MSG_LOG, "finish");
    }
    bool postsRunState() const override { return shape_.postsRunState; }
    bool rearmsOnRun() const override { return shape_.rearmsOnRun; }
    int largestRecvBuffer() const override { return shape_.largestRecvBuffer; }

private:
    void record(const std::string &call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }

    const Shape shape_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<int> turns_{0};
};

bool isBufferNotice(const Posted &p)
{
    return p.type == MSG_WARM && p.text().rfind("socket receive buffer is ", 0) == 0;
}

// The fake family against a device on 127.0.0.2.
class DatagramReceiverTest : public ReceiverFixture<FakeFamily> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.ok());
        device.start();
    }

    FakeFamily &make(FakeFamily::Shape shape)
    {
        FakeFamily &r = makeReceiver(std::move(shape), device.port());
        // Frames and lines in the one order the window takes them in.
        QObject::connect(&r, &SensorReceiver::sig_data, &probe, [this](int type, QByteArray d) {
            arrived.push_back(std::to_string(type) + " " + d.toStdString());
        });
        QObject::connect(&r, &SensorReceiver::sig_framedata, &probe,
                         [this](const std::vector<UserPointData> &, int type) {
                             arrived.push_back("frame " + std::to_string(type));
                         });
        return r;
    }
    // One port on 127.0.0.1 for each socket of a session (kept in `local`).
    FakeFamily::Shape ports(int count)
    {
        FakeFamily::Shape s;
        local.clear();
        for (int i = 0; i < count; ++i)
            local.push_back(free_udp_port());
        s.ports = local;
        return s;
    }
    // Started, and everything run() says before its loop has arrived: nothing is on its way.
    bool startAndSettle()
    {
        if (!startAndWaitStarted(kWaitMs))
            return false;
        const bool turned = wait_until([&] { return rx->turns() >= 1; }, kWaitMs);
        drain_events();
        return turned;
    }
    // Started where it does not say so: once its loop has turned, everything before it has
    // arrived.
    bool startQuietAndSettle()
    {
        rx->start();
        const bool turned = wait_until([&] { return rx->turns() >= 1; }, kWaitMs);
        drain_events();
        return turned;
    }
    // What was posted, as "type text", the buffer notice left out (this machine's limit decides
    // whether there is one).
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const Posted &p : probe.data)
            if (!isBufferNotice(p))
                out.push_back(std::to_string(p.type) + " " + p.text());
        return out;
    }
    // Waits until the family has been handed `call`.
    bool handled(const std::string &call)
    {
        return wait_until(
            [&] {
                const auto c = rx->calls();
                return std::find(c.begin(), c.end(), call) != c.end();
            },
            kWaitMs);
    }

    FakePeer device{"127.0.0.2"};
    std::vector<int> local;
    std::vector<std::string> arrived;
};

} // namespace

TEST_F(DatagramReceiverTest, TheSessionStartsAfterItsFamilyIsReadyAndEndsAfterItsFinish)
{
    make(ports(2));
    ASSERT_TRUE(startAndSettle());
    EXPECT_EQ(lines(), (std::vector<std::string>{"22 starting", "6 "}))
        << "the family is ready before the session says it has started";

    // The device's datagrams reach the family with the socket they came on; a stranger's do not.
    FakePeer stranger("127.0.0.3");
    ASSERT_TRUE(stranger.ok());
    stranger.send_to("127.0.0.1", local[0], bytes("stranger"));
    device.send_to("127.0.0.1", local[0], bytes("one"));
    ASSERT_TRUE(handled("datagram 0 one"));
    stranger.send_to("127.0.0.1", local[1], bytes("stranger"));
    device.send_to("127.0.0.1", local[1], bytes("two"));
    ASSERT_TRUE(handled("datagram 1 two"));
    ASSERT_TRUE(wait_until([&] { return probe.count(MSG_LOG, "datagram 1: two") == 1; }, kWaitMs));

    ASSERT_TRUE(stopReceiver());
    EXPECT_EQ(rx->calls(),
              (std::vector<std::string>{"starting", "datagram 0 one", "datagram 1 two", "finish, sockets open"}));
    EXPECT_GE(rx->turns(), 2);
    // The frame the finish sent and its line arrive before the disconnection line, which comes
    // last.
    EXPECT_EQ(lines(), (std::vector<std::string>{"22 starting", "6 ", "22 datagram 0: one", "22 datagram 1: two",
                                                 "22 finish", "4 lidar disconnect ok"}));
    ASSERT_GE(arrived.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(arrived.end() - 3, arrived.end()),
              (std::vector<std::string>{"frame 77", "22 finish", "4 lidar disconnect ok"}));
    EXPECT_FALSE(rx->refused());
    EXPECT_FALSE(rx->SendCmd("LH", 2)) << "no socket once the session has ended";
}

// A session granted less receive buffer than it asked for says so once, right after its started
// line: what it was granted, what it asked, and the limit that would give the family the largest
// buffer it asks for anywhere.
TEST_F(DatagramReceiverTest, TheBufferNoticeNamesWhatWasGrantedAndTheLargestBufferTheFamilyAsks)
{
    const char *prefix = "socket receive buffer is 65536 bytes, 1048576 asked: packets may be lost at high rates; "
                         "raise the limit with: sysctl -w net.core.rmem_max=";
    const struct {
        const char *name;
        int shrink;
        int largest;
        std::string notice; // empty: none
    } cases[] = {
        {"granted what it asked", 0, UDP_RECV_BUFFER, ""},
        {"granted less", 65536, UDP_RECV_BUFFER, std::string(prefix) + "1048576"},
        {"granted less, a larger buffer elsewhere", 65536, UDP_UPLOAD_RECV_BUFFER, std::string(prefix) + "10485760"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe.clear();
        FakeFamily::Shape shape = ports(1);
        shape.shrinkBufferTo = c.shrink;
        shape.largestRecvBuffer = c.largest;
        make(shape);
        if (c.shrink == 0) {
            // Whether this machine grants a whole buffer is its limit's business.
            const int sock = udp_open(0, false, "127.0.0.1");
            const bool whole = udp_recv_buffer_granted(sock) >= UDP_RECV_BUFFER;
            udp_close(sock);
            if (!whole)
                continue;
        }
        ASSERT_TRUE(startAndSettle());
        ASSERT_TRUE(stopReceiver());
        std::vector<std::string> said;
        for (const Posted &p : probe.data)
            said.push_back(std::to_string(p.type) + " " + p.text());
        std::vector<std::string> expected = {"22 starting", "6 "};
        if (!c.notice.empty())
            expected.push_back("2 " + c.notice);
        expected.insert(expected.end(), {"22 finish", "4 lidar disconnect ok"});
        EXPECT_EQ(said, expected);
    }
}

// The lines a datagram raised and the pace held back are said when the session ends, before the
// disconnection line: none is lost with the session.
TEST_F(DatagramReceiverTest, PacedLinesStillWaitingAreSaidBeforeTheDisconnection)
{
    make(ports(1));
    ASSERT_TRUE(startAndSettle());
    device.send_to("127.0.0.1", local[0], bytes("bad"));
    ASSERT_TRUE(handled("datagram 0 bad"));
    ASSERT_TRUE(stopReceiver());
    int times = 0;
    size_t lastBad = 0;
    const std::vector<std::string> said = lines();
    for (size_t i = 0; i < said.size(); ++i) {
        if (said[i] == "3 bad datagram") {
            times += 1;
            lastBad = i;
        } else if (said[i] == "3 bad datagram (came 2 times)") {
            times += 2;
            lastBad = i;
        }
    }
    EXPECT_EQ(times, 5) << "three at once, the other two counted";
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "4 lidar disconnect ok");
    EXPECT_LT(lastBad, said.size() - 1);
}

// A port another program holds: the session names every port it could not have, in order, in
// the log and in one warning, and says nothing else, whatever its flags. No hook of the family
// runs, and a stop afterwards says nothing either.
TEST_F(DatagramReceiverTest, ASessionThatCouldNotBindSaysOnlyWhichPorts)
{
    const struct {
        const char *name;
        std::vector<bool> held; // per socket
        bool postsRunState;
        bool rearmsOnRun;
    } cases[] = {
        {"its only port", {true}, true, true},
        {"the second of two", {false, true}, true, true},
        {"both of two", {true, true}, true, true},
        {"the box's flags", {true}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe.clear();
        arrived.clear();
        FakeFamily::Shape shape = ports(int(c.held.size()));
        shape.postsRunState = c.postsRunState;
        shape.rearmsOnRun = c.rearmsOnRun;
        std::vector<int> holders;
        QStringList refusals;
        for (size_t i = 0; i < c.held.size(); ++i) {
            if (!c.held[i])
                continue;
            holders.push_back(udp_open(local[i], false, "127.0.0.1"));
            ASSERT_NE(holders.back(), INVALID_SOCK);
            refusals << QString("fake socket %1 failed: local port %2 is already in use; another program (or "
                                "another copy of this one) may hold it")
                            .arg(i)
                            .arg(local[i]);
        }
        make(shape);
        rx->start();
        ASSERT_TRUE(rx->wait(kWaitMs)) << "the session ends by itself";
        drain_events();
        for (int h : holders)
            udp_close(h);

        EXPECT_TRUE(rx->refused());
        QStringList logged;
        for (const Posted &p : probe.data) {
            EXPECT_EQ(p.type, MSG_ERROR) << p.text();
            logged << QString::fromStdString(p.text());
        }
        EXPECT_EQ(logged, refusals);
        ASSERT_EQ(probe.bind_failures.size(), 1u);
        EXPECT_EQ(probe.bind_failures[0], refusals.join('\n'));
        EXPECT_TRUE(rx->calls().empty()) << "no hook of a session that never ran";
        EXPECT_EQ(rx->turns(), 0);
        EXPECT_TRUE(probe.frames.empty());

        ASSERT_TRUE(stopReceiver());
        EXPECT_EQ(probe.data.size(), size_t(refusals.size())) << "a stop says nothing of it";
        EXPECT_FALSE(rx->SendCmd("LH", 2));
        rx.reset();
    }
}

// The box's session differs in two flags. Without the run state it says neither its start nor
// its end (its stop says the disconnection itself). A stop asked before the thread ran holds
// for every session: it ends as soon as it has begun, its finish run. Started again after a
// stopped run, a session goes on until the next stop; without the rearm (the box's), it stays
// stopped and ends at once again.
TEST_F(DatagramReceiverTest, TheTwoFlagsOfTheBoxsSession)
{
    const struct {
        const char *name;
        bool postsRunState;
        bool rearmsOnRun;
        std::vector<std::string> said;
    } cases[] = {
        {"a sensor's session",
         true,
         true,
         {"22 starting", "6 ", "22 finish", "4 lidar disconnect ok", "22 starting", "6 ", "22 datagram 0: again",
          "22 finish", "4 lidar disconnect ok"}},
        {"without the run state",
         false,
         true,
         {"22 starting", "22 finish", "22 starting", "22 datagram 0: again", "22 finish"}},
        {"without the rearm",
         true,
         false,
         {"22 starting", "6 ", "22 finish", "4 lidar disconnect ok", "22 starting", "6 ", "22 finish",
          "4 lidar disconnect ok"}},
        {"the box's session", false, false, {"22 starting", "22 finish", "22 starting", "22 finish"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe.clear();
        FakeFamily::Shape shape = ports(1);
        shape.postsRunState = c.postsRunState;
        shape.rearmsOnRun = c.rearmsOnRun;
        make(shape);
        rx->stop(); // before the thread runs: it holds
        rx->start();
        ASSERT_TRUE(rx->wait(kWaitMs)) << "the stop held: the session ends by itself";
        drain_events();
        EXPECT_EQ(rx->calls(), (std::vector<std::string>{"starting", "finish, sockets open"}));

        if (c.rearmsOnRun) {
            // Started again: the session runs and takes the device's datagrams until the next stop.
            ASSERT_TRUE(startQuietAndSettle());
            device.send_to("127.0.0.1", local[0], bytes("again"));
            ASSERT_TRUE(handled("datagram 0 again"));
            EXPECT_TRUE(rx->isRunning());
            ASSERT_TRUE(stopReceiver());
            EXPECT_EQ(rx->calls(), (std::vector<std::string>{"starting", "finish, sockets open", "starting",
                                                             "datagram 0 again", "finish, sockets open"}));
        } else {
            rx->start();
            ASSERT_TRUE(rx->wait(kWaitMs)) << "once stopped, it stays stopped";
            drain_events();
            EXPECT_EQ(rx->calls(), (std::vector<std::string>{"starting", "finish, sockets open", "starting",
                                                             "finish, sockets open"}));
        }
        EXPECT_FALSE(rx->refused());
        EXPECT_EQ(lines(), c.said);
        rx.reset();
    }
}

namespace {

// A real family's receiver bound to 127.0.0.1, its device at 127.0.0.2:devicePort.
struct RealSession {
    std::unique_ptr<DatagramReceiver> receiver;
    std::vector<int> ports; // the local ports of its sockets, in their order
};

// Each family's rule for the commands its page sends.
struct SendRule {
    const char *name;
    std::function<RealSession(int devicePort)> make;
    int socket;        // the socket the commands leave from (its place among the ports)
    int shortest;      // bytes of the shortest command that goes out
    bool countsClosed; // a command while the session is closed counts as sent
};

const SendRule kSendRules[] = {
    {"Fenk-U",
     [](int devicePort) {
         const int host = free_udp_port();
         auto r = std::make_unique<RecvDataProc>();
         r->init("127.0.0.2", devicePort, host);
         return RealSession{std::move(r), {host}};
     },
     0, 1, true},
    // The command socket takes the device's listen port's number on this side too.
    {"Raxo",
     [](int devicePort) {
         const int data = free_udp_port();
         auto r = std::make_unique<RecvDataProc2>();
         r->init(data, "127.0.0.2", devicePort);
         return RealSession{std::move(r), {data, devicePort}};
     },
     1, 1, false},
    {"Vimo-E",
     [](int devicePort) {
         const int local = free_udp_port();
         auto r = std::make_unique<RecvDataProc3>();
         r->init(local, "127.0.0.2", devicePort);
         return RealSession{std::move(r), {local}};
     },
     0, 2, false},
    {"box",
     [](int devicePort) {
         const int local = free_udp_port();
         auto r = std::make_unique<RecvBoxDataProc>();
         r->init(local, "127.0.0.2", devicePort);
         return RealSession{std::move(r), {local}};
     },
     0, 2, true},
};

bool send(DatagramReceiver &r, const std::string &cmd)
{
    return r.SendCmd(cmd.data(), int(cmd.size()));
}

} // namespace

// The send every family's page goes through, as each real receiver applies its family's rule:
// the commands leave from the family's command socket and reach the device unchanged; the
// shortest command goes out and one a byte shorter does not; a frame starting neither "L" nor
// "?H" is refused and said on the console; and a command while the session is closed (before
// its start, after its end) counts as sent or not as the family's page expects, while nothing
// goes out.
TEST(FamilySendRules, EachFamilySendsAsItsRuleSays)
{
    const std::string unknown = "QQ?!";
    for (const SendRule &rule : kSendRules) {
        SCOPED_TRACE(rule.name);
        const int devicePort = free_udp_port();
        FakePeer device("127.0.0.2", devicePort);
        ASSERT_TRUE(device.ok());
        device.start();
        RealSession session = rule.make(devicePort);
        DatagramReceiver &r = *session.receiver;
        r.setBindAddress("127.0.0.1");

        const std::string whole = std::string("LH") + rule.name;
        const std::string shortest = whole.substr(0, size_t(rule.shortest));
        const std::string byteH = std::string("xH") + rule.name; // allowed for its "H"
        EXPECT_EQ(send(r, whole), rule.countsClosed) << "before the session's start";

        r.start();
        ASSERT_TRUE(wait_until([&] { return r.loopWaits() >= 1; }, kWaitMs)) << "the sockets are open";
        EXPECT_TRUE(send(r, whole));
        EXPECT_TRUE(send(r, shortest));
        if (rule.shortest > 1) {
            EXPECT_FALSE(send(r, whole.substr(0, size_t(rule.shortest - 1)))) << "one byte short";
        }
        EXPECT_FALSE(r.SendCmd(whole.data(), 0));
        testing::internal::CaptureStdout();
        const bool unknownSent = send(r, unknown);
        fflush(stdout);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(unknownSent);
        // One such line a second is said: the first family's is.
        if (&rule == &kSendRules[0]) {
            EXPECT_EQ(console, "unknown cmd:" + unknown + "\n");
        }
        EXPECT_TRUE(send(r, byteH));

        r.stop();
        ASSERT_TRUE(r.wait(kWaitMs));
        EXPECT_EQ(send(r, whole + " after"), rule.countsClosed) << "after the session's end";

        // What reached the device of the test's commands (the family's own greetings and syncs
        // aside), and from where.
        ASSERT_TRUE(device.sync(kWaitMs));
        std::vector<std::string> ours = {whole, shortest, unknown, byteH, whole + " after"};
        if (rule.shortest > 1)
            ours.push_back(whole.substr(0, size_t(rule.shortest - 1)));
        std::vector<std::string> arrived;
        for (const Datagram &d : device.received()) {
            const std::string text(d.bytes.begin(), d.bytes.end());
            if (std::find(ours.begin(), ours.end(), text) == ours.end())
                continue;
            arrived.push_back(text);
            EXPECT_EQ(d.from_ip, "127.0.0.1") << text;
            EXPECT_EQ(d.from_port, session.ports[size_t(rule.socket)]) << text << ": the command socket";
        }
        EXPECT_EQ(arrived, (std::vector<std::string>{whole, shortest, byteH}));
    }
}
