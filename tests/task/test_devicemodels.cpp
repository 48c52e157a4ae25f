// The model table: the key a reply is matched by comes from the bytes that went out, whatever
// their length; a number that names no model gets the row of no model; every row can be read
// without a session; each model has its name, and a sensor the name its heartbeats carry.

#include "devicemodels.h"
#include "fenkprotocol.h"
#include "lhframe.h"
#include "lhtextcommand.h"
#include "raxoprotocol.h"
#include "replyreader.h"
#include "sensorreceiver.h"
#include "vimoprotocol.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

QByteArray sumFrame(uint16_t type, std::vector<uint8_t> payload)
{
    const std::vector<uint8_t> f = lh_make_sum_frame(0, 7, type, payload.data(), payload.size());
    return QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size()));
}

} // namespace

TEST(DeviceModels, SetCodeComesFromTheFrameSent)
{
    const QByteArray fenkAddress = sumFrame(FENK_SET, {FENK_SET_ADDRESS, 0, 0, 0});
    const QByteArray raxoAddress = sumFrame(RAXO_SET, {RAXO_SET_ADDRESS, 0, 0, 0});
    QByteArray notLh = raxoAddress;
    notLh[0] = 'X';
    const struct {
        const char *what;
        int model;
        QByteArray frame;
        int key;
    } cases[] = {
        {"Fenk-U address", LIDAR_FENK_U, fenkAddress, FENK_SET_ADDRESS},
        {"Fenk-U data type", LIDAR_FENK_U, sumFrame(FENK_SET, {FENK_SET_DATA_TYPE, 0, 2, 0, 8, 0}), FENK_SET_DATA_TYPE},
        {"Raxo-S address", LIDAR_RAXO_S, raxoAddress, RAXO_SET_ADDRESS},
        {"a Raxo set read as a Fenk-U one", LIDAR_FENK_U, raxoAddress, -1},
        {"Raxo query", LIDAR_RAXO_E, sumFrame(RAXO_GET_PARAM, {0}), -1},
        {"no magic", LIDAR_RAXO_E, notLh, -1},
        {"cut before the code", LIDAR_RAXO_E, raxoAddress.left(int(LH_SUM_HEADER) + 1), -1},
        {"empty", LIDAR_RAXO_E, QByteArray(), -1},
        {"Vimo-E text command", LIDAR_VIMO_E, raxoAddress, -1},
        {"no model", 42, fenkAddress, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_set_code(device_model(c.model), c.frame), c.key) << c.what;
}

// The answer that confirms a command: the reply type of an LhSumFrame family's frame, the
// Vimo-E's parameter record for its parameter query and a text for its other commands, a text
// for the box's.
TEST(DeviceModels, AnswerComesFromTheFrameSent)
{
    auto crcFrame = [](uint16_t command, const char *text) {
        const std::vector<uint8_t> f = lh_make_crc_frame(command, 7, text, std::strlen(text));
        return QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size()));
    };
    const QByteArray raxoAlg = sumFrame(RAXO_GET_ALG_PARAM, {});
    QByteArray notLh = raxoAlg;
    notLh[0] = 'X';
    const struct {
        const char *what;
        int model;
        QByteArray frame;
        int answer;
    } cases[] = {
        {"Fenk-U setting", LIDAR_FENK_U, sumFrame(FENK_SET, {FENK_SET_PWM, 0, 2, 0, 8, 0}), 0x8008},
        {"Raxo-S setting", LIDAR_RAXO_S, sumFrame(RAXO_SET, {RAXO_SET_SN, 0, 0, 0}), 0x8002},
        {"Raxo-S algorithm query", LIDAR_RAXO_S, raxoAlg, 0x8006},
        {"Raxo-E calibration", LIDAR_RAXO_E, sumFrame(RAXO_CALIBRATE, {1}), 0x8000},
        {"Raxo-E run", LIDAR_RAXO_E, sumFrame(RAXO_RUN, {1}), 0x8005},
        {"Raxo-E counters", LIDAR_RAXO_E, sumFrame(RAXO_NET_ERROR, {}), 0x8008},
        {"no magic", LIDAR_RAXO_E, notLh, ANSWER_NONE},
        {"cut before its type", LIDAR_RAXO_E, raxoAlg.left(7), ANSWER_NONE},
        {"Vimo-E parameter query", LIDAR_VIMO_E, crcFrame(QUERY_PACK, VIMO_PARAM_QUERY), ANSWER_PARAM_RECORD},
        {"Vimo-E start", LIDAR_VIMO_E, crcFrame(C_PACK, "LSTARH"), ANSWER_TEXT},
        {"Vimo-E setting", LIDAR_VIMO_E, crcFrame(S_PACK, "LSPTP:1H"), ANSWER_TEXT},
        {"box setting", LIDAR_ALG_BOX, crcFrame(S_PACK, "LSSHOW:1H"), ANSWER_TEXT},
        {"no model", 42, raxoAlg, ANSWER_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_answer(device_model(c.model), c.frame), c.answer) << c.what;
}

