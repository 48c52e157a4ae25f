// The playback session without a window: files cached through its worker on its own thread,
// the run and its ticks, the steps and the seek, the rate, a file replacing one still being
// read, a request left (its frames kept out of the next file's cache, its log lines told), the
// first frames told while the rest is read, files of many parts frame by frame as a parse of the
// whole file gives them, damaged files, an empty cache, a frame held across the next file, and
// the live session's pause.

#include "playbacksession.h"

#include "capturefiles.h"
#include "devicepackets.h"
#include "laswriter.h"
#include "pcdwriter.h"
#include "playbackproc.h"
#include "playbacktestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include "capturereader.h"
#include "devicemodels.h"
#include "filechunks.h"
#include "playbackparsers.h"
#include "playbackscans.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything the session says, in order: "shown k", "at i/c", "run 1", "end", "cached",
// "cached nothing", "taking", "model t", "not taken t", "count c", "file p", and the worker's
// messages "msg <type> <text>".
struct Probe {
    explicit Probe(PlaybackSession &s)
    {
        QObject::connect(&s, &PlaybackSession::takingOver, &context, [this] { add("taking"); });
        QObject::connect(&s, &PlaybackSession::modelNotTaken, &context,
                         [this](int t) { add("not taken " + std::to_string(t)); });
        QObject::connect(&s, &PlaybackSession::frameShown, &context,
                         [this](uint32_t k) { add("shown " + std::to_string(k)), shown.push_back(int(k)); });
        QObject::connect(&s, &PlaybackSession::progress, &context,
                         [this](uint32_t i, uint32_t c) { add("at " + std::to_string(i) + "/" + std::to_string(c)); });
        QObject::connect(&s, &PlaybackSession::runStateChanged, &context,
                         [this](bool run) { add(run ? "run 1" : "run 0"); });
        QObject::connect(&s, &PlaybackSession::ended, &context, [this] { add("end"), ++ends; });
        QObject::connect(&s, &PlaybackSession::cachingFinished, &context, [this] { add("cached"), ++cached; });
        QObject::connect(&s, &PlaybackSession::cachedNothing, &context, [this] { add("cached nothing"); });
        QObject::connect(&s, &PlaybackSession::modelFound, &context,
                         [this](int t) { add("model " + std::to_string(t)), models.push_back(t); });
        QObject::connect(&s, &PlaybackSession::frameCountChanged, &context,
                         [this](uint32_t c) { add("count " + std::to_string(c)); });
        QObject::connect(&s, &PlaybackSession::fileChanged, &context,
                         [this](const QString &p) { add("file " + p.toStdString()); });
        QObject::connect(&s, &PlaybackSession::message, &context, [this](int type, const QByteArray &text) {
            add("msg " + std::to_string(type) + " " + text.toStdString());
            messages.push_back({type, text});
        });
    }
    void add(const std::string &e) { events.push_back(e); }
    void clear()
    {
        events.clear();
        shown.clear();
        messages.clear();
        models.clear();
        ends = cached = 0;
    }
    int count(const std::string &prefix) const
    {
        int n = 0;
        for (const std::string &e : events)
            n += e.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> texts(int type) const
    {
        std::vector<std::string> out;
        for (const Posted &m : messages)
            if (m.type == type)
                out.push_back(m.text.toStdString());
        return out;
    }

    QObject context;
    std::vector<std::string> events;
    std::vector<int> shown;
    std::vector<Posted> messages;
    std::vector<int> models;
    int ends = 0;
    int cached = 0;
};

// A frame of one point whose x tells which frame it is.
PointFrame marked(float x)
{
    UserPointData p;
    p.x = x;
    return PointFrame{p};
}

// `n` frames as a worker's decoded ones would be kept, the last one at progress 100 (the run
// then starts) unless `finished` is false.
void feed(PlaybackSession &s, int n, bool finished = true)
{
    for (int k = 0; k < n; ++k)
        s.recv_CacheData(marked(float(k)), finished && k == n - 1 ? 100.0f : float(k));
}

float shownX(const PlaybackSession &s)
{
    const FrameRef f = s.frame(s.index());
    return f.empty() ? -1.0f : f[0].x;
}

bool samePoints(const FrameRef &a, const PointFrame &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].intensity != b[i].intensity)
            return false;
    return true;
}

// The frames a worker without a cache posts for the file: what the session's cache must hold.
std::vector<PointFrame> framesOf(const std::string &path, int logtype, int lidartype)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.recv_playback(QString::fromStdString(path), logtype, lidartype);
    std::vector<PointFrame> out;
    for (const CachedFrame &f : rec.frames)
        if (!f.points.empty())
            out.push_back(f.points);
    return out;
}

bool waitCached(Probe &p, const PlaybackSession &s, int n = 1)
{
    return testsupport::wait_until([&] { return p.cached >= n && s.requestsLeft() == 0; }, 30000);
}

// Whatever the worker was asked before now is done and what it posted has arrived.
void syncWithWorker(PlaybackSession &s)
{
    QMetaObject::invokeMethod(
        s.worker(), [] {}, Qt::BlockingQueuedConnection);
    testsupport::drain_events();
}

std::string dumpOf(const char *name, const std::vector<Bytes> &packets, uint16_t type = LIDAR_RAXO_E)
{
    std::vector<Bytes> records;
    for (const Bytes &p : packets)
        records.push_back(make_dump_record(type, p));
    return temp_file(name, concat(records));
}

// Vimo-E traffic of about `bytes` (its decoding is the slowest, some three times the reading of
// the file): 128-point packets, a frame to some 180 of them; the first `short_ones` packets are
// cut short, each a "pointcloud packet length error" line.
std::vector<Bytes> vimoPackets(size_t bytes, int short_ones = 0)
{
    std::vector<Bytes> out;
    size_t total = 0;
    for (uint32_t k = 0; total < bytes; ++k) {
        std::vector<VimoPoint> pts(128);
        for (uint32_t j = 0; j < 128; ++j)
            pts[j] = {2000 + (k * 37 + j * 11) % 30000, 45000 + (j * 700) % 90000, (k * 180 + j) % 360000,
                      uint8_t(k + j)};
        Bytes p = make_vimo_e_packet(uint8_t(k % 2), pts);
        if (int(k) < short_ones)
            p.resize(p.size() - 10);
        total += p.size() + 20;
        out.push_back(std::move(p));
    }
    return out;
}

