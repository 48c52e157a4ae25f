// The 100 ms tick of the main window while a fake Raxo streams full scans (450 packets, 54,000
// points) at 20 frames per second through a real Raxo receiver wired to the window's frame
// slots, first with the 3D view shown, then with the 2D view shown. For each view: every tick
// timed (when it started against the one before, lateness beyond 100 ms, and how long its draw
// took), the renders of the 3D view's render window, and the GUI thread's own CPU time over the
// measuring window divided by the wall time (LP_NUM_THREADS=0: Mesa renders on the GUI thread,
// so its renders count there too), also per draw. Goals: every draw done within its 100 ms tick,
// and the 2D view costing the GUI thread no more than the 3D view does.
//
//   bench_view3d_tick [seconds] [frames kept]      (defaults: 10 a view, and 1, a Raxo session's)
//
// Runs inside its own network namespace (isolatednetwork.h).

#include "fakeraxo.h"
#include "inisettings.h"
#include "isolatednetwork.h"
#include "mainwindowaccess.h"
#include "ratetable.h"
#include "raxoscene.h"
#include "recvdataproc2.h"
#include "windowstart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double pct(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// What one view's measuring window saw.
struct Phase {
    const char *name = "";
    std::vector<double> drawMs, intervalMs;
    int ticks = 0;
    int draws = 0;
    int frames = 0;
    int frames2D = 0;
    int renders = 0;
    double wallS = 0.0;
    double cpuS = 0.0;
    double cpuShare() const { return wallS > 0.0 ? cpuS / wallS : 0.0; }
    // What the thread spent a draw, its share of the rest included: on a machine so busy that
    // the thread waits for a core, the share above measures the core it got, this what it took.
    double cpuMsPerDraw() const { return draws > 0 ? 1000.0 * cpuS / draws : 0.0; }
};

} // namespace

