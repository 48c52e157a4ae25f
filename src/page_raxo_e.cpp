/*
 * Turns each button or checkbox on the Raxo configuration page into one sensor frame, and fills
 * the page from the sensor's replies. Commands without a setting go through sendFrame with their
 * own frame type. Settings go through sendSet, which has buildCmdFrame wrap a code, a length and
 * the data in a RAXO_SET frame. Every frame leaves by sig_sendcmd. Replies arrive through
 * showParameters or the recv_ slots, are copied into lidarParam_ and algParam_, and are spread
 * over the widgets by setInfo and setAlgInfo. Algorithm settings patch the kept algParam_ block
 * and resend it whole, so they need a block read in this session first.
 */
#include "page_raxo_e.h"

#include "ui_page_raxo_e.h"

#include "lhframe.h"
#include "messagebox.h"
#include "multiselectcombobox.h"
#include "page_drawzone.h"
#include "pagehelpers.h"
#include "pointcloudanomalydetector.h"
#include "tracelog.h"
#include "userpointdata.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Four bytes of a float as written by wr_f32. The IMU parameters and the lidar height are sent in
// this form.
QByteArray float_bytes(float f)
{
    QByteArray out(4, '\0');
    wr_f32(reinterpret_cast<uint8_t *>(out.data()), f);
    return out;
}

QString float_text(float f)
{
    // Six significant digits: 0.1f shows as 0.1 rather than its full double expansion, and very
    // large or small values switch to exponent form.
    return QString::number(double(f), 'g', 6);
}

} // namespace

Page_Raxo_E::Page_Raxo_E(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_Page_Raxo_EClass), detector_(PointCloudAnomalyDetector::GetInstance())
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    ui->pb_autofix->hide();

    // The area matrix: one row of four outputs per zone area.
    areaGroup_ = new QButtonGroup(this);
    // Non-exclusive, so each box toggles on its own. The group is kept for its ids, which setInfo
    // and on_pb_out_clicked map to area byte i, bit j through the id i * 4 + j.
    areaGroup_->setExclusive(false);
    areaRows_ = QStringList{tr("observe"), tr("warm"), tr("alarm")};
    for (int i = 0; i < areaRows_.size(); ++i) {
        auto *label = new QLabel(areaRows_[i], ui->groupBox_5);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        ui->verticalLayout->addWidget(label);
        for (int j = 0; j < 4; ++j) {
            auto *box = new QCheckBox(ui->groupBox_5);
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            box->setStyleSheet("QCheckBox::indicator {\nwidth: 20px;\nheight: 20px;\n}; ");
            box->setAccessibleName(tr("%1, output %2").arg(areaRows_[i]).arg(j + 1));
            ui->gridLayout_17->addWidget(box, i, j);
            // Example: the alarm row (i = 2), output 3 (j = 2) gets id 10.
            areaGroup_->addButton(box, i * 4 + j);
        }
    }
    // clickItem receives the id given by addButton above.
    connect(areaGroup_, SIGNAL(buttonClicked(int)), this, SLOT(clickItem(int)));

    restore_upgrade_path(ui->le_update);

    ui->frame_height_fix->hide();
    ui->gb_imuset->hide();
    ui->label_7->hide();
    ui->le_distance_filter_max->hide();
    ui->cb_filter_alg->setChecked(true);
    ui->cb_obj_select->setChecked(true);
    // Tabs 3 and 4 start disabled; setLidarType turns them on only for a Raxo-S, together with
    // groupBox_5 (the area matrix) and groupBox_6.
    ui->tabWidget->setTabEnabled(3, false);
    ui->tabWidget->setTabEnabled(4, false);
    ui->cb_alg_enable->hide();
    ui->le_sn->setEnabled(false);
    ui->pb_setsn->hide();
    ui->pb_query_net_error->hide();
    ui->cb_gray_img_show->hide();
    // Index 4 goes before index 3, so that the second removal still hits the row it names.
    ui->cb_pointdata_packet->removeItem(4);
    ui->cb_pointdata_packet->removeItem(3);
}

Page_Raxo_E::~Page_Raxo_E()
{
    delete ui;
}

// --- Frames -------------------------------------------------------------------------------

