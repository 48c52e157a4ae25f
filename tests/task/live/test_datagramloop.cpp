// The receive loop under every live session, with a fake interpreter on loopback: the loop binds
// 127.0.0.1, the device sends from 127.0.0.2 and a stranger from 127.0.0.3. What reaches the
// interpreter, the words of a port it could not bind, which socket a datagram came on, the
// stop, the wake, and that a burst is read out batch after batch before the loop waits.

#include "bindnotice.h"
#include "datagramloop.h"
#include "fakepeer.h"
#include "receiverprobe.h"
#include "sockethelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

std::vector<uint8_t> bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// What an interpreter of a device family would be given, as (socket, text), and what the test
// wants done at each turn.
class FakeInterpreter : public DatagramLoop::Handler {
public:
    struct Got {
        int socket;
        std::string text;
        int turn;         // the turns ended before it
        std::string from; // the address it came from
    };

    void datagram(int socket, const uint8_t *data, size_t size, uint32_t source) override
    {
        char from[16];
        ipv4_to_text(source, from, sizeof from);
        std::lock_guard<std::mutex> lock(mutex_);
        got_.push_back({socket, std::string(data, data + size), turns_.load(), from});
        if (onDatagram)
            onDatagram();
    }
    void between() override
    {
        if (onBetween)
            onBetween();
        turns_.fetch_add(1);
    }

    std::vector<Got> got()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_.size();
    }
    int turns() const { return turns_.load(); }

    // On the loop's thread; set before it runs.
    std::function<void()> onDatagram;
    std::function<void()> onBetween;

private:
    std::mutex mutex_;
    std::vector<Got> got_;
    std::atomic<int> turns_{0};
};

// The loop's run() on a thread of its own, stopped and joined at the end.
class Running {
public:
    Running(DatagramLoop &loop, DatagramLoop::Handler &h, int idle_ms = DatagramLoop::kIdleWaitMs)
        : loop_(loop), thread_([this, &h, idle_ms] {
              loop_.run(h, idle_ms);
              ended_.store(true);
          })
    {
    }
    ~Running()
    {
        loop_.stop();
        thread_.join();
    }
    bool ended() const { return ended_.load(); }

private:
    DatagramLoop &loop_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

DatagramLoop::Listen listen(int port, const char *refusal = "open socket failed", size_t bytes = 2048)
{
    return DatagramLoop::Listen{port, refusal, bytes};
}

// The loop's device at 127.0.0.2 (the peer's port for sendTo), its sockets on 127.0.0.1.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.ok());
        device.start();
        loop.setDevice("127.0.0.2", device.port());
    }

    void open(std::vector<int> ports)
    {
        std::vector<DatagramLoop::Listen> listens;
        for (int p : ports)
            listens.push_back(listen(p));
        ASSERT_TRUE(loop.open("127.0.0.1", listens).isEmpty());
    }

    FakePeer device{"127.0.0.2"};
    DatagramLoop loop;
    FakeInterpreter interpreter;
};

} // namespace

// A stranger's datagrams never reach the interpreter, however many come among the device's;
// the device's come in order, an empty one as well.
TEST_F(LoopTest, OnlyTheDevicesDatagramsReachTheInterpreter)
{
    const int port = free_udp_port();
    open({port});
    Running running(loop, interpreter);
    FakePeer stranger("127.0.0.3");
    ASSERT_TRUE(stranger.ok());
    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        stranger.send_to("127.0.0.1", port, bytes("stranger " + std::to_string(i)));
        if (i % 4 == 0) {
            sent.push_back(i == 8 ? "" : "device " + std::to_string(i));
            device.send_to("127.0.0.1", port, bytes(sent.back()));
        }
    }
    // Everything sent has been read, and the turn that read the last of it is over.
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == sent.size(); }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return udp_receive_queue(port) == 0; }, kWaitMs));
    const int turns = interpreter.turns();
    loop.wake();
    ASSERT_TRUE(wait_until([&] { return interpreter.turns() > turns; }, kWaitMs));

    std::vector<std::string> got;
    for (const auto &g : interpreter.got()) {
        EXPECT_EQ(g.socket, 0);
        got.push_back(g.text);
    }
    EXPECT_EQ(got, sent);
}

