// Playback caching and point-file export against their floors, measured in the same run:
// - a 95 MB pcap of Raxo-S traffic at 20 scans a second cached through the playback session
//   (PlaybackSession: its worker on its own thread decodes every frame into its frame cache,
//   timed until the session says the last frame is in) beside a bare libpcap loop over the same
//   file;
// - a 95 MB dump of the same traffic cached the same way beside a bare read of the file;
// - PCD and LAS export of 1,000,000 points, called as the main window calls them
//   (PlaybackProc::PCDWriter and PlaybackProc::LASWriter with the snapshot's cloud) beside a bare
//   write of the same bytes; PCD export also with this thread held to one core (the writer's
//   threads with it), beside the bare write held to the same core.
// - a 99 MiB dump of Vimo-E traffic (the model that costs the most to decode): the time until
//   its first frame is in the session (the user can step to it while the rest is read), and
//   until its last, beside a bare read of the file.
// - a 95 MB raw capture of the Raxo-S traffic and a 95 MB "udpp" file of the Vimo-E traffic,
//   cached the same way, beside a bare read of each.
// Goals: caching the first file and export within 2x of their floors, with the cores the machine
// has; peak resident memory while caching at most 2.5 times the file (printed as counters, in
// MB). The one-core PCD figure is printed beside them, with no goal. bench_playback_window
// measures the same files through the main window's own opening path.
//
// "cache_first" caches with a new session each time: the first file a user opens after start,
// the figure held to the goal; it reports the peak memory. "cache" opens file after file in one
// session, as the window does. "decode" hands every frame on and keeps none. Those two are
// printed for comparison.

#include "devicepackets.h"
#include "laswriter.h"
#include "memoryhints.h"
#include "pcdwriter.h"
#include "playbackfiles.h"
#include "playbackproc.h"
#include "playbacksession.h"
#include "ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr size_t kFileBytes = 95u * 1024 * 1024;
constexpr size_t kExportPoints = 1000000;
constexpr size_t kVimoBytes = 99u * 1024 * 1024;

struct Files {
    std::string dir;
    RaxoTrafficFiles traffic;
    std::string vimo;
    std::string raw;
    std::string udpp;
    ~Files() { remove_folder(dir); }
};

const Files &files()
{
    static Files f = [] {
        Files out;
        out.dir = make_bench_folder("qvbench");
        out.traffic = write_raxo_traffic(out.dir, kFileBytes);
        out.vimo = write_vimo_dump(out.dir, kVimoBytes, "vimo.dump");
        out.raw = write_raxo_raw(out.dir, kFileBytes, "raxo.bin");
        out.udpp = write_vimo_udpp(out.dir, kFileBytes, "sweep.vimo");
        return out;
    }();
    return f;
}

void BM_bare_pcap_loop(benchmark::State &state)
{
    const Files &f = files();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_pcap_loop(f.traffic.pcap));
    state.SetBytesProcessed(int64_t(state.iterations() * f.traffic.pcap_bytes));
}

void BM_bare_dump_read(benchmark::State &state)
{
    const Files &f = files();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_read(f.traffic.dump));
    state.SetBytesProcessed(int64_t(state.iterations() * f.traffic.dump_bytes));
}

// Opens the file in the session and waits for its last frame; false when it does not come.
bool open_and_wait(PlaybackSession &session, const std::string &path, int logtype, int lidartype)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&session, &PlaybackSession::cachingFinished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    session.open(QString::fromStdString(path), logtype, lidartype);
    loop.exec();
    return done;
}

bool open_and_wait(PlaybackSession &session, const std::string &path, bool pcap)
{
    return open_and_wait(session, path, pcap ? PlaybackProc::LOG_PCAP : PlaybackProc::LOG_DUMP,
                         pcap ? LIDAR_RAXO_S : LIDAR_UNKNOWN);
}

// Caches a file as the window does, through a playback session. `first`: a new session for
// every pass, with the peak resident memory of the pass beside the goal.
void cache(benchmark::State &state, bool pcap, bool first)
{
    const Files &f = files();
    const std::string &path = pcap ? f.traffic.pcap : f.traffic.dump;
    const size_t file_bytes = pcap ? f.traffic.pcap_bytes : f.traffic.dump_bytes;
    std::unique_ptr<PlaybackSession> session(new PlaybackSession);
    double base = 0, peak = 0;
    size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            session.reset(new PlaybackSession);
        base = status_bytes("VmRSS");
        reset_peak();
        state.ResumeTiming();
        const bool ok = open_and_wait(*session, path, pcap);
        state.PauseTiming();
        peak = status_bytes("VmHWM");
        points = session->cache().total_points();
        if (!ok || session->frameCount() == 0)
            state.SkipWithError("no frames");
        state.ResumeTiming();
    }
    const double mb = 1024.0 * 1024.0;
    state.counters["file_MB"] = double(file_bytes) / mb;
    state.counters["frames_MB"] = double(points) * sizeof(UserPointData) / mb;
    if (first) {
        state.counters["peak_MB"] = (peak - base) / mb;
        state.counters["goal_MB"] = 2.5 * double(file_bytes) / mb;
        // The whole process at its peak: what the pass kept resident from the one before
        // (memory an allocator holds for the next file) counts here, not in peak_MB.
        state.counters["rss_peak_MB"] = peak / mb;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file_bytes));
}