QByteArray Page_Raxo_E::buildCmdFrame(uint16_t code, uint16_t len, const void *data)
{
    const size_t n = std::min<size_t>(len, RAXO_SET_DATA_MAX);
    // Body layout: code (2 bytes), data length (2 bytes), then the data. Example: a code with 6
    // data bytes gives a 10-byte body whose length field reads 6.
    uint8_t body[4 + RAXO_SET_DATA_MAX] = {};
    wr_u16(body, code);
    wr_u16(body + 2, uint16_t(n));
    if (n > 0 && data != nullptr)
        std::memcpy(body + 4, data, n);
    // Each frame gets a fresh random value in 0..0x7FFF as its second argument. The body length is
    // n + 4, counting the two header words.
    const std::vector<uint8_t> f = lh_make_sum_frame(0, uint16_t(std::rand() & 0x7FFF), RAXO_SET, body, n + 4);
    return QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size()));
}

void Page_Raxo_E::sendFrame(uint16_t type, const QByteArray &payload, const QString &note)
{
    // Unlike sendSet, the payload goes out unclamped as the whole frame body, under the frame type
    // the caller picks.
    const std::vector<uint8_t> f = lh_make_sum_frame(0, uint16_t(std::rand() & 0x7FFF), type, payload.constData(),
                                                     size_t(payload.size()));
    emit sig_sendcmd(QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size())), note, LIDAR_RAXO_E);
}

void Page_Raxo_E::sendSet(uint16_t code, const QByteArray &data, const QString &note)
{
    // Clamping before the cast keeps a long QByteArray from wrapping around in uint16_t.
    const uint16_t len = uint16_t(std::min<size_t>(size_t(data.size()), RAXO_SET_DATA_MAX));
    emit sig_sendcmd(buildCmdFrame(code, len, data.constData()), note, LIDAR_RAXO_E);
}

void Page_Raxo_E::reportError(const QString &text)
{
    // Errors go out as a MSG_ERROR data line in the local 8-bit encoding; warn below opens a
    // dialog instead.
    emit sig_data(MSG_ERROR, text.toLocal8Bit());
}

void Page_Raxo_E::warn(const QString &text)
{
    show_warning(nullptr, tr("error"), text, QMessageBox::Ok);
}

bool Page_Raxo_E::comboRow(QComboBox *combo, const QString &note, uint8_t *row)
{
    // A reply can select a row the combo does not offer (the removed point-data rows, a nibble
    // past the list); the combo then shows nothing, and 0xFF must not reach the sensor.
    if (combo->currentIndex() < 0) {
        reportError(tr("%1: no value selected").arg(note.trimmed()));
        return false;
    }
    *row = uint8_t(combo->currentIndex());
    return true;
}

// --- Frames without a setting ----------------------------------------------------------------

void Page_Raxo_E::on_pb_calib_clicked()
{
    // Same RAXO_CALIBRATE frame type as the compare-frame button; the single payload byte, 0 or 1,
    // picks which action is meant.
    sendFrame(RAXO_CALIBRATE, QByteArray(1, '\0'), tr("calibration"));
}

void Page_Raxo_E::on_pb_compare_frame_set_clicked()
{
    sendFrame(RAXO_CALIBRATE, QByteArray(1, '\1'), tr("compare frame "));
}

void Page_Raxo_E::on_pb_start_clicked()
{
    // RAXO_RUN with byte 1 starts, with byte 0 stops.
    sendFrame(RAXO_RUN, QByteArray(1, '\1'), tr("start"));
}

void Page_Raxo_E::on_pb_stop_clicked()
{
    sendFrame(RAXO_RUN, QByteArray(1, '\0'), tr("stop"));
}

void Page_Raxo_E::on_pb_query_net_error_clicked()
{
    // An empty payload: the query carries nothing but its frame type.
    sendFrame(RAXO_NET_ERROR, QByteArray(), tr("query network err"));
}

void Page_Raxo_E::on_pb_flush_clicked()
{
    // The parameter reply has a log line of its own: its query queues no note.
    sendFrame(RAXO_GET_PARAM, QByteArray(1, '\0'), QString());
    // Pending events run between the two queries, so whatever the first emit queued is handled
    // before the second frame is built.
    QCoreApplication::processEvents();
    // The block this query brings back is what sets algParamRead_ in setAlgInfo and unlocks the
    // algorithm buttons.
    sendFrame(RAXO_GET_ALG_PARAM, QByteArray(), tr("get algorithm parameters"));
}

// --- Set commands ----------------------------------------------------------------------------

void Page_Raxo_E::on_pb_setsn_clicked()
{
    // The sensor counts bytes: a text with characters outside ASCII is longer than it looks.
    sendSet(RAXO_SET_SN, ui->le_sn->text().toLocal8Bit(), tr("sn"));
}