// The device may change while the loop runs (the box the configurator chose): from then on only
// the new address's datagrams come through and sends go to it; a loop that hears every sender
// (the heartbeat group's) takes anyone's. Each datagram names the address it came from, not the
// device's of the moment.
TEST_F(LoopTest, TheDeviceMayChangeWhileTheLoopRuns)
{
    const int port = free_udp_port();
    open({port});
    Running running(loop, interpreter);
    FakePeer next("127.0.0.3");
    ASSERT_TRUE(next.ok());
    next.start();
    device.send_to("127.0.0.1", port, bytes("first"));
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == 1; }, kWaitMs));

    loop.setDevice("127.0.0.3", next.port());
    device.send_to("127.0.0.1", port, bytes("first, no longer the device"));
    next.send_to("127.0.0.1", port, bytes("next"));
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == 2; }, kWaitMs));
    EXPECT_EQ(interpreter.got()[1].text, "next") << "the old address's datagram, sent before, was dropped";
    ASSERT_TRUE(loop.sendTo(0, "to the next", 11));
    ASSERT_TRUE(next.wait_for(1, kWaitMs));
    const std::vector<uint8_t> sent = next.received()[0].bytes;
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "to the next");
    EXPECT_EQ(loop.deviceText(), QByteArray("127.0.0.3"));

    loop.hearEverySender();
    device.send_to("127.0.0.1", port, bytes("anyone"));
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == 3; }, kWaitMs));
    EXPECT_EQ(interpreter.got()[2].text, "anyone");
    std::vector<std::string> from;
    for (const auto &g : interpreter.got())
        from.push_back(g.from);
    EXPECT_EQ(from, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.2"}));
}

// A port another socket holds is named in the words the sessions use, with what holds it; the
// lines follow the order of the sockets, and a session that cannot have all of its ports keeps
// none of them.
TEST_F(LoopTest, APortTakenIsNamedAndNoSocketIsKept)
{
    struct Case {
        const char *name;
        bool first, second; // taken
    } cases[] = {{"first", true, false}, {"second", false, true}, {"both", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int ports[2] = {free_udp_port(), free_udp_port()};
        const bool taken[2] = {c.first, c.second};
        const char *refusals[2] = {"open data socket failed", "open cmd socket failed"};
        int holders[2] = {INVALID_SOCK, INVALID_SOCK};
        QStringList expected;
        for (int i = 0; i < 2; ++i) {
            if (!taken[i])
                continue;
            holders[i] = udp_open(ports[i], false, "127.0.0.1");
            ASSERT_NE(holders[i], INVALID_SOCK);
            expected << QString("%1: local port %2 is already in use; another program (or another "
                                "copy of this one) may hold it")
                            .arg(refusals[i])
                            .arg(ports[i]);
        }
        const int firstTaken = taken[0] ? 0 : 1;
        EXPECT_EQ(expected.first(), bind_failed_notice(refusals[firstTaken], ports[firstTaken], EADDRINUSE))
            << "bind_failed_notice's words";

        DatagramLoop refused;
        refused.setDevice("127.0.0.2", device.port());
        EXPECT_EQ(refused.open("127.0.0.1", {listen(ports[0], refusals[0]), listen(ports[1], refusals[1])}), expected);
        EXPECT_EQ(refused.socket(0), INVALID_SOCK);
        EXPECT_EQ(refused.socket(1), INVALID_SOCK);
        EXPECT_FALSE(refused.sendTo(0, "LH", 2)) << "nothing open to send on";
        for (int i = 0; i < 2; ++i) {
            udp_close(holders[i]);
            const int again = udp_open(ports[i], false, "127.0.0.1");
            EXPECT_NE(again, INVALID_SOCK) << "port " << i << " is not held by the refused loop";
            udp_close(again);
        }
    }
}

// Two sockets: each datagram names the socket it came on by its place in the list, and each
// socket sends from its own port.
TEST_F(LoopTest, DatagramsNameTheirSocketInTheOrderOfTheList)
{
    const int first = free_udp_port();
    const int second = free_udp_port();
    open({first, second});
    Running running(loop, interpreter);
    device.send_to("127.0.0.1", second, bytes("to the second"));
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == 1; }, kWaitMs));
    device.send_to("127.0.0.1", first, bytes("to the first"));
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == 2; }, kWaitMs));
    const auto got = interpreter.got();
    EXPECT_EQ(got[0].socket, 1);
    EXPECT_EQ(got[0].text, "to the second");
    EXPECT_EQ(got[1].socket, 0);
    EXPECT_EQ(got[1].text, "to the first");

    ASSERT_TRUE(loop.sendTo(1, "from the second", 15));
    ASSERT_TRUE(loop.sendTo(0, "from the first", 14));
    ASSERT_TRUE(device.wait_for(2, kWaitMs));
    const auto out = device.received();
    EXPECT_EQ(std::string(out[0].bytes.begin(), out[0].bytes.end()), "from the second");
    EXPECT_EQ(out[0].from_port, second);
    EXPECT_EQ(std::string(out[1].bytes.begin(), out[1].bytes.end()), "from the first");
    EXPECT_EQ(out[1].from_port, first);
}

