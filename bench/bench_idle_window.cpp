// What an idle main window costs: a laptop on its battery with the program open and nothing
// happening. The process's CPU time (every thread: the GUI thread, Mesa's rendering threads, the
// heartbeat listener, the playback worker) over a wall interval, as a share of one core, with the
// window at 1366 x 768 and at 1600 x 1000:
// - a fresh window, no session;
// - the same window after a short recording was opened through "playback file" and played to
//   its end ("Playback is end!").
// Beside each figure: the renders of the 3D view, the widget paints and the GUI thread's timer
// events in the interval, and the GUI thread's own share. Goal: under 1 % of a core in every
// phase.
//
//   bench_idle_window [seconds]      (default: 20 a phase)
//
// Mesa renders as the installed program renders, with its own threads: LP_NUM_THREADS is
// cleared before the first GL context. It builds a real window, whose heartbeat listener joins
// the multicast group: run it inside a network namespace of its own (isolatednetwork.h), e.g.
// bash scripts/isolated.sh bench_idle_window.

#include "inisettings.h"
#include "isolatednetwork.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "playbackfiles.h"
#include "windowstart.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kGoalShare = 0.01; // of one core

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return cpuSeconds(CLOCK_MONOTONIC);
}

// Counts the paint events of every widget (an update anywhere in the window has the whole
// window composed again with the 3D view's texture, in software on such a laptop) and the timer
// events of the GUI thread by whom they wake: what an idle window still does.
class EventCounter : public QObject {
public:
    int paints = 0;
    int timers = 0;
    std::map<std::string, int> timersBy;

    void reset()
    {
        paints = timers = 0;
        timersBy.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        } else if (event->type() == QEvent::Timer) {
            ++timers;
            // A QTimer is named after its owner.
            const QObject *owner = qobject_cast<QTimer *>(watched) != nullptr && watched->parent() != nullptr
                                       ? watched->parent()
                                       : watched;
            ++timersBy[std::string(owner->metaObject()->className()) +
                       (owner->objectName().isEmpty() ? "" : " " + owner->objectName().toStdString())];
        }
        return QObject::eventFilter(watched, event);
    }
};

// CPU ticks (utime + stime, 1/CLK_TCK s) of each thread of this process by its name, with the
// numbered ones (llvmpipe-0, llvmpipe-1, ...) counted together.
std::map<std::string, long> threadTicks()
{
    std::map<std::string, long> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream commFile(("/proc/self/task/" + tid + "/comm").toStdString());
        std::string comm;
        std::getline(commFile, comm);
        std::ifstream statFile(("/proc/self/task/" + tid + "/stat").toStdString());
        std::string stat;
        std::getline(statFile, stat);
        // The fields after the name, which is in brackets and may hold spaces: utime and stime
        // are the 12th and 13th of them.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && rest >> field; ++i) {
            if (i == 12)
                utime = std::atol(field.c_str());
            else if (i == 13)
                stime = std::atol(field.c_str());
        }
        const size_t dash = comm.find_last_of('-');
        if (dash != std::string::npos && dash + 1 < comm.size() &&
            comm.find_first_not_of("0123456789", dash + 1) == std::string::npos)
            comm.erase(dash);
        out[comm] += utime + stime;
    }
    return out;
}