// The same packets recorded as a dump and captured as a pcapng file.
struct PlayFile {
    const char *name;
    std::string path;
    int logtype;
    int lidartype;
};
std::vector<PlayFile> dumpAndCapture(const std::string &stem, const std::vector<Bytes> &packets, int model)
{
    const Bytes capture = write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, packets));
    return {{"dump", dumpOf((stem + ".dump").c_str(), packets, uint16_t(model)), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN},
            {"capture", temp_file(stem + ".pcapng", capture), PlaybackProc::LOG_PCAPNG, model}};
}

// Holds the worker's thread in the first frame or line it posts that the test picks, until the
// test releases it: what the test does meanwhile happens while the worker stands at that point
// of its file. Its state outlives it in the connection, which the worker may still run.
class WorkerHold {
public:
    // The first frame the worker tells, or its `nth`.
    static std::unique_ptr<WorkerHold> atFrame(PlaybackProc *worker, int nth = 1)
    {
        std::unique_ptr<WorkerHold> h(new WorkerHold);
        const std::shared_ptr<State> state = h->state_;
        const auto told = std::make_shared<int>(0);
        h->connection_ = QObject::connect(
            worker, &PlaybackProc::sig_CacheData, worker,
            [state, told, nth](const std::vector<UserPointData> &, float) {
                if (++*told == nth)
                    state->hold();
            },
            Qt::DirectConnection);
        return h;
    }
    // The first message of `type` it posts.
    static std::unique_ptr<WorkerHold> atLine(PlaybackProc *worker, int type)
    {
        std::unique_ptr<WorkerHold> h(new WorkerHold);
        const std::shared_ptr<State> state = h->state_;
        h->connection_ = QObject::connect(
            worker, &PlaybackProc::sig_data, worker,
            [state, type](int t, const QByteArray &) {
                if (t == type)
                    state->hold();
            },
            Qt::DirectConnection);
        return h;
    }
    ~WorkerHold()
    {
        QObject::disconnect(connection_);
        release();
    }
    // The worker stands there now.
    bool reached() { return state_->reached.tryAcquire(1, 30000); }
    void release()
    {
        if (!released_)
            state_->go.release();
        released_ = true;
    }

private:
    struct State {
        QSemaphore reached;
        QSemaphore go;
        std::atomic<bool> taken{false};
        void hold()
        {
            if (taken.exchange(true))
                return;
            reached.release();
            go.acquire();
        }
    };
    WorkerHold() = default;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    QMetaObject::Connection connection_;
    bool released_ = false;
};

// The frames the parsers give for a whole file at once, cut by the scans of the whole file (no
// parts, no worker): what a file read a part at a time must give.
struct WholeParse {
    std::vector<CachedFrame> frames;
    std::vector<Posted> lines;
};

class WholeSink : public PlaybackSink {
public:
    explicit WholeSink(WholeParse &out) : out_(out) {}
    void frame(const PointFrame &points, float progress) override { out_.frames.push_back({points, progress}); }
    void report(int type, const QString &text) override { out_.lines.push_back({type, text.toLocal8Bit()}); }

private:
    WholeParse &out_;
};

// The parser of the model, as playback takes it from the model's row.
WholeParse parseWhole(const PacketViews &packets, int model)
{
    WholeParse out;
    WholeSink sink(out);
    run_packet_parser(*device_model(model).makeParser(sink), packets.data(), packets.size());
    return out;
}

} // namespace

// ---- caching ----

struct Kind {
    const char *name;
    int logtype;
    int lidartype;
    std::function<std::string()> make;
    int model; // the model the file names (-1: none)
};

TEST(PlaybackSession, CachesEveryFileKindIntoItsCacheAndStartsTheRun)
{
    const std::vector<Bytes> scan = raxo_packets(12, 3, 40); // four frames of 120 points
    const std::vector<Kind> kinds = {
        {"dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN, [&] { return dumpOf("s.dump", scan); }, LIDAR_RAXO_E},
        {"pcap", PlaybackProc::LOG_PCAP, LIDAR_RAXO_S,
         [&] { return temp_file("s.pcap", write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan))); },
         LIDAR_RAXO_S},
        {"pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
         [&] { return temp_file("s.pcapng", write_pcapng(LINK_LINUX_SLL, make_udp_frames(LINK_LINUX_SLL, scan))); },
         LIDAR_RAXO_E},
        {"raw", PlaybackProc::LOG_RAW, LIDAR_RAXO_E, [&] { return temp_file("s.bin", pad_to(concat(scan, 1), 8192)); },
         LIDAR_RAXO_E},
        {"pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
         [] {
             PointFrame f(5000);
             for (size_t i = 0; i < f.size(); ++i)
                 f[i].x = float(i) * 0.5f;
             const std::string path = testsupport::make_temp_subdir("pcd") + "/c.pcd";
             EXPECT_TRUE(PcdWriter().write(path.c_str(), f));
             return path;
         },
         -1},
        {"las", PlaybackProc::LOG_LAS, LIDAR_UNKNOWN,
         [] {
             PointFrame f(5000);
             for (size_t i = 0; i < f.size(); ++i)
                 f[i].y = float(i) * 0.25f;
             const std::string path = testsupport::make_temp_subdir("las") + "/c.las";
             EXPECT_TRUE(LasWriter().write(path.c_str(), f));
             return path;
         },
         -1},
    };
    PlaybackSession s;
    Probe p(s);
    QString before; // the file cached before: none yet
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = k.make();
        const QString file = QString::fromStdString(path);
        const std::vector<PointFrame> expected = framesOf(path, k.logtype, k.lidartype);
        ASSERT_FALSE(expected.empty());
        p.clear();
        s.open(file, k.logtype, k.lidartype);
        EXPECT_EQ(s.pendingFile(), file);
        EXPECT_EQ(s.file(), before) << "the file before stays until this one has a frame to show";
        ASSERT_TRUE(waitCached(p, s));
        syncWithWorker(s);
        EXPECT_EQ(s.file(), file);
        EXPECT_TRUE(s.pendingFile().isEmpty());
        // It takes over paused, with nothing of the file before, and is named.
        const auto taking = std::find(p.events.begin(), p.events.end(), "taking");
        ASSERT_GE(p.events.end() - taking, 5) << "taking over, then what follows it";
        EXPECT_EQ(std::vector<std::string>(taking + 1, taking + 5),
                  std::vector<std::string>({"run 0", "at 0/0", "count 0", "file " + path}));
        EXPECT_EQ(p.count("taking"), 1);
        before = file;
        ASSERT_EQ(s.frameCount(), expected.size());
        for (uint32_t i = 0; i < s.frameCount(); ++i)
            EXPECT_TRUE(samePoints(s.frame(i), expected[i])) << "frame " << i;
        EXPECT_TRUE(s.cached());
        EXPECT_EQ(s.cacheProgress(), 100.0f);
        // Seen as it happens: a file of one frame has run to its end by the time a busy
        // machine comes back here.
        EXPECT_GE(p.count("run 1"), 1) << "the last frame starts the run";
        EXPECT_EQ(s.timer().interval(), 100);
        if (k.model >= 0) {
            EXPECT_EQ(p.models, std::vector<int>({k.model}));
            EXPECT_EQ(p.texts(MSG_LOG).back(), end_text(scan.size(), int(expected.size())));
        } else {
            EXPECT_TRUE(p.models.empty());
        }
    }
}