void Page_Raxo_E::on_pb_setid_clicked()
{
    // toUInt yields 0 for text that is not a decimal number or does not fit in 32 bits, so a bad
    // id is sent as 0.
    sendSet(RAXO_SET_ID, le_u32_bytes(ui->le_id->text().toUInt(nullptr, 10)), tr("id"));
}

void Page_Raxo_E::on_pb_setip_clicked()
{
    const TypedAddress a = read_typed_address(ui->le_ip, ui->le_mask, ui->le_gateway, ui->le_port, tr("error"),
                                              tr("ip.mask.gatewat.port  format error!"));
    if (!a.ok)
        return;
    // The three address groups go in ip, mask, gateway order, followed by two port bytes from
    // le_u16_bytes. The port comes from the checked read a; the addresses are read from the fields
    // again.
    const QByteArray data = address_octets(ui->le_ip->text()) + address_octets(ui->le_mask->text())
                            + address_octets(ui->le_gateway->text()) + le_u16_bytes(a.port);
    sendSet(RAXO_SET_ADDRESS, data, tr("lidar ip mask gateway port"));
}

void Page_Raxo_E::on_pb_setdstip_clicked()
{
    const TypedAddress a = read_typed_address(ui->le_dstip, nullptr, nullptr, ui->le_dstport, tr("error"),
                                              tr("target ip.port  format error!"));
    if (!a.ok)
        return;
    sendSet(RAXO_SET_UPLOAD_TARGET, address_octets(ui->le_dstip->text()) + le_u16_bytes(a.port),
            tr("lidar upload ip port"));
}

void Page_Raxo_E::on_pb_imuset_clicked()
{
    QLineEdit *const edits[9] = {ui->le_imu0, ui->le_imu1, ui->le_imu2, ui->le_imu3, ui->le_imu4,
                                 ui->le_imu5, ui->le_imu6, ui->le_imu7, ui->le_imu8};
    QByteArray data;
    // Nine floats of four bytes each, le_imu0 first: a 36-byte payload. toFloat gives 0 for
    // unreadable text, so a bad field is sent as 0.0.
    for (QLineEdit *e : edits)
        data += float_bytes(e->text().toFloat());
    sendSet(RAXO_SET_IMU_PARAM, data, tr("imu parameters"));
}

void Page_Raxo_E::on_pb_pointdata_packet_clicked()
{
    const QString note = tr("pointdata upload");
    uint8_t row = 0;
    // The first payload byte picks the packet kind: 0 here, 1 and 2 in the two handlers below. The
    // second byte is the combo row. setInfo reads these rows back from bits 0-2, 3 and 4 of the
    // upload flags.
    if (comboRow(ui->cb_pointdata_packet, note, &row))
        sendSet(RAXO_SET_UPLOAD_KIND, QByteArray(1, '\0') + char(row), note);
}

void Page_Raxo_E::on_pb_dev_status_packet_clicked()
{
    const QString note = tr("dev status upload");
    uint8_t row = 0;
    if (comboRow(ui->cb_dev_status_packet, note, &row))
        sendSet(RAXO_SET_UPLOAD_KIND, QByteArray(1, '\1') + char(row), note);
}

void Page_Raxo_E::on_pb_alarm_packet_clicked()
{
    const QString note = tr("alarm upload");
    uint8_t row = 0;
    if (comboRow(ui->cb_alarm_packet, note, &row))
        sendSet(RAXO_SET_UPLOAD_KIND, QByteArray(1, '\2') + char(row), note);
}

void Page_Raxo_E::on_pb_distance_filter_clicked()
{
    // Five bytes: the enable flag, then the minimum and the maximum as two bytes each. The maximum
    // field is hidden on this page, so it sends whatever the last parameter reply put there.
    QByteArray data(1, ui->cb_distance_filter->isChecked() ? '\1' : '\0');
    data += le_u16_bytes(ui->le_distance_filter_min->text().toUShort(nullptr, 10));
    data += le_u16_bytes(ui->le_distance_filter_max->text().toUShort(nullptr, 10));
    sendSet(RAXO_SET_DISTANCE_FILTER, data, tr("distance filter"));
}

void Page_Raxo_E::on_pb_intensity_filter_clicked()
{
    QByteArray data(1, ui->cb_intensity_filter->isChecked() ? '\1' : '\0');
    // Each limit is one byte, and & 0xFF keeps only the low byte, so 300 is sent as 44. Text over
    // 65535, or text that is not a number, gives 0 from toUShort.
    data += char(ui->le_intensity_distance_filter_min->text().toUShort(nullptr, 10) & 0xFF);
    data += char(ui->le_intensity_filter_min->text().toUShort(nullptr, 10) & 0xFF);
    sendSet(RAXO_SET_INTENSITY_FILTER, data, tr("intensity filter"));
}

