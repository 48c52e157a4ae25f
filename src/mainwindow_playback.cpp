// Playback, recording and snapshot of the main window: the file chooser and the model question,
// what the playback session shows (playbacksession.h holds the file, its frames, the index and
// the run), the raw-data recording and the cloud snapshot.

#include "mainwindow.h"

#include "component_logoperate.h"
#include "devicemodels.h"
#include "dialog_alldata.h"
#include "dialog_config.h"
#include "dialog_parsedata.h"
#include "dialog_question.h"
#include "inisettings.h"
#include "logmanager.h"
#include "messagebox.h"
#include "playbacksession.h"
#include "settingsdocument.h"
#include "tracelog.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace {

QString storedText(const char *key)
{
    return QString::fromStdString(IniSettings::instance()->get_value("Standard", key, "", kSettingsDoc));
}

void storeText(const char *key, const QString &value)
{
    IniSettings::instance()->set_value("Standard", key, value.toUtf8().toStdString(), kSettingsDoc);
}

// The last file opened or saved is proposed again; before there is one, the home folder.
QString playbackChooserStart(const QString &stored)
{
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        return stored;
    return chooser_start_folder(stored);
}

// A snapshot never starts on the last file played back: that is a recording of another kind,
// one click away from being replaced. It starts in that file's folder with a fresh name.
QString snapshotChooserStart(const QString &stored)
{
    const QString folder = chooser_start_folder(stored);
    const QString stem = QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss");
    QString path = folder + "/" + stem + ".pcd";
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + "/" + stem + "_" + QString::number(n) + ".pcd";
    return path;
}

} // namespace

// ---- opening a file ----

void MainWindow::recv_actionPlayBack(bool)
{
    const QString path = choose_open_file(this, tr("Open File"), playbackChooserStart(storedText("CallbackPath")),
                                          PlaybackSession::chooserFilters());
    if (path.isEmpty())
        return;
    storeText("CallbackPath", path);

    // A file refused (too small or too large to play, a point file its reader would refuse) leaves
    // what the window shows, and a session that runs, as they are; the log says why.
    const PlaybackSession::Opening opening = playback_->prepare(path);
    if (opening.refused)
        return;
    // The model is asked before anything stops: closing the question leaves a running session
    // as it was, like choosing no file.
    int lidartype = opening.lidartype;
    if (opening.asksModel) {
        const std::vector<int> models = PlaybackSession::playableModels();
        QStringList labels;
        for (const int m : models)
            labels << lidar_type_name(m);
        Dialog_Question question(tr("lidar model select"), labels);
        const int answer = run_dialog(&question);
        if (answer < 0 || size_t(answer) >= models.size()) {
            QV_TRACE() << "no lidar model chosen, playback not started:" << answer;
            return;
        }
        lidartype = models[size_t(answer)];
    }

    // Nothing stops yet: the worker reads the file on its own thread, and what the window shows
    // and runs (a file, a live session) stays until the file gives a frame to show. A file that
    // gives none (a capture of other traffic) leaves the window as it was, and the log says why.
    pointFileChosen_ = opening.pointFile;
    emit sig_playback(path, opening.logtype, lidartype);
}

void MainWindow::playbackTakesOver()
{
    // As the stop message stops them, but the file's reading goes on: it is the file shown now.
    stopping = true;
    stopShown();
    stopping = false;
    frameNextFile_ = true;
    framePointFile_ = pointFileChosen_;
    scene_->setFramesKept(1);
    // A file plays without a session: the side shows what it shows with none.
    updateModelUi(LIDAR_UNKNOWN);
    ui->frame_view->hide();
}

// ---- what the session shows ----

void MainWindow::recv_CacheData(std::vector<UserPointData> framedata, float progress)
{
    playback_->recv_CacheData(framedata, progress);
}

void MainWindow::recv_playprogress(int index)
{
    if (index < 0 || uint32_t(index) >= playback_->frameCount())
        return;
    // The view reads the frame from the cache, which keeps it for as long as the view holds it.
    FrameRef frame = playback_->frame(uint32_t(index));
    // A step that cannot move shows the frame where it is: drawn already, it is neither drawn
    // nor taken into the analysis panel's statistics a second time.
    if (scene_->holds(frame))
        return;
    scene_->replaceCurrentFrame(std::move(frame));
    setPointShift(playback_->shift());
    redrawFlag = true;
    ui->page_spandata->setLidarType(currentModel);
}

void MainWindow::setPointShift(const PointShift &shift)
{
    if (shift == scene_->shift())
        return;
    scene_->setShift(shift);
    ui->page_spandata->setShift(shift);
    ui->page_parse_data->setShift(shift);
}

void MainWindow::recv_actionFirst(bool)
{
    playback_->first();
}

void MainWindow::recv_actionPrevious(bool)
{
    playback_->previous();
}

void MainWindow::recv_actionNext(bool)
{
    playback_->next();
}

void MainWindow::recv_actionLast(bool)
{
    playback_->last();
}

