// The configurator window driven through its widgets, against the fake box command channel:
// the box list and status row, the queries of a selection, the replies, the network, MAC and
// serial-number settings with the history file, and the firmware upgrade.

#include "configuratorfixture.h"

#include "firmwaretarget.h"
#include "userpointdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const QString kDot = "min-width: 10px;min-height: 10px;max-width: 10px;max-height: 10px;"
                     "border-radius: 5px;border:1px solid black;";
const QString kGrey = kDot + "background-color:rgb(190,190,190)";
const QString kYellow = kDot + "background-color:rgb(255,255,0)";
const QString kGreen = kDot + "background-color:rgb(0,255,0)";
const QString kRed = kDot + "background-color:rgb(255,0,0)";

QStringList file_lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool same_picture(const QIcon &a, const QString &resource)
{
    return a.pixmap(28, 28).toImage() == QIcon(resource).pixmap(28, 28).toImage();
}

} // namespace

TEST_F(ConfiguratorTest, FreshWindowShowsTheBoxListAndTheStatusGroupOnly)
{
    EXPECT_EQ(page->windowTitle(), "Algorithm Box Configurator");
    EXPECT_FALSE(page->testAttribute(Qt::WA_QuitOnClose));
    for (const char *shown :
         {"groupBox_5", "groupBox_3", "listWidget", "pb_add", "pb_del", "pb_details", "pb_connect", "pb_cancel"})
        EXPECT_TRUE(ui->get(shown)->isVisible()) << shown;
    for (const char *hidden : {"groupBox_net", "groupBox_mac", "groupBox_upgrade", "groupBox_2"})
        EXPECT_FALSE(ui->get(hidden)->isVisible()) << hidden;
    for (const char *off : {"groupBox_net", "groupBox_mac", "groupBox_upgrade", "groupBox_2", "pb_connect"})
        EXPECT_FALSE(ui->get(off)->isEnabled()) << off;
    EXPECT_TRUE(same_picture(ui->button("pb_details")->icon(), ":/resource/algorithmbox/show_details.png"));
    EXPECT_EQ(ui->button("pb_details")->toolTip(), ui->button("pb_details")->accessibleName());
    EXPECT_FALSE(ui->button("pb_details")->toolTip().isEmpty());

    // The window takes the size of what it shows: the details make it larger, and it cannot be
    // resized by hand.
    EXPECT_EQ(page->layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCoreApplication::processEvents();
    const QSize collapsed = page->size();
    EXPECT_EQ(page->minimumSize(), page->maximumSize());

    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    for (const char *shown : {"groupBox_net", "groupBox_mac", "groupBox_upgrade", "label_9", "le_macValue"})
        EXPECT_TRUE(ui->get(shown)->isVisible()) << shown;
    for (const char *hidden : {"groupBox_2", "label_10", "le_snValue", "pb_snGet", "pb_snSet"})
        EXPECT_FALSE(ui->get(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(same_picture(ui->button("pb_details")->icon(), ":/resource/algorithmbox/hide_details.png"));
    EXPECT_EQ(ui->button("pb_details")->iconSize(), QSize(28, 28));
    EXPECT_EQ(ui->button("pb_details")->minimumSize(), QSize(33, 33));
    EXPECT_EQ(ui->button("pb_details")->maximumSize(), QSize(33, 33));
    QCoreApplication::processEvents();
    EXPECT_GT(page->height(), collapsed.height());

    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    EXPECT_FALSE(ui->get("groupBox_net")->isVisible());
    EXPECT_TRUE(same_picture(ui->button("pb_details")->icon(), ":/resource/algorithmbox/show_details.png"));
}

TEST_F(ConfiguratorTest, HeartbeatsListEachBoxOnceAndTheSelectedBoxFillsTheStatusRow)
{
    FakeBoxInfo a;
    FakeBoxInfo b;
    b.box_ip = "127.0.0.9";
    for (int i = 0; i < 3; ++i) {
        front->setBoxInfo(box_heartbeat(a));
        front->setBoxInfo(box_heartbeat(b));
    }
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.2", "127.0.0.9"}));
    EXPECT_TRUE(ui->statusRows().empty()) << "no box is selected yet";

    ui->clickBox("127.0.0.2");
    EXPECT_TRUE(ui->statusRows().empty()) << "the row comes with the box's next heartbeat";
    EXPECT_EQ(ui->ip("ip"), "127.0.0.2");
    EXPECT_EQ(ui->ip("mask"), "255.255.255.0");
    EXPECT_EQ(ui->ip("gateway"), "127.0.0.1");

    front->setBoxInfo(box_heartbeat(a));
    ASSERT_EQ(ui->statusRows().size(), 1u);
    EXPECT_EQ(ui->statusRows()[0],
              QStringList({timeText("yyyy-MM-dd hh:mm:ss.zzz"), "127.0.0.3", kGreen, "000010100101"}));

    // Same sensor: the row is updated in place.
    clock += 700;
    a.status = 3;
    a.flags = 5;
    front->setBoxInfo(box_heartbeat(a));
    front->setBoxInfo(box_heartbeat(b)); // another box: the row stays
    ASSERT_EQ(ui->statusRows().size(), 1u);
    EXPECT_EQ(ui->statusRows()[0],
              QStringList({timeText("yyyy-MM-dd hh:mm:ss.zzz"), "127.0.0.3", kRed, "000000000101"}));

    // Another sensor: a new single row replaces it.
    a.lidar_ip = "127.0.0.4";
    a.status = 1;
    front->setBoxInfo(box_heartbeat(a));
    ASSERT_EQ(ui->statusRows().size(), 1u);
    EXPECT_EQ(ui->statusRows()[0][1], "127.0.0.4");
    EXPECT_EQ(ui->statusRows()[0][2], kYellow);
    EXPECT_EQ(ui->get<QGridLayout>("gridLayout_2")->count(), 4);
}

TEST_F(ConfiguratorTest, FlagsAndStatusDots)
{
    struct Case {
        uint8_t status;
        uint16_t flags;
        QString dot;
        QString text;
    };
    const Case cases[] = {
        {0, 0, kGrey, "000000000000"},        {1, 0x0FFF, kYellow, "111111111111"},
        {2, 0x1000, kGreen, "1000000000000"}, {3, 0xFFFF, kRed, "1111111111111111"},
        {4, 5, kDot, "000000000101"}, // no colour for an unknown status
    };
    FakeBoxInfo a;
    front->setBoxInfo(box_heartbeat(a));
    ui->clickBox("127.0.0.2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        a.status = c.status;
        a.flags = c.flags;
        front->setBoxInfo(box_heartbeat(a));
        ASSERT_EQ(ui->statusRows().size(), 1u);
        EXPECT_EQ(ui->statusRows()[0][2], c.dot);
        EXPECT_EQ(ui->statusRows()[0][3], c.text);
    }
    QLabel dot("text");
    Page_Box::setStatusStyle(&dot, 2, 20);
    EXPECT_EQ(dot.text(), "");
    EXPECT_EQ(dot.styleSheet(), "min-width: 20px;min-height: 20px;max-width: 20px;max-height: 20px;"
                                "border-radius: 10px;border:1px solid black;background-color:rgb(0,255,0)");
}

TEST_F(ConfiguratorTest, SilentSelectedBoxTurnsGreyWhileOtherBoxesKeepSending)
{
    FakeBoxInfo a;
    FakeBoxInfo b;
    b.box_ip = "127.0.0.9";
    front->setBoxInfo(box_heartbeat(a));
    ui->clickBox("127.0.0.2");
    front->setBoxInfo(box_heartbeat(a));
    const QStringList fresh = ui->statusRows()[0];

    clock += 2000;
    page->recv_autocheck();
    EXPECT_EQ(ui->statusRows()[0][2], kGreen) << "2000 ms is not yet stale";

    clock += 1;
    front->setBoxInfo(box_heartbeat(b));
    page->recv_autocheck();
    EXPECT_EQ(ui->statusRows()[0], QStringList({fresh[0], fresh[1], kGrey, fresh[3]}))
        << "only the dot changes; another box's heartbeat does not count";

    clock += 500;
    front->setBoxInfo(box_heartbeat(a));
    EXPECT_EQ(ui->statusRows()[0][2], kGreen);
}

// Boxes no longer heard leave the list, as sensor rows leave the connection dialog; the selected
// one stays (its dots grey). Anyone can announce boxes: however many, the list stays bounded and
// every heartbeat finds its entry at once.
TEST_F(ConfiguratorTest, SilentBoxesLeaveTheListWhichStaysBounded)
{
    FakeBoxInfo a;
    FakeBoxInfo b;
    FakeBoxInfo c;
    b.box_ip = "127.0.0.9";
    c.box_ip = "127.0.0.10";
    for (const FakeBoxInfo *info : {&a, &b, &c})
        front->setBoxInfo(box_heartbeat(*info));
    ui->clickBox("127.0.0.9");
    ASSERT_EQ(ui->listed(), QStringList({"127.0.0.2", "127.0.0.9", "127.0.0.10"}));

    clock += 4000;
    front->setBoxInfo(box_heartbeat(c)); // c is still heard
    page->recv_autocheck();
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.2", "127.0.0.9", "127.0.0.10"})) << "6 s is the limit";

    clock += 2001;
    page->recv_autocheck();
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.9", "127.0.0.10"})) << "a went; the selected b stays";

    // a comes back: listed again at the end, with its record (selecting it queries it once).
    front->setBoxInfo(box_heartbeat(a));
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.9", "127.0.0.10", "127.0.0.2"}));
    fake.clear();
    ui->clickBox("127.0.0.2");
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSGETS", "LVERSH", "LSNETS", "LQMACH"}))
        << "the record of its first listing went with it";

    // A flood of made-up boxes fills the list to its bound and no further; once they go
    // silent, the list empties of them.
    for (int i = 0; i < 5000; ++i) {
        FakeBoxInfo junk;
        junk.box_ip = "10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        front->setBoxInfo(box_heartbeat(junk));
    }
    EXPECT_EQ(ui->listed().size(), 256);
    clock += 6001;
    front->setBoxInfo(box_heartbeat(a));
    page->recv_autocheck();
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.2"})) << "the selected box, heard again";

    // The check runs while it has something to do: the selected box's dots to grey, boxes to
    // leave the list. Greyed and alone, nothing changes until the next heartbeat.
    const QTimer *check = page->findChild<QTimer *>("checkTimer");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isActive());
    clock += 2001;
    page->recv_autocheck();
    EXPECT_EQ(ui->statusRows()[0][2], kGrey);
    EXPECT_FALSE(check->isActive());
    front->setBoxInfo(box_heartbeat(a));
    EXPECT_TRUE(check->isActive());
}

TEST_F(ConfiguratorTest, SelectingABoxQueriesItAndTheRepliesFillTheWindow)
{
    FakeBoxCommand::State s = fake.state();
    s.mask = "255.255.0.0";
    s.gateway = "127.0.1.1";
    s.mac = "02:AB:CD:EF:01:23";
    fake.set_state(s);
    front->setBoxInfo(box_heartbeat());
    ui->clickBox("127.0.0.2");
    for (const char *on : {"groupBox_net", "groupBox_mac", "groupBox_upgrade", "groupBox_2", "pb_connect"})
        EXPECT_TRUE(ui->get(on)->isEnabled()) << on;

    ASSERT_TRUE(fake.wait_for(4, 30000));
    const auto cmds = fake.commands();
    EXPECT_EQ(fake.command_texts(), (std::vector<std::string>{"LSGETS", "LVERSH", "LSNETS", "LQMACH"}));
    // The kernel stamps each datagram as it reaches the fake, before the fake's thread reads it.
    ASSERT_TRUE(fake.stamped());
    ASSERT_NE(cmds[0].at_us, 0) << "the fake's socket stamps arrivals";
    EXPECT_GE(cmds[1].at_us - cmds[0].at_us, 100000) << "the version query waits 100 ms";

    ASSERT_TRUE(wait_until([&] { return ui->text("le_macValue") == "02:AB:CD:EF:01:23"; }));
    EXPECT_EQ(ui->get<QLabel>("lb_version")->text(), "V2.1.7");
    EXPECT_EQ(ui->ip("ip"), "127.0.0.2");
    EXPECT_EQ(ui->ip("mask"), "255.255.0.0");
    EXPECT_EQ(ui->ip("gateway"), "127.0.1.1");
    EXPECT_TRUE(modal.warnings.empty());

    // The read buttons ask again.
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    fake.clear();
    QTest::mouseClick(ui->button("pb_getbox"), Qt::LeftButton);
    QTest::mouseClick(ui->button("pb_macGet"), Qt::LeftButton);
    QTest::mouseClick(ui->button("pb_version"), Qt::LeftButton);
    ui->button("pb_snGet")->click(); // its row is hidden; the slot still works
    QTest::mouseClick(ui->button("pb_restart"), Qt::LeftButton);
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSNETS", "LQMACH", "LVERSH", "LUUIDH", "REBOOT"}));
    ASSERT_TRUE(wait_until([&] { return !modal.warnings.empty(); }));
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|algorithm box is reboot!"}));
    EXPECT_EQ(ui->text("le_snValue"), "QVBOX0001");
}

TEST_F(ConfiguratorTest, AfterRefreshNoBoxIsSelectedAndCommandsOnlyWarn)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    front->setBoxInfo(box_heartbeat());
    ui->get<QLineEdit>("le_snValue")->setText("x");
    QTest::mouseClick(ui->button("pb_del"), Qt::LeftButton);
    EXPECT_TRUE(ui->listed().isEmpty());
    EXPECT_TRUE(ui->statusRows().empty());
    EXPECT_EQ(ui->ip("ip"), "...");
    EXPECT_EQ(ui->ip("mask"), "...");
    EXPECT_EQ(ui->ip("gateway"), "...");
    EXPECT_EQ(ui->text("le_macValue"), "");
    EXPECT_EQ(ui->text("le_snValue"), "");
    for (const char *on : {"groupBox_net", "groupBox_mac", "groupBox_upgrade", "pb_connect"})
        EXPECT_TRUE(ui->get(on)->isEnabled()) << on << " stays as it was";

    for (const char *b : {"pb_getbox", "pb_macGet", "pb_macSet", "pb_snGet", "pb_snSet", "pb_restart", "pb_version"})
        ui->button(b)->click();
    QStringList expected;
    for (int i = 0; i < 7; ++i)
        expected << "error|Please select the specified IP box first!";
    EXPECT_EQ(modal.warningLines(), expected);

    modal.clear();
    QTest::mouseClick(ui->button("pb_connect"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|Please select the lidar to be connected first!"}));
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(commandsSoFar().empty());

    // New heartbeats fill the list again.
    front->setBoxInfo(box_heartbeat());
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.2"}));
}

// Each reply class, as the answer to the command of the window that asks for it: the box answers
// each click with the row's reply.
TEST_F(ConfiguratorTest, EveryReplyClassHasItsEffect)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    const QString history = page->historyPath();
    QFile::remove(history);
    struct Case {
        const char *button;
        const char *reply;
        QStringList warnings;
    };
    const Case cases[] = {
        {"pb_restart", "REBOOT", {"warm|algorithm box is reboot!"}},
        {"pb_getbox", "LSNETS:10.0.0.5 255.0.0.0 10.0.0.1", {}},
        {"pb_version", "LVERSH:V9.1", {}},
        {"pb_version", "LVERSH:V9:beta", {}},
        {"pb_macSet", "LSMAC:NG", {"error|LSMAC:NG"}},
        {"pb_macSet", "LSMAC:OK", {"warm|MAC set ok!"}},
        {"pb_macGet", "LQMACH:NG", {"error|LQMACH:NG"}},
        {"pb_macGet", "LQMACH:AA:BB:CC:DD:EE:FFH", {}},
        {"pb_snGet", "LUUIDH:SN42H", {}},
        {"pb_snSet", "LQUUID:NG", {"error|LQUUID:NG"}},
        {"pb_snSet", "LQUUID:OK", {"warm|SN set ok"}},
        {"pb_snSet", "LQUUID", {"warm|SN set ok"}}, // no field 2: not a refusal; shown again for its own click
        {"pb_macGet", "LQMACH", {}},                // no field 2, nothing after a colon
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        modal.clear();
        const std::string reply = c.reply;
        setBoxOverride([reply](const std::string &) { return std::optional<std::vector<std::string>>({reply}); });
        if (QString(c.button) == "pb_macSet")
            ui->get<QLineEdit>("le_macValue")->setText("aa:bb:cc:dd:ee:0f");
        ui->button(c.button)->click(); // the serial-number row is hidden; its slots work all the same
        syncReplies();
        EXPECT_EQ(modal.warningLines(), c.warnings);
        if (QString(c.reply) == "LVERSH:V9:beta") {
            EXPECT_EQ(ui->get<QLabel>("lb_version")->text(), "V9.1") << "three parts: unchanged";
        }
        if (QString(c.reply) == "LQMACH:AA:BB:CC:DD:EE:FFH") {
            EXPECT_EQ(ui->text("le_macValue"), "AA:BB:CC:DD:EE:FF");
        }
    }
    page->recv_BoxMSG("127.0.0.2", 42, "LVERSH:none"); // no class of the box's
    EXPECT_EQ(ui->ip("ip"), "10.0.0.5");
    EXPECT_EQ(ui->ip("mask"), "255.0.0.0");
    EXPECT_EQ(ui->ip("gateway"), "10.0.0.1");
    EXPECT_EQ(ui->text("le_snValue"), "SN42");
    EXPECT_EQ(ui->text("le_macValue"), "");
    EXPECT_EQ(file_lines(history).filter(QRegularExpression("^(MAC|SN) set ok$")),
              QStringList({"MAC set ok", "SN set ok", "SN set ok"}))
        << "refusals write no history";

    // The box takes a new address: its list entry goes, the selection stays.
    setBoxOverride([](const std::string &t) -> std::optional<std::vector<std::string>> {
        if (t.rfind("LSNET:", 0) == 0)
            return std::vector<std::string>{"LSNET:OK"};
        return std::nullopt;
    });
    page->setPingFunction([](const QString &, int) { return false; });
    fake.clear();
    ui->button("pb_setbox")->click();
    ASSERT_TRUE(wait_until([&] { return ui->listed().isEmpty(); }));
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSNET:10.0.0.5 255.0.0.0 10.0.0.1"}));
    ui->button("pb_version")->click();
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LVERSH"}));
}

// A reply counts only while a command of the window waits for it. Anyone who sends with the
// box's address (or a box that repeats itself) gets no box raised, no field changed, no line in
// the history file and no box list emptied: the message log counts what came.
TEST_F(ConfiguratorTest, RepliesNoCommandWaitsForChangeNothingAndAreCounted)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    front->setBoxInfo(box_heartbeat(FakeBoxInfo{"127.0.0.7"}));
    const QString history = page->historyPath();
    QFile::remove(history);
    QStringList &logged = recordLog();
    struct Shown {
        QStringList listed;
        QString ip, mask, gateway, mac, sn, version;
        int servedA, servedB;
        bool operator==(const Shown &o) const
        {
            return listed == o.listed && ip == o.ip && mask == o.mask && gateway == o.gateway && mac == o.mac
                   && sn == o.sn && version == o.version && servedA == o.servedA && servedB == o.servedB;
        }
    };
    const auto shown = [&] {
        return Shown{ui->listed(),
                     ui->ip("ip"),
                     ui->ip("mask"),
                     ui->ip("gateway"),
                     ui->text("le_macValue"),
                     ui->text("le_snValue"),
                     ui->get<QLabel>("lb_version")->text(),
                     ui->get<QTableView>("tableView_after")->model()->rowCount(),
                     ui->get<QTableView>("tableView_after2")->model()->rowCount()};
    };
    const Shown before = shown();
    ASSERT_EQ(before.listed, QStringList({"127.0.0.2", "127.0.0.7"}));

    const char *const replies[] = {
        "REBOOT",       "LSADD:OK",
        "LSDEL:OK",     "LSGETS:9.9.9.9 1000 1|8.8.8.8 2000 0",
        "LSNET:OK",     "LSNETS:10.9.9.9 255.0.0.0 10.9.9.1",
        "LVERSH:EVIL",  "LSMAC:OK",
        "LSMAC:NG",     "LQMACH:66:66:66:66:66:66H",
        "LUUIDH:EVILH", "LQUUID:OK",
        "LQUUID:NG",
    };
    // 2,600 replies, in bursts of 260 that the command socket holds while its thread is kept
    // from running (a busy machine): about 830 bytes of the socket's receive buffer each, 2 MiB
    // with the buffer the program asks for, 416 KiB where the system grants less. What does not
    // fit is dropped by the kernel before the program could count it; surviving a larger flood
    // is the channel's own test (BoxChannel).
    constexpr int kRounds = 200, kRoundsABurst = 20;
    for (int round = 0; round < kRounds; ++round) {
        for (const char *r : replies)
            fake.send_to_host(FakeBoxCommand::reply(r));
        if ((round + 1) % kRoundsABurst == 0)
            syncReplies();
    }
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
    EXPECT_TRUE(shown() == before) << "nothing shown changed";
    EXPECT_FALSE(QFileInfo::exists(history)) << "nothing written";
    // Said in the log as they come, a few a second a class, the rest counted: every reply once.
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.first(), msg_type_text(MSG_WARM) + "|a reply of the box that no command waits for: REBOOT");
    std::map<int, int> sent, said;
    for (const char *r : replies)
        sent[AlgorithmBoxProc::replyClass(r)] += kRounds;
    // syncReplies' markers: no command asked for them either.
    sent[AlgorithmBoxProc::replyClass("LVERSH")] += kRounds / kRoundsABurst;
    const QRegularExpression line(
        "^[^|]*\\|a reply of the box that no command waits for: (.*?)( \\(came (\\d+) times\\))?$");
    ASSERT_TRUE(wait_until(
        [&] {
            said.clear();
            for (const QString &l : logged) {
                const QRegularExpressionMatch m = line.match(l);
                if (m.hasMatch())
                    said[AlgorithmBoxProc::replyClass(m.captured(1).toLatin1().constData())] +=
                        m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
            }
            return said == sent;
        },
        10000))
        << logged.join("\n").toStdString();

    // A question asked now is answered.
    setBoxOverride(nullptr);
    ui->button("pb_version")->click();
    syncReplies();
    EXPECT_EQ(ui->get<QLabel>("lb_version")->text(), "V2.1.7");
    fake.clear();
    // One asked and answered too late is not its answer any more.
    fake.set_silent(true);
    ui->button("pb_macGet")->click();
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LQMACH"}));
    answerClockPasses(Page_Box::kAnswerWaitMs + 1);
    fake.send_to_host(FakeBoxCommand::reply("LQMACH:66:66:66:66:66:66H"));
    fake.set_silent(false);
    syncReplies();
    EXPECT_EQ(ui->text("le_macValue"), before.mac);
}

