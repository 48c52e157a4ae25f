/*
 * Drives the detector singleton from a dialog. When the dialog opens, the fields and paths come
 * from the settings' "Standard" section; when it closes, the fields go back there and the detector
 * is reset. A run reads a whole dump into memory, splits it with scan_dump and feeds the IMU
 * packets and then the point packets to the detector; run_ marks that a file was read. Ending a
 * run arms the single-shot reload timer, which waits for the workers to drain, resets the detector
 * and refills the table from the detector's cache.
 */
#include "dialog_traindata.h"

#include "inisettings.h"
#include "messagebox.h"
#include "settingsdocument.h"
#include "programfiles.h"
#include "ui_dialog_traindata.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTimer>

#include <new>

#include <unistd.h>

namespace {

// Every key this dialog reads or writes lives in this one section.
const char *const kSection = "Standard";

// May return null; every caller in this file checks before use.
PointCloudAnomalyDetector *detector()
{
    return PointCloudAnomalyDetector::GetInstance();
}

// The fallback is what the field shows when the key has never been stored.
QString setting(const char *key, const char *fallback)
{
    return QString::fromStdString(IniSettings::instance()->get_value(kSection, key, fallback, kSettingsDoc));
}

void store(const char *key, const QByteArray &value)
{
    IniSettings::instance()->set_value(kSection, key, value.toStdString(), kSettingsDoc);
}

// The memory the machine has: a dump larger than this cannot be held whole.
uint64_t physical_memory()
{
    // Example: 2,000,000 pages of 4096 bytes give 8,192,000,000 bytes as the largest dump
    // accepted.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    // When either value is unknown the limit becomes UINT64_MAX, so no file is refused for its
    // size.
    if (pages <= 0 || page <= 0)
        return UINT64_MAX;
    return uint64_t(pages) * uint64_t(page);
}

// Unsigned decimal text as the configuration fields take it; anything else is 0.
uint32_t field_number(const QString &text)
{
    return text.toUInt(nullptr, 10);
}

} // namespace

Dialog_TrainData::Dialog_TrainData(QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_TrainData), table_(new QStandardItemModel(this)),
      reloadTimer_(new QTimer(this))
{
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);

    // fillTable appends its cells in this same column order.
    table_->setHorizontalHeaderLabels({tr("object name"), tr("sample num"), tr("time")});
    ui->tv_models->setModel(table_);
    ui->tv_models->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tv_models->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tv_models->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // Fallbacks 40, 1 and 10 are shown when nothing is stored; runFile reads these fields when a
    // run starts.
    ui->le_errpoint_num->setText(setting("errpoint_num", "40"));
    ui->le_move_frame_num->setText(setting("move_frame_num", "1"));
    ui->le_offset_distance->setText(setting("offset_distance", "10"));
    ui->le_train_name->setText(setting("train_name", ""));
    trainPath_ = setting("TrainPath", "");
    testPath_ = setting("TestPath", "");
    ui->le_choose_traindata->setText(trainPath_);
    ui->le_choose_testdata->setText(testPath_);

    reloadTimer_->setObjectName("reloadTimer");
    // Single shot: reload re-arms it itself while it polls, and each start restarts the countdown.
    reloadTimer_->setSingleShot(true);
    connect(reloadTimer_, &QTimer::timeout, this, &Dialog_TrainData::reload);

    showModels();

    // The test-mode controls stay hidden, so on_pb_detectdata_clicked is reached only by code.
    ui->pb_detectdata->hide();
    ui->le_choose_testdata->hide();
    ui->pb_choose_testdata->hide();
}

Dialog_TrainData::~Dialog_TrainData()
{
    // The fields are stored in local 8-bit encoding, while the chosen paths are stored as UTF-8.
    store("errpoint_num", ui->le_errpoint_num->text().toLocal8Bit());
    store("move_frame_num", ui->le_move_frame_num->text().toLocal8Bit());
    store("offset_distance", ui->le_offset_distance->text().toLocal8Bit());
    store("train_name", ui->le_train_name->text().toLocal8Bit());
    // Whatever state a run left in the detector ends with the dialog.
    if (PointCloudAnomalyDetector *d = detector())
        d->Reset();
    delete ui;
}

QString Dialog_TrainData::sensorModelPath(QString *refusal)
{
    return scratch_file_path("alg_model.bin", refusal);
}

QString Dialog_TrainData::usableSensorModelPath()
{
    QString refusal;
    const QString path = sensorModelPath(&refusal);
    if (path.isEmpty())
        show_warning(this, tr("error"), refusal);
    return path;
}

void Dialog_TrainData::log(const QString &line)
{
    ui->tb_print->append(line);
}

