// An idle window sleeps: the window's tick runs while a session or a playback is live and sleeps
// once nothing is; what gives the window something to show wakes it (a log line a worker posts, a
// session's start and its frames, a playback and a frame stepped to after its end, the point
// table shown again), and with nothing happening no timer of the window runs at all. A box of a
// tracked object still leaves the screen when its lifetime is over. Real windows, fake devices
// and files; nothing here ticks by hand.

#include "mainwindow.h"

#include "capturefiles.h"
#include "component_logoperate.h"
#include "dialog_alldata.h"
#include "fakefenku.h"
#include "graphics_item_data.h"
#include "markeroverlay.h"
#include "objectlists.h"
#include "page_drawzone.h"
#include "playbacksession.h"
#include "playbacktestutil.h"
#include "pointcloudui.h"
#include "recvdataproc.h"
#include "rendercounter.h"
#include "sessionfixture.h"
#include "sockethelpers.h"
#include "zonemonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int kWaitMs = 30000;

// Counts the timer events of the window's own objects (the window, everything below it, and
// its tick), by object, from its making until its end.
class WindowTimers : public QObject {
public:
    explicit WindowTimers(MainWindow *w, QObject *tick) : w_(w), tick_(tick) { qApp->installEventFilter(this); }
    ~WindowTimers() override { qApp->removeEventFilter(this); }
    // The objects whose timers fired more than once: the ones that run on a clock.
    QStringList repeating() const
    {
        QStringList out;
        for (auto it = counts_.begin(); it != counts_.end(); ++it)
            if (it.value() > 1)
                out << names_.value(it.key()) + " x" + QString::number(it.value());
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && ofWindow(watched)) {
            ++counts_[watched];
            names_[watched] = QString(watched->metaObject()->className()) + " " + watched->objectName() + " of "
                              + (watched->parent() != nullptr ? watched->parent()->objectName() : QString());
        }
        return false;
    }

private:
    bool ofWindow(const QObject *o) const
    {
        if (o == tick_)
            return true;
        for (; o != nullptr; o = o->parent())
            if (o == w_)
                return true;
        return false;
    }
    MainWindow *w_;
    QObject *tick_;
    QHash<const QObject *, int> counts_;
    QHash<const QObject *, QString> names_;
};

class IdleWindowTest : public WindowSessionFixture {
protected:
    void SetUp() override
    {
        WindowSessionFixture::SetUp();
        // Xvfb runs no window manager to maximise the window.
        w->resize(1366, 768);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    WakeTimer *tick() { return a->tickTimer(); }
    bool asleep() { return tick()->asleep() && !tick()->isActive(); }
    QVTKOpenGLNativeWidget *view() { return a->find<QVTKOpenGLNativeWidget>("openGLWidget"); }
    PointCloudUI *view2d() { return a->find<PointCloudUI>("page_2d"); }
    Page_DrawZone *zoneEditor() { return a->find<Page_DrawZone>("widget_zone"); }
    bool logged(const QString &text) { return a->logLines().join('\n').contains(text); }
    // Everything of the window that can wake it by itself is asleep or not set.
    void expectAllAsleep()
    {
        EXPECT_TRUE(asleep()) << "the tick";
        EXPECT_TRUE(view2d()->refreshTimer()->asleep()) << "the 2D view's refresh";
        EXPECT_TRUE(zoneEditor()->autosaveTimer()->asleep()) << "the zone editor's hand-over";
        EXPECT_EQ(view2d()->radarItem()->timerId(), 0) << "the radar item's alarm tick";
        EXPECT_FALSE(a->scene().markerTimer()->isActive()) << "the markers' timer";
        EXPECT_FALSE(bar()->playTimer().isActive()) << "the playback's run";
    }
    // A dump of three Raxo-E frames of one, two and three packets, as the recorder writes it:
    // frames of different sizes, so that a table or a view showing one is told from another.
    std::string threeFrameDump()
    {
        std::vector<Bytes> packets;
        for (const std::vector<Bytes> &frame :
             {raxo_packets(1, 1, 100, 1), raxo_packets(2, 2, 100, 2), raxo_packets(3, 3, 100, 4)})
            packets.insert(packets.end(), frame.begin(), frame.end());
        std::vector<Bytes> records;
        for (const Bytes &p : packets)
            records.push_back(make_dump_record(LIDAR_RAXO_E, p));
        return temp_file("scan.dump", concat(records));
    }
};

} // namespace