// The worker's own share: every frame decoded and handed on, none kept.
void decode(benchmark::State &state, bool pcap)
{
    const Files &f = files();
    const std::string &path = pcap ? f.traffic.pcap : f.traffic.dump;
    PlaybackProc proc;
    size_t points = 0;
    QObject::connect(&proc, &PlaybackProc::sig_CacheData,
                     [&](const std::vector<UserPointData> &frame, float) { points += frame.size(); });
    for (auto _ : state) {
        const bool ok = pcap ? proc.WiressharkReader(path.c_str(), false, LIDAR_RAXO_S) : proc.LogReader(path.c_str());
        if ((!ok && pcap) || points == 0)
            state.SkipWithError("no frames");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * (pcap ? f.traffic.pcap_bytes : f.traffic.dump_bytes)));
}

void BM_bare_vimo_read(benchmark::State &state)
{
    const Files &f = files();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_read(f.vimo));
    state.SetBytesProcessed(int64_t(state.iterations() * kVimoBytes));
}

// The Vimo-E dump opened in a new session each time: timed until its first frame is in
// (`first`) or until its last.
void vimo_dump(benchmark::State &state, bool first)
{
    const Files &f = files();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PlaybackSession> session(new PlaybackSession);
        QEventLoop loop;
        bool framed = false;
        bool cached = false;
        QObject::connect(session.get(), &PlaybackSession::frameCountChanged, &loop, [&](uint32_t count) {
            if (framed || count == 0)
                return;
            framed = true;
            if (first)
                loop.quit();
        });
        QObject::connect(session.get(), &PlaybackSession::cachingFinished, &loop, [&] {
            cached = true;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        session->open(QString::fromStdString(f.vimo), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);
        loop.exec();
        state.PauseTiming();
        if (!cached)
            loop.exec(); // the rest is read outside the time
        session.reset();
        if (!framed || !cached) {
            state.SkipWithError("no frames");
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVimoBytes));
}

// A raw capture or a "udpp" file opened in a new session each time, as the first file.
void cache_other(benchmark::State &state, const std::string &path, int logtype, int lidartype)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PlaybackSession> session(new PlaybackSession);
        state.ResumeTiming();
        const bool ok = open_and_wait(*session, path, logtype, lidartype);
        state.PauseTiming();
        const bool framed = session->frameCount() > 0;
        session.reset();
        if (!ok || !framed) {
            state.SkipWithError("no frames");
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileBytes));
}

void BM_bare_raw_read(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_read(files().raw));
}
void BM_cache_raw_first(benchmark::State &state)
{
    cache_other(state, files().raw, PlaybackProc::LOG_RAW, LIDAR_RAXO_S);
}
void BM_bare_udpp_read(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_read(files().udpp));
}
void BM_cache_udpp_first(benchmark::State &state)
{
    cache_other(state, files().udpp, PlaybackProc::LOG_UDPP, LIDAR_VIMO_E);
}

void BM_first_frame_vimo_dump(benchmark::State &state)
{
    vimo_dump(state, true);
}
void BM_cache_vimo_dump(benchmark::State &state)
{
    vimo_dump(state, false);
}

void BM_cache_pcap(benchmark::State &state)
{
    cache(state, true, false);
}
void BM_cache_pcap_first(benchmark::State &state)
{
    cache(state, true, true);
}
void BM_cache_dump(benchmark::State &state)
{
    cache(state, false, false);
}
void BM_cache_dump_first(benchmark::State &state)
{
    cache(state, false, true);
}
void BM_decode_pcap(benchmark::State &state)
{
    decode(state, true);
}
void BM_decode_dump(benchmark::State &state)
{
    decode(state, false);
}

const PointFrame &export_frame()
{
    static const PointFrame frame = bench_cloud(kExportPoints, 11);
    return frame;
}

std::string export_path(const char *name)
{
    return files().dir + "/" + name;
}