// The GUI thread is held (a busy machine, a long ping) from before the box answers until past
// the answer's window; the answer came in time, and is taken once the window gets to it: the
// MAC read fills its field, the MAC write raises its box and writes its line in the history.
TEST_F(ConfiguratorTest, AnAnswerThatCameInTimeCountsHoweverLateTheWindowGetsToIt)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    const QString history = page->historyPath();
    QFile::remove(history);
    QStringList &logged = recordLog();
    struct Case {
        const char *button;
        const char *mac; // typed into le_macValue first; nullptr clears it
        int replyClass;
        qint64 held; // how long the GUI thread is held past the command
        std::function<bool()> taken;
    };
    const Case cases[] = {
        {"pb_macGet", nullptr, 9, Page_Box::kAnswerWaitMs + 1,
         [&] { return ui->text("le_macValue") == "00:1A:2B:3C:4D:5E"; }},
        {"pb_macSet", "aa:bb:cc:dd:ee:0f", 8, Page_Box::kFlashAnswerWaitMs + 1,
         [&] {
             return modal.warningLines() == QStringList({"warm|MAC set ok!"}) && file_lines(history).size() == 2
                    && file_lines(history).last() == "MAC set ok";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        modal.clear();
        QFile::remove(history);
        if (c.mac != nullptr)
            ui->get<QLineEdit>("le_macValue")->setText(c.mac);
        else
            ui->get<QLineEdit>("le_macValue")->clear();
        // Counted on the command thread; shared, so that a late reply finds it after the test.
        const auto arrived = std::make_shared<std::atomic<int>>(0);
        const QMetaObject::Connection watch = QObject::connect(
            thread.data(), &AlgorithmBoxProc::sig_BoxMSG, &heard,
            [arrived, cls = c.replyClass](QString, int type, QString) {
                if (type == cls)
                    ++*arrived;
            },
            Qt::DirectConnection);

        ui->button(c.button)->click();
        // Held: no event of the GUI thread runs while the box answers and the thread takes the
        // answer in; then the hold lasts past the window.
        QElapsedTimer held;
        held.start();
        while (arrived->load() == 0 && held.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(arrived->load(), 1) << "the box answered";
        answerClockPasses(c.held);
        // Let go: the queued answer comes through.
        EXPECT_TRUE(wait_until(c.taken)) << modal.warningLines().join("\n").toStdString();
        QObject::disconnect(watch);
        EXPECT_TRUE(logged.filter("no command waits for").isEmpty()) << logged.join("\n").toStdString();
    }
}

// The answer window runs on a monotonic clock: a step of the wall clock (NTP, the user) between
// a command and its answer changes nothing. A box that writes a MAC address to its flash slowly
// is waited for 15 s, no longer; a reply that came before its command went out is not its answer.
TEST_F(ConfiguratorTest, TheAnswerWindowRunsOnAMonotonicClock)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    const QString history = page->historyPath();
    QStringList &logged = recordLog();
    struct Case {
        const char *what;
        const char *button;
        const char *reply;
        qint64 wallStep;   // the wall clock steps by this between command and answer (ms)
        qint64 answerTime; // the answer comes this long after the command (ms)
        bool taken;
    };
    const qint64 hour = 3600 * 1000;
    const Case cases[] = {
        {"wall clock an hour on", "pb_macGet", "LQMACH:11:22:33:44:55:66H", hour, 100, true},
        {"wall clock an hour back", "pb_macGet", "LQMACH:11:22:33:44:55:66H", -hour, 100, true},
        {"wall clock an hour back, a MAC write", "pb_macSet", "LSMAC:OK", -hour, 100, true},
        {"an hour back and late", "pb_macGet", "LQMACH:11:22:33:44:55:66H", -hour, Page_Box::kAnswerWaitMs + 1, false},
        {"a slow MAC write", "pb_macSet", "LSMAC:OK", 0, 10000, true},
        {"a MAC write answered too late", "pb_macSet", "LSMAC:OK", 0, Page_Box::kFlashAnswerWaitMs + 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool macWrite = std::string(c.button) == "pb_macSet";
        modal.clear();
        logged.clear();
        QFile::remove(history);
        ui->get<QLineEdit>("le_macValue")->setText("aa:bb:cc:dd:ee:0f");
        fake.set_silent(true); // the test answers
        ui->button(c.button)->click();
        ASSERT_EQ(commandsSoFar().size(), 1u);
        clock += c.wallStep;
        answerClockPasses(c.answerTime);
        fake.send_to_host(FakeBoxCommand::reply(c.reply));
        fake.set_silent(false);
        syncReplies();
        if (macWrite) {
            EXPECT_EQ(modal.warningLines(), c.taken ? QStringList({"warm|MAC set ok!"}) : QStringList());
            EXPECT_EQ(file_lines(history).size(), c.taken ? 2 : 1);
            EXPECT_EQ(file_lines(history).last() == "MAC set ok", c.taken);
        } else {
            EXPECT_EQ(ui->text("le_macValue"), c.taken ? "11:22:33:44:55:66" : "aa:bb:cc:dd:ee:0f");
        }
        // Said in the log when it is no answer (as it comes: the first of its class in a while).
        const QString unasked = QString("a reply of the box that no command waits for: ") + c.reply;
        EXPECT_EQ(logged.filter(unasked).size(), c.taken ? 0 : 1) << logged.join("\n").toStdString();
    }

    // A reply that came while the GUI thread was busy, before the command went out, is not
    // the answer to it; the box's answer after the command is.
    modal.clear();
    logged.clear();
    ui->get<QLineEdit>("le_macValue")->clear();
    const auto arrived = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection watch = QObject::connect(
        thread.data(), &AlgorithmBoxProc::sig_BoxMSG, &heard,
        [arrived](QString, int type, QString) {
            if (type == 9)
                ++*arrived;
        },
        Qt::DirectConnection);
    fake.send_to_host(FakeBoxCommand::reply("LQMACH:66:66:66:66:66:66H"));
    QElapsedTimer held;
    held.start();
    while (arrived->load() == 0 && held.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(arrived->load(), 1);
    answerClockPasses(1);             // the command goes out a millisecond after the stray reply came
    ui->button("pb_macGet")->click(); // the box answers it
    ASSERT_TRUE(wait_until([&] { return arrived->load() == 2; }));
    syncReplies();
    EXPECT_EQ(ui->text("le_macValue"), "00:1A:2B:3C:4D:5E");
    ASSERT_TRUE(wait_until([&] { return !logged.filter("no command waits for: LQMACH").isEmpty(); }))
        << logged.join("\n").toStdString();
    EXPECT_TRUE(logged.filter("no command waits for: LQMACH")
                    .first()
                    .startsWith(msg_type_text(MSG_WARM)
                                + "|a reply of the box that no command waits for: LQMACH:66:66:66:66:66:66H"));
    QObject::disconnect(watch);
}

// Replies that come while the reboot notice is still open are not lost: each is shown once it
// has closed, in the order they came; a repeat no command waits for is not shown again.
TEST_F(ConfiguratorTest, RepliesDuringAnOpenNoticeAreShownAfterIt)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    fake.set_silent(true);
    ui->button("pb_restart")->click();
    ui->get<QLineEdit>("le_macValue")->setText("aa:bb:cc:dd:ee:0f");
    ui->button("pb_macSet")->click();
    ui->button("pb_snSet")->click();
    modal.clear();
    modal.duringWarning = [&] {
        modal.duringWarning = nullptr;
        page->recv_BoxMSG("127.0.0.2", 8, "LSMAC:OK");
        page->recv_BoxMSG("127.0.0.2", 11, "LQUUID:OK");
        page->recv_BoxMSG("127.0.0.2", 8, "LSMAC:OK");
    };
    page->recv_BoxMSG("127.0.0.2", 1, "REBOOT");
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|algorithm box is reboot!"}));
    const QStringList all = {"warm|algorithm box is reboot!", "warm|MAC set ok!", "warm|SN set ok"};
    ASSERT_TRUE(wait_until([&] { return modal.warningLines() == all; }))
        << modal.warningLines().join("\n").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(modal.warningLines(), all) << "each shown once";
}

TEST_F(ConfiguratorTest, ABoxListedAgainHasTwoRecordsAndIsQueriedOncePerRecord)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    page->setPingFunction([](const QString &, int) { return false; });
    ui->button("pb_setbox")->click(); // the box answers: its list entry goes
    ASSERT_TRUE(wait_until([&] { return ui->listed().isEmpty(); }));
    fake.clear();
    front->setBoxInfo(box_heartbeat());
    EXPECT_EQ(ui->listed(), QStringList({"127.0.0.2"}));
    ui->clickBox("127.0.0.2");
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSGETS", "LVERSH", "LSNETS", "LQMACH", "LSGETS", "LVERSH",
                                                         "LSNETS", "LQMACH"}));
}

