// The Fenk-U page as a user drives it: its set frames byte for byte, its refusals, the parameter
// reply it shows and its firmware box.

#include "page_hoby_u.h"

#include "lhframe.h"
#include "modalrecorder.h"
#include "pagetest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include <functional>

using pagetest::bytes;
using pagetest::child;

namespace {

// Fixture for the Fenk-U page tests. Each test builds its own Page_Hoby_U, so the only shared step
// is the settings load in SetUp.
class FenkPage : public ::testing::Test {
protected:
    // Runs before each test, so every page below is built after pagetest::load_settings has run.
    void SetUp() override { pagetest::load_settings(); }

    // Puts text into the named line edit with setText. No key events are sent; the page only acts
    // when a button is clicked afterwards.
    static void type(QWidget *page, const char *field, const QString &text)
    {
        child<QLineEdit>(page, field)->setText(text);
    }
    // Sets a box's state with setChecked, not with a click.
    static void check(QWidget *page, const char *box, bool on) { child<QCheckBox>(page, box)->setChecked(on); }
};

// Checks every field of a set frame and the sum byte.
void expect_set_frame(const QByteArray &frame, uint16_t code, const std::vector<uint8_t> &data)
{
    // Set-frame layout, multi-byte fields low byte first: magic at 0, zero word at 2, sequence at
    // 4, frame type at 6, length at 8, set code at 12, data count at 14, data from 16, sum as the
    // last byte.
    const std::vector<uint8_t> f = bytes(frame);
    // 17 bytes besides the data: a 12-byte header, a 2-byte set code, a 2-byte data count and the
    // sum byte. An empty serial number therefore gives a 17-byte frame.
    ASSERT_EQ(f.size(), data.size() + 17);
    // 0x484C read low byte first is the byte pair 'L', 'H'.
    EXPECT_EQ(rd_u16(&f[0]), 0x484C);
    EXPECT_EQ(rd_u16(&f[2]), 0);
    // The sequence is random, so only its range is checked.
    EXPECT_LT(rd_u16(&f[4]), 0x8000) << "sequence from rand() & 0x7FFF";
    EXPECT_EQ(rd_u16(&f[6]), FENK_SET);
    // The length counts the set code and data count (4 bytes) plus the data. A 7-byte serial
    // number gives 11.
    EXPECT_EQ(rd_u32(&f[8]), data.size() + 4);
    EXPECT_EQ(rd_u16(&f[12]), code);
    EXPECT_EQ(rd_u16(&f[14]), data.size());
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 16, f.end() - 1), data);
    unsigned sum = 0;
    // The sum covers every byte before the last and keeps only the low 8 bits. A byte total of
    // 0x1234 stores 0x34.
    for (size_t i = 0; i + 1 < f.size(); ++i)
        sum += f[i];
    EXPECT_EQ(f.back(), uint8_t(sum));
}

// One row of the table test: fill puts values into the page and button is clicked. Then exactly
// one frame must go out, with this code, data and note and with no warning.
struct SetCase {
    const char *name;
    std::function<void(QWidget *)> fill;
    const char *button;
    uint16_t code;
    std::vector<uint8_t> data;
    // The text sig_sendcmd carries with the frame, compared exactly.
    QString note;
};

} // namespace

