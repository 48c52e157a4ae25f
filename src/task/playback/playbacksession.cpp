#include "playbacksession.h"

#include "devicemodels.h"
#include "playbackformats.h"
#include "playbackproc.h"
#include "userpointdata.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

PlaybackSession::PlaybackSession(QObject *parent) : QObject(parent)
{
    register_point_meta_types();
    worker_ = new PlaybackProc();
    worker_->setFrameCache(&caches_[1 - active_]);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &PlaybackSession::sig_playback, worker_, &PlaybackProc::recv_playback);
    connect(worker_, &PlaybackProc::sig_CacheData, this, &PlaybackSession::recv_CacheData);
    connect(worker_, &PlaybackProc::sig_data, this, &PlaybackSession::onWorkerData);
    connect(worker_, &PlaybackProc::sig_pointShift, this, [this](PointShift shift) {
        // A left file's shift is no more this session's than its frames; a point file's comes
        // before its frame, and is its own once the file takes over.
        if (requestsLeft_ > 0)
            return;
        if (!pending_.isEmpty())
            pendingShift_ = shift;
        else
            shift_ = shift;
    });
    connect(worker_, &PlaybackProc::finished, this, &PlaybackSession::requestEnded);
    connect(worker_, &PlaybackProc::refused, this, &PlaybackSession::requestEnded);
    connect(worker_, &PlaybackProc::sig_leavePassed, this, [this] {
        if (requestsLeft_ > 0)
            --requestsLeft_;
    });
    connect(&timer_, &QTimer::timeout, this, &PlaybackSession::tick);
    thread_.start();
}

PlaybackSession::~PlaybackSession()
{
    timer_.stop();
    // A file still being read stops at its next packet; the worker is deleted on its thread.
    worker_->leave();
    thread_.quit();
    thread_.wait();
}

// ---- the file ----

void PlaybackSession::restartRun()
{
    count_ = 0;
    index_ = 0;
    fresh_ = true;
    shown_ = false;
    cached_ = false;
    progress_ = 0.0f;
}

void PlaybackSession::leave()
{
    // The mark first, then the caches (the order the paragraph in the header tells).
    worker_->leave();
    ++requestsLeft_;
    for (FrameCache &c : caches_)
        c.clear();
    pending_.clear();
    pendingShift_ = PointShift();
    held_.clear();
    untaken_ = false;
    restartRun();
    shift_ = PointShift();
}

PlaybackSession::Opening PlaybackSession::prepare(const QString &path)
{
    Opening o;
    o.logtype = worker_->DetectLogType(path);
    if (o.logtype == PlaybackProc::LOG_NONE)
        return o; // the worker has said why
    // A file too small or too large to play is refused before anything is asked or stopped: an
    // empty file cannot tell its model, and its question would lead nowhere. So is a point file
    // its reader would refuse (a binary PCD, a broken LAS header, no point at all).
    if (worker_->refuseBySize(QFileInfo(path).size(), o.logtype) || worker_->refusePointFile(path, o.logtype))
        return o;
    o.refused = false;
    o.pointFile = PlaybackProc::isPointFile(o.logtype);
    switch (o.logtype) {
    case PlaybackProc::LOG_PCAP:
    case PlaybackProc::LOG_PCAPNG:
    case PlaybackProc::LOG_RAW:
        o.asksModel = true;
        break;
    case PlaybackProc::LOG_UDPP:
        o.lidartype = udpp_model();
        break;
    default:
        break; // a dump names its own model; LAS and PCD need none
    }
    return o;
}

std::vector<int> PlaybackSession::playableModels()
{
    std::vector<int> models;
    for (const DeviceModel &m : device_models())
        if (m.makeParser != nullptr)
            models.push_back(m.type);
    return models;
}

QString PlaybackSession::chooserFilters()
{
    return playback_chooser_filters();
}

QString PlaybackSession::snapshotFilters()
{
    return snapshot_chooser_filters();
}