void Page_Raxo_E::on_cb_filter_alg_clicked(bool checked)
{
    // Sent on every click, carrying the new check state.
    sendSet(RAXO_SET_FILTER_ALG, QByteArray(1, checked ? '\1' : '\0'), tr("filter algorithm"));
}

void Page_Raxo_E::on_pb_time_area_filter_clicked()
{
    // Only the low 16 bits go out: 70000 is sent as 4464.
    const uint32_t d = ui->le_time_area_filter->text().toUInt(nullptr, 10);
    sendSet(RAXO_SET_TIME_AREA_FILTER, le_u16_bytes(uint16_t(d & 0xFFFF)), tr("time area filter algorithm"));
}

void Page_Raxo_E::on_pb_close_range_noise_clicked()
{
    // Ten bytes: the switch as a two-byte 0 or 1, then the indoor first, indoor second, outdoor
    // first and outdoor second thresholds. This is the order setInfo reads at kCloseRange + 2 to +
    // 8.
    QByteArray data = le_u16_bytes(ui->cb_close_range_noise->isChecked() ? 1 : 0);
    for (QLineEdit *e : {ui->le_indoor_first_threshold, ui->le_indoor_second_threshold, ui->le_outdoor_first_threshold,
                         ui->le_outdoor_second_threshold})
        data += le_u16_bytes(e->text().toUShort(nullptr, 10));
    sendSet(RAXO_SET_CLOSE_RANGE, data, tr("close range clutter "));
}

void Page_Raxo_E::on_pb_imu_type_packet_clicked()
{
    const QString note = tr("imu type ");
    uint8_t row = 0;
    // The combo row itself is the value sent, as a single byte.
    if (comboRow(ui->cb_imu_type_packet, note, &row))
        sendSet(RAXO_SET_IMU_TYPE, QByteArray(1, char(row)), note);
}

void Page_Raxo_E::on_pb_imu_acc_clicked()
{
    const QString note = tr("imu acc ");
    uint8_t row = 0;
    if (comboRow(ui->cb_imu_acc, note, &row))
        sendSet(RAXO_SET_IMU_ACC, QByteArray(1, char(row)), note);
}

void Page_Raxo_E::on_pb_imu_gyro_clicked()
{
    const QString note = tr("imu gyro ");
    uint8_t row = 0;
    if (comboRow(ui->cb_imu_gyro, note, &row))
        sendSet(RAXO_SET_IMU_GYRO, QByteArray(1, char(row)), note);
}

void Page_Raxo_E::on_pb_imu_filter_level_clicked()
{
    const QString note = tr("imu filter level ");
    uint8_t acc = 0, gyro = 0;
    // Both combos must show a row. If the acc combo has none, && skips the gyro check, so only one
    // error line appears. The payload is two whole bytes, acc then gyro, while setInfo reads the
    // two rows from the nibbles of one byte.
    if (comboRow(ui->cb_imu_acc_filter, note, &acc) && comboRow(ui->cb_imu_gyro_filter, note, &gyro))
        sendSet(RAXO_SET_IMU_FILTER, QByteArray(1, char(acc)) + char(gyro), note);
}

void Page_Raxo_E::on_pb_imu_sample_rate_clicked()
{
    const QString note = tr("imu sample rate ");
    uint8_t row = 0;
    if (comboRow(ui->cb_imu_sample_rate, note, &row))
        sendSet(RAXO_SET_IMU_SAMPLE_RATE, QByteArray(1, char(row)), note);
}

// --- The algorithm block ---------------------------------------------------------------------

bool Page_Raxo_E::algBlockReady()
{
    // The block goes back whole: before this sensor's own block has arrived it would overwrite
    // the settings with zeros or with another sensor's.
    if (algParamRead_)
        return true;
    reportError(tr("algorithm parameters not read yet, press refresh first"));
    return false;
}

void Page_Raxo_E::sendAlgBlock(const QString &note)
{
    // The whole kSize-byte block goes out as one RAXO_SET_ALG set: the edited fields along with
    // every other byte as last read.
    sendSet(RAXO_SET_ALG, QByteArray(reinterpret_cast<const char *>(algParam_), int(raxo_alg::kSize)), note);
}

