// What an idle main window costs: a laptop on its battery with the program open and nothing
// happening. The process's CPU time (every thread: the GUI thread, Mesa's rendering threads, the
// heartbeat listener, the playback worker) over a wall interval, as a share of one core, and how
// often the GUI thread woke (its voluntary context switches, from /proc), with the window active
// at 1366 x 768 and at 1600 x 1000:
// - a fresh window, no session;
// - the same window after a file was opened through "playback file" and played to its end
//   ("Playback is end!"): a short recording (dump), a capture (pcap) and a LAS cloud, in turn.
// Beside each figure: the renders of the 3D view, the widget paints and the GUI thread's timer
// events in the interval, by whom they came, each thread's share and wake-ups, and the widget
// holding the focus. Goal: under 0.1 % of a core and under one wake-up of the GUI thread a
// second, in every phase. The end of a phase is one wake-up of its own; on a shared virtual
// machine each wake-up is charged milliseconds, so longer phases give steadier figures.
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
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr double kGoalShare = 0.001; // of one core
constexpr double kGoalWakeups = 1.0; // of the GUI thread, a second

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
            ++timersBy[std::string(owner->metaObject()->className())
                       + (owner->objectName().isEmpty() ? "" : " " + owner->objectName().toStdString())];
        }
        return QObject::eventFilter(watched, event);
    }
};