// A fresh window sleeps, and no timer of it fires while nothing happens. A line that a worker
// posts from its thread reaches the log without any tick running before, and the window sleeps
// again after writing it.
TEST_F(IdleWindowTest, AFreshWindowSleepsUntilALineComes)
{
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep() && view2d()->refreshTimer()->asleep(); }, kWaitMs));
    expectAllAsleep();

    // Three seconds by the test's own clock: nothing of the window's runs on a clock (a widget
    // settling after the start may still finish a one-off delay of its own).
    {
        WindowTimers timers(w.get(), tick());
        int periods = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&periods] { ++periods; });
        clock.start(100);
        ASSERT_TRUE(testsupport::wait_until([&] { return periods >= 30; }, 60000));
        EXPECT_TRUE(timers.repeating().isEmpty()) << timers.repeating().join(", ").toStdString();
    }

    std::thread worker([&] {
        QMetaObject::invokeMethod(w.get(), "recv_data", Qt::QueuedConnection, Q_ARG(int, MSG_LOG),
                                  Q_ARG(QByteArray, QByteArray("a worker's line")));
    });
    worker.join();
    EXPECT_TRUE(testsupport::wait_until([&] { return logged("[ log infomation ] a worker's line"); }, kWaitMs));
    EXPECT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs)) << "asleep again after the line";
}

// A playback keeps the tick at its pace: every frame the run shows is drawn by the window's own
// tick. After the end the window sleeps; a frame the user steps to from the toolbar wakes it and
// is drawn, and the window sleeps again. The point table, filled only on screen, is filled when
// its page is shown again after big screen, without a frame.
TEST_F(IdleWindowTest, APlaybackRunsTheTickAndWhatTheUserStepsToAfterItsEndIsDrawn)
{
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));
    int renders = 0;
    RenderCounter counter(view()->renderWindow(), renders, vtkCommand::StartEvent);
    int shown = 0, shownAsleep = 0;
    QObject::connect(a->playback(), &PlaybackSession::frameShown, w.get(), [&](uint32_t) {
        ++shown;
        if (!tick()->isActive())
            ++shownAsleep;
    });

    modal.chooserAnswers.push_back(QString::fromStdString(threeFrameDump()));
    w->findChild<QAction *>("actionPlayBack")->trigger();
    ASSERT_TRUE(testsupport::wait_until([&] { return logged("Playback is end!"); }, kWaitMs));
    EXPECT_GE(shown, 1);
    EXPECT_EQ(shownAsleep, 0) << "the tick runs while the playback does";
    // The last frame shown is drawn by the window's own tick.
    EXPECT_TRUE(testsupport::wait_until([&] { return !a->scene().accumulatedCloud().empty(); }, kWaitMs));
    EXPECT_GE(renders, 1);
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs)) << "asleep after the end";
    expectAllAsleep();

    // The user steps back to the first frame.
    const std::vector<std::vector<UserPointData>> frames = a->frameCache();
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_NE(frames[0].size(), frames[1].size());
    const int before = renders;
    barAction("first")->trigger();
    EXPECT_TRUE(testsupport::wait_until(
        [&] { return renders > before && a->scene().accumulatedCloud().size() == frames[0].size(); }, kWaitMs))
        << "the first frame drawn";
    EXPECT_EQ(a->scene().accumulatedCloud().front().x, frames[0].front().x);
    EXPECT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));

    // The points page chosen, then big screen over it: a frame stepped to meanwhile leaves the
    // hidden table behind; leaving big screen shows it again, filled.
    auto *table = a->find<Dialog_AllData>("page_spandata");
    w->switchProperty(3);
    ASSERT_TRUE(testsupport::wait_until([&] { return table->pointCount() == frames[0].size(); }, kWaitMs));
    QAction *bigScreen = w->findChild<QAction *>("action_BigScreen");
    bigScreen->trigger();
    ASSERT_FALSE(table->isVisible());
    barAction("next")->trigger();
    ASSERT_TRUE(
        testsupport::wait_until([&] { return asleep() && a->scene().accumulatedCloud().size() == frames[1].size(); },
                                kWaitMs));
    EXPECT_EQ(table->pointCount(), frames[0].size()) << "not on screen: not filled";
    bigScreen->trigger();
    EXPECT_TRUE(testsupport::wait_until([&] { return table->pointCount() == frames[1].size(); }, kWaitMs))
        << "shown again, filled with the frame drawn meanwhile";
    EXPECT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));
}