void MainWindow::recv_actionPlayCircle(bool)
{
    // The toolbar has set the session's run state already (one write per click); the window
    // follows it through runStateChanged.
}

bool MainWindow::displayPaused() const
{
    return !playback_->isRunning();
}

void MainWindow::runStateChanged(bool running)
{
    ui->page_parse_data->setIsRun(running);
}

// ---- recording ----

void MainWindow::recv_actionVideoCamera(bool checked)
{
    recordRawData(checked);
}

void MainWindow::recordRawData(bool on)
{
    if (!on) {
        // The recorder's thread writes what waits and then reports the end (recordingEvent);
        // with no recording to end, the line comes at once.
        if (!LogManager::instance()->stop(LogManager::kModeDump))
            appendLog(tr("Log"), tr("write log finish,write file path"));
        return;
    }
    // A start that does not happen leaves the action as it was before the click: off.
    const auto refuse = [this](const QString &text) {
        logOperate->recordAction()->setChecked(false);
        show_warning(this, tr("error"), text);
    };
    QString folder = storedText("Logpath");
    if (folder.isEmpty()) {
        folder = default_log_folder();
        // The one in the home folder comes with the first recording; a home that takes no
        // folder (a kiosk account's) is named with the reason.
        const QString unmade = make_log_folder(folder);
        if (!unmade.isEmpty()) {
            refuse(unmade);
            return;
        }
    }
    // A folder that is missing, a file, or not writable: each said as what it is.
    const QString refusal = log_folder_refusal(folder);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString dir = folder
                        + QString("/logdata/%1_%2_%3_%4_%5_%6/")
                              .arg(d.year(), 4, 10, QChar('0'))
                              .arg(d.month(), 2, 10, QChar('0'))
                              .arg(d.day(), 2, 10, QChar('0'))
                              .arg(t.hour(), 2, 10, QChar('0'))
                              .arg(t.minute(), 2, 10, QChar('0'))
                              .arg(t.second(), 2, 10, QChar('0'));
    if (!LogManager::instance()->start(dir.toLocal8Bit().toStdString(), "data", 1, LogManager::kModeDump)) {
        logOperate->recordAction()->setChecked(false);
        appendLog(msg_type_text(MSG_ERROR), tr("write log start failed,write file path:%1").arg(dir));
        return;
    }
    appendLog(tr("Log"), tr("writing log,write file path:%1").arg(dir));
}

void MainWindow::recordingEvent(const RecorderEvent &event)
{
    switch (event.kind) {
    case RecorderEvent::Lost:
        appendLog(msg_type_text(MSG_WARM),
                  tr("recording lost %1 records so far: the disk does not keep up with the data").arg(event.lost));
        break;
    case RecorderEvent::Finished:
        if (event.lost > 0)
            appendLog(msg_type_text(MSG_WARM),
                      tr("recording lost %1 of %2 records: the disk did not keep up with the data")
                          .arg(event.lost)
                          .arg(event.taken));
        appendLog(tr("Log"), tr("write log finish,write file path"));
        break;
    case RecorderEvent::Failed:
        // That recording has ended: the next click starts a new one.
        if (!LogManager::instance()->is_recording())
            logOperate->recordAction()->setChecked(false);
        if (event.removed) {
            appendLog(msg_type_text(MSG_ERROR),
                      tr("recording stopped: writing %1 failed: %2; nothing was recorded, and the empty "
                         "file and its folder are removed")
                          .arg(QString::fromLocal8Bit(event.file.c_str()),
                               QString::fromLocal8Bit(event.error.c_str())));
            break;
        }
        appendLog(msg_type_text(MSG_ERROR),
                  tr("recording stopped: writing %1 failed: %2; %3 records written")
                      .arg(QString::fromLocal8Bit(event.file.c_str()), QString::fromLocal8Bit(event.error.c_str()))
                      .arg(event.written));
        break;
    }
}

// ---- snapshot ----

void MainWindow::recv_actionCamera(bool)
{
    const QString path = choose_save_file(this, tr("save file"), snapshotChooserStart(storedText("CallbackPath")),
                                          PlaybackSession::snapshotFilters());
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString refusal = snapshot_folder_refusal(info.absolutePath());
    if (!refusal.isEmpty()) {
        show_warning(this, tr("error"), refusal);
        return;
    }
    storeText("CallbackPath", path);
    if (scene_->accumulatedCloud().empty()) {
        show_warning(this, tr("error"), tr("Point cloud image does not exist!"));
        return;
    }
    const PlaybackSession::Snapshot written = playback_->writeSnapshot(path, scene_->accumulatedCloud(),
                                                                       scene_->shift());
    if (written == PlaybackSession::Snapshot::Refused) {
        show_warning(this, tr("error"), tr("The point cloud file must end in .pcd or .las: %1").arg(path));
        return;
    }
    if (written == PlaybackSession::Snapshot::Failed) {
        show_warning(this, tr("error"), tr("The point cloud file could not be written: %1").arg(path));
        return;
    }
    appendLog(tr("Log"), tr("point cloud saved,write file path:%1").arg(path));
}