void Page_Raxo_E::on_pb_cir_fir_clicked()
{
    const uint16_t cir = ui->le_cir->text().toUShort(nullptr, 10);
    const uint16_t fir = ui->le_fir->text().toUShort(nullptr, 10);
    const uint16_t frames = ui->le_frame_min_num->text().toUShort(nullptr, 10);
    const uint16_t objMin = ui->le_obj_min_num->text().toUShort(nullptr, 10);
    // The range checks come before algBlockReady, so out-of-range input is reported even when no
    // block was read. After them, each value fits in the one byte it is stored in.
    if (cir < 1 || cir > 10) {
        reportError(tr("circle filter num is out of range"));
        return;
    }
    if (fir < 1 || fir > 100) {
        reportError(tr("filter filter num is out of range"));
        return;
    }
    if (frames < 1 || frames > 10) {
        reportError(tr("circle filter num is out of range"));
        return;
    }
    if (objMin < 1 || objMin > 100) {
        reportError(tr("filter filter num is out of range"));
        return;
    }
    if (!algBlockReady())
        return;
    // These fields are single bytes in algParam_, yet setInfo fills le_cir and le_fir from
    // two-byte fields of the parameter reply. Whichever reply arrived last decides what the edit
    // fields show.
    algParam_[raxo_alg::kCircles] = uint8_t(cir);
    algParam_[raxo_alg::kPoints] = uint8_t(fir);
    algParam_[raxo_alg::kFrames] = uint8_t(frames);
    algParam_[raxo_alg::kObjMin] = uint8_t(objMin);
    sendAlgBlock(tr("circle and point filter"));
}

void Page_Raxo_E::on_pb_offset_distance_clicked()
{
    const uint16_t offset = ui->le_offset_distance->text().toUShort(nullptr, 10);
    // Accepted range is 10 to 50. The integer is stored as a float, so 25 becomes 25.0f at
    // kOffset.
    if (offset < 10 || offset > 50) {
        reportError(tr("offset distance isout of range"));
        return;
    }
    if (!algBlockReady())
        return;
    wr_f32(algParam_ + raxo_alg::kOffset, float(offset));
    sendAlgBlock(tr("offset distance"));
}

void Page_Raxo_E::on_cb_alg_enable_clicked(bool checked)
{
    if (!algBlockReady())
        return;
    algParam_[raxo_alg::kEnable] = checked ? 1 : 0;
    sendAlgBlock(tr("algorithm  enable"));
}

// --- Replies -----------------------------------------------------------------------------------