TEST_F(FenkPage, EverySetFrameByteForByte)
{
    // t builds a step that types one field, all chains steps in order, and box ticks or clears one
    // box. Each table row combines these.
    auto t = [](const char *f, const char *text) { return [=](QWidget *p) { child<QLineEdit>(p, f)->setText(text); }; };
    auto all = [](std::vector<std::function<void(QWidget *)>> steps) {
        return [=](QWidget *p) {
            for (const auto &s : steps)
                s(p);
        };
    };
    auto box = [](const char *b, bool on) { return [=](QWidget *p) { child<QCheckBox>(p, b)->setChecked(on); }; };
    // Written as byte escapes so the expected bytes do not depend on how the source file is
    // encoded. The page must count the serial number in UTF-8 bytes, not characters.
    const std::string utf8_sn = "\xC3\x9C"
                                "n\xC3\xAF"; // "Ünï": 3 characters, 5 bytes
    // Worked values in the table. 305419896 is 0x12345678, sent as 78 56 34 12. Port 2368 is
    // 0x0940, sent as 40 09. 300 is 0x012C, sent as 2C 01. The data-type byte has bit N for
    // cb_dataN_2, so all five boxes give 0x3E and boxes 2 and 4 give 0x14. "001" and "010" read as
    // decimal 1 and 10. Values past their field (4294967296, 65536, 70000), negative values and
    // text that is not a number go out as 0, and no warning is raised for them.
    const std::vector<SetCase> cases = {
        {"serial number", t("le_sn_2", "SN-0042"), "pb_setsn_2", 0, bytes({'S', 'N', '-', '0', '0', '4', '2'}), "sn"},
        {"empty serial number", t("le_sn_2", ""), "pb_setsn_2", 0, {}, "sn"},
        {"serial number counted in bytes",
         [](QWidget *p) { child<QLineEdit>(p, "le_sn_2")->setText(QString::fromUtf8("Ünï")); }, "pb_setsn_2", 0,
         std::vector<uint8_t>(utf8_sn.begin(), utf8_sn.end()), "sn"},
        {"id all bits", t("le_id_2", "4294967295"), "pb_setid_2", 1, bytes({0xFF, 0xFF, 0xFF, 0xFF}), "id"},
        {"id past 32 bits", t("le_id_2", "4294967296"), "pb_setid_2", 1, bytes({0, 0, 0, 0}), "id"},
        {"id", t("le_id_2", "305419896"), "pb_setid_2", 1, bytes({0x78, 0x56, 0x34, 0x12}), "id"},
        {"address with leading zeros",
         all({t("le_ip_2", "192.168.001.010"), t("le_mask_2", "255.255.255.0"), t("le_gateway_2", "192.168.1.1"),
              t("le_port_2", "2368")}),
         "pb_setip_2", 2, bytes({192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1, 0x40, 0x09}),
         "lidar ip mask gateway port"},
        {"upload target", all({t("le_dstip_2", "10.1.2.3"), t("le_dstport_2", "65535")}), "pb_setdstip_2", 3,
         bytes({10, 1, 2, 3, 0xFF, 0xFF}), "lidar upload ip port"},
        {"pwm 99", t("le_pwm_2", "99"), "pb_pwm_2", 4, bytes({99, 0}), "pwm"},
        {"pwm empty reads 0", t("le_pwm_2", ""), "pb_pwm_2", 4, bytes({0, 0}), "pwm"},
        {"pwm -5 reads 0", t("le_pwm_2", "-5"), "pb_pwm_2", 4, bytes({0, 0}), "pwm"},
        {"no data type", [](QWidget *) {}, "pb_setdatatype_2", 5, bytes({0, 0}), "data type"},
        {"every data type",
         all({box("cb_data1_2", true), box("cb_data2_2", true), box("cb_data3_2", true), box("cb_data4_2", true),
              box("cb_data5_2", true)}),
         "pb_setdatatype_2", 5, bytes({0x3E, 0}), "data type"},
        {"distance and depth", all({box("cb_data2_2", true), box("cb_data4_2", true)}), "pb_setdatatype_2", 5,
         bytes({0x14, 0}), "data type"},
        {"confidence off still sends the threshold", t("le_confidence_filter_thr_2", "300"), "pb_setconfidence_2", 7,
         bytes({0, 0x2C, 0x01}), "confidence"},
        {"confidence threshold past 16 bits",
         all({box("cb_confidence_filter_enable_2", true), t("le_confidence_filter_thr_2", "65536")}),
         "pb_setconfidence_2", 7, bytes({1, 0, 0}), "confidence"},
        {"distance filter",
         all({box("cb_distancefitter", true), t("le_mindistance", "100"), t("le_maxdistance", "65535")}),
         "pb_distancefitter", 9, bytes({1, 100, 0, 0xFF, 0xFF}), "distance fitter"},
        {"distance past 16 bits", all({t("le_mindistance", "70000"), t("le_maxdistance", "x")}), "pb_distancefitter", 9,
         bytes({0, 0, 0, 0, 0}), "distance fitter"},
    };
    // Each case gets a fresh page, spy and modal recorder, so no state carries from one row to the
    // next.
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches modal warnings instead of showing them. The list must stay empty here, because a
        // warning would mean the page refused the input.
        testsupport::ModalRecorder modal;
        Page_Hoby_U page;
        // The spy is attached before filling, so a frame sent while the fields change would also
        // be counted and fail the size check.
        QSignalSpy spy(&page, &Page_Hoby_U::sig_sendcmd);
        c.fill(&page);
        child<QPushButton>(&page, c.button)->click();
        EXPECT_TRUE(modal.warnings.empty());
        const auto s = pagetest::sent(spy);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].note, c.note);
        // Every Fenk-U frame is emitted with lidartype 0.
        EXPECT_EQ(s[0].lidartype, 0);
        expect_set_frame(s[0].frame, c.code, c.data);
    }
}

