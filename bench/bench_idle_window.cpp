// What an idle main window costs: a laptop on its battery with the program open and nothing
// happening. The process's CPU time (every thread: the GUI thread, Mesa's rendering threads, the
// heartbeat listener, the playback worker) over a wall interval, as a share of one core, with the
// window at 1366 x 768 and at 1600 x 1000:
// - a fresh window, no session;
// - the same window after a short recording was opened through "playback file" and played to
//   its end ("Playback is end!").
// Beside each figure: the renders of the 3D view and the widget paints in the interval, and the
// GUI thread's own share. Goal: under 1 % of a core in every phase.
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

#include <QAction>
#include <QApplication>
#include <QDialog>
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
#include <string>
#include <vector>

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

// Counts the paint events of every widget: an update anywhere in the window has the whole
// window composed again with the 3D view's texture, in software on such a laptop.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Phase {
    std::string name;
    QSize size;
    QSize viewSize;
    double wallS = 0.0;
    double processS = 0.0;
    double guiS = 0.0;
    int renders = 0;
    int paints = 0;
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
    std::ofstream(settings.path().toStdString() + "/QuorvelView3D.ini").flush();
    IniSettings::instance()->load(settings.path().toStdString(), "/QuorvelView3D.ini", "main_ini");
    IniSettings::instance()->set_value("Standard", "Language", "English", "main_ini");
    set_warning_handler([](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "warning: %s: %s\n", qPrintable(title), qPrintable(text));
        return QMessageBox::Ok;
    });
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
    renderCounter->SetClientData(&current);
    renderCounter->SetCallback([](vtkObject *, unsigned long, void *data, void *) {
        if (Phase *p = *static_cast<Phase **>(data))
            ++p->renders;
    });
    renderWindow->AddObserver(vtkCommand::StartEvent, renderCounter);
    PaintCounter paints;
    app.installEventFilter(&paints);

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
            paints.paints = 0;
            const double wall0 = wallSeconds();
            const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            runFor(seconds * 1000);
            p.guiS = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
            p.processS = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
            p.wallS = wallSeconds() - wall0;
            p.paints = paints.paints;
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
    app.removeEventFilter(&paints);
    remove_folder(dir);

    std::printf("\nidle window, %d s a phase: the process's CPU time against the wall time (all threads)\n\n",
                seconds);
    std::printf("%-32s %11s %11s %9s %7s %8s %7s %6s\n", "phase", "window", "3D view", "% core", "GUI %",
                "renders", "paints", "goal");
    bool met = true;
    for (const Phase &p : phases) {
        const bool ok = p.share() < kGoalShare;
        met = met && ok;
        std::printf("%-32s %5dx%-5d %5dx%-5d %9.2f %7.2f %8d %7d %6s\n", p.name.c_str(), p.size.width(),
                    p.size.height(), p.viewSize.width(), p.viewSize.height(), 100.0 * p.share(),
                    100.0 * p.guiShare(), p.renders, p.paints, ok ? "met" : "NOT met");
    }
    std::printf("\ngoal: under %.0f %% of a core in every phase -> %s\n", 100.0 * kGoalShare,
                met ? "met" : "NOT met");
    return 0;
}