void Page_Raxo_E::setInfo(const uint8_t *body, size_t length)
{
    namespace f = raxo_param;
    // A short body is read as if the sensor had sent zeros for the rest.
    std::memset(lidarParam_, 0, sizeof lidarParam_);
    // Bytes past kSize are dropped. Nothing from the previous reply survives, since the whole copy
    // is cleared first.
    if (body != nullptr)
        std::memcpy(lidarParam_, body, std::min(length, f::kSize));
    const uint8_t *p = lidarParam_;

    ui->le_sn->setText(field_text(p + f::kSerial, 32));
    ui->lb_model->setText(field_text(p + f::kModel, 16));
    ui->lb_softver->setText(version_text(rd_u32(p + f::kSoftVersion)));
    ui->lb_hardver->setText(version_text(rd_u32(p + f::kHardVersion)));
    ui->le_id->setText(QString::number(rd_u32(p + f::kId)));
    ui->le_ip->setText(address_text(p + f::kIp));
    ui->le_mask->setText(address_text(p + f::kMask));
    ui->le_gateway->setText(address_text(p + f::kGateway));
    ui->le_port->setText(QString::number(rd_u16(p + f::kPort)));
    ui->le_dstip->setText(address_text(p + f::kUploadIp));
    ui->le_dstport->setText(QString::number(rd_u16(p + f::kUploadPort)));
    QV_TRACE_LIMITED() << "lidar port:" << rd_u16(p + f::kPort) << "upload port:" << rd_u16(p + f::kUploadPort);

    const uint16_t flags = rd_u16(p + f::kUploadFlags);
    // The upload flags pack three combo rows: bits 0-2 for point data, bit 3 for device status,
    // bit 4 for alarm. Example: 0x1A gives point data row 2, device status row 1 and alarm row 1.
    ui->cb_pointdata_packet->setCurrentIndex(flags & 0x07);
    ui->cb_dev_status_packet->setCurrentIndex((flags >> 3) & 1);
    ui->cb_alarm_packet->setCurrentIndex((flags >> 4) & 1);

    QLineEdit *const bias[6] = {ui->le_acc_x, ui->le_acc_y, ui->le_acc_z, ui->le_gyro_x, ui->le_gyro_y, ui->le_gyro_z};
    for (int i = 0; i < 6; ++i)
        bias[i]->setText(float_text(rd_f32(p + f::kAccBias + 4 * size_t(i))));
    QLineEdit *const imu[9] = {ui->le_imu0, ui->le_imu1, ui->le_imu2, ui->le_imu3, ui->le_imu4,
                               ui->le_imu5, ui->le_imu6, ui->le_imu7, ui->le_imu8};
    for (int i = 0; i < 9; ++i)
        imu[i]->setText(float_text(rd_f32(p + f::kImuParams + 4 * size_t(i))));

    // Bit 0 of the filter byte is the distance filter switch; bit 1 is the intensity filter
    // switch.
    ui->cb_distance_filter->setChecked(p[f::kFilters] & 0x01);
    ui->le_distance_filter_min->setText(QString::number(rd_u16(p + f::kMinDistance)));
    ui->le_distance_filter_max->setText(QString::number(rd_u16(p + f::kMaxDistance)));
    ui->cb_intensity_filter->setChecked(p[f::kFilters] & 0x02);
    ui->le_intensity_distance_filter_min->setText(QString::number(p[f::kNearEnergy]));
    ui->le_intensity_filter_min->setText(QString::number(p[f::kMinEnergy]));

    for (int i = 0; i < areaRows_.size(); ++i)
        for (int j = 0; j < 4; ++j)
            areaGroup_->button(i * 4 + j)->setChecked((p[f::kArea + size_t(i)] >> j) & 1);

    const uint8_t outputs = p[f::kOutputs];
    QCheckBox *const outs[4] = {ui->cb_out1, ui->cb_out2, ui->cb_out3, ui->cb_out4};
    QComboBox *const pnps[4] = {ui->cb_pnp1, ui->cb_pnp2, ui->cb_pnp3, ui->cb_pnp4};
    for (int k = 0; k < 4; ++k) {
        // The low nibble enables outputs 1-4, and the high nibble picks each output's PNP/NPN row.
        // Example: 0x31 checks output 1 and sets row 1 for outputs 1 and 2. on_pb_pnp_clicked
        // packs the byte the same way.
        outs[k]->setChecked((outputs >> k) & 1);
        pnps[k]->setCurrentIndex((outputs >> (4 + k)) & 1);
    }

    ui->le_cir->setText(QString::number(rd_u16(p + f::kCircles)));
    ui->le_fir->setText(QString::number(rd_u16(p + f::kPoints)));
    ui->le_time_area_filter->setText(QString::number(rd_u16(p + f::kTimeArea)));
    ui->cb_close_range_noise->setChecked(rd_u16(p + f::kCloseRange) != 0);
    ui->le_indoor_first_threshold->setText(QString::number(rd_u16(p + f::kCloseRange + 2)));
    ui->le_indoor_second_threshold->setText(QString::number(rd_u16(p + f::kCloseRange + 4)));
    ui->le_outdoor_first_threshold->setText(QString::number(rd_u16(p + f::kCloseRange + 6)));
    ui->le_outdoor_second_threshold->setText(QString::number(rd_u16(p + f::kCloseRange + 8)));

    ui->cb_imu_type_packet->setCurrentIndex(p[f::kImuType]);
    // Two nibbles in one byte: acc in the low four bits, gyro in the high four, so each can name
    // rows 0 to 15.
    ui->cb_imu_acc->setCurrentIndex(p[f::kImuRanges] & 0x0F);
    ui->cb_imu_gyro->setCurrentIndex(p[f::kImuRanges] >> 4);
    ui->cb_imu_acc_filter->setCurrentIndex(p[f::kImuFilters] & 0x0F);
    ui->cb_imu_gyro_filter->setCurrentIndex(p[f::kImuFilters] >> 4);
    ui->cb_imu_sample_rate->setCurrentIndex(p[f::kImuSampleRate]);
}