PlaybackSession::Snapshot PlaybackSession::writeSnapshot(const QString &path, const PointFrame &frame,
                                                         const PointShift &shift)
{
    const PlaybackFormat *format = playback_format_named(path);
    if (format == nullptr || format->snapshotRank == 0)
        return Snapshot::Refused;
    const QByteArray name = QFile::encodeName(path);
    const bool written = format->logtype == PlaybackProc::LOG_LAS ? worker_->LASWriter(name.constData(), frame, shift)
                                                                  : worker_->PCDWriter(name.constData(), frame, shift);
    return written ? Snapshot::Written : Snapshot::Failed;
}

void PlaybackSession::open(const QString &path, int logtype, int lidartype)
{
    // The request under way is left: a file asked for before that has not taken over never
    // does, and the file shown stops being read where it has got to, keeping what it has.
    worker_->leave();
    ++requestsLeft_;
    caches_[active_].seal();
    FrameCache &next = caches_[1 - active_];
    next.clear();
    worker_->setFrameCache(&next);
    pending_ = path;
    pendingShift_ = PointShift();
    held_.clear();
    untaken_ = false;
    emit sig_playback(path, logtype, lidartype);
}

void PlaybackSession::stop()
{
    leave();
    live_ = false;
    setRunning(false);
    emit progress(0, 0);
    emit frameCountChanged(0);
}

void PlaybackSession::take()
{
    // The window's answer stops the device session, whose wait for its receiver runs the event
    // loop: what the worker has queued (this file's next frames, its end) arrives meanwhile and
    // waits for the take-over to be done (recv_CacheData, requestEnded).
    taking_ = true;
    emit takingOver();
    taking_ = false;
    caches_[active_].clear();
    active_ = 1 - active_;
    live_ = false;
    file_ = pending_;
    pending_.clear();
    shift_ = pendingShift_;
    pendingShift_ = PointShift();
    restartRun();
    setRunning(false);
    emit progress(0, 0);
    emit frameCountChanged(0);
    emit fileChanged(file_);
    // What the file said before its first frame, now that it is the file played.
    tellHeld();
}

void PlaybackSession::tellHeld()
{
    std::vector<std::pair<int, QByteArray>> held;
    held.swap(held_);
    for (const auto &[type, data] : held)
        onWorkerData(type, data);
}

void PlaybackSession::requestEnded()
{
    // A request left has ended as well: the file asked for since is another. A file taking over
    // has not ended waiting: it is the file played.
    if (requestsLeft_ > 0 || pending_.isEmpty() || taking_)
        return;
    pending_.clear();
    pendingShift_ = PointShift();
    untaken_ = true;
    // Its model is said all the same (a dump names it only at its end).
    tellHeld();
}

void PlaybackSession::recv_CacheData(const std::vector<UserPointData> &framedata, float progress)
{
    // Posted by a request left before its mark passed: not this cache's.
    if (requestsLeft_ > 0)
        return;
    if (taking_) {
        // The file is taking over (take): its frames are in its cache already; how far it has
        // got is taken up once the take-over is done.
        if (!framedata.empty())
            caches_[1 - active_].append(framedata);
        progressWhileTaking_ = std::max(progressWhileTaking_, progress);
        return;
    }
    if (!pending_.isEmpty()) {
        FrameCache &next = caches_[1 - active_];
        if (!framedata.empty())
            next.append(framedata);
        if (next.size() == 0) {
            // Nothing to show yet. At the file's end, nothing to play: what runs stays as it was,
            // and the file's own lines have said why.
            if (progress == 100.0f) {
                // The request ends here, at its last frame; the worker's own end of it then
                // finds nothing waiting.
                requestEnded();
                emit cachedNothing();
            }
            return;
        }
        progressWhileTaking_ = progress;
        take();
        progress = progressWhileTaking_;
    } else if (!framedata.empty()) {
        caches_[active_].append(framedata);
    }
    progress_ = progress;
    const uint32_t count = uint32_t(std::min<size_t>(cache().size(), UINT32_MAX));
    if (count != count_) {
        count_ = count;
        emit frameCountChanged(count_);
    }
    if (progress == 100.0f) {
        cached_ = true;
        // Frames fed without a file asked for (a test's) may end without a point.
        if (count_ == 0) {
            emit cachedNothing();
            return;
        }
        emit cachingFinished();
        setRunning(true);
    }
}