TEST_F(ConfiguratorTest, NetworkSettingChecksTheNewAddress)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    auto *ip = ui->get("ip");
    auto *gateway = ui->get("gateway");

    // 127.0.0.5 answers the ping (loopback): occupied.
    ip->setProperty("ip", "127.0.0.5");
    QTest::mouseClick(ui->button("pb_setbox"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(),
              QStringList({"error|This IP is an internal IP or is occupied. Please choose another IP"}));
    EXPECT_TRUE(commandsSoFar().empty());

    // The box's own address answers too, and is accepted.
    modal.clear();
    ip->setProperty("ip", "127.0.0.2");
    gateway->setProperty("ip", "10.0.0.1");
    QTest::mouseClick(ui->button("pb_setbox"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|IP/Mask/Gateway mismatch, please modify and try again"}));
    modal.clear();
    gateway->setProperty("ip", "127.0.0.1");
    QTest::mouseClick(ui->button("pb_setbox"), Qt::LeftButton);
    EXPECT_TRUE(modal.warnings.empty());
    ASSERT_TRUE(wait_until([&] { return ui->listed().isEmpty(); })) << "the reply empties the list";
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSNET:127.0.0.2 255.255.255.0 127.0.0.1"}));

    // Through the ping seam: an address nobody answers is sent, unless it holds "192.168.158".
    QStringList pinged;
    page->setPingFunction([&](const QString &a, int timeout) {
        pinged << QString("%1/%2").arg(a).arg(timeout);
        return false;
    });
    ip->setProperty("ip", "10.1.2.3");
    ui->get("mask")->setProperty("ip", "255.255.255.0");
    gateway->setProperty("ip", "10.1.2.1");
    QTest::mouseClick(ui->button("pb_setbox"), Qt::LeftButton);
    ip->setProperty("ip", "192.168.158.7");
    gateway->setProperty("ip", "192.168.158.1");
    QTest::mouseClick(ui->button("pb_setbox"), Qt::LeftButton);
    EXPECT_EQ(pinged, QStringList({"10.1.2.3/1", "192.168.158.7/1"}));
    EXPECT_EQ(modal.warningLines(),
              QStringList({"error|This IP is an internal IP or is occupied. Please choose another IP"}));
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSNET:10.1.2.3 255.255.255.0 10.1.2.1"}));
}

TEST_F(ConfiguratorTest, SystemPingAnswersForLoopbackOnly)
{
    EXPECT_TRUE(page->pingtest("127.0.0.5", 1));
    EXPECT_FALSE(page->pingtest("-c", 1)) << "never handed to ping as an option";
    EXPECT_FALSE(page->pingtest("", 1));
}

TEST_F(ConfiguratorTest, MacAndSerialNumberWriteTheHistoryBeforeAndAfterTheReply)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    const QString history = page->historyPath();
    EXPECT_EQ(history, qEnvironmentVariable("XDG_DATA_HOME") + "/QuorvelView3D/QuorvelViewLog.txt");
    QFile::remove(history);
    const QString at = timeText("yyyy-MM-dd hh:mm:ss");

    auto *mac = ui->get<QLineEdit>("le_macValue");
    mac->setText("aa:bb:cc:dd:ee:0f");
    QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    EXPECT_EQ(file_lines(history), QStringList({at + " MAC set aa:bb:cc:dd:ee:0f "}))
        << "written when the command is sent";
    ASSERT_TRUE(wait_until([&] { return !modal.warnings.empty(); }));
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|MAC set ok!"}));
    EXPECT_EQ(file_lines(history), QStringList({at + " MAC set aa:bb:cc:dd:ee:0f ", "MAC set ok"}));
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LSMAC:aa:bb:cc:dd:ee:0fH"}));

    // A refusal: the sending line only.
    modal.clear();
    setBoxOverride([](const std::string &t) -> std::optional<std::vector<std::string>> {
        if (t.rfind("LSMAC:", 0) == 0)
            return std::vector<std::string>{"LSMAC:NG"};
        return std::nullopt;
    });
    QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !modal.warnings.empty(); }));
    EXPECT_EQ(modal.warningLines(), QStringList({"error|LSMAC:NG"}));
    EXPECT_EQ(file_lines(history).size(), 3u);
    EXPECT_EQ(file_lines(history).last(), at + " MAC set aa:bb:cc:dd:ee:0f ");

    // A malformed MAC is not sent.
    modal.clear();
    fake.clear();
    for (const char *bad : {"aa:bb:cc:dd:ee", "aa-bb-cc-dd-ee-ff", "aa:bb:cc:dd:ee:gg", "aa:bb:cc:dd:ee:ff:"}) {
        mac->setText(bad);
        QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    }
    EXPECT_EQ(modal.warningLines().size(), 4);
    EXPECT_EQ(modal.warningLines().first(), "error|MAC address format error!");
    EXPECT_TRUE(commandsSoFar().empty());
    EXPECT_EQ(file_lines(history).size(), 3u);

    // The serial number: its row is hidden, its slots work all the same.
    modal.clear();
    ui->get<QLineEdit>("le_snValue")->setText("QV 77");
    ui->button("pb_snSet")->click();
    ASSERT_TRUE(wait_until([&] { return !modal.warnings.empty(); }));
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|SN set ok"}));
    EXPECT_EQ(file_lines(history).mid(3), QStringList({at + " SN set QV 77 ", "SN set ok"}));
    EXPECT_EQ(commandsSoFar(), (std::vector<std::string>{"LQUUID:QV 77H"}));
    ui->get<QLineEdit>("le_snValue")->clear();
    ui->button("pb_snGet")->click();
    ASSERT_TRUE(wait_until([&] { return ui->text("le_snValue") == "QV 77"; }));

    // "历史记录" opens the file.
    QTest::mouseClick(ui->button("pb_history"), Qt::LeftButton);
    ASSERT_EQ(modal.openedUrls.size(), 1u);
    EXPECT_EQ(modal.openedUrls[0], QUrl::fromLocalFile(history));
}