// The bytes an export writes, produced once by that export.
const std::vector<char> &export_bytes(bool pcd)
{
    static std::map<bool, std::vector<char>> bytes;
    auto it = bytes.find(pcd);
    if (it == bytes.end()) {
        const std::string path = export_path(pcd ? "ref.pcd" : "ref.las");
        const bool ok = pcd ? PcdWriter().write(path.c_str(), export_frame())
                            : LasWriter().write(path.c_str(), export_frame());
        if (!ok)
            std::abort();
        std::ifstream in(path, std::ios::binary);
        it = bytes.emplace(pcd, std::vector<char>(std::istreambuf_iterator<char>(in), {})).first;
    }
    return it->second;
}

void bare_write(benchmark::State &state, bool pcd)
{
    const std::vector<char> &bytes = export_bytes(pcd);
    const std::string path = export_path(pcd ? "bare.pcd" : "bare.las");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
            if (w <= 0)
                break;
            done += size_t(w);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BM_bare_write_pcd(benchmark::State &state)
{
    bare_write(state, true);
}
void BM_bare_write_las(benchmark::State &state)
{
    bare_write(state, false);
}

// The snapshot export as the window calls it, checked once against the bytes the writer gives.
void export_call(benchmark::State &state, bool pcd)
{
    const PointFrame &frame = export_frame();
    const std::string path = export_path(pcd ? "out.pcd" : "out.las");
    PlaybackProc proc;
    for (auto _ : state)
        if (!(pcd ? proc.PCDWriter(path.c_str(), frame) : proc.LASWriter(path.c_str(), frame)))
            state.SkipWithError("write failed");
    std::ifstream in(path, std::ios::binary);
    if (std::vector<char>(std::istreambuf_iterator<char>(in), {}) != export_bytes(pcd))
        state.SkipWithError("the export wrote other bytes");
    state.SetBytesProcessed(int64_t(state.iterations() * export_bytes(pcd).size()));
}

void BM_pcd_export(benchmark::State &state)
{
    export_call(state, true);
}
void BM_las_export(benchmark::State &state)
{
    export_call(state, false);
}

// Holds this thread (and the threads it starts) to the first core it may run on, for the
// lifetime of the object.
class OneCore {
public:
    OneCore()
    {
        ::sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &one);
                break;
            }
        ::sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneCore() { ::sched_setaffinity(0, sizeof(saved_), &saved_); }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;

private:
    cpu_set_t saved_;
};

void BM_bare_write_pcd_one_core(benchmark::State &state)
{
    OneCore pin;
    bare_write(state, true);
}

void BM_pcd_export_one_core(benchmark::State &state)
{
    OneCore pin;
    export_call(state, true);
}

} // namespace

BENCHMARK(BM_bare_pcap_loop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_pcap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_pcap_first)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_decode_pcap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_dump_read)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_dump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_dump_first)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_decode_dump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_vimo_read)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_first_frame_vimo_dump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_vimo_dump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_raw_read)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_raw_first)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_udpp_read)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_cache_udpp_first)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_write_pcd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_pcd_export)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_write_pcd_one_core)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_pcd_export_one_core)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_bare_write_las)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_las_export)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char **argv)
{
    // The worker's trace lines would interleave with the table.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The session's worker posts its frames through the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("ratio to the floor",
                           {{"BM_cache_pcap_first", "BM_bare_pcap_loop", "2.0 or less"},
                            {"BM_cache_dump_first", "BM_bare_dump_read", "2.0 or less"},
                            {"BM_pcd_export/", "BM_bare_write_pcd/", "2.0 or less"},
                            {"BM_las_export", "BM_bare_write_las", "2.0 or less"},
                            {"BM_pcd_export_one_core", "BM_bare_write_pcd_one_core", "(one core, no goal)"},
                            {"BM_cache_pcap/", "BM_bare_pcap_loop", "(a later file, no goal)"},
                            {"BM_cache_dump/", "BM_bare_dump_read", "(a later file, no goal)"},
                            {"BM_decode_pcap", "BM_bare_pcap_loop", "(nothing kept, no goal)"},
                            {"BM_decode_dump", "BM_bare_dump_read", "(nothing kept, no goal)"},
                            {"BM_first_frame_vimo_dump", "BM_bare_vimo_read",
                             "(first frame of a Vimo-E dump, no goal)"},
                            {"BM_cache_vimo_dump", "BM_bare_vimo_read", "(a Vimo-E dump, first file, no goal)"},
                            {"BM_cache_raw_first", "BM_bare_raw_read", "(a raw Raxo-S capture, first file, no goal)"},
                            {"BM_cache_udpp_first", "BM_bare_udpp_read", "(a udpp file, first file, no goal)"}},
                           "(cache_first: the first file of a new playback session; cache: a later "
                           "file of the same session; decode: frames handed on, none kept; exports: "
                           "called as the window calls them)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
