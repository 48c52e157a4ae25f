// Playback as the user waits for it: a file opened through the main window's own path (the
// "playback file" action, its chooser answered with the file, a capture's model question
// answered "LDS-Raxo-S"), timed from the click until the message log says "Caching is finish!",
// each file as the first file of a fresh program, beside a floor measured in the same process
// on the same file just before:
// - a 95 MB capture of Raxo-S traffic at 20 scans a second, beside a bare libpcap loop;
// - the same traffic as a 95 MB dump, beside a bare read of the file;
// - a LAS file of 3 million points, beside a bare read of its bytes;
// - an ASCII PCD file of 3 million points, beside a bare parse of its numbers (std::from_chars);
// and the memory: the peak resident memory while caching above the idle window's (until the
// line, before the window draws the first frame), against the size of the file; and the resident memory once a 2.9 MB
// dump has replaced the 95 MB one, against a fresh program that opened only that dump. Goals: the capture and the dump
// within 2.0 times their floors, the LAS file within 3, the PCD file within 2; the peak at most 2.5 times a packet
// file; the replaced file's memory within 100 MB of the fresh program's.
//
//   bench_playback_window [runs] [folder]
// runs: 3 by default, each figure takes the best of its runs; folder: where the files are written
// and kept for the next time (by default a temporary folder, removed at the end).
//
// Every run is a process of its own (the program's first file). It builds a real window, whose
// heartbeat listener joins the multicast group: run it inside a network namespace of its own
// (isolatednetwork.h), e.g. bash scripts/isolated.sh bench_playback_window.

#include "inisettings.h"
#include "isolatednetwork.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "playbackfiles.h"
#include "userpointdata.h"
#include "windowstart.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kBigBytes = 95u * 1024 * 1024;
constexpr size_t kSmallBytes = size_t(2.9 * 1024 * 1024);
constexpr size_t kCloudPoints = 3000000;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- a run: one fresh window ----

struct Window {
    QTemporaryDir settings;
    MainWindow *window = nullptr;
    QListWidget *log = nullptr;

    Window()
    {
        english_settings_in(settings);
        print_warnings();
        // The model question of a capture: "LDS-Raxo-S".
        set_dialog_handler([](QDialog *) { return int(LIDAR_RAXO_S); });
        window = new MainWindow();
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "the window was not shown\n");
        log = window->findChild<QListWidget *>("logList");
        // The window's start settles (its first ticks and renders) before anything is measured.
        QTest::qWait(1500);
    }

    QString lastRow() const { return log->count() > 0 ? log->item(log->count() - 1)->text() : QString(); }
    // A line with `text` written since the log held `rows` rows, the last `last`: a new row, or
    // the last row again with its count (the log counts a line that repeats the one before).
    bool logged(const QString &text, int rows, const QString &last) const
    {
        for (int i = std::max(rows - 1, 0); i < log->count(); ++i)
            if (log->item(i)->text().contains(text) && (i >= rows || log->item(i)->text() != last))
                return true;
        return false;
    }

    // Opens `path` as the user does; returns the milliseconds until "Caching is finish!" (-1
    // when it does not come within a minute).
    double open(const std::string &path)
    {
        set_chooser_handler([path](const ChooserRequest &) { return QString::fromStdString(path); });
        const int rows = log->count();
        const QString last = lastRow();
        QEventLoop loop;
        bool done = false;
        double t1 = 0;
        // Timed when the line is written: the loop takes the events that are already waiting
        // (the tick that draws the first frame) before it returns.
        const auto check = [&] {
            if (!done && logged("Caching is finish!", rows, last)) {
                done = true;
                t1 = now_ms();
                peakBytes = status_bytes("VmHWM");
                loop.quit();
            }
        };
        QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, &loop, check);
        QObject::connect(log->model(), &QAbstractItemModel::dataChanged, &loop, check);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const double t0 = now_ms();
        window->findChild<QAction *>("actionPlayBack")->trigger();
        uiMs = now_ms() - t0;
        check();
        if (!done)
            loop.exec();
        return done ? t1 - t0 : -1.0;
    }

    // How long the last open() held the window before its event loop ran again: what the
    // window does itself (the stop, the side pages) while the worker reads.
    double uiMs = 0;
    // The peak resident memory when the last open() was cached (before the window draws).
    double peakBytes = 0;

    // Lets the window draw what it shows and write its queued lines.
    void settle() { QTest::qWait(800); }
};

