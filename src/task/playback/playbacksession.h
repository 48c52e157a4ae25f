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
// at or past the last frame but one starts again from frame 0. A file of one frame shows it when
// it is cached, and its run ends at the next tick; once it is shown, play has nothing to run
// through and the run does not start.
//
// A live session uses the run state alone: it pauses and resumes the live display, with no file
// and nothing to step through.
//
// A file asked for takes over only once it gives a frame with points. Until then what runs stays
// as it was: the file shown and its run, or a live session, its frames, index and name. The
// worker decodes the file into a second cache meanwhile, and what the file says besides its log
// lines (its model, replies, data types) waits. Its first frame with points makes the file the
// session's (takingOver, for the window to stop what it showed), and the cache of the file
// before is emptied. A file read to its end without one, or that cannot be read, leaves
// everything as it was: only its log lines and its model's name are told.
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
// - It empties the caches, which starts a new generation of each. The request's writer belongs
//   to the generation it began in: a frame it commits after this (the frame it was decoding when
//   it saw the mark, or its last one) is dropped by the cache, whatever the worker has seen of
//   the mark. That is what keeps a left file's frames out of the next file's cache; the mark
//   only spares the work. Another file asked for (open) empties only the cache it is to be read
//   into; the cache of the file shown is sealed instead (FrameCache::seal): a new generation
//   with its frames kept, so that a file still being read keeps the frames it has and takes no
//   more.

#include "framecache.h"
#include "pointshift.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <utility>
#include <vector>

class PlaybackProc;

class PlaybackSession : public QObject {
    Q_OBJECT

public:
    explicit PlaybackSession(QObject *parent = nullptr);
    // Stops the worker's thread once the request under way has seen that it is left.
    ~PlaybackSession() override;

    // The worker, for the tests that drive it.
    PlaybackProc *worker() const { return worker_; }

    // ---- opening a file ----
    // What opening a chosen file takes, asked before anything stops: refused (the worker has said
    // why in the log: a file that cannot be opened, a LAZ file, one too small or too large to
    // play, a point file its reader would refuse), or played as `logtype`, after the model
    // question where it asks one (a capture or a raw file: whose packets it holds).
    struct Opening {
        int logtype = 0;
        bool refused = true;
        bool asksModel = false;
        int lidartype = LIDAR_UNKNOWN; // where none is asked: a udpp file's model, or none
        bool pointFile = false;
    };
    Opening prepare(const QString &path);
    // The models the question offers: every model whose packets playback decodes, in the order of
    // the model rows (a model added is offered with its row).
    static std::vector<int> playableModels();
    // The file chooser's filters: every kind playback reads that it offers (playbackformats.h).
    static QString chooserFilters();

    // ---- snapshots ----
    // Writes `frame`, whose points lie relative to `shift`, in the kind of point file its suffix
    // names (playbackformats.h). Refused: no kind of snapshot has that suffix; Failed: it could
    // not be written (the worker has said why where it knows).
    enum class Snapshot { Written, Refused, Failed };
    // The snapshot chooser's filters: the kinds snapshots are written in.
    static QString snapshotFilters();
    Snapshot writeSnapshot(const QString &path, const PointFrame &frame, const PointShift &shift);

    // ---- the file ----
    // Leaves whatever the worker reads and asks it for `path` (`logtype` and `lidartype` as
    // PlaybackProc::recv_playback takes them). Nothing else changes until the file gives a frame
    // with points; from then on it is the session's file, paused until its last frame is in.
    void open(const QString &path, int logtype, int lidartype);
    // The stop message's share: the request under way is left (what it still posts is dropped,
    // its log lines aside), the caches emptied, index and count 0, paused, not live. The file's
    // name stays until a live session or another file replaces it.
    void stop();
    QString file() const { return file_; }
    // The file asked for that has given no frame with points yet (empty when there is none): it
    // has not taken over, and it never does if it ends so.
    QString pendingFile() const { return pending_; }
    // The file's last frame (progress 100) is in.
    bool cached() const { return cached_; }
    float cacheProgress() const { return progress_; }
    // Requests left whose end the worker has not passed yet: until it has, what arrives from it
    // belongs to a file nobody waits for.
    int requestsLeft() const { return requestsLeft_; }