TEST_F(FenkPage, AddressSetIsFollowedByTheAddressChange)
{
    Page_Hoby_U page;
    QStringList order;
    // Both signals append to one list, so the test sees the order in which the page emits them.
    QObject::connect(&page, &Page_Hoby_U::sig_sendcmd, [&](QByteArray, QString note, int) { order << "cmd:" + note; });
    QObject::connect(&page, &Page_Hoby_U::sig_lidaripchange,
                     [&](QString ip, int port) { order << QString("ip:%1:%2").arg(ip).arg(port); });
    // The leading zeros stay in the text that sig_lidaripchange carries, while the frame reads
    // them as decimal 1 and 10.
    type(&page, "le_ip_2", "192.168.001.010");
    type(&page, "le_mask_2", "255.255.0.0");
    type(&page, "le_gateway_2", "192.168.7.1");
    type(&page, "le_port_2", "2368");
    // This click must give the set frame first and then the address change, carrying the address
    // text as typed and the port as a number.
    child<QPushButton>(&page, "pb_setip_2")->click();
    // The upload target is no address change of the sensor.
    type(&page, "le_dstip_2", "192.168.1.100");
    type(&page, "le_dstport_2", "2368");
    // The upload-target click adds its frame and nothing else.
    child<QPushButton>(&page, "pb_setdstip_2")->click();
    // Exactly three entries: a second address change, or one for the upload target, would fail the
    // comparison.
    EXPECT_EQ(order,
              QStringList({"cmd:lidar ip mask gateway port", "ip:192.168.001.010:2368", "cmd:lidar upload ip port"}));
}