void Page_Raxo_E::setAlgInfo(const uint8_t *body, size_t length)
{
    namespace a = raxo_alg;
    // Extra bytes past kSize are ignored. A refused block leaves algParamRead_ as it was.
    if (body == nullptr || length < a::kSize) {
        QV_TRACE_LIMITED() << "algorithm parameters too short:" << length << "bytes, need" << a::kSize;
        return;
    }
    std::memcpy(algParam_, body, a::kSize);
    // From here on, the algorithm buttons may resend the block.
    algParamRead_ = true;
    ui->cb_alg_enable->setChecked(algParam_[a::kEnable] != 0);
    ui->le_cir->setText(QString("%1").arg(algParam_[a::kCircles]));
    ui->le_fir->setText(QString("%1").arg(algParam_[a::kPoints]));
    ui->le_frame_min_num->setText(QString("%1").arg(algParam_[a::kFrames]));
    ui->le_obj_min_num->setText(QString("%1").arg(algParam_[a::kObjMin]));
    // The stored float is shown through double, so 25.0f shows as 25.
    ui->le_offset_distance->setText(QString("%1").arg(double(rd_f32(algParam_ + a::kOffset))));
}

void Page_Raxo_E::setLidarType(int lidartype)
{
    // Any other type returns before algParamRead_ is cleared, so the kept block stays usable.
    if (lidartype != LIDAR_RAXO_E && lidartype != LIDAR_RAXO_S)
        return;
    // A new session: the block kept so far may be another sensor's.
    algParamRead_ = false;
    const bool s = lidartype == LIDAR_RAXO_S;
    ui->tabWidget->setTabEnabled(3, s);
    ui->tabWidget->setTabEnabled(4, s);
    ui->groupBox_5->setVisible(s);
    ui->groupBox_6->setVisible(s);
}

bool Page_Raxo_E::isGrayImgShow()
{
    return ui->cb_gray_img_show->isChecked();
}

Page_DrawZone *Page_Raxo_E::getDrawZone()
{
    return ui->widget_zone;
}

void Page_Raxo_E::recv_height(float compensate)
{
    // Shown with six significant digits; on_pb_fix_clicked reads this text back when it sends the
    // height.
    ui->le_height->setText(float_text(compensate));
}

// --- View controls -----------------------------------------------------------------------------

void Page_Raxo_E::on_cb_upload_data_type_clicked(bool checked)
{
    emit sig_showDataType(checked ? 1 : 0);
    // Turning the data type on also checks object selection and announces that through
    // sig_objselect. Turning it off leaves object selection as it is.
    if (checked) {
        ui->frame_height_fix->show();
        ui->cb_obj_select->setChecked(true);
        emit sig_objselect(true);
    } else {
        ui->frame_height_fix->hide();
    }
}

void Page_Raxo_E::on_cb_obj_select_clicked(bool checked)
{
    emit sig_objselect(checked);
}

void Page_Raxo_E::on_pb_fix_clicked()
{
    // The height goes two ways: through sig_height to listeners, and to the sensor as a
    // RAXO_SET_HEIGHT frame of four float bytes. Unreadable text becomes 0.0.
    const float height = ui->le_height->text().toFloat();
    emit sig_height(height);
    sendSet(RAXO_SET_HEIGHT, float_bytes(height), tr(" set lidar height"));
}

void Page_Raxo_E::on_pb_autofix_clicked()
{
    emit sig_autoheight();
}

void Page_Raxo_E::on_pb_obj_track_clicked()
{
    emit sig_show_objtrack();
}

// --- Outputs and class binding -----------------------------------------------------------------

void Page_Raxo_E::clickItem(int index)
{
    // Gives keyboard focus to the box just clicked. An id with no button does nothing.
    if (QAbstractButton *b = areaGroup_->button(index))
        b->setFocus(Qt::OtherFocusReason);
}

void Page_Raxo_E::on_pb_out_clicked()
{
    // 16 bytes go out, but only the first areaRows_.size() of them carry bits; the rest stay zero.
    // Example: outputs 1 and 4 checked in the observe row give area[0] = 0x09.
    QByteArray area(16, '\0');
    for (int i = 0; i < areaRows_.size(); ++i)
        for (int j = 0; j < 4; ++j)
            if (areaGroup_->button(i * 4 + j)->isChecked())
                area[i] = char(uint8_t(area[i]) | (1 << j));
    sendSet(RAXO_SET_AREA, area, tr("4 channel out"));
    // As in on_pb_flush_clicked, pending events run before the second frame.
    QCoreApplication::processEvents();

    MultiSelectComboBox *const binds[4] = {ui->cb_bind_idx1, ui->cb_bind_idx2, ui->cb_bind_idx3, ui->cb_bind_idx4};
    QByteArray masks(4, '\0');
    // Example: classes 0 and 2 checked for output 1 give masks[0] = 0x05.
    for (int k = 0; k < 4; ++k) {
        unsigned m = 0;
        for (int c : binds[k]->checkedIndexes())
            if (c >= 0 && c < 8) // a mask byte holds classes 0 to 7
                m |= 1u << c;
        masks[k] = char(m & 0xFF);
    }
    QV_TRACE() << "class masks:" << uint8_t(masks[0]) << uint8_t(masks[1]) << uint8_t(masks[2]) << uint8_t(masks[3]);
    sendSet(RAXO_SET_MODEL_BIND, masks, tr("model bind 4 channel"));
}

