#include "playbacksession.h"

#include "playbackproc.h"
#include "userpointdata.h"

#include <algorithm>

PlaybackSession::PlaybackSession(QObject *parent) : QObject(parent)
{
    register_point_meta_types();
    worker_ = new PlaybackProc();
    worker_->setFrameCache(&cache_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &PlaybackSession::sig_playback, worker_, &PlaybackProc::recv_playback);
    connect(worker_, &PlaybackProc::sig_CacheData, this, &PlaybackSession::recv_CacheData);
    connect(worker_, &PlaybackProc::sig_data, this, &PlaybackSession::onWorkerData);
    connect(worker_, &PlaybackProc::sig_pointShift, this, [this](PointShift shift) {
        // A left file's shift is no more this session's than its frames.
        if (requestsLeft_ == 0)
            shift_ = shift;
    });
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

void PlaybackSession::leave()
{
    // The mark first, then the cache (the order the paragraph in the header tells).
    worker_->leave();
    ++requestsLeft_;
    cache_.clear();
    count_ = 0;
    index_ = 0;
    fresh_ = true;
    cached_ = false;
    progress_ = 0.0f;
    shift_ = PointShift();
}

void PlaybackSession::open(const QString &path, int logtype, int lidartype)
{
    leave();
    live_ = false;
    file_ = path;
    emit fileChanged(path);
    emit frameCountChanged(0);
    setRunning(false);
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

void PlaybackSession::recv_CacheData(const std::vector<UserPointData> &framedata, float progress)
{
    // Posted by a request left before its mark passed: not this cache's.
    if (requestsLeft_ > 0)
        return;
    if (!framedata.empty())
        cache_.append(framedata);
    progress_ = progress;
    const uint32_t count = uint32_t(std::min<size_t>(cache_.size(), UINT32_MAX));
    if (count != count_) {
        count_ = count;
        emit frameCountChanged(count_);
    }
    if (progress == 100.0f) {
        cached_ = true;
        // A file that gave no frame leaves nothing loaded: no name and no run, so that the
        // toolbar looks, and its play button answers, as it does before any file.
        if (count_ == 0) {
            if (!file_.isEmpty()) {
                file_.clear();
                emit fileChanged(QString());
            }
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
    // now; its log lines are still true and are kept.
    const bool ownsNothing = type == MSG_LIDAR_TYPE || type == MSG_CMD_INFO || type == MSG_DATA_TYPE;
    if (requestsLeft_ > 0 && ownsNothing)
        return;
    if (type == MSG_LIDAR_TYPE) {
        emit modelFound(QString::fromLocal8Bit(data).toInt());
        return;
    }
    emit message(type, data);
}

// ---- the run ----

void PlaybackSession::setRunning(bool run)
{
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
        emit frameShown(0);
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
        emit frameShown(k);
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
    emit frameShown(index_);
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
        emit frameShown(index_); // shown again, where it is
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
    emit frameShown(index_);
}