// Each refused input must raise exactly one warning and emit neither the set frame nor an address
// change.
TEST_F(FenkPage, RefusalsWarnAndSendNothing)
{
    const QString address = "error|ip.mask.gatewat.port  format error!";
    const QString target = "error|target ip.port  format error!";
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, QString>> fields;
        const char *button;
        QString warning;
    };
    // One ASCII byte past the buffer.
    const QString long_sn(FENK_SET_DATA_MAX + 1, 'A');
    // 511 characters but 1022 bytes: too long for the device although short in characters.
    const QString wide_sn(511, QChar(0x00E9));
    const std::vector<Case> cases = {
        {"pwm 100", {{"le_pwm_2", "100"}}, "pb_pwm_2", "error|pwn set range(0,100)"},
        {"pwm 65535", {{"le_pwm_2", "65535"}}, "pb_pwm_2", "error|pwn set range(0,100)"},
        {"empty port",
         {{"le_ip_2", "192.168.1.10"},
          {"le_mask_2", "255.255.255.0"},
          {"le_gateway_2", "192.168.1.1"},
          {"le_port_2", ""}},
         "pb_setip_2",
         address},
        {"port past 32 bits",
         {{"le_ip_2", "192.168.1.10"},
          {"le_mask_2", "255.255.255.0"},
          {"le_gateway_2", "192.168.1.1"},
          {"le_port_2", "4294969664"}},
         "pb_setip_2",
         address},
        {"gateway outside the subnet",
         {{"le_ip_2", "192.168.1.10"},
          {"le_mask_2", "255.255.255.0"},
          {"le_gateway_2", "10.0.0.1"},
          {"le_port_2", "2368"}},
         "pb_setip_2",
         address},
        {"mask with a hole",
         {{"le_ip_2", "192.168.1.10"},
          {"le_mask_2", "255.0.255.0"},
          {"le_gateway_2", "192.168.1.1"},
          {"le_port_2", "2368"}},
         "pb_setip_2",
         address},
        {"upload address with five parts",
         {{"le_dstip_2", "192.168.1.1.1"}, {"le_dstport_2", "2368"}},
         "pb_setdstip_2",
         target},
        {"upload port below 1001",
         {{"le_dstip_2", "192.168.1.100"}, {"le_dstport_2", "1000"}},
         "pb_setdstip_2",
         target},
        {"serial number past the buffer",
         {{"le_sn_2", long_sn}},
         "pb_setsn_2",
         "error|sn is too long (at most 1020 bytes)!"},
        {"serial number past the buffer in bytes",
         {{"le_sn_2", wide_sn}},
         "pb_setsn_2",
         "error|sn is too long (at most 1020 bytes)!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ModalRecorder modal;
        Page_Hoby_U page;
        QSignalSpy cmds(&page, &Page_Hoby_U::sig_sendcmd);
        QSignalSpy ipchange(&page, &Page_Hoby_U::sig_lidaripchange);
        for (const auto &f : c.fields)
            type(&page, f.first, f.second);
        child<QPushButton>(&page, c.button)->click();
        // The single warning, as title and text joined by '|'.
        EXPECT_EQ(modal.warningLines(), QStringList{c.warning});
        EXPECT_EQ(cmds.count(), 0);
        // A refused address must not announce an address change either.
        EXPECT_EQ(ipchange.count(), 0);
    }

    // The longest serial number the buffer holds still goes out whole.
    testsupport::ModalRecorder modal;
    Page_Hoby_U page;
    QSignalSpy cmds(&page, &Page_Hoby_U::sig_sendcmd);
    // Boundary case: exactly FENK_SET_DATA_MAX bytes pass, while one more was refused above.
    type(&page, "le_sn_2", QString(int(FENK_SET_DATA_MAX), 'Z'));
    child<QPushButton>(&page, "pb_setsn_2")->click();
    EXPECT_TRUE(modal.warnings.empty());
    const auto s = pagetest::sent(cmds);
    ASSERT_EQ(s.size(), 1u);
    expect_set_frame(s[0].frame, 0, std::vector<uint8_t>(FENK_SET_DATA_MAX, 'Z'));
}

TEST_F(FenkPage, GeneralFrameBuilderMatchesTheQueryLayout)
{
    const uint8_t zero = 0;
    // A general frame has no set code or data count: a 12-byte header, the payload and the sum
    // byte, so 13 bytes plus the payload. Here the sequence 0x1234 shows as 34 12 and the type as
    // 7 0.
    const QByteArray query = Page_Hoby_U::buildFrame(0, 0x1234, FENK_GET_PARAM, 1, &zero);
    // Zero bytes add nothing to the sum, so only the non-zero header bytes appear in it.
    EXPECT_EQ(bytes(query),
              bytes({'L', 'H', 0, 0, 0x34, 0x12, 7, 0, 1, 0, 0, 0, 0, ('L' + 'H' + 0x34 + 0x12 + 7 + 1) & 0xFF}));
    // With no payload and null data, the result must match lh_make_sum_frame byte for byte.
    EXPECT_EQ(bytes(Page_Hoby_U::buildFrame(0, 5, 6, 0, nullptr)), lh_make_sum_frame(0, 5, 6, nullptr, 0));
    const std::vector<uint8_t> big(LH_SUM_MAX_PAYLOAD + 1, 1);
    // One byte over LH_SUM_MAX_PAYLOAD gives an empty array instead of a frame. Exactly the limit
    // still gives a frame of 13 bytes plus the limit.
    EXPECT_TRUE(Page_Hoby_U::buildFrame(0, 1, 1, uint32_t(big.size()), big.data()).isEmpty());
    EXPECT_EQ(Page_Hoby_U::buildFrame(0, 1, 1, uint32_t(big.size() - 1), big.data()).size(),
              int(LH_SUM_MAX_PAYLOAD + 13));

    Page_Hoby_U page;
    const uint8_t data[2] = {0x3E, 0};
    // buildCmdFrame wraps the data in a set frame, where FENK_SET_DATA_TYPE appears as code 5.
    expect_set_frame(page.buildCmdFrame(FENK_SET_DATA_TYPE, 2, data), 5, bytes({0x3E, 0}));
    // Over FENK_SET_DATA_MAX the Fenk-U builder returns nothing rather than a shortened frame.
    EXPECT_TRUE(page.buildCmdFrame(FENK_SET_SN, FENK_SET_DATA_MAX + 1, big.data()).isEmpty());
}

