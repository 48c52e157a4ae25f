// The window under a flood from the device's own address, at a live session of each kind: set
// results nobody asked for, stray replies and junk, thousands a second. A user who closes the
// warning the first of them raises can use the window for the rest of the flood (no box comes
// back in its way, the menus open, another session can be chosen), and the window answers at
// once when the flood ends. At the algorithm box, replies nobody asked for raise no box, change
// nothing in the configurator and write nothing into its history file.

#include "mainwindow.h"

#include "algorithmbox.h"
#include "algorithmboxproc.h"
#include "devicepackets.h"
#include "fakebox.h"
#include "fakeboxcommand.h"
#include "fakefenku.h"
#include "fakeheartbeat.h"
#include "fakeraxo.h"
#include "fakevimo.h"
#include "fenkprotocol.h"
#include "heartbeat.h"
#include "lhtextcommand.h"
#include "messagebox.h"
#include "page_box.h"
#include "raxoprotocol.h"
#include "sessionfixture.h"
#include "testsupport.h"
#include "widgettexts.h" // readable failure messages for lists of texts

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "qtrygtest.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::free_udp_port;
constexpr int kWaitMs = 10000;
constexpr int kChecks = 6;

using Datagram = std::vector<uint8_t>;

// Sends a pool of datagrams round and round from a thread of its own, about ten thousand a
// second, until stopped.
class Flood {
public:
    Flood(std::function<void(const Datagram &)> send, std::vector<Datagram> pool)
        : send_(std::move(send)), pool_(std::move(pool))
    {
    }
    ~Flood() { stop(); }
    void start()
    {
        running_ = true;
        thread_ = std::thread([this] {
            size_t i = 0;
            while (running_) {
                for (int n = 0; n < 100 && running_; ++n, ++i) {
                    send_(pool_[i % pool_.size()]);
                    ++sent_;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    long sent() const { return sent_; }

private:
    std::function<void(const Datagram &)> send_;
    std::vector<Datagram> pool_;
    std::atomic<bool> running_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

Datagram textReply(const std::string &text)
{
    return lh_make_crc_frame(LH_TEXT_REPLY, 3, text.data(), text.size());
}

// Junk every session kind gets besides its replies: too short, a wrong magic, a frame that
// claims more than it holds.
std::vector<Datagram> junk()
{
    Datagram lying = make_command_reply(RAXO_SET, {0, 0, 0, 0});
    wr_u32(lying.data() + 8, 60000);
    return {{'L'}, {'L', 'H', 0}, Datagram(40, 0xEE), lying};
}

class NetworkFloodTest : public WindowSessionFixture {
protected:
    void SetUp() override
    {
        WindowSessionFixture::SetUp();
        // The quiet period after a close runs on a clock of the test's: however slowly a busy
        // machine floods, the closed warning has not been quiet for it.
        // It goes on from test to test: a warning held back in one is long quiet in the next.
        static qint64 start = 0;
        start += 1000 * kNetworkWarningQuietMs;
        quietClock = start;
        oldClock = set_network_warning_clock([this] { return quietClock; });
        // A user reads each box a moment, then closes it; the box's own event loop runs meanwhile.
        modal.duringWarning = [this] {
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        };
    }
    void TearDown() override
    {
        set_network_warning_clock(oldClock);
        WindowSessionFixture::TearDown();
    }

    // True once a call posted to the window now has run: the window answers.
    bool windowAnswers()
    {
        bool ran = false;
        QTimer::singleShot(0, w.get(), [&] { ran = true; });
        return testsupport::wait_until([&] { return ran; }, kWaitMs);
    }

    // The user opens the first menu of the menu bar and closes it again.
    bool menuOpens()
    {
        QMenu *menu = a->find<QMenuBar>("menubar")->actions().first()->menu();
        menu->popup(w->mapToGlobal(QPoint(20, 20)));
        const bool shown = testsupport::wait_until([&] { return menu->isVisible(); }, kWaitMs);
        menu->hide();
        return shown;
    }

    // The flood goes on while the user works: at every check the window answers, no box stands
    // in the way and a menu opens; between two checks the flood has sent at least 500 more.
    void useTheWindowDuring(Flood &flood)
    {
        for (int check = 0; check < kChecks; ++check) {
            SCOPED_TRACE(check);
            const long before = flood.sent();
            ASSERT_TRUE(testsupport::wait_until([&] { return flood.sent() >= before + 500; }, 60000));
            ASSERT_TRUE(windowAnswers());
            EXPECT_FALSE(network_warning_open()) << "a box stands in the way";
            EXPECT_TRUE(menuOpens());
        }
    }

    // Floods a running sensor session with `pool`, through `send`: the first warning is shown
    // and closed, then the window is used, another session (a Fenk-U) is chosen during the
    // flood, and once it ends the window answers.
    void floodASensorSession(std::function<void(const Datagram &)> send, std::vector<Datagram> pool,
                             const QStringList &firstBoxes)
    {
        Flood flood(std::move(send), std::move(pool));
        flood.start();
        if (!firstBoxes.isEmpty()) {
            ASSERT_TRUE(testsupport::wait_until(
                [&] { return int(modal.warnings.size()) >= firstBoxes.size() && !network_warning_open(); }, 60000));
        }
        useTheWindowDuring(flood);
        EXPECT_EQ(modal.warningLines(), firstBoxes) << "a closed box does not come back";

        FakeFenkU other;
        ASSERT_TRUE(other.ok());
        connectSession("actionFenk_U", other.ip(), other.port(), "FENK-2");
        EXPECT_NE(a->session().fenkReceiver(), nullptr) << "another session is chosen";
        ASSERT_TRUE(waitCommands(other, 1));
        flood.stop();
        EXPECT_TRUE(windowAnswers());
        EXPECT_FALSE(network_warning_open());
        if (!firstBoxes.isEmpty()) {
            // What kept coming after the close is counted in the log.
            QTRY_VERIFY_WITH_TIMEOUT((a->tick(), a->logLines().filter("more times since it was closed").size() >= 1),
                                     kWaitMs);
        }
        EXPECT_EQ(modal.warningLines(), firstBoxes);
    }

    std::function<qint64()> oldClock;
    qint64 quietClock = 0;
};

const QString kMultiple = "error|Multiple simultaneous connections to the host computer exist!";

TEST_F(NetworkFloodTest, RaxoSessionsStayUsableAfterTheFirstWarningIsClosed)
{
    for (const char *action : {"actionRaxo_E", "actionRaxo_S"}) {
        SCOPED_TRACE(action);
        modal.clear();
        quietClock += kNetworkWarningQuietMs; // the warning of the round before has long been quiet
        FakeRaxo raxo;
        ASSERT_TRUE(raxo.ok());
        raxo.serve_file("alg_model.bin", {'0', '\n'});
        connectSession(action, raxo.ip(), raxo.listen_port(), "RAXO-1");
        ASSERT_NE(a->session().raxoReceiver(), nullptr);
        ASSERT_TRUE(waitCommands(raxo, 1));
        // A Raxo-S reads its models back first, on the command socket.
        if (std::string(action) == "actionRaxo_S") {
            ASSERT_TRUE(testsupport::wait_until([&] { return raxo.download_finish_messages() >= 1; }, kWaitMs));
        }
        std::vector<Datagram> pool = junk();
        for (uint32_t result : {0u, 0u, 3u})
            pool.push_back(make_command_reply(RAXO_SET, {uint8_t(result), 0, 0, 0}));
        pool.push_back(make_command_reply(RAXO_RUN, {0}));
        ASSERT_NO_FATAL_FAILURE(
            floodASensorSession([&raxo](const Datagram &d) { raxo.send_to_command_socket(d); }, pool, {kMultiple}));
        w->recv_data(MSG_STOP, QByteArray());
    }
}

TEST_F(NetworkFloodTest, FenkUSessionStaysUsableAfterTheFirstWarningIsClosed)
{
    FakeFenkU fenk;
    ASSERT_TRUE(fenk.ok());
    const int local = connectSession("actionFenk_U", fenk.ip(), fenk.port(), "FENK-1");
    ASSERT_NE(a->session().fenkReceiver(), nullptr);
    ASSERT_TRUE(waitCommands(fenk, 1));
    fenk.set_host("127.0.0.1", local);
    std::vector<Datagram> pool = junk();
    pool.push_back(make_command_reply(FENK_SET, {0, 0, 0, 0}));
    pool.push_back(make_command_reply(FENK_SET, {7, 0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(floodASensorSession([&fenk](const Datagram &d) { fenk.send_data(d); }, pool, {kMultiple}));
}

// A Vimo-E's text replies are read only while a note waits for them: the flood raises nothing.
TEST_F(NetworkFloodTest, VimoESessionRaisesNothing)
{
    FakeVimo vimo;
    ASSERT_TRUE(vimo.ok());
    const int local = free_udp_port();
    vimo.set_host("127.0.0.1", local);
    connectSession("actionVimo_E", vimo.ip(), vimo.port(), "VIMO0001", local);
    ASSERT_NE(a->session().vimoReceiver(), nullptr);
    ASSERT_TRUE(testsupport::wait_until([&] { return vimo.peer().received_count() >= 1; }, kWaitMs));
    std::vector<Datagram> pool = junk();
    for (const char *text : {"OK", "NG", "LSTARH:OK", "CPUTmp:41.5"})
        pool.push_back(textReply(text));
    ASSERT_NO_FATAL_FAILURE(floodASensorSession([&vimo](const Datagram &d) { vimo.send(d); }, pool, {}));
}

// The algorithm box: its configurator has chosen the box and a box session runs. The box's
// address floods the configurator's command port with replies to commands nobody sent: MAC and
// serial-number results, refusals, a new address, lists, a reboot.
TEST_F(NetworkFloodTest, BoxRepliesNobodyAskedForChangeNothing)
{
    AlgorithmBoxProc::setBindAddress("127.0.0.1");
    FakeBoxCommand channel; // 127.0.0.2:6666
    ASSERT_TRUE(channel.ok());
    FakeBox box; // 127.0.0.2:6002
    ASSERT_TRUE(box.ok());
    box.set_host("127.0.0.1", FakeBox::kPort);
    trigger("actionAlgorithmBox");
    AlgorithmBox *front = a->algorithmBox();
    ASSERT_NE(front, nullptr);
    std::unique_ptr<Page_Box> page(front->window()); // the window outlives its front end
    auto *list = page->findChild<QListWidget *>("listWidget");
    const std::vector<uint8_t> hb = make_box_heartbeat();
    BoxHeartbeat heartbeat{};
    ASSERT_TRUE(box_heartbeat_decode(hb.data(), hb.size(), &heartbeat));
    front->setBoxInfo(heartbeat);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // Its queries answered: the configurator talks to the box.
    ASSERT_TRUE(testsupport::wait_until([&] { return !page->findChild<QLineEdit *>("le_macValue")->text().isEmpty(); },
                                        kWaitMs));
    emit front->sig_start("127.0.0.2", 1234, LIDAR_ALG_BOX);
    ASSERT_NE(a->session().boxReceiver(), nullptr);

    const QString history = page->historyPath();
    QFile::remove(history);
    const QString mac = page->findChild<QLineEdit *>("le_macValue")->text();
    std::vector<Datagram> pool = junk();
    for (const char *text :
         {"LSMAC:OK", "LSMAC:NG", "LSMAC:NG:1", "LQUUID:OK", "LQUUID:NG", "LQUUID:NG:2", "LSNET:OK", "LSNET:NG",
          "REBOOT", "LSGETS:9.9.9.9 1000 1", "LSNETS:10.9.9.9 255.0.0.0 10.9.9.1", "LQMACH:66:66:66:66:66:66H",
          "LQMACH:NG", "LUUIDH:EVILH", "LVERSH:EVIL", "LSADD:OK", "LSDEL:OK", "LSMAC:", "LQUUID:"})
        pool.push_back(FakeBoxCommand::reply(text));
    Flood flood([&channel](const Datagram &d) { channel.send_to_host(d); }, pool);
    flood.start();
    useTheWindowDuring(flood);
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();

    FakeFenkU other;
    ASSERT_TRUE(other.ok());
    connectSession("actionFenk_U", other.ip(), other.port(), "FENK-2");
    EXPECT_NE(a->session().fenkReceiver(), nullptr) << "another session is chosen";
    flood.stop();
    EXPECT_TRUE(windowAnswers());
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
    ASSERT_EQ(list->count(), 1) << "the box list as it was";
    EXPECT_EQ(list->item(0)->text(), "127.0.0.2");
    EXPECT_EQ(page->findChild<QLineEdit *>("le_macValue")->text(), mac);
    EXPECT_FALSE(QFile::exists(history)) << "nothing written into the history file";
    // Said in the window's log, counted.
    QTRY_VERIFY_WITH_TIMEOUT((a->tick(), a->timesLoggedWith("a reply of the box that no command waits for") > 100),
                             kWaitMs);
}

} // namespace