void Page_Raxo_E::on_pb_pnp_clicked()
{
    QCheckBox *const outs[4] = {ui->cb_out1, ui->cb_out2, ui->cb_out3, ui->cb_out4};
    QComboBox *const pnps[4] = {ui->cb_pnp1, ui->cb_pnp2, ui->cb_pnp3, ui->cb_pnp4};
    const QString note = tr("4 channel PNP/NPN");
    uint8_t byte = 0;
    for (int k = 0; k < 4; ++k) {
        uint8_t row = 0;
        // A combo without a row stops the whole command before anything is sent. A nonzero row
        // sets that output's bit in the high nibble.
        if (!comboRow(pnps[k], note, &row))
            return;
        if (outs[k]->isChecked())
            byte |= uint8_t(1 << k);
        if (row != 0)
            byte |= uint8_t(1 << (4 + k));
    }
    sendSet(RAXO_SET_OUTPUT, QByteArray(1, char(byte)), note);
}

void Page_Raxo_E::recv_modelData(QString path)
{
    std::vector<ModelInfo> infos;
    // Without a detector, infos stays empty and setObjModels only clears the selectors.
    if (detector_ != nullptr)
        detector_->LoadModelsFromFile(path.toLocal8Bit().toStdString(), infos);
    setObjModels(infos);
}

void Page_Raxo_E::setObjModels(std::vector<ModelInfo> infos)
{
    MultiSelectComboBox *const binds[4] = {ui->cb_bind_idx1, ui->cb_bind_idx2, ui->cb_bind_idx3, ui->cb_bind_idx4};
    for (MultiSelectComboBox *b : binds)
        b->clearItems();
    // The checks come from the class masks of the last parameter reply, not from the selectors, so
    // a refill discards selector edits that were never sent.
    const uint8_t *masks = lidarParam_ + raxo_param::kClassMasks;
    QV_TRACE() << "kept class masks:" << masks[0] << masks[1] << masks[2] << masks[3];
    if (detector_ == nullptr)
        return;
    for (size_t c = 0; c < infos.size(); ++c) {
        // Names come from the detector by index; infos is used only for its count. Classes from 8
        // on are listed but never checked, since a mask byte has only eight bits.
        const QString name = QString::fromLocal8Bit(detector_->GetModelName(int(c)).c_str());
        for (int k = 0; k < 4; ++k)
            binds[k]->addItem(name, QVariant(), c < 8 && ((masks[k] >> c) & 1));
    }
}

// --- Firmware ----------------------------------------------------------------------------------

void Page_Raxo_E::on_pb_chooseFile_clicked()
{
    ui->le_update->setPlainText(
        choose_open_file(this, tr("Open File"), upgrade_chooser_start(ui->le_update), tr("Firmware(*.bin *.lhl)")));
}

void Page_Raxo_E::on_pb_update_clicked()
{
    const QString path = ui->le_update->toPlainText();
    // The check looks at the whole path text, folder names included.
    if (!path.contains("LDS-Raxo")) {
        warn(tr("Firmware name does not conform to specification"));
        return;
    }
    emit sig_upgrade(path, LIDAR_RAXO_E, MSG_FW_MOTOR);
}

void Page_Raxo_E::showParameters(int answer, const QByteArray &body)
{
    // Any answer other than RAXO_REPLY_ALG_PARAM is treated as a parameter reply.
    if (answer == RAXO_REPLY_ALG_PARAM)
        recv_algParams(body);
    else
        recv_params(body);
}

void Page_Raxo_E::recv_params(QByteArray body)
{
    // The body is read in place. setInfo copies what it keeps before returning, so the QByteArray
    // may go away afterwards.
    setInfo(reinterpret_cast<const uint8_t *>(body.constData()), size_t(body.size()));
}

void Page_Raxo_E::recv_algParams(QByteArray body)
{
    setAlgInfo(reinterpret_cast<const uint8_t *>(body.constData()), size_t(body.size()));
}