namespace {

// A parameter body with every field set to a value of its own.
std::vector<uint8_t> param_body()
{
    namespace f = fenk_param;
    // A zeroed body of fenk_param::kSize bytes, with each field written at its fenk_param offset.
    std::vector<uint8_t> b(f::kSize, 0);
    // Copies the text without a terminating zero; the zeros already in the body end the shorter
    // strings.
    auto text = [&](size_t at, const std::string &s) { std::copy(s.begin(), s.end(), b.begin() + long(at)); };
    text(f::kModel, "LDS-Fenk-U");
    // Filling the whole field checks that the page stops at the field's size, showing exactly 32
    // characters.
    text(f::kSerial, std::string(32, 'S')); // no zero: the next field must not show
    wr_u32(&b[f::kId], 4294967295u);
    // A version word is shown as its top 6 bits, the next 6 bits and the low 20 bits. This word
    // shows "1 1 5", and the next one uses each part's maximum, giving "63 63 1048575".
    wr_u32(&b[f::kSoftVersion], (1u << 26) | (1u << 20) | 5u);
    wr_u32(&b[f::kHardVersion], (63u << 26) | (63u << 20) | 0xFFFFFu);
    const uint8_t ip[4] = {192, 168, 1, 10}, mask[4] = {255, 255, 255, 0}, gw[4] = {10, 0, 0, 1},
                  dst[4] = {192, 168, 1, 100};
    std::copy(ip, ip + 4, b.begin() + long(f::kIp));
    std::copy(mask, mask + 4, b.begin() + long(f::kMask));
    std::copy(gw, gw + 4, b.begin() + long(f::kGateway));
    std::copy(dst, dst + 4, b.begin() + long(f::kUploadIp));
    // Port 0 must show as "0", not as an empty field.
    wr_u16(&b[f::kPort], 0);
    wr_u16(&b[f::kUploadPort], 2368);
    // 0x0C sets bits 2 and 3, so only cb_data2_2 and cb_data3_2 end up ticked.
    wr_u16(&b[f::kDataType], 0x0C);
    // Shows as a ticked cb_uploadfix_2.
    b[f::kUploadFix] = 7;
    wr_u16(&b[f::kPwm], 55);
    b[f::kCalib] = 0;
    // 2 ticks the distance-filter box and leaves the confidence-filter box cleared.
    b[f::kFilters] = 2;
    wr_u16(&b[f::kConfidenceThr], 300);
    text(f::kBoardASerial, "ASN-7");
    wr_u16(&b[f::kMinDistance], 100);
    wr_u16(&b[f::kMaxDistance], 65535);
    return b;
}

} // namespace

