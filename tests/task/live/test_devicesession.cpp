// The device session without a window, against a fake device of each family on 127.0.0.2: the
// start queries on the wire, a setting sent and its confirmation in the log, an address change
// that ends the session, the stop; and what a stopped receiver still posts.

#include "devicesession.h"
#include "devicesessionaccess.h"
#include "fakebox.h"
#include "fakefenku.h"
#include "fakeraxo.h"
#include "fakevimo.h"
#include "fenkprotocol.h"
#include "lhframe.h"
#include "lhtextcommand.h"
#include "raxoprotocol.h"
#include "testsupport.h"
#include "widgettexts.h"
#include "vimoprotocol.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::free_udp_port;
using testsupport::wait_until;

constexpr int kWaitMs = 10000;

QByteArray bytes(const std::vector<uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
}

// A set command of the Fenk-U and Raxo families: the set code, then four bytes of value.
QByteArray setFrame(uint16_t frameType, uint16_t code)
{
    std::vector<uint8_t> payload(6, 0);
    wr_u16(payload.data(), code);
    return bytes(lh_make_sum_frame(0, 7, frameType, payload.data(), payload.size()));
}

// A text command of the Vimo-E and the box.
QByteArray textFrame(const std::string &text)
{
    return bytes(lh_make_crc_frame(S_PACK, 9, text.data(), text.size()));
}

// A session with a fake of the test, which sends to `local` on 127.0.0.1.
SessionTarget targetOf(const FakeRaxo &raxo, int local)
{
    return SessionTarget{QString::fromStdString(raxo.ip()), raxo.listen_port(), local, "127.0.0.1"};
}

SessionTarget targetOf(const FakeVimo &vimo, int local)
{
    return SessionTarget{QString::fromStdString(vimo.ip()), vimo.port(), local, "127.0.0.1"};
}

uint16_t sumType(const std::vector<uint8_t> &frame)
{
    return frame.size() >= LH_SUM_OVERHEAD ? rd_u16(frame.data() + LH_SUM_TYPE_AT) : 0xFFFF;
}

uint16_t crcCommand(const std::vector<uint8_t> &frame)
{
    return frame.size() >= LH_CRC_HEADER ? rd_u16(frame.data() + 2) : 0xFFFF;
}

// What the session says, collected.
struct Said {
    explicit Said(DeviceSession &s)
    {
        QObject::connect(&s, &DeviceSession::logLine, &context,
                         [this](QString title, QString text) { lines << title + "|" + text; });
        QObject::connect(&s, &DeviceSession::message, &context, [this](int type, QByteArray data) {
            messages.push_back({type, data});
        });
        QObject::connect(&s, &DeviceSession::mustEnd, &context, [this] { ++ends; });
        QObject::connect(&s, &DeviceSession::started, &context, [this] { ++starts; });
        QObject::connect(&s, &DeviceSession::warning, &context, [this](QString, QString text) { warnings << text; });
        QObject::connect(&s, &DeviceSession::modelFileRead, &context, [this](QString) { ++models; });
    }
    QObject context;
    QStringList lines;
    QStringList warnings;
    std::vector<std::pair<int, QByteArray>> messages;
    int ends = 0;
    int starts = 0;
    int models = 0;
};

// One family: its fake, where the session's receiver talks, what the start queries look like on
// the wire, and its settings.
struct Family {
    const char *name;
    uint8_t model;
    // Makes the fake and the session's target; returns the commands the fake has taken.
    std::function<std::function<std::vector<std::vector<uint8_t>>()>(SessionTarget *)> fake;
    std::function<std::vector<uint16_t>(const std::vector<std::vector<uint8_t>> &)> kinds; // of the commands
    std::vector<uint16_t> queries;                                                         // the start queries' kinds
    QByteArray setting;        // a setting; the device accepts it
    QString settingLine;       // the log line of its confirmation
    QByteArray addressSetting; // empty for a family whose settings never end the session
};

std::vector<uint16_t> sumKinds(const std::vector<std::vector<uint8_t>> &frames)
{
    std::vector<uint16_t> out;
    for (const auto &f : frames)
        out.push_back(sumType(f));
    return out;
}

std::vector<uint16_t> crcKinds(const std::vector<std::vector<uint8_t>> &frames)
{
    std::vector<uint16_t> out;
    for (const auto &f : frames)
        if (f.size() >= 2 && f[0] == 'L' && f[1] == 'H') // not the box's "hello"
            out.push_back(crcCommand(f));
    return out;
}

class DeviceSessionFamilies : public ::testing::TestWithParam<int> {};

// Waits until everything sent to the fake of the family made last has been taken by it.
std::function<bool()> fakeSync;