int main(int argc, char **argv)
{
    if (!only_loopback())
        return 2;
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int kept = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);
    IniSettings::instance()->load(QDir::tempPath().toStdString(), "/QuorvelView3D.ini", "main_ini");
    MainWindow window;
    QTest::qWaitForWindowExposed(&window);
    MainWindowTestAccess a(window);
    a.scene().framesKept() = kept;
    a.setDisplayPaused(false);

    // Counts go to the phase being measured; none while the view settles after a switch.
    Phase phases[2];
    phases[0].name = "3D view";
    phases[1].name = "2D view";
    Phase *current = nullptr;

    // The tick, timed: the window's own slot between two clock readings.
    QElapsedTimer clock;
    clock.start();
    qint64 lastStart = -1;
    QObject::disconnect(a.tickTimer(), nullptr, &window, nullptr);
    QObject::connect(a.tickTimer(), &QTimer::timeout, &window, [&] {
        const qint64 t0 = clock.nsecsElapsed();
        const bool drawing = a.redrawFlag();
        window.recv_timeout();
        const qint64 t1 = clock.nsecsElapsed();
        if (current != nullptr) {
            ++current->ticks;
            if (lastStart >= 0)
                current->intervalMs.push_back(double(t0 - lastStart) / 1e6);
            if (drawing) {
                ++current->draws;
                current->drawMs.push_back(double(t1 - t0) / 1e6);
            }
        }
        lastStart = t0;
    });

    // Every render of the 3D view's window, whoever asks for it.
    vtkRenderWindow *renderWindow = window.findChild<QVTKOpenGLNativeWidget *>("openGLWidget")->renderWindow();
    vtkNew<vtkCallbackCommand> renderCounter;
    count_renders(renderWindow, renderCounter, &current);

    const int dataPort = ratetable::free_port();
    FakeRaxo fake("127.0.0.2");
    fake.set_host("127.0.0.1", dataPort);
    auto *rx = new RecvDataProc2();
    rx->init(dataPort, "127.0.0.2", fake.listen_port());
    rx->setBindAddress("127.0.0.1");
    // A height as the configuration page sets it: the 2D frames carry the levelled points, as
    // in a session whose height is known.
    rx->SetMountingHeight(1.5f);
    size_t framePoints = 0, framePoints2D = 0;
    QObject::connect(rx, &RecvDataProc2::sig_framedata, &window, [&](std::vector<UserPointData> f, int type) {
        if (current != nullptr)
            ++current->frames;
        framePoints = std::max(framePoints, f.size());
        window.recv_framedata(std::move(f), type);
    });
    QObject::connect(rx, &RecvDataProc2::sig_framedata_2D, &window, [&](std::vector<UserPointData> f, int type) {
        if (current != nullptr)
            ++current->frames2D;
        framePoints2D = std::max(framePoints2D, f.size());
        window.recv_framedata_2D(std::move(f), type);
    });
    rx->start();

    RaxoScene scene;
    scene.wall(6.0);
    scene.object(40, 110, 150, 210, 3.0);
    const std::vector<Bytes> scan = scene.packets();
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        auto next = std::chrono::steady_clock::now();
        while (sending) {
            for (const Bytes &p : scan)
                fake.send_data(p);
            next += std::chrono::milliseconds(50);
            std::this_thread::sleep_until(next);
        }
    });

    const auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    for (int view : {0, 1}) {
        window.switchView(view);
        runFor(1000); // the switch's own draw and the first frames are not the view's steady cost
        Phase &p = phases[view];
        const qint64 wall0 = clock.nsecsElapsed();
        const double cpu0 = threadCpuSeconds();
        lastStart = -1;
        current = &p;
        runFor(seconds * 1000);
        current = nullptr;
        p.cpuS = threadCpuSeconds() - cpu0;
        p.wallS = double(clock.nsecsElapsed() - wall0) / 1e9;
    }
    renderWindow->RemoveObserver(renderCounter);
    sending = false;
    sender.join();
    rx->stop();
    rx->wait();
    delete rx;

    std::printf("%d s a view at 20 frames/s, frames kept %d: frames of up to %zu points (2D: %zu)\n", seconds, kept,
                framePoints, framePoints2D);
    long over = 0;
    for (const Phase &p : phases) {
        std::printf("%s: %d frames (%d for 2D) reached the window, %d ticks, %d draws, %d renders of the 3D view\n",
                    p.name, p.frames, p.frames2D, p.ticks, p.draws, p.renders);
        std::printf("  draw time ms: median %.1f  p99 %.1f  max %.1f\n", pct(p.drawMs, 0.5), pct(p.drawMs, 0.99),
                    maxOf(p.drawMs));
        std::printf("  tick interval ms: median %.1f  p99 %.1f  max %.1f (lateness max %.1f)\n", pct(p.intervalMs, 0.5),
                    pct(p.intervalMs, 0.99), maxOf(p.intervalMs), std::max(0.0, maxOf(p.intervalMs) - 100.0));
        std::printf("  GUI thread CPU: %.1f %% of a core (%.2f s in %.2f s), %.1f ms a draw\n", 100.0 * p.cpuShare(),
                    p.cpuS, p.wallS, p.cpuMsPerDraw());
        over += std::count_if(p.drawMs.begin(), p.drawMs.end(), [](double d) { return d > 100.0; });
    }
    const double ratio = phases[0].cpuShare() > 0.0 ? phases[1].cpuShare() / phases[0].cpuShare() : 0.0;
    std::printf("draws over their 100 ms tick: %ld (goal: 0) -> %s\n", over, over == 0 ? "met" : "NOT met");
    std::printf("GUI thread CPU, 2D view against 3D view: %.1f %% / %.1f %% = %.2f (goal: at most 1) -> %s\n",
                100.0 * phases[1].cpuShare(), 100.0 * phases[0].cpuShare(), ratio, ratio <= 1.0 ? "met" : "NOT met");
    std::printf("  a draw: %.1f ms / %.1f ms = %.2f\n", phases[1].cpuMsPerDraw(), phases[0].cpuMsPerDraw(),
                phases[0].cpuMsPerDraw() > 0.0 ? phases[1].cpuMsPerDraw() / phases[0].cpuMsPerDraw() : 0.0);
    return 0;
}