TEST_F(ConfiguratorTest, HistoryMissingOrPlantedAsALink)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    const std::string history = page->historyPath().toStdString();
    fs::remove(history);
    QTest::mouseClick(ui->button("pb_history"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(),
              QStringList({"error|No available history files, please modify your Mac and try again!"}));
    EXPECT_TRUE(modal.openedUrls.empty());

    // A link in its place is never written through; the lines that cannot be kept are said in
    // warnings that name the file, before the box's answer.
    const QString file = QString::fromStdString(history);
    const std::string victim = testsupport::make_temp_subdir("victim") + "/precious";
    std::ofstream(victim) << "keep";
    fs::create_directories(fs::path(history).parent_path());
    fs::create_symlink(victim, history);
    modal.clear();
    ui->get<QLineEdit>("le_macValue")->setText("00:11:22:33:44:55");
    QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return modal.warnings.size() == 3; }));
    const QString unkept = "error|The history file " + file + " cannot be written (Too many levels of symbolic links)";
    EXPECT_EQ(modal.warningLines(), QStringList({unkept, unkept, "warm|MAC set ok!"}));
    EXPECT_TRUE(fs::is_symlink(history));
    EXPECT_EQ(testsupport::read_file(victim).size(), 4u);
    fs::remove(history);

    // Its folder gone since the start: made again, the lines are kept.
    fs::remove_all(fs::path(history).parent_path());
    modal.clear();
    QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return modal.warnings.size() == 1; }));
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|MAC set ok!"}));
    EXPECT_EQ(file_lines(file).size(), 2);
    struct stat st {};
    ASSERT_EQ(::stat(fs::path(history).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that cannot be made: the warning says why.
    fs::remove_all(fs::path(history).parent_path());
    testsupport::write_file(fs::path(history).parent_path().string(), {1});
    modal.clear();
    QTest::mouseClick(ui->button("pb_macSet"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return modal.warnings.size() == 3; }));
    EXPECT_EQ(modal.warningLines().first(), "error|The history file " + file + " cannot be written (Not a directory)");
    fs::remove(fs::path(history).parent_path());
}