std::vector<Family> families()
{
    // The fakes live as long as the test that asked for them.
    static std::unique_ptr<FakeFenkU> fenk;
    static std::unique_ptr<FakeRaxo> raxo;
    static std::unique_ptr<FakeVimo> vimo;
    static std::unique_ptr<FakeBox> box;
    const QString cmdInfo = msg_type_text(MSG_CMD_INFO);
    return {
        {"Fenk-U",
         LIDAR_FENK_U,
         [](SessionTarget *t) {
             fenk = std::make_unique<FakeFenkU>();
             fakeSync = [] { return fenk->sync(); };
             *t = {QString::fromStdString(fenk->ip()), fenk->port(), free_udp_port(), "127.0.0.1"};
             return std::function<std::vector<std::vector<uint8_t>>()>([] { return fenk->commands(); });
         },
         sumKinds,
         {FENK_GET_PARAM},
         setFrame(FENK_SET, FENK_SET_PWM),
         cmdInfo + "|pwm SET OK",
         setFrame(FENK_SET, FENK_SET_ADDRESS)},
        {"Raxo-E",
         LIDAR_RAXO_E,
         [](SessionTarget *t) {
             raxo = std::make_unique<FakeRaxo>();
             fakeSync = [] { return raxo->sync(); };
             *t = {QString::fromStdString(raxo->ip()), raxo->listen_port(), free_udp_port(), "127.0.0.1"};
             return std::function<std::vector<std::vector<uint8_t>>()>([] { return raxo->commands(); });
         },
         sumKinds,
         {RAXO_GET_PARAM},
         setFrame(RAXO_SET, RAXO_SET_OUTPUT),
         "Info|pwm SET OK",
         setFrame(RAXO_SET, RAXO_SET_ADDRESS)},
        {"Raxo-S",
         LIDAR_RAXO_S,
         [](SessionTarget *t) {
             raxo = std::make_unique<FakeRaxo>();
             fakeSync = [] { return raxo->sync(); };
             // The answer to the algorithm query reads the models back.
             raxo->serve_file("alg_model.bin", {'0', '\n'});
             *t = {QString::fromStdString(raxo->ip()), raxo->listen_port(), free_udp_port(), "127.0.0.1"};
             return std::function<std::vector<std::vector<uint8_t>>()>([] { return raxo->commands(); });
         },
         sumKinds,
         {RAXO_GET_PARAM, RAXO_GET_ALG_PARAM},
         setFrame(RAXO_SET, RAXO_SET_OUTPUT),
         "Info|pwm SET OK",
         setFrame(RAXO_SET, RAXO_SET_ADDRESS)},
        {"Vimo-E",
         LIDAR_VIMO_E,
         [](SessionTarget *t) {
             vimo = std::make_unique<FakeVimo>();
             fakeSync = [] { return vimo->peer().sync(); };
             const int local = free_udp_port();
             vimo->set_host("127.0.0.1", local);
             *t = {QString::fromStdString(vimo->ip()), vimo->port(), local, "127.0.0.1"};
             return std::function<std::vector<std::vector<uint8_t>>()>([] {
                 std::vector<std::vector<uint8_t>> out;
                 for (const Datagram &d : vimo->peer().received())
                     out.push_back(d.bytes);
                 return out;
             });
         },
         crcKinds,
         {QUERY_PACK},
         textFrame("LSTARH"),
         "Info|pwm SET OK",
         QByteArray()},
        {"algorithm box",
         LIDAR_ALG_BOX,
         [](SessionTarget *t) {
             box = std::make_unique<FakeBox>(); // 127.0.0.2:6002
             fakeSync = [] { return box->peer().sync(); };
             box->set_host("127.0.0.1", FakeBox::kPort);
             box->set_answer_commands(true);
             *t = {QString::fromStdString(box->ip()), FakeBox::kPort, FakeBox::kPort, "127.0.0.1"};
             return std::function<std::vector<std::vector<uint8_t>>()>([] {
                 std::vector<std::vector<uint8_t>> out;
                 for (const Datagram &d : box->peer().received())
                     out.push_back(d.bytes);
                 return out;
             });
         },
         crcKinds,
         {},
         textFrame("LSCIR:4H"),
         "Info|pwm SET OK",
         QByteArray()},
    };
}