// What a run reports on its standard output, one "key value" a line.
void report(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

int run_child(int argc, char **argv)
{
    const std::string mode = argv[2];
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);
    Window w;
    if (mode == "open") {
        // open <kind> <path>: the floor, then the window's path.
        const std::string kind = argv[3];
        const std::string path = argv[4];
        const std::function<void()> floor = [&] {
            if (kind == "pcap")
                bare_pcap_loop(path);
            else if (kind == "pcd")
                bare_pcd_parse(path);
            else
                bare_read(path);
        };
        floor(); // the file in the page cache, as for the window after it
        double best = 1e30;
        for (int i = 0; i < 3; ++i) {
            const double t0 = now_ms();
            floor();
            best = std::min(best, now_ms() - t0);
        }
        report("floor_ms", best);
        bare_read(path); // the file's pages warm again after the floors' own buffers
        // The floors held the event loop: a timer of the window's that came due meanwhile (the 3D
        // view's render once a second) runs now, as it would have while a user chose the file,
        // not inside the open it would otherwise land in.
        QCoreApplication::processEvents();
        const double idle = status_bytes("VmRSS");
        reset_peak();
        const double ms = w.open(path);
        const double peak = w.peakBytes;
        report("window_ms", ms);
        report("ui_ms", w.uiMs);
        report("peak_mb", (peak - idle) / 1048576.0);
        w.settle();
        report("shown_rss_mb", status_bytes("VmRSS") / 1048576.0);
        // The same file again: a later file, the window's first-time layout done.
        report("later_ms", w.open(path));
    } else {
        // replace <small> [big]: the big file first (when given), then the small one.
        const std::string small = argv[3];
        if (argc > 4 && w.open(argv[4]) < 0)
            return 1;
        if (argc > 4)
            w.settle();
        if (w.open(small) < 0)
            return 1;
        w.settle();
        report("rss_mb", status_bytes("VmRSS") / 1048576.0);
    }
    delete w.window;
    return 0;
}

// ---- the parent: files, runs, table ----

std::map<std::string, double> run(const char *self, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QString::fromLocal8Bit(self), QStringList{"--child"} + args);
    std::map<std::string, double> out;
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(args.join(' ')));
        return out;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split(' ');
        if (kv.size() == 2)
            out[kv[0].toStdString()] = kv[1].toDouble();
    }
    return out;
}