void PlaybackSession::onWorkerData(int type, const QByteArray &data)
{
    // The model, the replies and the data types of a request left would act on whatever runs
    // now; its log lines are still true and are kept. Those of a file that has not taken over
    // wait for it to; a file that never does has its model said, and nothing else.
    const bool ownsNothing = type == MSG_LIDAR_TYPE || type == MSG_CMD_INFO || type == MSG_DATA_TYPE;
    if (requestsLeft_ > 0 && ownsNothing)
        return;
    if (ownsNothing && !pending_.isEmpty()) {
        held_.emplace_back(type, data);
        return;
    }
    if (ownsNothing && untaken_) {
        if (type == MSG_LIDAR_TYPE)
            emit modelNotTaken(QString::fromLocal8Bit(data).toInt());
        return;
    }
    if (type == MSG_LIDAR_TYPE) {
        emit modelFound(QString::fromLocal8Bit(data).toInt());
        return;
    }
    emit message(type, data);
}

// ---- the run ----

void PlaybackSession::show(uint32_t k)
{
    shown_ = true;
    emit frameShown(k);
}

void PlaybackSession::setRunning(bool run)
{
    // A file of one frame has nothing to run through once that frame is shown: a run would show
    // it again and end at once, a second end of a file that did not move.
    if (run && count_ == 1 && shown_)
        run = false;
    running_ = run;
    if (!run) {
        timer_.stop();
        emit runStateChanged(false);
        return;
    }
    timer_.setInterval(1000 / std::max(rate_, 1));
    timer_.start();
    emit runStateChanged(true);
    // Unsigned on purpose: with no frame the run never starts again from 0.
    if (nextIndex() >= count_ - 1) {
        index_ = 0;
        fresh_ = true;
        emit progress(0, count_);
        show(0);
    }
}

void PlaybackSession::setLive(bool live)
{
    live_ = live;
    if (live && !file_.isEmpty()) {
        // The cloud shown now is the device's: no file is named for it.
        file_.clear();
        emit fileChanged(QString());
    }
}

void PlaybackSession::setRate(int framesPerSecond)
{
    rate_ = framesPerSecond > 0 ? framesPerSecond : 1;
}

void PlaybackSession::end()
{
    setRunning(false);
    emit ended();
}

void PlaybackSession::tick()
{
    if (count_ == 0)
        return;
    const uint32_t k = nextIndex();
    if (k < count_ - 1) {
        index_ = k;
        fresh_ = false;
        emit progress(k, count_);
        show(k);
        return;
    }
    end();
}

// ---- steps ----

void PlaybackSession::moveTo(uint32_t k)
{
    const uint32_t last = count_ - 1;
    index_ = std::min(k, last);
    fresh_ = true;
    if (k >= last)
        end();
    else
        emit progress(k, count_);
    show(index_);
}

void PlaybackSession::setIndex(uint32_t k)
{
    if (count_ > 0)
        moveTo(k);
}

void PlaybackSession::step(bool moves, uint32_t k)
{
    if (count_ == 0)
        return;
    if (moves)
        moveTo(k);
    else
        show(index_); // shown again, where it is
}

void PlaybackSession::first()
{
    step(index_ > 0, 0);
}

void PlaybackSession::previous()
{
    step(index_ > 0, index_ - 1);
}

void PlaybackSession::next()
{
    step(index_ + 1 < count_, index_ + 1);
}

void PlaybackSession::last()
{
    step(index_ + 1 < count_, count_ - 1);
}

void PlaybackSession::seek(int percent)
{
    if (count_ == 0)
        return;
    const uint32_t p = uint32_t(std::clamp(percent, 0, 100));
    index_ = uint32_t(uint64_t(p) * (count_ - 1) / 100);
    fresh_ = true;
    show(index_);
}