struct Phase {
    std::string name;
    QSize size;
    QSize viewSize;
    double wallS = 0.0;
    double processS = 0.0;
    double guiS = 0.0;
    int renders = 0;
    int paints = 0;
    int timers = 0;
    std::map<std::string, int> timersBy;
    std::map<std::string, long> ticksBy; // of the threads, over the phase
    double share() const { return wallS > 0.0 ? processS / wallS : 0.0; }
    double guiShare() const { return wallS > 0.0 ? guiS / wallS : 0.0; }
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (!only_loopback())
        return 2;
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // As a user's machine renders: llvmpipe with a thread per core, not on the GUI thread alone.
    unsetenv("LP_NUM_THREADS");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);

    QTemporaryDir settings;
    english_settings_in(settings);
    print_warnings();
    set_dialog_handler([](QDialog *) { return int(LIDAR_RAXO_S); });

    // A short recording of a Raxo-S at 20 scans a second: a few seconds of play.
    const std::string dir = make_bench_folder("qvbench-idle");
    const std::string dump = write_raxo_dump(dir, size_t(2.9 * 1024 * 1024), "short.dump");

    MainWindow window;
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    auto *view = window.findChild<QVTKOpenGLNativeWidget *>("openGLWidget");
    auto *log = window.findChild<QListWidget *>("logList");
    vtkRenderWindow *renderWindow = view->renderWindow();

    Phase *current = nullptr;
    vtkNew<vtkCallbackCommand> renderCounter;
    count_renders(renderWindow, renderCounter, &current);
    EventCounter events;
    app.installEventFilter(&events);

    const QSize sizes[] = {{1366, 768}, {1600, 1000}};
    std::vector<Phase> phases;
    const auto measure = [&](const std::string &name) {
        for (const QSize &size : sizes) {
            // As a window of that size on its screen; without a window manager the size is taken
            // as asked.
            window.showNormal();
            window.setGeometry(QRect(QPoint(0, 0), size));
            // The resize's own renders and compositions are not the idle window's.
            runFor(3000);
            Phase p;
            p.name = name;
            p.size = window.size();
            p.viewSize = view->size();
            current = &p;
            events.reset();
            const std::map<std::string, long> ticks0 = threadTicks();
            const double wall0 = wallSeconds();
            const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            runFor(seconds * 1000);
            p.guiS = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
            p.processS = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
            p.wallS = wallSeconds() - wall0;
            for (const auto &t : threadTicks()) {
                const auto before = ticks0.find(t.first);
                const long d = t.second - (before != ticks0.end() ? before->second : 0);
                if (d > 0)
                    p.ticksBy[t.first] = d;
            }
            p.paints = events.paints;
            p.timers = events.timers;
            p.timersBy = events.timersBy;
            current = nullptr;
            phases.push_back(p);
        }
    };

    measure("no session");

    // The recording opened as a user opens it, played to its end.
    set_chooser_handler([dump](const ChooserRequest &) { return QString::fromStdString(dump); });
    const int rows = log->count();
    QEventLoop loop;
    bool ended = false;
    const auto check = [&] {
        for (int i = std::max(rows - 1, 0); i < log->count() && !ended; ++i)
            ended = log->item(i)->text().contains("Playback is end!");
        if (ended)
            loop.quit();
    };
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, &loop, check);
    QObject::connect(log->model(), &QAbstractItemModel::dataChanged, &loop, check);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    window.findChild<QAction *>("actionPlayBack")->trigger();
    check();
    if (!ended)
        loop.exec();
    if (!ended) {
        std::fprintf(stderr, "the recording did not play to its end within two minutes\n");
        remove_folder(dir);
        return 1;
    }
    measure("after a playback run to its end");

    renderWindow->RemoveObserver(renderCounter);
    app.removeEventFilter(&events);
    remove_folder(dir);

    std::printf("\nidle window, %d s a phase: the process's CPU time against the wall time (all threads)\n\n",
                seconds);
    std::printf("%-32s %11s %11s %9s %7s %8s %7s %9s %6s\n", "phase", "window", "3D view", "% core", "GUI %",
                "renders", "paints", "timers/s", "goal");
    bool met = true;
    for (const Phase &p : phases) {
        const bool ok = p.share() < kGoalShare;
        met = met && ok;
        std::printf("%-32s %5dx%-5d %5dx%-5d %9.2f %7.2f %8d %7d %9.1f %6s\n", p.name.c_str(), p.size.width(),
                    p.size.height(), p.viewSize.width(), p.viewSize.height(), 100.0 * p.share(),
                    100.0 * p.guiShare(), p.renders, p.paints, p.wallS > 0.0 ? p.timers / p.wallS : 0.0,
                    ok ? "met" : "NOT met");
    }
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::printf("\nthe threads' shares, %% of a core (the kernel's %.0f ms grain):\n", 1000.0 / tick);
    for (const Phase &p : phases) {
        std::printf("  %-32s %5dx%-5d", p.name.c_str(), p.size.width(), p.size.height());
        for (const auto &t : p.ticksBy)
            std::printf("  %s %.2f", t.first.c_str(), 100.0 * double(t.second) / tick / p.wallS);
        std::printf("\n");
    }
    if (!phases.empty()) {
        std::printf("\nthe GUI thread's timers a second, %s at %dx%d:\n", phases.back().name.c_str(),
                    phases.back().size.width(), phases.back().size.height());
        for (const auto &by : phases.back().timersBy)
            std::printf("  %-40s %6.1f\n", by.first.c_str(), by.second / phases.back().wallS);
    }
    std::printf("\ngoal: under %.0f %% of a core in every phase -> %s\n", 100.0 * kGoalShare,
                met ? "met" : "NOT met");
    std::fflush(stdout);
    // Mesa's llvmpipe can hang joining its threads when a GL program ends (the reason the tests
    // render on one thread): the figures are out, nothing is left to close.
    settings.remove();
    std::_Exit(0);
}