// Start, queries, a setting and its confirmation, an address change, the stop: the road of a
// page's setting through the session to the wire and back, without a window.
TEST_P(DeviceSessionFamilies, QueriesASettingAndItsConfirmationTheEndAndTheStop)
{
    const Family f = families()[size_t(GetParam())];
    SCOPED_TRACE(f.name);
    SessionTarget target;
    const auto commands = f.fake(&target);
    DeviceSession session;
    DeviceSessionTestAccess access(session);
    Said said(session);

    ASSERT_TRUE(session.start(f.model, target));
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(session.model(), f.model);
    if (!f.queries.empty()) {
        ASSERT_TRUE(wait_until([&] { return f.kinds(commands()).size() >= f.queries.size(); }, kWaitMs));
        EXPECT_EQ(f.kinds(commands()), f.queries) << "the start queries on the wire";
    }
    EXPECT_TRUE(wait_until([&] { return said.starts == 1 || f.model == LIDAR_ALG_BOX; }, kWaitMs));
    // The receiver's socket is open once the device has heard from it (the box its "hello").
    ASSERT_TRUE(wait_until([&] { return !commands().empty(); }, kWaitMs));
    // A session that reads the models back does so on the command socket, and reads nothing
    // else meanwhile: the settings wait for it.
    if (device_model(f.model).objectModels) {
        ASSERT_TRUE(wait_until([&] { return said.models == 1; }, kWaitMs));
    }

    // A setting of another family goes nowhere and keeps no note.
    const uint8_t other = f.model == LIDAR_FENK_U ? LIDAR_VIMO_E : LIDAR_FENK_U;
    EXPECT_FALSE(session.send(f.setting, "wrong family", other));
    EXPECT_EQ(session.notesWaiting(), 0);

    const size_t before = f.kinds(commands()).size();
    ASSERT_TRUE(session.send(f.setting, "pwm", f.model));
    ASSERT_TRUE(wait_until([&] { return said.lines.contains(f.settingLine); }, kWaitMs))
        << said.lines.join("\n").toStdString();
    // Whatever else the session sent meanwhile has reached the fake too.
    ASSERT_TRUE(fakeSync());
    EXPECT_EQ(f.kinds(commands()).size(), before + 1);
    EXPECT_EQ(session.notesWaiting(), 0) << "the confirmation took its note";
    EXPECT_EQ(said.ends, 0);
    EXPECT_TRUE(said.warnings.isEmpty());

    if (!f.addressSetting.isEmpty()) {
        // Accepted, the device moves to another address: the session cannot go on.
        ASSERT_TRUE(session.send(f.addressSetting, "lidar ip", f.model));
        ASSERT_TRUE(wait_until([&] { return said.ends == 1; }, kWaitMs));
    }

    QPointer<SensorReceiver> receiver(session.receiver());
    access.notes() = {"waiting"};
    session.stop();
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(session.model(), LIDAR_UNKNOWN);
    EXPECT_EQ(session.notesWaiting(), 0);
    ASSERT_TRUE(wait_until([&] { return receiver.isNull(); }, kWaitMs)) << "the receiver deletes itself";
    EXPECT_FALSE(session.send(f.setting, "after the stop", f.model));
}

std::string familyName(const ::testing::TestParamInfo<int> &p)
{
    static const char *const names[] = {"FenkU", "RaxoE", "RaxoS", "VimoE", "Box"};
    return names[p.param];
}

INSTANTIATE_TEST_SUITE_P(Each, DeviceSessionFamilies, ::testing::Range(0, 5), familyName);

// A stopped receiver may still have posts on their way when the next session has started: only
// its log lines come out of the session; its replies, frames and start message act on nothing.
TEST(DeviceSession, AStoppedReceiversLatePostsAreDroppedButItsLogLines)
{
    FakeRaxo raxo;
    FakeFenkU fenk;
    fenk.set_command_handler([](const std::vector<uint8_t> &) { return std::vector<uint8_t>(); });
    DeviceSession session;
    DeviceSessionTestAccess access(session);
    Said said(session);
    int frames = 0;
    QObject::connect(&session, &DeviceSession::frame, &said.context,
                     [&](const std::vector<UserPointData> &, int) { ++frames; });

    ASSERT_TRUE(session.start(LIDAR_RAXO_E,
                              {QString::fromStdString(raxo.ip()), raxo.listen_port(), free_udp_port(), "127.0.0.1"}));
    QPointer<SensorReceiver> old(session.receiver());
    QObject::disconnect(old.data(), &QThread::finished, old.data(), &SensorReceiver::retire);
    session.stop();
    ASSERT_TRUE(
        session.start(LIDAR_FENK_U, {QString::fromStdString(fenk.ip()), fenk.port(), free_udp_port(), "127.0.0.1"}));
    ASSERT_TRUE(wait_until([&] { return fenk.commands().size() == 1; }, kWaitMs));
    access.notes() = {{"a note no stale reply may take", FENK_REPLY_SET}};
    said.messages.clear();
    said.lines.clear();

    emit old->sig_data(MSG_RECV_STARTED, QByteArray());
    emit old->sig_framedata(std::vector<UserPointData>(9), LIDAR_RAXO_E);
    emit old->sig_data(MSG_CMD_INFO, bytes(make_command_reply(RAXO_SET, std::vector<uint8_t>(4, 0))));
    emit old->sig_data(MSG_ZONE_MONITOR, QByteArray(308, '\0'));
    emit old->sig_data(MSG_WARM, QByteArray("last words of the old session"));
    testsupport::drain_events();

    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(said.lines.isEmpty()) << said.lines.join("\n").toStdString();
    ASSERT_EQ(said.messages.size(), 1u);
    EXPECT_EQ(said.messages[0].second, "last words of the old session");
    EXPECT_EQ(access.notes(), QVector<QString>({"a note no stale reply may take"}));
    ASSERT_TRUE(fenk.sync());
    EXPECT_EQ(fenk.commands().size(), 1u) << "the old start message queried nothing";
    session.stop();
    delete old.data();
}