long statusField(const std::string &path, const char *key)
{
    std::ifstream file(path);
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(file, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

// The GUI thread's voluntary context switches: each is a wait it went into and was woken from
// (by a timer, an X event, another thread's post).
long voluntarySwitches(long tid)
{
    return statusField("/proc/self/task/" + std::to_string(tid) + "/status", "voluntary_ctxt_switches");
}

struct ThreadFigures {
    long ticks = 0;    // utime + stime, 1/CLK_TCK s
    long switches = 0; // voluntary context switches
};

// The figures of each thread of this process by its name, with the numbered ones (llvmpipe-0,
// llvmpipe-1, ...) counted together.
std::map<std::string, ThreadFigures> threadFigures()
{
    std::map<std::string, ThreadFigures> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string dir = "/proc/self/task/" + tid.toStdString();
        std::ifstream commFile(dir + "/comm");
        std::string comm;
        std::getline(commFile, comm);
        std::ifstream statFile(dir + "/stat");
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
        if (dash != std::string::npos && dash + 1 < comm.size()
            && comm.find_first_not_of("0123456789", dash + 1) == std::string::npos)
            comm.erase(dash);
        ThreadFigures &f = out[comm];
        f.ticks += utime + stime;
        f.switches += statusField(dir + "/status", "voluntary_ctxt_switches");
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
    long guiWakeups = 0;
    std::string focus; // the widget holding the keyboard focus
    std::map<std::string, int> timersBy;
    std::map<std::string, ThreadFigures> threadsBy; // over the phase
    double share() const { return wallS > 0.0 ? processS / wallS : 0.0; }
    double guiShare() const { return wallS > 0.0 ? guiS / wallS : 0.0; }
    double guiWakeupRate() const { return wallS > 0.0 ? guiWakeups / wallS : 0.0; }
    bool met() const { return share() < kGoalShare && guiWakeupRate() < kGoalWakeups; }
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
    const long guiTid = long(syscall(SYS_gettid));

    QTemporaryDir settings;
    english_settings_in(settings);
    print_warnings();
    // A capture's model question: the Raxo-S.
    set_dialog_handler([](QDialog *) { return int(LIDAR_RAXO_S); });

    // Files a user plays: a short recording and a short capture of a Raxo-S at 20 scans a second
    // (a few seconds of play each), and a LAS cloud of 300,000 points (one frame).
    const std::string dir = make_bench_folder("qvbench-idle");
    const std::string dump = write_raxo_dump(dir, size_t(2.9 * 1024 * 1024), "short.dump");
    const std::string capture = write_raxo_traffic(dir, size_t(2.9 * 1024 * 1024), "short").pcap;
    const std::string las = write_las_cloud(dir, 300000);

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
            // The window a user looks at holds the keyboard focus, as a window manager gives it:
            // whatever has the focus inside it (a blinking cursor) counts too.
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            // The resize's own renders and compositions are not the idle window's.
            runFor(3000);
            Phase p;
            p.name = name;
            p.size = window.size();
            p.viewSize = view->size();
            current = &p;
            events.reset();
            const std::map<std::string, ThreadFigures> threads0 = threadFigures();
            const long switches0 = voluntarySwitches(guiTid);
            const double wall0 = wallSeconds();
            const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            runFor(seconds * 1000);
            p.guiS = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
            p.processS = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
            p.wallS = wallSeconds() - wall0;
            // The phase's own end (the single-shot timer of runFor) is one of them.
            p.guiWakeups = voluntarySwitches(guiTid) - switches0;
            for (const auto &t : threadFigures()) {
                const auto before = threads0.find(t.first);
                ThreadFigures d = t.second;
                if (before != threads0.end()) {
                    d.ticks -= before->second.ticks;
                    d.switches -= before->second.switches;
                }
                if (d.ticks > 0 || d.switches > 0)
                    p.threadsBy[t.first] = d;
            }
            QWidget *focus = QApplication::focusWidget();
            p.focus = focus == nullptr
                          ? "none"
                          : std::string(focus->metaObject()->className()) + " " + focus->objectName().toStdString();
            p.paints = events.paints;
            p.timers = events.timers;
            p.timersBy = events.timersBy;
            current = nullptr;
            phases.push_back(p);
        }
    };

    // Opens `path` as a user opens it and waits until it has played to its end.
    const auto playToEnd = [&](const std::string &path) {
        set_chooser_handler([path](const ChooserRequest &) { return QString::fromStdString(path); });
        const int rows = log->count();
        QEventLoop loop;
        bool ended = false;
        const auto check = [&] {
            for (int i = std::max(rows - 1, 0); i < log->count() && !ended; ++i)
                ended = log->item(i)->text().contains("Playback is end!");
            if (ended)
                loop.quit();
        };
        QMetaObject::Connection inserted = QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, &loop,
                                                            check);
        QMetaObject::Connection changed = QObject::connect(log->model(), &QAbstractItemModel::dataChanged, &loop,
                                                           check);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        window.findChild<QAction *>("actionPlayBack")->trigger();
        check();
        if (!ended)
            loop.exec();
        QObject::disconnect(inserted);
        QObject::disconnect(changed);
        if (!ended)
            std::fprintf(stderr, "%s did not play to its end within two minutes\n", path.c_str());
        return ended;
    };

    measure("fresh, no session");
    const std::pair<const char *, std::string> files[] = {{"after a recording played", dump},
                                                          {"after a capture played", capture},
                                                          {"after a LAS played", las}};
    for (const auto &file : files) {
        if (!playToEnd(file.second)) {
            remove_folder(dir);
            return 1;
        }
        measure(file.first);
    }

    renderWindow->RemoveObserver(renderCounter);
    app.removeEventFilter(&events);
    remove_folder(dir);

    std::printf("\nidle window, %d s a phase: the process's CPU time against the wall time (all threads), the GUI "
                "thread's wake-ups (voluntary context switches)\n\n",
                seconds);
    std::printf("%-26s %11s %11s %8s %7s %9s %8s %7s %9s %8s\n", "phase", "window", "3D view", "% core", "GUI %",
                "wakeups/s", "renders", "paints", "timers/s", "goal");
    bool met = true;
    for (const Phase &p : phases) {
        met = met && p.met();
        std::printf("%-26s %5dx%-5d %5dx%-5d %8.3f %7.3f %9.2f %8d %7d %9.2f %8s\n", p.name.c_str(), p.size.width(),
                    p.size.height(), p.viewSize.width(), p.viewSize.height(), 100.0 * p.share(), 100.0 * p.guiShare(),
                    p.guiWakeupRate(), p.renders, p.paints, p.wallS > 0.0 ? p.timers / p.wallS : 0.0,
                    p.met() ? "met" : "NOT met");
    }
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::printf("\nthe threads: %% of a core (the kernel's %.0f ms grain) / wake-ups a second:\n", 1000.0 / tick);
    for (const Phase &p : phases) {
        std::printf("  %-26s %5dx%-5d", p.name.c_str(), p.size.width(), p.size.height());
        for (const auto &t : p.threadsBy)
            std::printf("  %s %.2f/%.1f", t.first.c_str(), 100.0 * double(t.second.ticks) / tick / p.wallS,
                        double(t.second.switches) / p.wallS);
        std::printf("\n");
    }
    for (const Phase &p : phases) {
        std::printf("\nthe GUI thread's timers a second, %s at %dx%d (focus: %s):\n", p.name.c_str(), p.size.width(),
                    p.size.height(), p.focus.c_str());
        for (const auto &by : p.timersBy)
            std::printf("  %-40s %6.2f\n", by.first.c_str(), by.second / p.wallS);
    }
    std::printf(
        "\ngoal: under %.1f %% of a core and under %.0f wake-up of the GUI thread a second in every phase -> %s\n",
        100.0 * kGoalShare, kGoalWakeups, met ? "met" : "NOT met");
    std::fflush(stdout);
    // Mesa's llvmpipe can hang joining its threads when a GL program ends (the reason the tests
    // render on one thread): the figures are out, nothing is left to close.
    settings.remove();
    std::_Exit(0);
}