class ConfiguratorFirmware : public ConfiguratorTest {
protected:
    QString storedPath() const
    {
        return QString::fromStdString(IniSettings::instance()->get_value("Standard", "UpgradePath", "", "main_ini"));
    }

    BoxFirmwareTarget target{1536, "box-fw.bin"};
    FakeIapDevice &device = target.device;
    const QString image_path = QString::fromStdString(target.path);
};

TEST_F(ConfiguratorFirmware, ChosenImageGoesToTheSelectedBoxAndTheWindowResets)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);

    // Choosing: cancelled, then a file.
    ui->get<QLineEdit>("le_boxupgrade")->setText("old.bin");
    QTest::mouseClick(ui->button("pb_choose"), Qt::LeftButton);
    EXPECT_EQ(ui->text("le_boxupgrade"), "old.bin");
    modal.chooserAnswers.push_back(image_path);
    QTest::mouseClick(ui->button("pb_choose"), Qt::LeftButton);
    EXPECT_EQ(ui->text("le_boxupgrade"), image_path);
    ASSERT_EQ(modal.chooserRequests.size(), 2u);
    EXPECT_EQ(modal.chooserRequests[0].caption, "Open File");
    EXPECT_EQ(modal.chooserRequests[0].filter, "box firmware file (*.bin)");
    EXPECT_EQ(modal.chooserRequests[0].dir, QDir::homePath()) << "no folder in the field";
    EXPECT_EQ(modal.chooserRequests[0].parent, page);
    // The next starts where that file was chosen; with the field empty, where the last one sent
    // to a box lies.
    QTest::mouseClick(ui->button("pb_choose"), Qt::LeftButton); // cancelled
    const QString folder = QFileInfo(image_path).absolutePath();
    EXPECT_EQ(modal.chooserRequests.back().dir, folder);
    ui->get<QLineEdit>("le_boxupgrade")->clear();
    IniSettings::instance()->set_value("Standard", "UpgradePath", image_path.toStdString(), "main_ini");
    QTest::mouseClick(ui->button("pb_choose"), Qt::LeftButton); // cancelled
    EXPECT_EQ(modal.chooserRequests.back().dir, folder);
    ui->get<QLineEdit>("le_boxupgrade")->setText(image_path);

    QTest::mouseClick(ui->button("pb_upgrade"), Qt::LeftButton);
    EXPECT_EQ(storedPath(), image_path);
    ASSERT_TRUE(wait_until([&] { return !modal.warnings.empty(); }, 15000));
    EXPECT_EQ(modal.warningLines(), QStringList({"warm|firmware upgrade OK!"}));
    ASSERT_TRUE(device.wait_for(6, 30000)) << "the end message is not answered: it may still be on its way";
    const auto msgs = device.messages();
    ASSERT_EQ(msgs.size(), 6u) << "erase, three chunks, write, end";
    EXPECT_EQ(msgs.front().word0, OP_FLASH_ERASE);
    EXPECT_EQ(msgs.back().word0, OP_UPGRADE_END);

    // Reset as by "刷新".
    EXPECT_TRUE(ui->listed().isEmpty());
    EXPECT_TRUE(ui->statusRows().empty());
    EXPECT_EQ(ui->ip("ip"), "...");
    ui->button("pb_version")->click();
    EXPECT_EQ(modal.warningLines().last(), "error|Please select the specified IP box first!");

    // The next window shows the stored path.
    Page_Box again;
    EXPECT_EQ(WindowProbe(&again).text("le_boxupgrade"), image_path);
}