// Replies that reach the session from elsewhere (a playback, the dispatcher) are read by the
// format of the model shown; a set result nobody waits for raises a warning; a confirmed
// data-type setting of the model shown asks its parameters again only of a session of its family.
// A setting sent before the answer to a start query has come: that answer (the Raxo-S algorithm
// block, the Vimo-E parameters) went out without a note and confirms nothing; the setting is
// confirmed, or refused, by its own answer.
TEST(DeviceSession, AStartQueryAnsweredLateConfirmsNoSetting)
{
    struct Case {
        const char *name;
        uint8_t model;
    };
    for (const Case &c : {Case{"Raxo-S", LIDAR_RAXO_S}, Case{"Vimo-E", LIDAR_VIMO_E}}) {
        SCOPED_TRACE(c.name);
        FakeRaxo raxo;
        FakeVimo vimo;
        raxo.serve_file("alg_model.bin", {'0', '\n'});
        raxo.set_command_handler([](const std::vector<uint8_t> &) { return std::vector<uint8_t>(); });
        vimo.hold_param_replies(true);
        vimo.set_text_handler([](const std::string &, uint16_t) { return std::string(); });
        const bool isRaxo = c.model == LIDAR_RAXO_S;
        const int local = free_udp_port();
        vimo.set_host("127.0.0.1", local);
        const SessionTarget target = isRaxo ? targetOf(raxo, local) : targetOf(vimo, local);
        DeviceSession session;
        Said said(session);
        int answers = 0;
        QObject::connect(&session, &DeviceSession::parameters, &said.context, [&](uint8_t, int answer, QByteArray) {
            if (answer == RAXO_REPLY_ALG_PARAM || answer == ANSWER_PARAM_RECORD)
                ++answers;
        });

        ASSERT_TRUE(session.start(c.model, target));
        ASSERT_TRUE(wait_until([&] { return said.starts == 1; }, kWaitMs));
        ASSERT_TRUE(isRaxo ? raxo.sync() : vimo.peer().sync()) << "the start queries are in";
        ASSERT_TRUE(session.send(isRaxo ? setFrame(RAXO_SET, RAXO_SET_OUTPUT) : textFrame("LSTARH"), "pwm", c.model));
        ASSERT_TRUE(isRaxo ? raxo.sync() : vimo.peer().sync()) << "the setting is in";

        // The start query's answer, late.
        if (isRaxo)
            raxo.send_to_command_socket(make_command_reply(RAXO_GET_ALG_PARAM, std::vector<uint8_t>(128, 0)));
        else
            vimo.release_param_replies();
        ASSERT_TRUE(wait_until([&] { return answers == 1; }, kWaitMs));
        EXPECT_TRUE(said.lines.filter("pwm").isEmpty()) << said.lines.join("\n").toStdString();
        EXPECT_EQ(session.notesWaiting(), 1) << "the setting still waits for its answer";

        // The Raxo-S reads its models back on the command socket first.
        if (isRaxo) {
            ASSERT_TRUE(wait_until([&] { return said.models == 1; }, kWaitMs));
        }
        // The setting's own answer: a refusal, said as one.
        if (isRaxo)
            raxo.send_to_command_socket(make_command_reply(RAXO_SET, {3, 0, 0, 0}));
        else
            vimo.peer().send_to("127.0.0.1", local, FakeVimo::reply(LH_TEXT_REPLY, 9, {'N', 'G'}));
        const QString refused = isRaxo ? "Info|pwm SET NG  code:3" : "Info|pwm SET NG";
        ASSERT_TRUE(wait_until([&] { return said.lines.contains(refused); }, kWaitMs))
            << said.lines.join("\n").toStdString();
        EXPECT_EQ(session.notesWaiting(), 0);
        EXPECT_TRUE(said.warnings.isEmpty());
        session.stop();
    }
}

