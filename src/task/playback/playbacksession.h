#pragma once
// Playback as a session of its own, beside the live one (devicesession.h): the playback worker
// on its thread, the frame cache it decodes every point into, the one index of the frame shown
// and the frame count, the requests the window has left, the file played, and the run state
// with the timer that steps a run. The window asks it to open a file, to step, seek, play and
// pause, and shows what it says; the playback toolbar shows its position and run state. No
// widget: it runs, and is tested, without a window.
//
// The index is the frame shown. A run shows one frame a tick from the index on: the first tick
// after a move shows the frame moved to (again), each later one the next, and the tick after the
// last but one frame ends the run; the last frame is reached by a step or a seek. A run started
// at or past the last frame but one starts again from frame 0.
//
// A live session uses the run state alone: it pauses and resumes the live display, with no file
// and nothing to step through.
//
// How a file is left (another file, the stop message, the session's end). leave() does two
// things, in this order, on the GUI thread:
// - It marks the worker (PlaybackProc::leave, an atomic count of marks) and counts the request
//   as left here (requestsLeft()). The worker's request, on the playback thread, looks at the
//   mark before each packet: it stops parsing, joins the thread that counts its packets, closes
//   its file (FileChunks stops its reading thread at once and gives its memory back), posts the
//   log lines it had read up to there and nothing else of it (no frame, no model, no end
//   report). Requests queued behind it see the mark at their start and do not start. The mark
//   itself was posted to the worker's queue behind them: when the worker reaches it, it emits
//   sig_leavePassed, and this session counts the request as done. Until then whatever arrives
//   from the worker belongs to a request left, and recv_CacheData and the model, reply and data
//   type messages drop it, in the order the worker posted it.
// - It empties the cache, which starts a new generation of it. The request's writer belongs to
//   the generation it began in: a frame it commits after this (the frame it was decoding when
//   it saw the mark, or its last one) is dropped by the cache, whatever the worker has seen of
//   the mark. That is what keeps a left file's frames out of the next file's cache; the mark
//   only spares the work.

#include "framecache.h"
#include "pointshift.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>

class PlaybackProc;

class PlaybackSession : public QObject {
    Q_OBJECT

public:
    explicit PlaybackSession(QObject *parent = nullptr);
    // Stops the worker's thread once the request under way has seen that it is left.
    ~PlaybackSession() override;

    // The worker, for what the window asks of it on its own thread: the kind and size checks of
    // a chosen file and the snapshot writers.
    PlaybackProc *worker() const { return worker_; }

    // ---- the file ----
    // Leaves whatever the worker reads, empties the cache and asks the worker for `path`
    // (`logtype` and `lidartype` as PlaybackProc::recv_playback takes them); paused until the
    // file's last frame is in.
    void open(const QString &path, int logtype, int lidartype);
    // The stop message's share: the request under way is left (what it still posts is dropped,
    // its log lines aside), the cache emptied, index and count 0, paused, not live. The file's
    // name stays until a live session or another file replaces it (or the file gives no frame).
    void stop();
    QString file() const { return file_; }
    // The file's last frame (progress 100) is in.
    bool cached() const { return cached_; }
    float cacheProgress() const { return progress_; }
    // Requests left whose end the worker has not passed yet: until it has, what arrives from it
    // belongs to a file nobody waits for.
    int requestsLeft() const { return requestsLeft_; }

    // ---- frames ----
    uint32_t frameCount() const { return count_; }
    uint32_t index() const { return index_; }
    // Frame k of the cache, valid for as long as it is held (also while the next file is
    // cached or the cache is emptied); empty when k is out of range.
    FrameRef frame(uint32_t k) const { return cache_.frame(k); }
    const FrameCache &cache() const { return cache_; }
    // What the file's points lie relative to (pointshift.h): the point file's shift once the
    // worker has said it, zero for every other file, for a live session and with no file.
    const PointShift &shift() const { return shift_; }

    // ---- the run ----
    // The one place the run state is set: a run starts the timer (at the rate set, from frame 0
    // when at or past the last frame but one), a pause stops it.
    void setRunning(bool run);
    bool isRunning() const { return running_; }
    // A live session: the run state pauses and resumes its display; the file's name goes.
    void setLive(bool live);
    bool isLive() const { return live_; }
    // Frames a second of the next run (1 to 20 on the toolbar); a running run keeps its rate.
    void setRate(int framesPerSecond);
    const QTimer &timer() const { return timer_; }

    // ---- steps ----
    // First, previous, next and last frame: each shows the frame it arrives at (or the one shown
    // when it cannot move); arriving at the last frame ends the run. Nothing without frames.
    void first();
    void previous();
    void next();
    void last();
    // To `percent` of the way through the frames, as a drag of the progress bar there.
    void seek(int percent);
    // To frame k, shown; at or past the last frame the run ends there.
    void setIndex(uint32_t k);
    // The timer's step: the run's next frame, or its end.
    void tick();

public slots:
    // A frame of the worker: decoded into the cache already, or (a frame carried in the signal)
    // kept as a copy, through a writer of its own that shares nothing with the worker's
    // (framecache.h); progress 100 ends the caching and starts the run, or, when the file gave
    // no frame, leaves nothing loaded (no file named, no run). Nothing while a request the
    // window has left is still being passed.
    void recv_CacheData(const std::vector<UserPointData> &framedata, float progress);

signals:
    // Show frame `index` (read it with frame()).
    void frameShown(uint32_t index);
    // Where the run stands, for the progress bar: frame `index` of `count`.
    void progress(uint32_t index, uint32_t count);
    void frameCountChanged(uint32_t count);
    void runStateChanged(bool running);
    // The run reached its end ("Playback is end!").
    void ended();
    // The file's last frame is in and its frames are cached ("Caching is finish!"); the run
    // starts right after.
    void cachingFinished();
    // The file's last frame is in and the file gave no frame with points: nothing was cached,
    // and nothing is loaded (no file named, no run). Not cachingFinished: a "Caching is finish!"
    // for a file that cached nothing would be the last thing the log says when the next file is
    // chosen, and would read as that file's.
    void cachedNothing();
    // The model a file names (a dump says it in its end report).
    void modelFound(int lidartype);
    // Everything else the worker posts (sig_data): log lines, replies and data types found in
    // a file. A request left still has its log lines told; nothing else of it.
    void message(int type, QByteArray text);
    void fileChanged(QString path);

    // To the worker (queued).
    void sig_playback(QString filename, int logtype, int lidartype);

private:
    friend struct PlaybackSessionTestAccess;

    void onWorkerData(int type, const QByteArray &data);
    // The request under way is left and the cache emptied.
    void leave();
    // The frame the next tick shows.
    uint32_t nextIndex() const { return fresh_ ? index_ : index_ + 1; }
    // Moves to frame k as the toolbar's index does (the run ends at the last frame) and shows
    // it.
    void moveTo(uint32_t k);
    // A step: to frame k when it `moves`, else the frame shown again.
    void step(bool moves, uint32_t k);
    void end();

    QThread thread_;
    PlaybackProc *worker_ = nullptr;
    FrameCache cache_;
    QTimer timer_;
    QString file_;
    uint32_t count_ = 0;
    uint32_t index_ = 0;
    // The frame at the index has not been shown by a tick of the run yet: the next tick shows it.
    bool fresh_ = true;
    bool running_ = false;
    bool live_ = false;
    bool cached_ = false;
    float progress_ = 0.0f;
    PointShift shift_;
    int rate_ = 10;
    int requestsLeft_ = 0;
};