void Dialog_TrainData::fillTable()
{
    PointCloudAnomalyDetector *d = detector();
    for (size_t i = 0; i < models_.size(); ++i) {
        // Row i's name is asked of the detector by the same index, so models_ must be in the
        // detector's order.
        const ModelInfo info = models_[i];
        const std::string name = d ? d->GetModelName(int(i)) : std::string("unknown");
        QList<QStandardItem *> row;
        row << new QStandardItem(QString::fromUtf8(name.data(), int(name.size())))
            << new QStandardItem(QString::number(info.sampleCount))
            << new QStandardItem(
                   QDateTime::fromMSecsSinceEpoch(qint64(info.time)).toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
        table_->appendRow(row);
    }
}

void Dialog_TrainData::showModels()
{
    // The table and models_ are emptied first, so both always hold the same rows after fillTable.
    table_->removeRows(0, table_->rowCount());
    models_.clear();
    if (PointCloudAnomalyDetector *d = detector())
        d->LoadModelsFromCache(models_);
    fillTable();
}

bool Dialog_TrainData::loadModelFile(const QString &path)
{
    table_->removeRows(0, table_->rowCount());
    models_.clear();
    bool ok = false;
    if (PointCloudAnomalyDetector *d = detector())
        ok = d->LoadModelsFromFile(path.toLocal8Bit().toStdString(), models_);
    fillTable();
    return ok;
}

bool Dialog_TrainData::runFile(const QString &path, bool train)
{
    PointCloudAnomalyDetector *d = detector();
    if (!d)
        return false;

    // A name the model file cannot carry would break the file the model is saved to.
    const QByteArray name = ui->le_train_name->text().toLocal8Bit();
    // Only training needs the name; a test run ignores the field.
    if (train && !PointCloudAnomalyDetector::isUsableModelName(name.toStdString())) {
        log(tr("The train object name must not be empty nor hold white space!"));
        return false;
    }

    DetectorConfig config;
    config.min_cluster_points = uint8_t(field_number(ui->le_errpoint_num->text()));
    config.motion_frames = uint8_t(field_number(ui->le_move_frame_num->text()));
    config.distance_threshold = float(field_number(ui->le_offset_distance->text()));
    // The detector is started with the fields' values before the file is opened.
    d->Start(config);
    if (train)
        d->SetTrainName(name.toStdString());

    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        log(tr("The train data file path is open failed!"));
        return false;
    }
    const qint64 size = file.size();
    std::vector<uint8_t> bytes;
    // Passing the memory check is not enough: the resize can still throw, and both exceptions turn
    // into the same refusal.
    bool held = size >= 0 && uint64_t(size) <= physical_memory();
    if (held) {
        try {
            bytes.resize(size_t(size));
        } catch (const std::bad_alloc &) {
            held = false;
        } catch (const std::length_error &) {
            held = false;
        }
    }
    if (!held) {
        log(tr("The data file is too large to read: %1 bytes").arg(size));
        return false;
    }
    // An empty file skips the read; a short read counts as a failure.
    if (size > 0 && file.read(reinterpret_cast<char *>(bytes.data()), size) != size) {
        log(tr("The train data file path is open failed!"));
        return false;
    }
    file.close();
    // Set only once the bytes are in memory, so every earlier return leaves run_ as it was.
    run_ = 1;

    const DumpPackets packets = scan_dump(bytes.data(), bytes.size());
    // Swapping in an empty vector frees the dump before the packets are fed; only the scanned
    // packets stay.
    bytes = std::vector<uint8_t>();
    log(tr("read file ok,pointcloud packet:%1 imu packet:%2").arg(packets.points.size()).arg(packets.imu.size()));

    bool still = false;
    // still is true when at least one IMU packet returns nonzero, and only then are pitch and roll
    // logged.
    for (const std::vector<uint8_t> &p : packets.imu)
        if (d->ProcessImuPacket(p.data(), p.size()) != 0)
            still = true;
    if (still)
        log(tr("read imu ok,pitch:%1 roll:%2").arg(float(d->GetPitch())).arg(float(d->GetRoll())));
    else
        log(tr("read imu ng"));

    // The point packets' results are not checked; the detector's workers go on with them after
    // this returns.
    for (const std::vector<uint8_t> &p : packets.points)
        d->ProcessPointPacket(p.data(), p.size());
    log(tr("read pointcloud  ok"));
    return true;
}

void Dialog_TrainData::startReload()
{
    // The first look comes kReloadDelayMs after the run ends; later looks come every
    // kReloadPollMs.
    reloadTimer_->start(kReloadDelayMs);
}

void Dialog_TrainData::reload()
{
    PointCloudAnomalyDetector *d = detector();
    // The workers may still be on the last frames: look again shortly rather than wait here.
    if (d && d->WorkerCount() > 0 && !d->IsDrained()) {
        reloadTimer_->start(kReloadPollMs);
        return;
    }
    // Resetting before showModels makes the table show what the detector's cache holds after the
    // run.
    if (d)
        d->Reset();
    showModels();
    log(tr("reload train model"));
}

