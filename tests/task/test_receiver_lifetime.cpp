// A receiver deleted by its owner at any moment, for every device family: right after start(),
// when the deletion's stop lands before the thread has begun its run, and while the loop runs
// with the device sending. The deletion returns (a stop that came first is not forgotten by the
// run), the sockets are closed by then, and under ThreadSanitizer (the test is labelled "tsan")
// the loop never calls a family's hooks on an object that is being taken apart.

#include "datagramreceiver.h"
#include "fakepeer.h"
#include "recvboxdataproc.h"
#include "recvdataproc.h"
#include "recvdataproc2.h"
#include "recvdataproc3.h"
#include "sockethelpers.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::free_udp_port;
using testsupport::wait_until;

constexpr int kWaitMs = 30000;
constexpr int kRounds = 5;
constexpr const char *kDevice = "127.0.0.2";

// A receiver bound to 127.0.0.1 on free ports, its device at kDevice; `ports` are the local
// ports it listens on.
struct Made {
    DatagramReceiver *receiver = nullptr;
    std::vector<int> ports;
};

struct Family {
    const char *name;
    std::function<Made(int devicePort)> make;
};

const Family kFamilies[] = {
    {"Fenk-U",
     [](int devicePort) {
         const int host = free_udp_port();
         auto *r = new RecvDataProc;
         r->init(kDevice, devicePort, host);
         return Made{r, {host}};
     }},
    {"Raxo",
     [](int) {
         const int data = free_udp_port();
         const int cmd = free_udp_port();
         auto *r = new RecvDataProc2;
         r->init(data, kDevice, cmd);
         return Made{r, {data, cmd}};
     }},
    {"Vimo-E",
     [](int devicePort) {
         const int local = free_udp_port();
         auto *r = new RecvDataProc3;
         r->init(local, kDevice, devicePort);
         return Made{r, {local}};
     }},
    {"box",
     [](int devicePort) {
         const int local = free_udp_port();
         auto *r = new RecvBoxDataProc;
         r->init(local, kDevice, devicePort);
         return Made{r, {local}};
     }},
};

// Shown by name where a test names its parameter.
void PrintTo(const Family &f, std::ostream *os)
{
    *os << f.name;
}

Made start(const Family &f, int devicePort)
{
    Made m = f.make(devicePort);
    m.receiver->setBindAddress("127.0.0.1");
    m.receiver->start();
    return m;
}

// Every port of the deleted receiver can be bound again: its sockets were closed before the
// deletion returned.
void expect_ports_free(const Made &m)
{
    for (int port : m.ports) {
        const int s = udp_open(port, false, "127.0.0.1");
        EXPECT_NE(s, INVALID_SOCK) << "port " << port << " is still held";
        udp_close(s);
    }
}

// The device sends to every port of the receiver, without pause, until it is told to stop.
class Flood {
public:
    Flood(FakePeer &device, std::vector<int> ports)
        : thread_([this, &device, ports] {
              // Begins like a reply frame, so that each family reads into it.
              const std::vector<uint8_t> bytes = {'L', 'H', 0x01, 0x80, 0, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8};
              while (!done_.load()) {
                  for (int port : ports)
                      device.send_to("127.0.0.1", port, bytes);
                  sent_.fetch_add(1);
                  std::this_thread::yield();
              }
          })
    {
    }
    ~Flood()
    {
        done_.store(true);
        thread_.join();
    }
    int sent() const { return sent_.load(); }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

class ReceiverLifetime : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { ASSERT_TRUE(device.ok()); }
    FakePeer device{kDevice};
};

} // namespace

TEST_P(ReceiverLifetime, DeletedRightAfterStart)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const Made m = start(GetParam(), device.port());
        delete m.receiver;
        expect_ports_free(m);
    }
}

TEST_P(ReceiverLifetime, DeletedWhileItRunsAndItsDeviceSends)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const Made m = start(GetParam(), device.port());
        // The loop has run a turn and waited: the session is under way.
        ASSERT_TRUE(wait_until([&] { return m.receiver->loopWaits() >= 1; }, kWaitMs));
        {
            Flood flood(device, m.ports);
            // Datagrams are flowing through the family's hooks when the owner lets go.
            ASSERT_TRUE(wait_until([&] { return flood.sent() >= 200; }, kWaitMs));
            delete m.receiver;
        }
        expect_ports_free(m);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ReceiverLifetime, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