TEST_F(ConfiguratorFirmware, RefusedRequestsSendNothing)
{
    selectFakeBox();
    QTest::mouseClick(ui->button("pb_details"), Qt::LeftButton);
    auto *path = ui->get<QLineEdit>("le_boxupgrade");

    path->setText("/nonexistent/box.bin");
    QTest::mouseClick(ui->button("pb_upgrade"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|filename:/nonexistent/box.bin is not exist!"}));
    EXPECT_NE(storedPath(), "/nonexistent/box.bin");
    EXPECT_FALSE(page->proc()->upgradePending());

    // A second request while a transfer runs is refused; the box here never answers.
    target.set_timing(150, 50);
    device.set_policy(FakeIapDevice::silent());
    modal.clear();
    path->setText(image_path);
    QTest::mouseClick(ui->button("pb_upgrade"), Qt::LeftButton);
    QTest::mouseClick(ui->button("pb_upgrade"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(),
              QStringList({"error|A firmware upgrade is in progress, please wait until it ends!"}));
    ASSERT_TRUE(wait_until([&] { return modal.warnings.size() == 2; }, 15000));
    EXPECT_EQ(modal.warningLines().last(), "warm|firmware upgrade NG!");
    device.peer().clear_received();

    // After "刷新" (and the reset that follows a result) the address field is empty.
    modal.clear();
    QTest::mouseClick(ui->button("pb_del"), Qt::LeftButton);
    QTest::mouseClick(ui->button("pb_upgrade"), Qt::LeftButton);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|Please select the specified IP box first!"}));
    EXPECT_EQ(storedPath(), image_path) << "the path is kept all the same";
    EXPECT_FALSE(page->proc()->upgradePending());
}