// A stop ends a loop that waits without a time-out; one asked before the loop runs holds, until
// the loop is armed again; a socket closed from the loop's own turn ends it too, and nothing is
// sent on that socket any more.
TEST_F(LoopTest, StopAndAClosedSocketEndTheLoop)
{
    open({free_udp_port(), free_udp_port()});
    {
        Running running(loop, interpreter, -1);
        ASSERT_TRUE(wait_until([&] { return loop.waits() >= 1; }, kWaitMs));
        loop.stop();
        EXPECT_TRUE(wait_until([&] { return running.ended(); }, kWaitMs));
    }
    {
        Running running(loop, interpreter, -1);
        EXPECT_TRUE(wait_until([&] { return running.ended(); }, kWaitMs)) << "the stop holds";
    }
    loop.arm();
    interpreter.onBetween = [this] { loop.closeSocket(1); };
    {
        Running running(loop, interpreter, -1);
        EXPECT_TRUE(wait_until([&] { return running.ended(); }, kWaitMs));
    }
    EXPECT_FALSE(loop.sendTo(1, "LH", 2));
    EXPECT_TRUE(loop.sendTo(0, "LH", 2)) << "the other socket stays open until close()";
    loop.close();
    EXPECT_FALSE(loop.sendTo(0, "LH", 2));
}

// resume() lets the loop go on after the stops a run has ended on, never past one that no run
// has seen: an owner that stops (or deletes) a session just as its thread starts is heard.
TEST_F(LoopTest, ResumeForgetsOnlyTheStopsARunHasEndedOn)
{
    open({free_udp_port()});
    loop.stop(); // before any run
    loop.resume();
    std::thread first([&] { loop.run(interpreter, -1); });
    first.join(); // without a wait: the stop held
    EXPECT_EQ(loop.waits(), 0u);
    EXPECT_EQ(interpreter.turns(), 0);

    // That stop is seen now: the next run goes on until a stop of its own.
    loop.resume();
    std::thread second([&] { loop.run(interpreter, -1); });
    EXPECT_TRUE(wait_until([&] { return loop.waits() >= 1; }, kWaitMs)) << "it runs and waits";
    loop.stop();
    second.join();

    // A stop after that run ended holds through resume() as the first did.
    loop.stop();
    loop.resume();
    const uint64_t waits = loop.waits();
    std::thread third([&] { loop.run(interpreter, -1); });
    third.join();
    EXPECT_EQ(loop.waits(), waits);
}

// A wake ends the loop's wait, which has no time-out here: the interpreter gets its turn.
TEST_F(LoopTest, AWakeRunsTheInterpretersTurn)
{
    open({free_udp_port()});
    Running running(loop, interpreter, -1);
    for (int i = 1; i <= 3; ++i) {
        // Waiting: the turns before are over and no datagram comes.
        ASSERT_TRUE(wait_until([&] { return loop.waits() == uint64_t(i); }, kWaitMs));
        ASSERT_TRUE(wait_until([&] { return interpreter.turns() == i; }, kWaitMs));
        loop.wake();
        ASSERT_TRUE(wait_until([&] { return interpreter.turns() == i + 1; }, kWaitMs));
    }
    EXPECT_EQ(interpreter.count(), 0u);
}

// A burst of more than three batches waiting in the socket is handed over batch after batch, a
// turn each, before the loop waits once: a full batch is followed by another read, not a wait.
TEST_F(LoopTest, ABurstIsReadOutBeforeTheLoopWaits)
{
    const int port = free_udp_port();
    open({port});
    constexpr int kBurst = 3 * DatagramLoop::kBatch + 5;
    // The whole burst waits in the socket before the loop runs: the queue holds kBurst times
    // what one datagram of the same size takes in it.
    device.send_to("127.0.0.1", port, bytes("datagram 00"));
    ASSERT_TRUE(wait_until([&] { return udp_receive_queue(port) > 0; }, kWaitMs));
    const long one = udp_receive_queue(port);
    for (int i = 1; i < kBurst; ++i)
        device.send_to("127.0.0.1", port, bytes(QString("datagram %1").arg(i, 2, 10, QChar('0')).toStdString()));
    ASSERT_TRUE(wait_until([&] { return udp_receive_queue(port) >= kBurst * one; }, kWaitMs));

    std::vector<uint64_t> waitsSeen;
    interpreter.onDatagram = [&] { waitsSeen.push_back(loop.waits()); };
    Running running(loop, interpreter, -1);
    ASSERT_TRUE(wait_until([&] { return interpreter.count() == size_t(kBurst); }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return loop.waits() >= 1; }, kWaitMs)) << "it waits once drained";
    EXPECT_EQ(loop.waits(), 1u);

    const auto got = interpreter.got();
    for (int i = 0; i < kBurst; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[size_t(i)].text, QString("datagram %1").arg(i, 2, 10, QChar('0')).toStdString());
        EXPECT_EQ(got[size_t(i)].turn, i / DatagramLoop::kBatch) << "one batch a turn";
        EXPECT_EQ(waitsSeen[size_t(i)], 0u) << "no wait before the burst was out";
    }
}