TEST_F(FenkPage, ParameterReplyFillsEveryField)
{
    testsupport::ModalRecorder modal;
    Page_Hoby_U page;
    QSignalSpy cmds(&page, &Page_Hoby_U::sig_sendcmd);
    // What was shown before: boxes the reply clears must be cleared.
    check(&page, "cb_data1_2", true);
    check(&page, "cb_confidence_filter_enable_2", true);
    check(&page, "cb_calib_2", true);

    const std::vector<uint8_t> body = param_body();
    // setInfo takes the body as chars with an int length.
    page.setInfo(reinterpret_cast<const char *>(body.data()), int(body.size()));

    const std::vector<std::pair<const char *, QString>> edits = {
        {"le_sn_2", QString(32, 'S')},         {"le_id_2", "4294967295"},    {"le_ip_2", "192.168.1.10"},
        {"le_mask_2", "255.255.255.0"},        {"le_gateway_2", "10.0.0.1"}, {"le_port_2", "0"},
        {"le_dstip_2", "192.168.1.100"},       {"le_dstport_2", "2368"},     {"le_pwm_2", "55"},
        {"le_confidence_filter_thr_2", "300"}, {"le_mindistance", "100"},    {"le_maxdistance", "65535"},
    };
    for (const auto &e : edits)
        EXPECT_EQ(child<QLineEdit>(&page, e.first)->text(), e.second) << e.first;
    const std::vector<std::pair<const char *, QString>> labels = {
        {"lb_model_2", "LDS-Fenk-U"},
        {"lb_softver_2", "1 1 5"},
        {"lb_hardver_2", "63 63 1048575"},
        {"lb_asn_2", "ASN-7"},
    };
    for (const auto &l : labels)
        EXPECT_EQ(child<QLabel>(&page, l.first)->text(), l.second) << l.first;
    const std::vector<std::pair<const char *, bool>> boxes = {
        {"cb_data1_2", false},       {"cb_data2_2", true},
        {"cb_data3_2", true},        {"cb_data4_2", false},
        {"cb_data5_2", false},       {"cb_uploadfix_2", true},
        {"cb_calib_2", false},       {"cb_confidence_filter_enable_2", false},
        {"cb_distancefitter", true},
    };
    for (const auto &b : boxes)
        EXPECT_EQ(child<QCheckBox>(&page, b.first)->isChecked(), b.second) << b.first;
    // dataType() returns the mask taken from the reply.
    EXPECT_EQ(page.dataType(), 0x0C);
    // Filling the form from a reply must not send anything back to the device.
    EXPECT_EQ(cmds.count(), 0) << "showing the device's state sends nothing";

    // The boxes now show what "set" sends.
    child<QPushButton>(&page, "pb_setdatatype_2")->click();
    // After the reply, the set-data-type button sends 0x0C. The boxes were set from the mask bits,
    // so the next set repeats the device's mask.
    ASSERT_EQ(cmds.count(), 1);
    expect_set_frame(pagetest::sent(cmds)[0].frame, 5, bytes({0x0C, 0}));

    // A short body is refused: the page and its mask stay as they are.
    std::vector<uint8_t> other = param_body();
    wr_u16(&other[fenk_param::kDataType], 0x3E);
    other[fenk_param::kModel] = 'X';
    // One byte short of kSize, then null with length 0. Both are ignored, so the model, boxes and
    // mask from the first reply stay.
    page.setInfo(reinterpret_cast<const char *>(other.data()), int(fenk_param::kSize - 1));
    page.setInfo(nullptr, 0);
    EXPECT_EQ(child<QLabel>(&page, "lb_model_2")->text(), "LDS-Fenk-U");
    EXPECT_FALSE(child<QCheckBox>(&page, "cb_data1_2")->isChecked());
    EXPECT_EQ(page.dataType(), 0x0C);

    // A longer body is read for its first 129 bytes.
    other.resize(200, 0xAB);
    // A 200-byte body is accepted. The extra 0xAB bytes are ignored, and the changed model letter
    // and the 0x3E mask are read from the front.
    page.setInfo(reinterpret_cast<const char *>(other.data()), int(other.size()));
    EXPECT_EQ(child<QLabel>(&page, "lb_model_2")->text(), "XDS-Fenk-U");
    EXPECT_EQ(page.dataType(), 0x3E);
    // Short, null and oversized bodies raise no warning.
    EXPECT_TRUE(modal.warnings.empty());
}

TEST_F(FenkPage, FormAsTheUserSeesIt)
{
    Page_Hoby_U page;
    EXPECT_EQ(page.objectName(), "Page_Hoby_UClass");
    EXPECT_EQ(page.windowTitle(), "Page_Hoby_U");
    EXPECT_EQ(page.size(), QSize(402, 376));
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->widget(0)->objectName(), "tab_2");
    EXPECT_EQ(tabs->widget(1)->objectName(), "geoProperty");
    EXPECT_EQ(tabs->widget(2)->objectName(), "tab_5");
    // These boxes and the firmware path box are display only, so they are disabled.
    EXPECT_FALSE(child<QCheckBox>(&page, "cb_uploadfix_2")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&page, "cb_calib_2")->isEnabled());
    EXPECT_FALSE(child<QTextEdit>(&page, "le_update")->isEnabled());
    // A new page has mask 0 and no ticked box.
    EXPECT_EQ(page.dataType(), 0);
    for (QCheckBox *b : page.findChildren<QCheckBox *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
}

TEST_F(FenkPage, FirmwareFileIsChosenRestoredAndHandedOver)
{
    pagetest::expect_firmware_box<Page_Hoby_U>(0);
}