// A session's start wakes the sleeping window, and the tick keeps its pace while the session
// runs: the device's frames are drawn with no tick run by hand. After the stop it sleeps again.
TEST_F(IdleWindowTest, ASessionRunsTheTickAndItsFramesAreDrawn)
{
    FakeFenkU fenk;
    ASSERT_TRUE(fenk.ok());
    fenk.set_command_handler([](const std::vector<uint8_t> &) { return std::vector<uint8_t>(); });
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));

    const int local = connectSession("actionFenk_U", fenk.ip(), fenk.port(), "FENK-1");
    ASSERT_NE(a->session().fenkReceiver(), nullptr);
    EXPECT_TRUE(tick()->isActive()) << "woken by the session's start";
    ASSERT_TRUE(waitCommands(fenk, 1));
    fenk.set_host("127.0.0.1", local);

    // The frames flow for a while: the tick draws them and never sleeps meanwhile.
    int renders = 0;
    RenderCounter counter(view()->renderWindow(), renders, vtkCommand::StartEvent);
    int frames = 0, framesAsleep = 0;
    QObject scope;
    QObject::connect(a->session().fenkReceiver(), &RecvDataProc::sig_framedata, &scope,
                     [&](const std::vector<UserPointData> &, int) {
                         ++frames;
                         if (!tick()->isActive())
                             ++framesAsleep;
                     });
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        for (uint32_t m = 0; sending; ++m) {
            fenk.send_all(fenku_measurement(40, 30, m));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool drawn = testsupport::wait_until(
        [&] { return a->scene().currentFrame().size() == 1200u && !a->scene().accumulatedCloud().empty(); }, kWaitMs);
    sending = false;
    sender.join();
    ASSERT_TRUE(drawn) << "the frames drawn by the window's own tick";
    EXPECT_GE(renders, 1);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(framesAsleep, 0);
    // Quiet now, but still live: the tick keeps running.
    testsupport::drain_events();
    EXPECT_TRUE(tick()->isActive());

    w->recv_data(MSG_STOP, QByteArray());
    EXPECT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs)) << "asleep once nothing is live";
}

// A session that never came up (another program holds its host port) leaves its display
// running, but nothing can draw in it: the window sleeps again.
TEST_F(IdleWindowTest, ASessionThatNeverRanLeavesTheWindowAsleep)
{
    FakeFenkU fenk;
    ASSERT_TRUE(fenk.ok());
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));
    const int local = testsupport::free_udp_port();
    const int holder = udp_open(local, false, "127.0.0.1");
    ASSERT_NE(holder, INVALID_SOCK);
    connectSession("actionFenk_U", fenk.ip(), fenk.port(), "HELD-1", local);
    EXPECT_TRUE(testsupport::wait_until([&] { return !modal.warnings.empty(); }, kWaitMs));
    EXPECT_FALSE(a->displayPaused()) << "the display stays the device's";
    EXPECT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs)) << "nothing live, nothing left";
    udp_close(holder);
}

// A box of a tracked object leaves the screen at the end of its lifetime by the real clock, with
// no frame and no tick: one single-shot timer is set for it, not before it is due, and nothing
// is left set once it has gone.
TEST_F(IdleWindowTest, AMarkerExpiresOnTimeWithNoTimerRepeating)
{
    ASSERT_TRUE(testsupport::wait_until([&] { return asleep(); }, kWaitMs));
    MarkerOverlay *overlay = a->scene().markerOverlay();
    a->showMarkers() = true;
    QElapsedTimer since;
    since.start();
    w->recv_data(MSG_ZONE_MONITOR, oneObject(7, 2, 2));
    const vtkSmartPointer<vtkActor> box = overlay->find(7).boxActor;
    ASSERT_NE(box, nullptr);
    const float lifetime = overlay->find(7).lifetime;
    QTimer *timer = a->scene().markerTimer();
    ASSERT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_LE(timer->remainingTime(), int(lifetime * 1000.0f) + 1);

    int withBox = 0, withoutBox = 0;
    vtkNew<vtkCallbackCommand> onRender;
    onRender->SetCallback([](vtkObject *caller, unsigned long, void *data, void *) {
        auto *c = static_cast<std::function<void(vtkRenderer *)> *>(data);
        (*c)(static_cast<vtkRenderer *>(caller));
    });
    std::function<void(vtkRenderer *)> count = [&](vtkRenderer *r) { ++(r->HasViewProp(box) ? withBox : withoutBox); };
    onRender->SetClientData(&count);
    vtkRenderer *layer = a->scene().cloudRenderer();
    const unsigned long tag = layer->AddObserver(vtkCommand::StartEvent, onRender);
    const bool gone = testsupport::wait_until([&] { return overlay->count() == 0; }, kWaitMs);
    const qint64 lived = since.elapsed();
    const bool drawnAway = testsupport::wait_until([&] { return withoutBox >= 1; }, kWaitMs);
    layer->RemoveObserver(tag);
    ASSERT_TRUE(gone);
    EXPECT_GE(lived, qint64(lifetime * 1000.0f)) << "not before its lifetime";
    EXPECT_GE(withBox, 1) << "the box that came is drawn without a frame";
    EXPECT_TRUE(drawnAway) << "the scene rendered without the box";
    EXPECT_TRUE(testsupport::wait_until([&] { return !timer->isActive(); }, kWaitMs)) << "nothing left to set";
    EXPECT_TRUE(asleep()) << "the tick was not woken for the box";
}