double best_of(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

double median_of(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "--child")
        return run_child(argc, argv);
    if (!only_loopback())
        return 2;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const bool keep = argc > 2;
    const std::string dir = keep ? std::string(argv[2]) : make_bench_folder("qvbench-window");
    RaxoTrafficFiles traffic{dir + "/raxo.pcap", dir + "/raxo.dump"};
    const std::string small = dir + "/short.dump";
    const std::string las = dir + "/cloud.las";
    const std::string pcd = dir + "/cloud.pcd";
    if (!keep || !std::ifstream(pcd).good()) {
        std::printf("writing the files...\n");
        std::fflush(stdout);
        QDir().mkpath(QString::fromStdString(dir));
        traffic = write_raxo_traffic(dir, kBigBytes);
        write_raxo_dump(dir, kSmallBytes, "short.dump");
        write_las_cloud(dir, kCloudPoints);
        write_pcd_cloud(dir, kCloudPoints);
    }

    struct Case {
        const char *name;
        const char *kind;
        std::string path;
        double ratio_goal;
        bool packets; // the memory goal is the packet files'
    };
    const Case cases[] = {
        {"95 MB capture", "pcap", traffic.pcap, 2.0, true},
        {"95 MB dump", "dump", traffic.dump, 2.0, true},
        {"LAS, 3 million points", "las", las, 3.0, false},
        {"ASCII PCD, 3 million points", "pcd", pcd, 2.0, false},
    };
    std::printf("\nfirst: the file as the first of a fresh window (of which \"window\": how long the window's own\n"
                "work held it, the stop and the side pages, while the worker read); later: the same file again\n\n");
    std::printf("%-28s %7s %9s %8s %8s %7s %5s %8s %7s %8s %6s %4s\n", "file", "MB", "first ms", "window", "floor ms",
                "ratio", "goal", "later ms", "ratio", "peak MB", "x file", "goal");
    bool met = true;
    for (const Case &c : cases) {
        std::vector<double> ratios, window, ui, floors, peaks, later, laterRatios;
        for (int r = 0; r < runs; ++r) {
            const auto m = run(argv[0], {"open", c.kind, QString::fromStdString(c.path)});
            if (m.count("window_ms") == 0 || m.at("window_ms") < 0)
                continue;
            window.push_back(m.at("window_ms"));
            ui.push_back(m.at("ui_ms"));
            floors.push_back(m.at("floor_ms"));
            ratios.push_back(m.at("window_ms") / m.at("floor_ms"));
            peaks.push_back(m.at("peak_mb"));
            if (m.count("later_ms") != 0 && m.at("later_ms") >= 0) {
                later.push_back(m.at("later_ms"));
                laterRatios.push_back(m.at("later_ms") / m.at("floor_ms"));
            }
        }
        const double file_mb = double(std::ifstream(c.path, std::ios::binary | std::ios::ate).tellg()) / 1048576.0;
        const double ratio = best_of(ratios);
        const double peak = best_of(peaks);
        const bool ok = !ratios.empty() && ratio <= c.ratio_goal && (!c.packets || peak <= 2.5 * file_mb);
        met = met && ok;
        std::printf("%-28s %7.1f %9.0f %8.0f %8.0f %7.2f %5.1f %8.0f %7.2f %8.0f %6.2f %4s %s\n", c.name, file_mb,
                    median_of(window), median_of(ui), median_of(floors), ratio, c.ratio_goal, median_of(later),
                    best_of(laterRatios), peak, peak / file_mb, c.packets ? "2.5" : "-", ok ? "" : "<- goal missed");
    }

    // A short recording after the big one, beside a fresh program that opened only it.
    std::vector<double> after, fresh;
    for (int r = 0; r < runs; ++r) {
        const auto a = run(argv[0], {"replace", QString::fromStdString(small), QString::fromStdString(traffic.dump)});
        const auto f = run(argv[0], {"replace", QString::fromStdString(small)});
        if (a.count("rss_mb") != 0)
            after.push_back(a.at("rss_mb"));
        if (f.count("rss_mb") != 0)
            fresh.push_back(f.at("rss_mb"));
    }
    const double diff = median_of(after) - median_of(fresh);
    const bool replaced_ok = !after.empty() && !fresh.empty() && diff <= 100.0;
    met = met && replaced_ok;
    std::printf("\n2.9 MB dump after the 95 MB dump: resident %.0f MB; a fresh window that opened only it: %.0f MB;"
                " difference %.0f MB (goal: 100 or less)%s\n",
                median_of(after), median_of(fresh), diff, replaced_ok ? "" : " <- goal missed");
    std::printf("(ratios and peaks: the best of %d runs, each a fresh program; times and resident memory: the "
                "median; the goals are the first file's)\n%s\n",
                runs, met ? "every goal met" : "a goal was missed");
    if (!keep)
        remove_folder(dir);
    return 0;
}