void Dialog_TrainData::on_pb_start_train_clicked()
{
    // A training run is fed synchronously, so once the file was read the run ends at once and the
    // reload is scheduled.
    runFile(trainPath_, true);
    if (run_) {
        run_ = 0;
        startReload();
        log(tr("train end"));
    }
}

void Dialog_TrainData::on_pb_detectdata_clicked()
{
    // The run stays open: the workers classify and track until the user ends it.
    runFile(testPath_, false);
}

void Dialog_TrainData::on_pb_end_train_clicked()
{
    // A second click, or a click with no file read, does nothing.
    if (!run_)
        return;
    run_ = 0;
    startReload();
    log(tr("train end"));
}

void Dialog_TrainData::on_pb_delrow_clicked()
{
    const QModelIndex current = ui->tv_models->currentIndex();
    if (!current.isValid())
        return;
    // The name is taken from column 0 before the row goes; models_ is not updated, so it keeps the
    // deleted entry until the next refill.
    const QString name = table_->index(current.row(), 0).data().toString();
    table_->removeRow(current.row());
    PointCloudAnomalyDetector *d = detector();
    const bool removed = d && d->RemoveModel(name.toLocal8Bit().toStdString());
    log(tr("delete model name:%1 %2").arg(name, removed ? "OK" : "NG"));
}

void Dialog_TrainData::on_pb_import_abnormal_model_clicked()
{
    PointCloudAnomalyDetector *d = detector();
    // Whether or not the add succeeds, the table is rebuilt from the detector.
    const bool added = d && d->AddModel("unknown");
    log(tr("create abnormal model:%1").arg(added ? "ok" : "ng"));
    showModels();
}

void Dialog_TrainData::on_pb_choose_traindata_clicked()
{
    const QString path = choose_open_file(this, tr("Open File"), ui->le_choose_traindata->text(),
                                          tr("train data (*.*)"));
    // A cancelled file dialog returns an empty path and leaves the path and setting unchanged.
    if (path.isEmpty())
        return;
    trainPath_ = path;
    store("TrainPath", path.toUtf8());
    ui->le_choose_traindata->setText(path);
}

void Dialog_TrainData::on_pb_choose_testdata_clicked()
{
    const QString path = choose_open_file(this, tr("Open File"), ui->le_choose_testdata->text(), tr("test data (*.*)"));
    if (path.isEmpty())
        return;
    testPath_ = path;
    store("TestPath", path.toUtf8());
    ui->le_choose_testdata->setText(path);
}

void Dialog_TrainData::on_pb_clearlog_clicked()
{
    ui->tb_print->clear();
}

void Dialog_TrainData::on_pb_import_clicked()
{
    const QString path = choose_open_file(this, tr("Open File"), setting("ImportModelPath", ""),
                                          tr("model file (*.bin)"));
    if (path.isEmpty())
        return;
    // The folder is remembered even when the load fails.
    store("ImportModelPath", path.toUtf8());
    if (loadModelFile(path))
        log(tr("import file ok"));
    else
        log(tr("import file failed: %1").arg(path));
}

void Dialog_TrainData::on_pb_extport_clicked()
{
    const QString path = choose_save_file(this, tr("Open File"), setting("ExportModelPath", ""),
                                          tr("model file (*.bin)"));
    if (path.isEmpty())
        return;
    PointCloudAnomalyDetector *d = detector();
    // The detector's models are written, whatever the table shows.
    if (d && d->SaveModels(path.toLocal8Bit().toStdString()))
        log(tr("export file ok"));
    else
        log(tr("export file failed: %1").arg(path));
}

void Dialog_TrainData::on_pb_loadCache_clicked()
{
    const QString path = usableSensorModelPath();
    if (path.isEmpty())
        return;
    // On failure the table is left empty by loadModelFile.
    if (!loadModelFile(path))
        log(tr("load model file failed: %1").arg(path));
}

void Dialog_TrainData::on_pb_writelidar_clicked()
{
    PointCloudAnomalyDetector *d = detector();
    if (!d)
        return;
    // The detector's own list: a delete leaves the shown list as it was.
    std::vector<ModelInfo> held;
    d->LoadModelsFromCache(held);
    // Example: nine models are refused; eight pass.
    if (held.size() > size_t(kMaxSensorModels)) {
        show_warning(nullptr, tr("error"), tr("The maximum number of models is 8"), QMessageBox::Ok);
        return;
    }
    const QString path = usableSensorModelPath();
    if (path.isEmpty())
        return;
    if (!d->SaveModels(path.toLocal8Bit().toStdString())) {
        log(tr("export file failed: %1").arg(path));
        return;
    }
    // Nothing is sent to a sensor: only the file is written, and sig_upgrade is not emitted.
    log(tr("Uploading models to a sensor is not available; the model file was saved to %1").arg(path));
}