// ---- the run ----

// Eleven frames at rate 10: ticks show frames 0 to 9, the eleventh ends the run; playing again
// starts from frame 0.
TEST(PlaybackSession, ARunShowsAFrameATickAndEndsAfterTheLastButOne)
{
    PlaybackSession s;
    Probe p(s);
    feed(s, 11);
    EXPECT_TRUE(s.isRunning());
    EXPECT_EQ(s.frameCount(), 11u);
    EXPECT_TRUE(p.shown.empty()) << "frame 0 is not at the end: nothing shown before the first tick";
    for (int k = 0; k < 10; ++k) {
        s.tick();
        EXPECT_EQ(shownX(s), float(k));
        EXPECT_EQ(p.events.back(), "shown " + std::to_string(k));
        EXPECT_EQ(p.events[p.events.size() - 2], "at " + std::to_string(k) + "/11");
    }
    EXPECT_EQ(p.ends, 0);
    s.tick();
    EXPECT_EQ(p.ends, 1);
    EXPECT_EQ(shownX(s), 9.0f) << "the run ends on the tick after frame 9";
    EXPECT_FALSE(s.isRunning());
    EXPECT_FALSE(s.timer().isActive());

    p.clear();
    s.setRunning(true);
    EXPECT_EQ(p.events, std::vector<std::string>({"run 1", "at 0/11", "shown 0"}));
    s.tick();
    EXPECT_EQ(p.shown, std::vector<int>({0, 0})) << "the first tick shows the frame moved to";
    s.tick();
    EXPECT_EQ(p.shown.back(), 1);
}

// A file of one frame shows it at once and ends its run at the next tick, once: play then has
// nothing to run through (it would show the frame again and end a second time).
TEST(PlaybackSession, OneFrameShowsAtOnceAndNoFrameRunsIdle)
{
    PlaybackSession one;
    Probe p(one);
    feed(one, 1);
    EXPECT_EQ(p.shown, std::vector<int>({0})) << "frame 0 at once";
    one.tick();
    EXPECT_EQ(p.ends, 1);
    EXPECT_FALSE(one.isRunning());
    p.clear();
    one.setRunning(true);
    EXPECT_FALSE(one.isRunning());
    EXPECT_FALSE(one.timer().isActive());
    EXPECT_EQ(p.events, std::vector<std::string>({"run 0"}));

    // A file that gives no frame (ordinary traffic read as a Raxo-S's): its end loads nothing, no
    // run and no file named, and the steps and ticks do nothing. It is not said to be cached:
    // nothing of it was. Its model is said, not taken.
    PlaybackSession none;
    Probe q(none);
    const Bytes traffic = arp_and_dhcp_capture();
    none.open(QString::fromStdString(temp_file("traffic.pcap", traffic)), PlaybackProc::LOG_PCAP, LIDAR_RAXO_S);
    ASSERT_TRUE(testsupport::wait_until([&] { return none.pendingFile().isEmpty(); }, 30000));
    syncWithWorker(none);
    EXPECT_FALSE(none.cached());
    EXPECT_EQ(q.cached, 0);
    EXPECT_FALSE(none.isRunning());
    EXPECT_FALSE(none.timer().isActive());
    EXPECT_TRUE(none.file().isEmpty());
    EXPECT_TRUE(none.pendingFile().isEmpty());
    EXPECT_EQ(q.events,
              std::vector<std::string>({"cached nothing", "not taken " + std::to_string(LIDAR_RAXO_S),
                                        "msg " + std::to_string(MSG_LOG) + " " + end_text(42, 0),
                                        "msg " + std::to_string(MSG_WARM) + " Nothing to play: 54 packets ("
                                            + std::to_string(traffic.size())
                                            + " bytes) were read, and none of them holds " + "LDS-Raxo-S points"}));
    none.tick();
    none.first();
    none.previous();
    none.next();
    none.last();
    none.seek(50);
    none.setIndex(3);
    EXPECT_TRUE(q.shown.empty());
    EXPECT_EQ(q.ends, 0);
    EXPECT_FALSE(none.isRunning());
    EXPECT_EQ(none.index(), 0u);
}

struct Step {
    const char *name;
    std::function<void(PlaybackSession &)> act;
    int shown;
    bool ends;
};

// The steps from frame 0 of eleven: each shows the frame it arrives at, the last one ends the run.
TEST(PlaybackSession, StepsShowTheFrameTheyArriveAtAndTheLastEndsTheRun)
{
    PlaybackSession s;
    Probe p(s);
    feed(s, 11);
    s.setRunning(false);
    const Step steps[] = {
        {"next", &PlaybackSession::next, 1, false},
        {"next", &PlaybackSession::next, 2, false},
        {"previous", &PlaybackSession::previous, 1, false},
        {"first", &PlaybackSession::first, 0, false},
        {"previous", &PlaybackSession::previous, 0, false},
        {"last", &PlaybackSession::last, 10, true},
        {"next", &PlaybackSession::next, 10, false},
        {"previous", &PlaybackSession::previous, 9, false},
        {"next", &PlaybackSession::next, 10, true},
        {"index 4", [](PlaybackSession &x) { x.setIndex(4); }, 4, false},
        {"index 30", [](PlaybackSession &x) { x.setIndex(30); }, 10, true},
        {"seek 50", [](PlaybackSession &x) { x.seek(50); }, 5, false},
        {"seek 100", [](PlaybackSession &x) { x.seek(100); }, 10, false},
        {"seek 0", [](PlaybackSession &x) { x.seek(0); }, 0, false},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(std::string(st.name) + " to " + std::to_string(st.shown));
        p.clear();
        st.act(s);
        ASSERT_FALSE(p.shown.empty());
        EXPECT_EQ(p.shown.back(), st.shown);
        EXPECT_EQ(s.index(), uint32_t(st.shown));
        EXPECT_EQ(shownX(s), float(st.shown));
        EXPECT_EQ(p.ends, st.ends ? 1 : 0);
    }

    // A run resumed after a seek shows the frame sought first, then goes on.
    s.seek(50);
    s.setRunning(true);
    p.clear();
    s.tick();
    s.tick();
    EXPECT_EQ(p.shown, std::vector<int>({5, 6}));
}