TEST(DeviceModels, RowsByNumber)
{
    int next = 0;
    for (const DeviceModel &m : device_models()) {
        EXPECT_EQ(m.type, next++) << "the rows follow LidarType";
        EXPECT_EQ(find_device_model(m.type), &m);
        EXPECT_EQ(&device_model(m.type), &m);
    }
    EXPECT_EQ(next, int(LIDAR_UNKNOWN)) << "every model but the unknown one";
    ASSERT_NE(find_device_model(LIDAR_UNKNOWN), nullptr);
    EXPECT_EQ(device_model(LIDAR_UNKNOWN).type, LIDAR_UNKNOWN);
    for (int stranger : {-1, int(LIDAR_UNKNOWN) + 1, 255}) {
        EXPECT_EQ(find_device_model(stranger), nullptr) << stranger;
        EXPECT_EQ(device_model(stranger).type, LIDAR_UNKNOWN) << stranger;
    }
    EXPECT_TRUE(same_receiver(LIDAR_RAXO_E, LIDAR_RAXO_S));
    EXPECT_FALSE(same_receiver(LIDAR_RAXO_E, LIDAR_FENK_U));
    EXPECT_FALSE(same_receiver(LIDAR_UNKNOWN, LIDAR_UNKNOWN)) << "no model runs no receiver";
    EXPECT_EQ(device_model(LIDAR_UNKNOWN).makeParser, nullptr);
}

// The start queries are complete frames of the family's own kind: the Raxo-S asks for its
// algorithm block after its parameters, the Vimo-E sends its text query.
TEST(DeviceModels, StartQueries)
{
    const auto typeOf = [](const QByteArray &f) {
        return rd_u16(reinterpret_cast<const uint8_t *>(f.constData()) + LH_SUM_TYPE_AT);
    };
    const std::vector<QByteArray> raxoE = device_model(LIDAR_RAXO_E).startQueries(LIDAR_RAXO_E);
    const std::vector<QByteArray> raxoS = device_model(LIDAR_RAXO_S).startQueries(LIDAR_RAXO_S);
    ASSERT_EQ(raxoE.size(), 1u);
    ASSERT_EQ(raxoS.size(), 2u);
    EXPECT_EQ(typeOf(raxoE[0]), RAXO_GET_PARAM);
    EXPECT_EQ(typeOf(raxoS[1]), RAXO_GET_ALG_PARAM);
    EXPECT_EQ(typeOf(device_model(LIDAR_FENK_U).startQueries(LIDAR_FENK_U).at(0)), FENK_GET_PARAM);
    const QByteArray vimo = device_model(LIDAR_VIMO_E).startQueries(LIDAR_VIMO_E).at(0);
    EXPECT_EQ(rd_u16(reinterpret_cast<const uint8_t *>(vimo.constData()) + 2), QUERY_PACK);
    EXPECT_TRUE(vimo.mid(int(LH_CRC_HEADER)).startsWith(VIMO_PARAM_QUERY));
    EXPECT_EQ(device_model(LIDAR_ALG_BOX).startQueries, nullptr);
}

// A device's row names its receiver, reply reader, answers, scan and parser (the build checks
// it too, but for the sanitizer build).
TEST(DeviceModels, DeviceRowsAreWhole)
{
    for (const DeviceModel &m : device_models()) {
        if (m.type == LIDAR_UNKNOWN)
            continue;
        EXPECT_NE(m.makeReceiver, nullptr) << m.name;
        EXPECT_NE(m.makeReplies, nullptr) << m.name;
        EXPECT_NE(m.answerOf, nullptr) << m.name;
        EXPECT_NE(m.rawScanner, nullptr) << m.name;
        EXPECT_NE(m.makeParser, nullptr) << m.name;
    }
}