// The user sets something and presses "刷新" while the answer to a start query is still on
// its way. The late start answer is the refresh's kind (an algorithm block, the Vimo-E's
// parameters): it confirms no setting, and the setting's own answer, a refusal, is logged
// against the setting's note, never against the refresh's.
TEST(DeviceSession, ALateStartAnswerConfirmsOnlyAQueryOfItsKind)
{
    const QByteArray raxoParamQuery = bytes(lh_make_sum_frame(0, 11, RAXO_GET_PARAM, "\0", 1));
    const QByteArray raxoAlgQuery = bytes(lh_make_sum_frame(0, 12, RAXO_GET_ALG_PARAM, nullptr, 0));
    const QByteArray vimoStart = bytes(lh_make_crc_frame(C_PACK, 13, "LSTARH", 6));
    const QByteArray vimoParamQuery = bytes(lh_make_crc_frame(QUERY_PACK, 14, VIMO_PARAM_QUERY, VIMO_PARAM_QUERY_SIZE));
    struct Case {
        const char *name;
        uint8_t model;
        QByteArray setting;
        const char *settingNote;
        std::vector<std::pair<QByteArray, QString>> refresh; // the frames "刷新" sends, with their notes
        QString refused;                                     // the setting's refusal, logged
        QString refreshed;                                   // the refresh's confirmation, logged
    };
    const Case cases[] = {
        {"Raxo-S",
         LIDAR_RAXO_S,
         setFrame(RAXO_SET, RAXO_SET_SN),
         "sn",
         {{raxoParamQuery, QString()}, {raxoAlgQuery, "get algorithm parameters"}},
         "Info|sn SET NG  code:3",
         "Info|get algorithm parameters SET OK"},
        {"Vimo-E",
         LIDAR_VIMO_E,
         vimoStart,
         "set lidar start",
         {{vimoParamQuery, "dev param"}},
         "Info|set lidar start SET NG",
         "Info|dev param SET OK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool isRaxo = c.model == LIDAR_RAXO_S;
        FakeRaxo raxo;
        FakeVimo vimo;
        // The Raxo-S answers its parameter queries at once and holds back the algorithm blocks
        // and the set results, which the test sends; the Vimo-E holds back its parameters and
        // leaves text commands to the test.
        raxo.serve_file("alg_model.bin", {'0', '\n'});
        raxo.set_command_handler([](const std::vector<uint8_t> &request) {
            return sumType(request) == RAXO_GET_PARAM
                       ? make_command_reply(RAXO_GET_PARAM, std::vector<uint8_t>(raxo_param::kSize, 0))
                       : std::vector<uint8_t>();
        });
        vimo.hold_param_replies(true);
        vimo.set_text_handler([](const std::string &, uint16_t) { return std::string(); });
        const int local = free_udp_port();
        vimo.set_host("127.0.0.1", local);
        const SessionTarget target = isRaxo ? targetOf(raxo, local) : targetOf(vimo, local);
        auto sync = [&] { return isRaxo ? raxo.sync() : vimo.peer().sync(); };
        DeviceSession session;
        Said said(session);
        int answers = 0; // algorithm blocks or parameter records read
        QObject::connect(&session, &DeviceSession::parameters, &said.context, [&](uint8_t, int answer, QByteArray) {
            if (answer == RAXO_REPLY_ALG_PARAM || answer == ANSWER_PARAM_RECORD)
                ++answers;
        });
        // One answer of the kind the start query and the refresh ask for.
        auto answer = [&] {
            if (isRaxo)
                raxo.send_to_command_socket(make_command_reply(RAXO_GET_ALG_PARAM, std::vector<uint8_t>(128, 0)));
            else
                vimo.release_param_replies(1);
        };

        ASSERT_TRUE(session.start(c.model, target));
        ASSERT_TRUE(wait_until([&] { return said.starts == 1; }, kWaitMs));
        ASSERT_TRUE(sync()) << "the start queries are in";
        ASSERT_TRUE(session.send(c.setting, c.settingNote, c.model));
        for (const auto &frame : c.refresh)
            ASSERT_TRUE(session.send(frame.first, frame.second, c.model));
        ASSERT_TRUE(sync()) << "the setting and the refresh are in";
        if (!isRaxo) {
            ASSERT_EQ(vimo.held_param_replies(), 2u) << "the start query's answer and the refresh's wait";
        }

        // The start query's answer, late: it confirms no setting.
        answer();
        ASSERT_TRUE(wait_until([&] { return answers == 1; }, kWaitMs));
        // The Raxo-S reads its models back on the command socket first.
        if (isRaxo) {
            ASSERT_TRUE(wait_until([&] { return said.models == 1; }, kWaitMs));
        }
        EXPECT_TRUE(said.lines.filter(c.settingNote).isEmpty()) << said.lines.join("\n").toStdString();
        // The refresh's own answer.
        answer();
        ASSERT_TRUE(wait_until([&] { return answers == 2; }, kWaitMs));
        if (isRaxo) {
            ASSERT_TRUE(wait_until([&] { return said.models == 2; }, kWaitMs));
        }
        EXPECT_TRUE(said.lines.filter(c.settingNote).isEmpty()) << said.lines.join("\n").toStdString();
        EXPECT_EQ(session.notesWaiting(), 1) << "the setting still waits for its answer";

        // The setting's answer: a refusal, said as the setting's.
        if (isRaxo)
            raxo.send_to_command_socket(make_command_reply(RAXO_SET, {3, 0, 0, 0}));
        else
            vimo.peer().send_to("127.0.0.1", local, FakeVimo::reply(LH_TEXT_REPLY2, 13, {'N', 'G'}));
        ASSERT_TRUE(wait_until([&] { return said.lines.contains(c.refused); }, kWaitMs))
            << said.lines.join("\n").toStdString();
        EXPECT_EQ(said.lines.filter(" SET ").size(), 2) << said.lines.join("\n").toStdString();
        EXPECT_EQ(said.lines.count(c.refreshed), 1) << said.lines.join("\n").toStdString();
        EXPECT_EQ(session.notesWaiting(), 0);
        EXPECT_TRUE(said.warnings.isEmpty()) << said.warnings.join("\n").toStdString();
        session.stop();
    }
}

// A set result takes only a setting's note, and an answer of each Raxo kind only a note of its
// own: run state, calibration and network counters with the notes of their commands still
// waiting for the others. A set result with no setting waiting is another host's.
TEST(DeviceSession, EachAnswerTakesTheOldestNoteOfItsKind)
{
    DeviceSession session;
    DeviceSessionTestAccess access(session);
    Said said(session);
    auto reply = [&](uint16_t type, const std::vector<uint8_t> &body) {
        session.readReply(bytes(make_command_reply(type, body)), LIDAR_RAXO_E);
    };
    const std::vector<uint8_t> zero(4, 0);
    access.notes() = {
        {"alg", 0x8006},     {"run", 0x8005}, {"first setting", 0x8002}, {"imu", 0x8000}, {"second setting", 0x8002},
        {"counters", 0x8008}};
    reply(RAXO_SET, {5, 0, 0, 0});
    reply(RAXO_NET_ERROR, {7, 0, 0, 0, 9, 0, 0, 0});
    reply(RAXO_SET, zero);
    reply(RAXO_CALIBRATE, zero);
    reply(RAXO_RUN, {1});
    EXPECT_EQ(said.lines, QStringList({"Info|first setting SET NG  code:5", "Info|counters GET OK,timestamp:7 count:9",
                                       "Info|second setting SET OK", "Info|IMU calibrate  OK", "Info|run SET OK"}));
    EXPECT_EQ(access.notes(), QVector<QString>({"alg"}));
    EXPECT_TRUE(said.warnings.isEmpty());
    // No setting waits, though a query does.
    reply(RAXO_SET, zero);
    EXPECT_EQ(said.warnings, QStringList({"Multiple simultaneous connections to the host computer exist!"}));
    EXPECT_EQ(access.notes(), QVector<QString>({"alg"}));
    reply(RAXO_GET_ALG_PARAM, std::vector<uint8_t>(128, 0));
    EXPECT_EQ(said.lines.back(), "Info|alg SET OK");
    EXPECT_TRUE(access.notes().isEmpty());
}

TEST(DeviceSession, RepliesReadByTheModelShown)
{
    DeviceSession session;
    DeviceSessionTestAccess access(session);
    Said said(session);
    std::vector<QByteArray> fenkBodies, raxoBodies;
    std::vector<std::pair<int, int>> carried; // the model and the kind of answer of each
    QObject::connect(&session, &DeviceSession::parameters, &said.context, [&](uint8_t model, int answer, QByteArray b) {
        carried.push_back({model, answer});
        (answer == FENK_REPLY_PARAM ? fenkBodies : raxoBodies).push_back(b);
    });

    std::vector<uint8_t> fenkBody(fenk_param::kSize, 0);
    wr_u16(&fenkBody[fenk_param::kDataType], 0x34);
    const QByteArray fenkParams = bytes(make_command_reply(FENK_GET_PARAM, fenkBody));
    session.readReply(fenkParams, LIDAR_FENK_U);
    session.readReply(bytes(make_command_reply(RAXO_GET_PARAM, std::vector<uint8_t>(raxo_param::kSize, 1))),
                      LIDAR_RAXO_S);
    session.readReply(fenkParams, LIDAR_UNKNOWN); // no model: no reply format
    EXPECT_EQ(fenkBodies.size(), 1u);
    EXPECT_EQ(raxoBodies.size(), 1u);
    EXPECT_EQ(carried,
              (std::vector<std::pair<int, int>>{{LIDAR_FENK_U, FENK_REPLY_PARAM}, {LIDAR_RAXO_S, RAXO_REPLY_PARAM}}))
        << "each page is told the model shown";
    EXPECT_EQ(said.lines, QStringList({msg_type_text(MSG_CMD_INFO) + "|get lidar parameters  OK",
                                       "Info|get lidar parameters  OK"}));

    said.lines.clear();
    session.readReply(bytes(make_command_reply(FENK_SET, std::vector<uint8_t>(4, 0))), LIDAR_FENK_U);
    EXPECT_EQ(said.warnings, QStringList({"Multiple simultaneous connections to the host computer exist!"}));
    access.notes().append("data type", FENK_SET_DATA_TYPE, FENK_REPLY_SET);
    session.readReply(bytes(make_command_reply(FENK_SET, std::vector<uint8_t>(4, 0))), LIDAR_FENK_U);
    EXPECT_EQ(said.lines, QStringList({msg_type_text(MSG_CMD_INFO) + "|data type SET OK"}));
    EXPECT_EQ(session.notesWaiting(), 0);
    EXPECT_EQ(said.ends, 0);
}

// A loaded machine now and then takes a while to end a thread: the receiver's thread is held for
// 30 ms after it has emitted finished(), so the window's wait for it runs its event loop
// meanwhile, and whatever finished() queued for the GUI thread is handled inside that wait.
void widenTheThreadsEnd(SensorReceiver *r)
{
    QObject::connect(
        r, &QThread::finished, r, [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); },
        Qt::DirectConnection);
}