TEST(PlaybackSession, TheRateCountsFromTheNextStart)
{
    PlaybackSession s;
    feed(s, 5, false);
    s.setRunning(true);
    EXPECT_EQ(s.timer().interval(), 100);
    s.setRate(2);
    EXPECT_EQ(s.timer().interval(), 100) << "a running run keeps its rate";
    s.setRunning(false);
    EXPECT_FALSE(s.timer().isActive());
    s.setRunning(true);
    EXPECT_EQ(s.timer().interval(), 500);
    for (const auto &[rate, ms] : std::vector<std::pair<int, int>>{{1, 1000}, {5, 200}, {20, 50}, {0, 1000}}) {
        s.setRate(rate);
        s.setRunning(true);
        EXPECT_EQ(s.timer().interval(), ms) << rate;
    }
}

// The timer itself steps the run: frames shown one after another, the end reported once.
TEST(PlaybackSession, TheTimerStepsTheRunToItsEnd)
{
    PlaybackSession s;
    Probe p(s);
    s.setRate(20);
    feed(s, 6);
    ASSERT_TRUE(testsupport::wait_until([&] { return p.ends == 1; }, 10000));
    EXPECT_EQ(p.shown, std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_FALSE(s.timer().isActive());
}

// ---- files after files, and files left ----

// While it lives, the worker waits at its first decoded frame of a file until the count of the
// file's packets is in: the count races the decoding, and on a loaded machine it may lose (the
// frames then wait for it, and are told later). A test of what comes before the file's end
// holds, whatever the load, with the race won as on a quiet machine.
// A count that never comes fails the test once: the wait gives up after 30 s, and the worker
// then goes on at once at every later packet instead of waiting there again. Made before the
// session, so that the worker has stopped calling it when it goes, whenever the test ends.
class CountWins {
public:
    CountWins()
    {
        const std::shared_ptr<std::atomic<bool>> won = won_;
        const std::shared_ptr<std::atomic<bool>> gaveUp = gaveUp_;
        PlaybackProc::setWaitingFrameHook([won, gaveUp](const std::function<bool()> &counted) {
            // The worker's thread: no events run here.
            for (int i = 0; !*won && !*gaveUp; ++i) {
                *won = counted();
                if (*won)
                    return;
                if (i == 60000) {
                    *gaveUp = true;
                    return;
                }
                QThread::usleep(500);
            }
        });
    }
    ~CountWins()
    {
        PlaybackProc::setWaitingFrameHook(nullptr);
        EXPECT_FALSE(*gaveUp_) << "the count of the file's packets did not come within 30 s of its first frame";
    }

private:
    std::shared_ptr<std::atomic<bool>> won_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> gaveUp_ = std::make_shared<std::atomic<bool>>(false);
};

// The first frames are told while the rest of the file is still being read: a dump's and a
// capture's, each with the progress of its place among all the file's packets.
TEST(PlaybackSession, TheFirstFramesComeWhileTheRestIsRead)
{
    const std::vector<Bytes> packets = vimoPackets(40u << 20);
    for (const PlayFile &f : dumpAndCapture("first", packets, LIDAR_VIMO_E)) {
        SCOPED_TRACE(f.name);
        const std::vector<PointFrame> expected = framesOf(f.path, f.logtype, f.lidartype);
        const CountWins counted;
        PlaybackSession s;
        Probe p(s);
        std::vector<float> told;
        QObject::connect(s.worker(), &PlaybackProc::sig_CacheData, &p.context,
                         [&](const std::vector<UserPointData> &, float progress) { told.push_back(progress); });
        const std::unique_ptr<WorkerHold> hold = WorkerHold::atFrame(s.worker());
        s.open(QString::fromStdString(f.path), f.logtype, f.lidartype);
        ASSERT_TRUE(hold->reached());
        // The worker tells its first frame: most of the file is still to be decoded.
        EXPECT_LT(s.cache().size(), expected.size() / 2) << "told only at the file's end";
        hold->release();
        ASSERT_TRUE(waitCached(p, s));
        syncWithWorker(s);
        ASSERT_EQ(s.frameCount(), expected.size());
        ASSERT_GE(told.size(), expected.size());
        EXPECT_EQ(told[0], playback_progress(180, packets.size())) << "the place of the packet that ended it";
        EXPECT_EQ(told.back(), 100.0f);
    }
}

TEST(PlaybackSession, ASecondFileReplacesOneStillBeingRead)
{
    const std::vector<Bytes> packets = vimoPackets(40u << 20);
    const std::string large = dumpOf("large.dump", packets, LIDAR_VIMO_E);
    const std::string small = dumpOf("small.dump", raxo_packets(6, 2, 100));
    const size_t largeFrames = framesOf(large, PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN).size();
    const std::vector<PointFrame> expected = framesOf(small, PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    const CountWins counted;
    PlaybackSession s;
    Probe p(s);
    const std::unique_ptr<WorkerHold> hold = WorkerHold::atFrame(s.worker());
    s.open(QString::fromStdString(large), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    // The worker has begun the first file and stands at its first frame, far from its end.
    ASSERT_TRUE(hold->reached());
    ASSERT_LT(s.cache().size(), largeFrames / 2);
    s.open(QString::fromStdString(small), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    hold->release();
    ASSERT_TRUE(waitCached(p, s));
    syncWithWorker(s);
    EXPECT_EQ(p.cached, 1);
    EXPECT_EQ(p.models, std::vector<int>({LIDAR_RAXO_E})) << "the first file's end says nothing";
    ASSERT_EQ(s.frameCount(), expected.size());
    for (uint32_t i = 0; i < s.frameCount(); ++i)
        EXPECT_TRUE(samePoints(s.frame(i), expected[i])) << i;
    EXPECT_EQ(s.file(), QString::fromStdString(small));
    EXPECT_EQ(p.count("msg " + std::to_string(MSG_LOG) + " playback cache end"), 1);
}

// The stop message while a dump and a capture are being read: nothing of either is counted,
// shown, started or named as a model, and the session is idle once the worker has passed the
// request.
TEST(PlaybackSession, ARequestLeftActsOnNothing)
{
    const std::vector<PlayFile> files = dumpAndCapture("large", vimoPackets(40u << 20), LIDAR_VIMO_E);
    const size_t frames = framesOf(files[0].path, PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN).size();
    for (const PlayFile &f : files) {
        SCOPED_TRACE(f.name);
        const CountWins counted;
        PlaybackSession s;
        Probe p(s);
        const std::unique_ptr<WorkerHold> hold = WorkerHold::atFrame(s.worker());
        s.open(QString::fromStdString(f.path), f.logtype, f.lidartype);
        // Inside its scan: the worker stands at its first frame, most of the file still ahead.
        ASSERT_TRUE(hold->reached());
        ASSERT_LT(s.cache().size(), frames / 2);
        s.stop();
        hold->release();
        EXPECT_EQ(s.frameCount(), 0u);
        ASSERT_TRUE(testsupport::wait_until([&] { return s.requestsLeft() == 0; }, 30000));
        syncWithWorker(s);
        EXPECT_EQ(s.frameCount(), 0u);
        EXPECT_EQ(s.cache().size(), 0u);
        EXPECT_EQ(p.cached, 0);
        EXPECT_TRUE(p.models.empty());
        EXPECT_TRUE(p.shown.empty());
        EXPECT_FALSE(s.isRunning());
        EXPECT_TRUE(p.texts(MSG_LOG).empty()) << "no end report for a file left";
    }
}

// A file left still has the lines it read up to the leave told ("pointcloud packet length
// error" here), whether they were already told or still waited for the count of its packets;
// none of the rest of the file, and no end report.
TEST(PlaybackSession, AFileLeftTellsTheLinesItReadUpToTheLeave)
{
    const int shortOnes = 40;
    const std::string path = dumpOf("lines.dump", vimoPackets(60u << 20, shortOnes), LIDAR_VIMO_E);
    PlaybackSession s;
    Probe p(s);
    s.open(QString::fromStdString(path), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    // Its first frame decoded into the cache: every short packet lies before it.
    ASSERT_TRUE(testsupport::wait_until([&] { return s.cache().size() > 0; }, 30000));
    s.stop();
    ASSERT_TRUE(testsupport::wait_until([&] { return s.requestsLeft() == 0; }, 30000));
    syncWithWorker(s);
    const std::vector<std::string> lines = p.texts(MSG_ERROR);
    EXPECT_EQ(lines.size(), size_t(shortOnes));
    for (const std::string &line : lines)
        EXPECT_EQ(line, "pointcloud packet length error:  1306 1316");
    EXPECT_TRUE(p.texts(MSG_LOG).empty()) << "no end report for a file left";
    EXPECT_EQ(p.cached, 0);
}

// The frames of a request left never reach the next file's cache, even those it commits after
// the leave: here its one frame under way (a scan without a frame end, all its points pending)
// when it stops at the mark. Only the cache's generation keeps them out.
TEST(PlaybackSession, ALeftFilesFramesNeverReachTheNextFilesCache)
{
    std::vector<Bytes> packets;
    for (const Bytes &p : raxo_packets(6000, 100000, 50))
        packets.push_back(p);
    packets.erase(packets.begin() + 10); // a "drop package" line at the eleventh
    const std::string first = dumpOf("noend.dump", packets);
    const std::string second = dumpOf("next.dump", raxo_packets(40, 4, 30, 9));
    const std::vector<PointFrame> expected = framesOf(second, PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    PlaybackSession s;
    Probe p(s);
    const std::unique_ptr<WorkerHold> hold = WorkerHold::atLine(s.worker(), MSG_ERROR);
    s.open(QString::fromStdString(first), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    // The worker tells the line: the points of at least ten packets are pending in its writer.
    ASSERT_TRUE(hold->reached());
    s.open(QString::fromStdString(second), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    hold->release();
    ASSERT_TRUE(waitCached(p, s));
    syncWithWorker(s);
    EXPECT_EQ(p.cached, 1);
    ASSERT_EQ(s.cache().size(), expected.size());
    ASSERT_EQ(s.frameCount(), expected.size());
    for (uint32_t i = 0; i < s.frameCount(); ++i)
        EXPECT_TRUE(samePoints(s.frame(i), expected[i])) << i;
}

// A dump and a capture of several 2 MB parts, records and packets straddling the parts: through
// the session, frame for frame, progress for progress and line for line what the parsers give
// for the packets of the whole file cut at once.
TEST(PlaybackSession, FilesOfManyPartsGiveWhatTheWholeFileGives)
{
    // Raxo packets of every length from 95 to 1195 bytes, with an index gap now and then.
    std::vector<Bytes> packets;
    size_t bytes = 0;
    for (int k = 0; bytes < (9u << 20); ++k) {
        std::vector<RaxoPoint> pts;
        for (int j = 0; j < 5 + k % 111; ++j)
            pts.push_back(raxo_point(uint16_t(k + j), int16_t(k % 300 + j), int16_t(-j), int16_t(k % 7), uint8_t(j)));
        const uint16_t index = uint16_t(1 + (k % 1000 == 999 ? k + 2 : k) % 60000);
        packets.push_back(make_raxo_packet(14, index, pts, k % 9 == 8 ? 2 : 0, uint64_t(k)));
        bytes += packets.back().size() + 20;
    }
    const Bytes dumpBytes = [&] {
        std::vector<Bytes> records;
        for (const Bytes &p : packets)
            records.push_back(make_dump_record(LIDAR_RAXO_S, p));
        return concat(records);
    }();
    const Bytes captureBytes = write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, packets));
    ASSERT_GT(dumpBytes.size(), 4 * FileChunks::kPartBytes);

    struct Case {
        const char *name;
        std::string path;
        int logtype;
        int lidartype;
        WholeParse whole;
    };
    std::vector<Case> cases;
    {
        PacketViews views;
        scan_dump_records(dumpBytes.data(), dumpBytes.size(), views);
        cases.push_back({"dump", temp_file("parts.dump", dumpBytes), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
                         parseWhole(views, LIDAR_RAXO_S)});
        // Records do straddle the parts.
        const uint8_t *base = dumpBytes.data();
        size_t straddling = 0;
        for (const PacketView &v : views)
            straddling += size_t(v.data - base) / FileChunks::kPartBytes
                                  != size_t(v.data + v.size - 1 - base) / FileChunks::kPartBytes
                              ? 1
                              : 0;
        EXPECT_GE(straddling, 4u);
    }
    {
        CaptureReader reader;
        ASSERT_TRUE(reader.read_memory(captureBytes.data(), captureBytes.size()));
        cases.push_back({"capture", temp_file("parts.pcap", captureBytes), PlaybackProc::LOG_PCAP, LIDAR_RAXO_S,
                         parseWhole(reader.payloads(), LIDAR_RAXO_S)});
    }
    PlaybackSession s;
    Probe p(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.clear();
        std::vector<float> told;
        QObject context;
        QObject::connect(s.worker(), &PlaybackProc::sig_CacheData, &context,
                         [&](const std::vector<UserPointData> &, float progress) { told.push_back(progress); });
        s.open(QString::fromStdString(c.path), c.logtype, c.lidartype);
        ASSERT_TRUE(waitCached(p, s));
        syncWithWorker(s);
        std::vector<const CachedFrame *> kept;
        for (const CachedFrame &f : c.whole.frames)
            if (!f.points.empty())
                kept.push_back(&f);
        ASSERT_EQ(s.frameCount(), kept.size());
        for (uint32_t i = 0; i < s.frameCount(); ++i) {
            const FrameRef got = s.frame(i);
            ASSERT_EQ(got.size(), kept[i]->points.size()) << i;
            EXPECT_EQ(std::memcmp(got.data(), kept[i]->points.data(), got.size() * sizeof(UserPointData)), 0) << i;
        }
        ASSERT_EQ(told.size(), c.whole.frames.size());
        for (size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(told[i], c.whole.frames[i].progress) << i;
        std::vector<std::string> lines;
        for (const Posted &l : c.whole.lines) {
            EXPECT_TRUE(l.type == MSG_ERROR && l.text.startsWith("drop package last index: ")) << l.text.constData();
            lines.push_back(l.text.toStdString());
        }
        EXPECT_EQ(p.texts(MSG_ERROR), lines);
        EXPECT_FALSE(lines.empty());
    }
}

// A frame the views hold stays as it was while the next file caches into the session.
// The window's answer to a file taking over stops the device session, whose wait for its
// receiver runs the event loop: the file's next frames and its end arrive inside that answer. The
// file takes over once, with every frame, named and cached, as without the wait (a second
// take-over there flipped the caches back and left the file with none).
TEST(PlaybackSession, WhatArrivesWhileTheFileTakesOverWaitsForIt)
{
    const std::string dump = dumpOf("taking.dump", raxo_packets(30, 5, 20));
    uint32_t frames = 0;
    {
        PlaybackSession plain;
        Probe q(plain);
        plain.open(QString::fromStdString(dump), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
        ASSERT_TRUE(waitCached(q, plain));
        frames = plain.frameCount();
    }
    ASSERT_GT(frames, 1u);

    PlaybackSession s;
    Probe p(s);
    std::atomic<bool> read{false};
    QObject context;
    QObject::connect(
        s.worker(), &PlaybackProc::finished, &context, [&read] { read = true; }, Qt::DirectConnection);
    QObject::connect(&s, &PlaybackSession::takingOver, &context, [&read] {
        // As the device session's stop waits: the event loop runs until the worker has read all.
        ASSERT_TRUE(testsupport::wait_until([&read] { return read.load(); }, 30000));
        testsupport::drain_events();
    });
    s.open(QString::fromStdString(dump), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s));
    syncWithWorker(s);
    EXPECT_EQ(p.count("taking"), 1);
    EXPECT_EQ(s.frameCount(), frames);
    EXPECT_EQ(s.file(), QString::fromStdString(dump));
    EXPECT_TRUE(s.pendingFile().isEmpty());
    EXPECT_TRUE(s.cached());
}

TEST(PlaybackSession, AFrameHeldStaysValidWhileTheNextFileCaches)
{
    const std::string first = dumpOf("first.dump", raxo_packets(2000, 20, 300));
    const std::string second = dumpOf("second.dump", raxo_packets(40, 20, 10, 7));
    PlaybackSession s;
    Probe p(s);
    s.open(QString::fromStdString(first), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s));
    const FrameRef held = s.frame(50);
    ASSERT_EQ(held.size(), 20u * 300u);
    const PointFrame before = held.copy();

    s.stop();
    s.open(QString::fromStdString(second), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s, 2));
    EXPECT_EQ(s.frameCount(), 2u);
    EXPECT_TRUE(samePoints(held, before));
}

// ---- files with nothing to play ----

// What the session holds of the file it shows, and its run.
struct Shown {
    QString file;
    uint32_t count = 0;
    uint32_t index = 0;
    bool running = false;
    bool cached = false;
    float progress = 0;
    PointShift shift;
    std::vector<const UserPointData *> frames; // where each frame lies: the same frames, not copies

    static Shown of(const PlaybackSession &s)
    {
        Shown out{s.file(), s.frameCount(), s.index(), s.isRunning(), s.cached(), s.cacheProgress(), s.shift(), {}};
        for (uint32_t k = 0; k < s.frameCount(); ++k)
            out.frames.push_back(s.frame(k).data());
        return out;
    }
    bool operator==(const Shown &o) const
    {
        return file == o.file && count == o.count && index == o.index && running == o.running && cached == o.cached
               && progress == o.progress && shift == o.shift && frames == o.frames;
    }
};

// Files read to their end that give no frame with points, answered with every model a capture
// is asked (each has a parser): ordinary traffic, a dump of zeros, a PCD file of points without
// a position, a capture that cannot be read, and files the worker refuses itself (gone or cut
// since they were chosen: the request ends all the same, no file left waiting). Each leaves the file shown before as it
// was (its frames, the very same, its index, name, shift and cache): the file never takes over. What it says is one
// plain line of why, and its model's name, not taken; what packets would say of a sensor (a Vimo-E's "pointcloud packet
// length error" for every datagram of other traffic) is not said. A packet count counts every packet of the file, those
// that are not IPv4 too.
TEST(PlaybackSession, AFileWithNothingToPlayLeavesTheFileShownAsItWas)
{
    const Bytes office = arp_and_dhcp_capture();
    const Bytes ospf = ospf_capture();
    std::string nan = "FIELDS x y z\nPOINTS 600\nDATA ascii\n";
    for (int i = 0; i < 600; ++i)
        nan += "nan nan nan\n";
    struct Case {
        std::string name;
        std::string path;
        int logtype;
        int lidartype;
        std::vector<std::string> lines; // "<type> <text>" of every message
        int model;                      // the model said, not taken (-1: none)
    };
    std::vector<Case> cases;
    for (const DeviceModel &m : device_models()) {
        if (m.makeParser == nullptr)
            continue;
        const std::string name = lidar_type_name(m.type).toStdString();
        cases.push_back({"office traffic as " + name,
                         temp_file("office.pcap", office),
                         PlaybackProc::LOG_PCAP,
                         m.type,
                         {std::to_string(MSG_LOG) + " " + end_text(42, 0),
                          std::to_string(MSG_WARM) + " Nothing to play: 54 packets (" + std::to_string(office.size())
                              + " bytes) were read, and none of them holds " + name + " points"},
                         m.type});
        cases.push_back({"OSPF as " + name,
                         temp_file("ospf.pcapng", ospf),
                         PlaybackProc::LOG_PCAPNG,
                         m.type,
                         {std::to_string(MSG_LOG) + " " + end_text(19, 0),
                          std::to_string(MSG_WARM) + " Nothing to play: 19 packets (" + std::to_string(ospf.size())
                              + " bytes) were read, and none of them holds " + name + " points"},
                         m.type});
    }
    cases.push_back(
        {"a dump of zeros",
         temp_file("zeros.dump", Bytes(1 << 16, 0)),
         PlaybackProc::LOG_DUMP,
         LIDAR_UNKNOWN,
         {std::to_string(MSG_WARM) + " The dump file holds no whole record: none of its 65536 bytes is played",
          std::to_string(MSG_LOG) + " " + end_text(0, 0)},
         LIDAR_UNKNOWN});
    cases.push_back({"a PCD file of points without a position",
                     temp_file("nan.pcd", Bytes(nan.begin(), nan.end())),
                     PlaybackProc::LOG_PCD,
                     LIDAR_UNKNOWN,
                     {std::to_string(MSG_LOG)
                      + " The PCD file holds 600 points without a position (nan): they are "
                        "not shown"},
                     -1});
    cases.push_back({"a capture that cannot be read",
                     temp_file("text.pcap", Bytes(5000, 0x42)),
                     PlaybackProc::LOG_PCAP,
                     LIDAR_VIMO_E,
                     {std::to_string(MSG_ERROR) + " The capture file could not be read: unknown file format"},
                     -1});
    // Refused by the worker itself: the file chosen is gone, or cut below the smallest, by the
    // time the worker opens it.
    cases.push_back({"a file gone since it was chosen",
                     testsupport::make_temp_subdir("gone") + "/gone.dump",
                     PlaybackProc::LOG_DUMP,
                     LIDAR_UNKNOWN,
                     {std::to_string(MSG_ERROR) + " The playback file is open failed!"},
                     -1});
    cases.push_back({"a file cut since it was chosen",
                     temp_file("cut.dump", Bytes(100, 0)),
                     PlaybackProc::LOG_DUMP,
                     LIDAR_UNKNOWN,
                     {std::to_string(MSG_ERROR) + " The playback file is  too small,minmum 4K"},
                     -1});

    // The file shown: a LAS cloud far out (its shift), and a recording of several frames
    // stepped to its third.
    const SurveyLas survey = survey_las({512345.0, 5123456.0}, 40.0, {100.0, 130.0}, 0.001, {500000, 5100000, 0}, 500);
    const std::string las = temp_file("survey.las", survey.bytes());
    const std::string dump = dumpOf("shown.dump", raxo_packets(30, 5, 20));
    for (const auto &[shownPath, logtype] :
         {std::pair{las, PlaybackProc::LOG_LAS}, std::pair{dump, PlaybackProc::LOG_DUMP}}) {
        PlaybackSession s;
        Probe p(s);
        s.open(QString::fromStdString(shownPath), logtype, LIDAR_UNKNOWN);
        ASSERT_TRUE(waitCached(p, s));
        syncWithWorker(s);
        s.setRunning(false);
        s.setIndex(s.frameCount() > 3 ? 2 : 0);
        const Shown before = Shown::of(s);
        ASSERT_GT(before.count, 0u);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name + " after " + shownPath);
            p.clear();
            s.open(QString::fromStdString(c.path), c.logtype, c.lidartype);
            EXPECT_EQ(s.pendingFile(), QString::fromStdString(c.path));
            ASSERT_TRUE(testsupport::wait_until([&] { return s.pendingFile().isEmpty(); }, 30000));
            syncWithWorker(s);
            EXPECT_TRUE(Shown::of(s) == before);
            EXPECT_EQ(p.count("taking"), 0);
            EXPECT_EQ(p.count("file"), 0);
            EXPECT_EQ(p.count("count"), 0);
            EXPECT_EQ(p.count("run"), 0);
            EXPECT_EQ(p.count("shown"), 0);
            EXPECT_EQ(p.cached, 0);
            EXPECT_LE(p.count("cached nothing"), 1);
            EXPECT_TRUE(p.models.empty());
            EXPECT_EQ(p.count("not taken"), c.model < 0 ? 0 : 1);
            if (c.model >= 0) {
                EXPECT_EQ(p.count("not taken " + std::to_string(c.model)), 1);
            }
            std::vector<std::string> lines;
            for (const Posted &m : p.messages)
                lines.push_back(std::to_string(m.type) + " " + m.text.toStdString());
            EXPECT_EQ(lines, c.lines);
        }
        // The file shown still plays: its run goes to its end.
        p.clear();
        s.setRate(20);
        s.setRunning(true);
        if (before.count > 1)
            ASSERT_TRUE(testsupport::wait_until([&] { return p.ends == 1; }, 10000));
        else
            EXPECT_EQ(p.events, std::vector<std::string>({"run 0"})) << "its one frame is shown";
    }
}

// A file chosen while the file shown is still being read: the file shown stops being read and
// keeps the frames it has, as it has them; when the file chosen has nothing to play, those stay
// shown. Nothing the file left commits afterwards reaches its cache: here the frame it has under
// way (a "drop package" line in the middle of its fourth frame, where the worker is held), which
// the end of its parse commits.
TEST(PlaybackSession, AFileStillBeingReadKeepsItsFramesWhenTheNextHasNothing)
{
    std::vector<Bytes> packets = raxo_packets(6000, 100, 50);
    packets.erase(packets.begin() + 350);
    const std::string large = dumpOf("large.dump", packets);
    const std::string office = temp_file("office.pcap", arp_and_dhcp_capture());
    const CountWins counted;
    PlaybackSession s;
    Probe p(s);
    const std::unique_ptr<WorkerHold> hold = WorkerHold::atLine(s.worker(), MSG_ERROR);
    s.open(QString::fromStdString(large), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    // Its first three frames told, the fourth under way.
    ASSERT_TRUE(hold->reached());
    ASSERT_TRUE(testsupport::wait_until([&] { return s.frameCount() == 3; }, 30000));
    EXPECT_EQ(s.file(), QString::fromStdString(large));
    const Shown before = Shown::of(s);
    EXPECT_FALSE(before.cached);

    s.open(QString::fromStdString(office), PlaybackProc::LOG_PCAP, LIDAR_RAXO_E);
    hold->release();
    ASSERT_TRUE(testsupport::wait_until([&] { return s.pendingFile().isEmpty() && s.requestsLeft() == 0; }, 30000));
    syncWithWorker(s);
    EXPECT_TRUE(Shown::of(s) == before);
    EXPECT_EQ(s.cache().size(), 3u) << "the frame under way when the file was left is not kept";
    EXPECT_EQ(p.count("cached nothing"), 1);
    EXPECT_EQ(p.cached, 0);
    // Its three frames play.
    s.setIndex(1);
    ASSERT_FALSE(p.shown.empty());
    EXPECT_EQ(p.shown.back(), 1);
}

// ---- damaged files ----

TEST(PlaybackSession, DamagedFilesSayWhatIsWrong)
{
    std::vector<Bytes> records;
    for (const Bytes &p : raxo_packets(30, 5, 20))
        records.push_back(make_dump_record(LIDAR_RAXO_E, p));
    Bytes cut = concat(records);
    cut.resize(cut.size() - 100);
    const std::string cutDump = temp_file("cut.dump", cut);
    const std::string notACapture = temp_file("text.pcap", Bytes(5000, 0x42));

    PlaybackSession s;
    Probe p(s);
    s.open(QString::fromStdString(cutDump), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s));
    syncWithWorker(s);
    EXPECT_EQ(p.texts(MSG_WARM),
              std::vector<std::string>({"The dump file ends inside a record: 29 whole records read, the last record "
                                        "is cut off (the last 165 bytes hold no whole record)"}));
    EXPECT_EQ(s.frameCount(), 6u) << "five frames and the final one with the last four packets";

    // A capture that cannot be read says why and leaves the dump shown as it was: its frames,
    // its name and its run.
    s.setRunning(false);
    s.setIndex(3);
    p.clear();
    s.open(QString::fromStdString(notACapture), PlaybackProc::LOG_PCAP, LIDAR_RAXO_E);
    syncWithWorker(s);
    EXPECT_EQ(p.texts(MSG_ERROR),
              std::vector<std::string>({"The capture file could not be read: unknown file format"}));
    EXPECT_EQ(p.cached, 0);
    EXPECT_EQ(p.count("taking"), 0);
    EXPECT_TRUE(s.pendingFile().isEmpty()) << "its request has ended";
    EXPECT_FALSE(s.isRunning());
    EXPECT_EQ(s.index(), 3u);
    EXPECT_EQ(s.frameCount(), 6u);
    EXPECT_TRUE(s.cached());
    EXPECT_EQ(s.file(), QString::fromStdString(cutDump));
}

// A dump whose records name two models plays by its last record's model, as a dump read whole
// does: its frames once, its reports once.
TEST(PlaybackSession, ADumpOfTwoModelsPlaysByItsLastRecord)
{
    std::vector<Bytes> packets = raxo_packets(40, 4, 25);
    packets.erase(packets.begin() + 10); // an index gap, reported once
    std::vector<Bytes> records;
    for (size_t i = 0; i < packets.size(); ++i)
        records.push_back(make_dump_record(i + 1 == packets.size() ? LIDAR_RAXO_S : LIDAR_RAXO_E, packets[i]));
    const std::string path = temp_file("two.dump", concat(records));
    const std::vector<PointFrame> expected = framesOf(path, PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);

    PlaybackSession s;
    Probe p(s);
    s.open(QString::fromStdString(path), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s));
    syncWithWorker(s);
    EXPECT_EQ(p.models, std::vector<int>({LIDAR_RAXO_S}));
    ASSERT_EQ(s.frameCount(), expected.size());
    for (uint32_t i = 0; i < s.frameCount(); ++i)
        EXPECT_TRUE(samePoints(s.frame(i), expected[i])) << i;
    EXPECT_EQ(p.texts(MSG_ERROR), std::vector<std::string>({"drop package last index: 10 now index:12"}));
}

// ---- a live session ----

TEST(PlaybackSession, ALiveSessionUsesTheRunStateAloneAndNamesNoFile)
{
    const std::string path = dumpOf("live.dump", raxo_packets(6, 2, 100));
    PlaybackSession s;
    Probe p(s);
    s.open(QString::fromStdString(path), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
    ASSERT_TRUE(waitCached(p, s));
    s.stop();
    EXPECT_EQ(s.file(), QString::fromStdString(path)) << "the stop keeps the name";
    p.clear();
    s.setLive(true);
    s.setRunning(true);
    EXPECT_TRUE(s.isLive());
    EXPECT_TRUE(s.file().isEmpty());
    EXPECT_EQ(p.events, std::vector<std::string>({"file ", "run 1"}));
    s.setRunning(false);
    EXPECT_EQ(p.events.back(), "run 0");
    s.tick();
    EXPECT_TRUE(p.shown.empty());
    s.stop();
    EXPECT_FALSE(s.isLive());
}