// Each model's row makes its own receiver, bound and addressed as the row's target says, not
// started, and tagging what it posts and records with the row's model.
TEST(DeviceModels, ReceiversAreMadeNotStarted)
{
    const SessionTarget target{"127.0.0.2", 2368, 2369, "127.0.0.1"};
    for (const DeviceModel &m : device_models()) {
        ASSERT_NE(m.makeReceiver, nullptr) << m.name;
        std::unique_ptr<SensorReceiver> r(m.makeReceiver(m.type, target));
        ASSERT_NE(r, nullptr) << m.name;
        EXPECT_FALSE(r->isRunning()) << m.name;
        EXPECT_EQ(r->lidartype, m.type) << m.name << ": its frames and records carry its row's model";
    }
}

TEST(DeviceModels, ModelNames)
{
    const std::pair<int, const char *> names[] = {
        {0, "LDS-Fenk-U"},       {1, "LDS-Raxo-E"},
        {2, "LDS-Raxo-S"},       {3, "LDS-Vimo-E"},
        {4, "Algorithm Box"},    {LIDAR_UNKNOWN, "Unknown lidar model"},
        {LIDAR_UNKNOWN + 1, ""}, {-1, ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(lidar_type_name(n.first), QString(n.second)) << n.first;
    // A model added is spelled here too.
    for (const DeviceModel &m : device_models())
        EXPECT_TRUE(std::any_of(std::begin(names), std::end(names), [&m](const auto &n) { return n.first == m.type; }))
            << m.name << " is not spelled here";
}

// The models as the sensors' heartbeats spell them; the box and the rest have none.
TEST(DeviceModels, ModelWireNames)
{
    const std::pair<int, const char *> names[] = {
        {0, "LDS-Fenk-U"},
        {1, "LDS-Raxo-E"},
        {2, "LDS-Raxo-S"},
        {3, "LDS-Vimo-E"},
        {4, nullptr},
        {LIDAR_UNKNOWN, nullptr},
        {LIDAR_UNKNOWN + 1, nullptr},
        {-1, nullptr},
    };
    for (const auto &n : names) {
        if (n.second == nullptr) {
            EXPECT_EQ(lidar_wire_name(n.first), nullptr) << n.first;
        } else {
            EXPECT_STREQ(lidar_wire_name(n.first), n.second) << n.first;
        }
    }
    for (const DeviceModel &m : device_models())
        EXPECT_TRUE(std::any_of(std::begin(names), std::end(names), [&m](const auto &n) { return n.first == m.type; }))
            << m.name << " is not spelled here";
}

// Every model has a name to be shown by; a sensor's is the name its heartbeats carry (shown in
// the user's language), which no other model's heartbeats carry.
TEST(DeviceModels, EachModelIsNamedAndEachSensorByItsWireName)
{
    std::set<std::string> wire;
    for (const DeviceModel &m : device_models()) {
        ASSERT_NE(m.name, nullptr) << int(m.type);
        EXPECT_FALSE(lidar_type_name(m.type).isEmpty()) << m.name;
        if (m.wireName == nullptr)
            continue;
        EXPECT_EQ(lidar_type_name(m.type), QString::fromLatin1(m.wireName)) << "untranslated";
        EXPECT_STREQ(lidar_wire_name(m.type), m.wireName);
        EXPECT_TRUE(wire.insert(m.wireName).second) << m.wireName << " names one model";
    }
}

// A model whose raw files are cut into packets has the parser that plays them, and one that
// plays a "udpp" recording plays its packets.
TEST(DeviceModels, WhatIsScannedIsParsed)
{
    for (const DeviceModel &m : device_models()) {
        if (m.rawScanner != nullptr || m.udppScanner != nullptr) {
            EXPECT_NE(m.makeParser, nullptr) << m.name;
        }
    }
    EXPECT_NE(udpp_model(), int(LIDAR_UNKNOWN));
}

// Every parser of the table is fed any bytes by a fuzz target of its own
// (fuzz/fuzz_parser_<name>.cpp, which fuzz/CMakeLists.txt refuses to leave out of its targets):
// a family added without one fails here. Raxo-E and Raxo-S share one parser, and one target.
TEST(DeviceModels, EveryParserHasAFuzzTarget)
{
    std::set<std::unique_ptr<PacketParser> (*)(PlaybackSink &)> parsers;
    for (const DeviceModel &m : device_models())
        if (m.makeParser != nullptr)
            parsers.insert(m.makeParser);
    std::set<std::string> targets;
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::path(QV_SOURCE_DIR) / "fuzz")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("fuzz_parser_", 0) == 0 && e.path().extension() == ".cpp")
            targets.insert(name);
    }
    EXPECT_EQ(targets.size(), parsers.size()) << "a parser of the model table without a fuzz target of its own";
}