class SessionEndedInsideItsDelivery : public ::testing::TestWithParam<int> {};

// An accepted address setting ends the session from inside its receiver's delivery, as the
// window wires it (mustEnd to the stop). The stop waits for the receiver's thread, and that
// thread's end must not free the receiver under the delivery that is still reading its queue.
TEST_P(SessionEndedInsideItsDelivery, TheReceiverOutlivesTheDeliveryThatEndedIt)
{
    const Family f = families()[size_t(GetParam())];
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.addressSetting.isEmpty());
    SessionTarget target;
    const auto commands = f.fake(&target);
    DeviceSession session;
    Said said(session);
    bool stopping = false;
    bool freedDuringTheStop = false;
    QObject::connect(&session, &DeviceSession::mustEnd, &said.context, [&] {
        stopping = true;
        session.stop();
        stopping = false;
    });

    ASSERT_TRUE(session.start(f.model, target));
    QPointer<SensorReceiver> r(session.receiver());
    widenTheThreadsEnd(r);
    QObject::connect(r, &QObject::destroyed, &said.context, [&] { freedDuringTheStop = stopping; });
    ASSERT_TRUE(wait_until([&] { return !commands().empty(); }, kWaitMs));
    if (device_model(f.model).objectModels) {
        ASSERT_TRUE(wait_until([&] { return said.models == 1; }, kWaitMs));
    }

    ASSERT_TRUE(session.send(f.addressSetting, "lidar ip", f.model));
    ASSERT_TRUE(wait_until([&] { return said.ends == 1 && !session.isRunning(); }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return r.isNull(); }, kWaitMs)) << "the receiver still goes";
    EXPECT_FALSE(freedDuringTheStop) << "freed inside the delivery that ended its session";
    EXPECT_EQ(session.notesWaiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(AddressSettings, SessionEndedInsideItsDelivery, ::testing::Values(0, 1, 2), familyName);

// A set result nobody asked for raises a warning from inside the receiver's delivery; while its
// box is open (a box runs an event loop of its own) the session ends, as when the heartbeat is
// lost. The receiver lives on until the box has closed and its delivery has returned.
TEST(DeviceSession, EndedWhileAWarningOfItsDeliveryIsOpen)
{
    FakeRaxo raxo;
    DeviceSession session;
    Said said(session);
    ASSERT_TRUE(session.start(LIDAR_RAXO_E,
                              {QString::fromStdString(raxo.ip()), raxo.listen_port(), free_udp_port(), "127.0.0.1"}));
    QPointer<SensorReceiver> r(session.receiver());
    widenTheThreadsEnd(r);
    ASSERT_TRUE(wait_until([&] { return said.starts == 1 && !raxo.commands().empty(); }, kWaitMs));

    bool boxOpen = false;
    bool freedWhileOpen = false;
    bool stillThereWhenItClosed = false;
    QObject::connect(r, &QObject::destroyed, &said.context, [&] { freedWhileOpen = boxOpen; });
    QObject::connect(&session, &DeviceSession::warning, &said.context, [&] {
        if (boxOpen)
            return;
        boxOpen = true;
        session.stop();
        // The box's own loop goes on until the end of the receiver's thread has been handled.
        wait_until([&] { return r.isNull() || r->isFinished(); }, kWaitMs);
        testsupport::drain_events();
        stillThereWhenItClosed = !r.isNull();
        boxOpen = false;
    });
    raxo.send_to_command_socket(make_command_reply(RAXO_SET, std::vector<uint8_t>(4, 0)));
    ASSERT_TRUE(wait_until([&] { return !said.warnings.isEmpty(); }, kWaitMs));
    EXPECT_EQ(said.warnings, QStringList({"Multiple simultaneous connections to the host computer exist!"}));
    EXPECT_TRUE(stillThereWhenItClosed);
    EXPECT_FALSE(freedWhileOpen);
    ASSERT_TRUE(wait_until([&] { return r.isNull(); }, kWaitMs)) << "the receiver goes once the box has closed";
    EXPECT_FALSE(session.isRunning());
}

// The lines the replies say are in the user's language, whichever family's reader says them:
// a reply of each kind that logs a line, in Chinese, with a note of its kind waiting.
TEST(DeviceSession, RepliesSayTheirLinesInTheUsersLanguage)
{
    testsupport::ScopedTranslation chinese("Chinese");
    ASSERT_TRUE(chinese.loaded());
    DeviceSession session;
    DeviceSessionTestAccess access(session);
    Said said(session);
    session.setMotorTemperature([] { return 41.5f; });
    auto sum = [](uint16_t type, const std::vector<uint8_t> &body) { return bytes(make_command_reply(type, body)); };
    const std::vector<uint8_t> zero(4, 0);
    const QString cmd = msg_type_text(MSG_CMD_INFO);
    const QString info = QString::fromUtf8("信息");
    struct Case {
        const char *what;
        uint8_t model;
        QByteArray reply;
        bool record; // the Vimo-E's parameter record, posted apart from the replies
        int answer;  // the kind of the note waiting; ANSWER_NONE: none
        QString line;
    };
    const Case cases[] = {
        {"Fenk-U parameters", LIDAR_FENK_U, sum(FENK_GET_PARAM, std::vector<uint8_t>(fenk_param::kSize, 0)), false,
         ANSWER_NONE, cmd + QString::fromUtf8("|获取雷达参数  成功")},
        {"Fenk-U setting", LIDAR_FENK_U, sum(FENK_SET, zero), false, FENK_REPLY_SET,
         cmd + QString::fromUtf8("|note 设置成功")},
        {"Raxo parameters", LIDAR_RAXO_E, sum(RAXO_GET_PARAM, std::vector<uint8_t>(raxo_param::kSize, 0)), false,
         ANSWER_NONE, info + QString::fromUtf8("|获取雷达参数  成功")},
        {"Raxo calibration", LIDAR_RAXO_E, sum(RAXO_CALIBRATE, zero), false, RAXO_REPLY_CALIBRATED,
         info + QString::fromUtf8("|IMU校准  成功")},
        {"Raxo run state", LIDAR_RAXO_S, sum(RAXO_RUN, {1}), false, RAXO_REPLY_RUN,
         info + QString::fromUtf8("|note 设置成功")},
        {"Raxo counters", LIDAR_RAXO_S, sum(RAXO_NET_ERROR, {7, 0, 0, 0, 9, 0, 0, 0}), false, RAXO_REPLY_NET_ERROR,
         info + QString::fromUtf8("|note 获取成功,时间戳:7 计数:9")},
        {"Raxo refusal", LIDAR_RAXO_E, sum(RAXO_SET, {3, 0, 0, 0}), false, RAXO_REPLY_SET,
         info + QString::fromUtf8("|note 设置失败  错误码:3")},
        {"Vimo-E text", LIDAR_VIMO_E, QByteArray("OK"), false, ANSWER_TEXT, info + QString::fromUtf8("|note 设置 OK")},
        {"Vimo-E temperature", LIDAR_VIMO_E, QByteArray("CPUTmp:415"), false, ANSWER_TEXT,
         info + QString::fromUtf8("|MCU温度:41.5 电机温度:41.5")},
        {"Vimo-E record", LIDAR_VIMO_E, QByteArray(int(VIMO_PARAM_SIZE), '\0'), true, ANSWER_PARAM_RECORD,
         info + QString::fromUtf8("|note 设置成功")},
        {"box text", LIDAR_ALG_BOX, QByteArray("OK"), false, ANSWER_TEXT, info + QString::fromUtf8("|note 设置 OK")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        said.lines.clear();
        access.notes().clear();
        if (c.answer != ANSWER_NONE)
            access.notes().append("note", -1, c.answer);
        if (c.record)
            session.readRecord(c.reply, c.model);
        else
            session.readReply(c.reply, c.model);
        EXPECT_EQ(said.lines, QStringList({c.line}));
        EXPECT_EQ(session.notesWaiting(), 0);
    }
    EXPECT_TRUE(said.warnings.isEmpty()) << said.warnings.join("\n").toStdString();
}

} // namespace