    // ---- frames ----
    uint32_t frameCount() const { return count_; }
    uint32_t index() const { return index_; }
    // Frame k of the file's cache, valid for as long as it is held (also while the next file is
    // cached or the cache is emptied); empty when k is out of range.
    FrameRef frame(uint32_t k) const { return cache().frame(k); }
    const FrameCache &cache() const { return caches_[active_]; }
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
    // (framecache.h). The first frame with points of a file asked for makes it the session's
    // file; progress 100 ends the caching and starts the run, or, when the file gave no frame
    // with points, leaves everything as it was. Nothing while a request the window has left is
    // still being passed.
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
    // A file asked for has given its first frame with points and takes over now: whatever the
    // window shows of what ran before (a file, a live session) stops here. Emitted before the
    // session makes the file its own, with the file before still in place.
    void takingOver();
    // The file's last frame is in and the file gave no frame with points: nothing of it was
    // cached, and the file shown before, its run and its name stay as they were. Not
    // cachingFinished: a "Caching is finish!" for a file that cached nothing would read as the
    // file's.
    void cachedNothing();
    // The model a file names (a dump says it in its end report).
    void modelFound(int lidartype);
    // The model a file that gave nothing to play was read as: said, not taken.
    void modelNotTaken(int lidartype);
    // Everything else the worker posts (sig_data): log lines, replies and data types found in
    // a file. A request left still has its log lines told; nothing else of it.
    void message(int type, QByteArray text);
    void fileChanged(QString path);

    // To the worker (queued).
    void sig_playback(QString filename, int logtype, int lidartype);

private:
    friend struct PlaybackSessionTestAccess;

    void onWorkerData(int type, const QByteArray &data);
    // The request under way is left; everything is emptied but the file's name.
    void leave();
    // No frame counted, none shown, nothing cached: where a file's run starts.
    void restartRun();
    // The file asked for takes over (see takingOver).
    void take();
    // The worker's request has ended: a file asked for that gave no frame with points by then
    // never takes over.
    void requestEnded();
    // Tells what the file asked for said while it waited (held_), in its order.
    void tellHeld();
    // The frame the next tick shows.
    uint32_t nextIndex() const { return fresh_ ? index_ : index_ + 1; }
    // Moves to frame k as the toolbar's index does (the run ends at the last frame) and shows
    // it.
    void moveTo(uint32_t k);
    // A step: to frame k when it `moves`, else the frame shown again.
    void step(bool moves, uint32_t k);
    void end();
    // Frame k is to be shown (frameShown).
    void show(uint32_t k);

    QThread thread_;
    PlaybackProc *worker_ = nullptr;
    // The file's frames, and those of a file asked for that has not taken over yet.
    FrameCache caches_[2];
    int active_ = 0;
    QTimer timer_;
    QString file_;
    QString pending_;
    PointShift pendingShift_;
    // What the file asked for says besides its log lines, told once it takes over.
    std::vector<std::pair<int, QByteArray>> held_;
    // The last file asked for ended without taking over: its model is said, not taken.
    bool untaken_ = false;
    uint32_t count_ = 0;
    uint32_t index_ = 0;
    // The frame at the index has not been shown by a tick of the run yet: the next tick shows it.
    bool fresh_ = true;
    // A frame of the file has been shown.
    bool shown_ = false;
    bool running_ = false;
    bool live_ = false;
    bool cached_ = false;
    float progress_ = 0.0f;
    // The file asked for is taking over (take), and how far its reading got meanwhile.
    bool taking_ = false;
    float progressWhileTaking_ = 0.0f;
    PointShift shift_;
    int rate_ = 10;
    int requestsLeft_ = 0;
};
