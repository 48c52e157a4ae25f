// The playback toolbar over a playback session of its own: what it shows of the session's run
// (slider, percentage, icon, the end), how the slider and the actions steer it, and the play
// action refusing an empty source unless live. The run's own rules are the session's tests.

#include "component_logoperate.h"
#include "modalrecorder.h"
#include "playbacksession.h"
#include "sliderclick.h"
#include "userpointdata.h"
#include "widgettexts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace {

struct Bar {
    Bar()
    {
        tb.setSession(&session);
        // The frames the window is told to draw, as the window hears them: from the session.
        QObject::connect(&session, &PlaybackSession::frameShown, [this](uint32_t index) { shown << int(index); });
    }
    // `n` frames cached, the file still caching (the run not started by its end).
    void frames(int n)
    {
        for (int k = 0; k < n; ++k)
            session.recv_CacheData(PointFrame(1), 50.0f);
    }

    PlaybackSession session;
    Component_LogOperate tb;
    QList<int> shown;
    QSignalSpy data{&tb, &Component_LogOperate::sig_data};

    QSlider *slider() const { return tb.findChild<QSlider *>(); }
    QComboBox *rate() const { return tb.findChild<QComboBox *>(); }
    const QTimer *timer() const { return &tb.playTimer(); }
    QString percent() const
    {
        for (const QLabel *l : tb.findChildren<QLabel *>())
            if (l->text().startsWith('%') || l->text().endsWith('%'))
                return l->text();
        return "<none>";
    }
    QAction *action(const QString &text) const
    {
        for (QAction *a : tb.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    QList<int> progressIndexes()
    {
        QList<int> out = shown;
        shown.clear();
        return out;
    }
    QStringList messages()
    {
        QStringList out;
        for (const auto &args : data)
            out << QString("%1 %2").arg(args.at(0).toInt()).arg(QString::fromLocal8Bit(args.at(1).toByteArray()));
        data.clear();
        return out;
    }
    bool showsPause() const
    {
        const QImage shown = action("play")->icon().pixmap(24).toImage();
        return shown == QIcon(":/resource/playback/pauseCircle.png").pixmap(24).toImage();
    }
};

} // namespace

TEST(ComponentLogOperate, LayoutAndInitialState)
{
    Bar b;
    EXPECT_EQ(b.tb.objectName(), "Component_LogOperate");
    EXPECT_EQ(b.tb.windowTitle(), "Form");
    QStringList texts;
    for (const QAction *a : b.tb.actions())
        if (!a->isSeparator() && !a->text().isEmpty())
            texts << a->text();
    EXPECT_EQ(texts.mid(0, 7), QStringList({"first", "previous", "play", "next", "last", "videoCamera", "camera"}));
    EXPECT_TRUE(b.action("videoCamera")->isCheckable());
    EXPECT_EQ(b.slider()->minimum(), 0);
    EXPECT_EQ(b.slider()->maximum(), 100);
    EXPECT_EQ(b.slider()->maximumWidth(), 200);
    EXPECT_EQ(b.slider()->toolTip(), "playback progress value");
    EXPECT_EQ(b.percent(), "%0");
    QStringList rates;
    for (int i = 0; i < b.rate()->count(); ++i)
        rates << b.rate()->itemText(i);
    EXPECT_EQ(rates, QStringList({"1", "2", "5", "10", "20"}));
    EXPECT_EQ(b.rate()->currentText(), "10");
    EXPECT_FALSE(b.tb.isPlaying());
    EXPECT_EQ(b.session.frameCount(), 0u);
    EXPECT_FALSE(b.session.isLive());
    EXPECT_FALSE(b.action("play")->icon().isNull());
}

TEST(ComponentLogOperate, ActionsReachTheirSignals)
{
    Bar b;
    b.frames(2);
    b.tb.setSourcePath("/data/a.dump");
    const struct {
        const char *action;
        void (Component_LogOperate::*signal)(bool);
    } wiring[] = {
        {"first", &Component_LogOperate::sig_actionFirst},
        {"previous", &Component_LogOperate::sig_actionPrevious},
        {"play", &Component_LogOperate::sig_actionPlayCircle},
        {"next", &Component_LogOperate::sig_actionNext},
        {"last", &Component_LogOperate::sig_actionLast},
        {"videoCamera", &Component_LogOperate::sig_actionVideoCamera},
        {"camera", &Component_LogOperate::sig_actionCamera},
    };
    for (const auto &w : wiring) {
        SCOPED_TRACE(w.action);
        QSignalSpy spy(&b.tb, w.signal);
        b.action(w.action)->trigger();
        EXPECT_EQ(spy.count(), 1);
    }
}

// Eleven frames at rate 10: ticks show frames 0 to 9, the eleventh tick ends the run.
TEST(ComponentLogOperate, TimerStepsThroughTheCache)
{
    Bar b;
    b.tb.setSourcePath("/data/a.dump");
    b.frames(11);
    b.tb.setPlayState(true);
    EXPECT_TRUE(b.tb.isPlaying());
    EXPECT_TRUE(b.showsPause());
    EXPECT_TRUE(b.timer()->isActive());
    EXPECT_EQ(b.timer()->interval(), 100);
    EXPECT_TRUE(b.progressIndexes().isEmpty()) << "index 0 is not at the end";

    QList<int> sliders;
    for (int tick = 0; tick < 10; ++tick) {
        b.tb.recv_timeout();
        sliders << b.slider()->value();
    }
    EXPECT_EQ(b.progressIndexes(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(sliders, QList<int>({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(b.percent(), "90%");
    EXPECT_TRUE(b.messages().isEmpty());

    b.tb.recv_timeout();
    EXPECT_TRUE(b.progressIndexes().isEmpty());
    EXPECT_EQ(b.messages(), QStringList({"22 Playback is end!"}));
    EXPECT_EQ(b.slider()->value(), 100);
    EXPECT_EQ(b.percent(), "100%");
    EXPECT_FALSE(b.tb.isPlaying());
    EXPECT_FALSE(b.showsPause());
    EXPECT_FALSE(b.timer()->isActive());

    // Playing again starts over from frame 0.
    b.tb.setPlayState(true);
    EXPECT_EQ(b.progressIndexes(), QList<int>({0}));
    EXPECT_EQ(b.percent(), "0%");
}

TEST(ComponentLogOperate, OneFrameEndsOnTheFirstTick)
{
    Bar b;
    b.tb.setSourcePath("/data/one.las");
    b.frames(1);
    b.tb.setPlayState(true);
    EXPECT_EQ(b.progressIndexes(), QList<int>({0})) << "frame 0 is shown at once";
    b.tb.recv_timeout();
    EXPECT_EQ(b.messages(), QStringList({"22 Playback is end!"}));
    EXPECT_FALSE(b.tb.isPlaying());

    // Without frames the ticks do nothing.
    Bar empty;
    empty.tb.setPlayState(true);
    empty.tb.recv_timeout();
    EXPECT_TRUE(empty.progressIndexes().isEmpty());
    EXPECT_TRUE(empty.messages().isEmpty());
    EXPECT_TRUE(empty.tb.isPlaying());
}

TEST(ComponentLogOperate, SliderAndIndex)
{
    testsupport::ModalRecorder modal;
    Bar b;
    b.tb.setSourcePath("/data/a.dump");
    b.frames(11);
    // Dragged by the user: sliderMoved comes only while the handle is held.
    b.slider()->setSliderDown(true);
    b.slider()->setSliderPosition(50);
    b.slider()->setSliderDown(false);
    EXPECT_EQ(b.progressIndexes(), QList<int>({5}));
    EXPECT_EQ(b.percent(), "50%");
    EXPECT_EQ(b.tb.playIndex(), 5u);

    b.tb.setPlayIndex(4);
    EXPECT_EQ(b.slider()->value(), 40);
    EXPECT_EQ(b.percent(), "40%");
    EXPECT_TRUE(b.messages().isEmpty());

    b.tb.setPlayState(true);
    b.tb.setPlayIndex(10);
    EXPECT_EQ(b.tb.playIndex(), 10u);
    EXPECT_EQ(b.messages(), QStringList({"22 Playback is end!"}));
    EXPECT_FALSE(b.tb.isPlaying());
    EXPECT_FALSE(b.timer()->isActive());
    EXPECT_EQ(b.slider()->value(), 100);
    EXPECT_TRUE(modal.warnings.empty());
}

// A click on the groove seeks there at once, as a drag to that place does (not a page step the
// playback never hears of); so do the keys and the wheel. The handle, the percentage and the
// frame asked for agree after each.
TEST(ComponentLogOperate, ClicksKeysAndWheelSeekAsADragDoes)
{
    testsupport::ModalRecorder modal;
    Bar b;
    b.tb.setSourcePath("/data/a.dump");
    b.frames(11);
    b.tb.resize(1000, b.tb.sizeHint().height());
    b.tb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.tb));
    QSlider *s = b.slider();
    const auto agree = [&](const std::string &what) {
        SCOPED_TRACE(what);
        const int v = s->value();
        EXPECT_EQ(b.percent(), QString("%1%").arg(v));
        const QList<int> asked = b.progressIndexes();
        EXPECT_FALSE(asked.isEmpty()) << "no frame asked for";
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked.back(), v * 10 / 100);
        }
        EXPECT_EQ(b.tb.playIndex(), uint32_t(v * 10 / 100));
        return v;
    };

    // Three tries, as on site; the handle stays where it went at the next step of a run.
    for (const int target : {90, 20, 60}) {
        QTest::mouseClick(s, Qt::LeftButton, {}, slider_point_for(s, target));
        const int v = agree("click at " + std::to_string(target));
        EXPECT_NEAR(v, target, 2);
    }
    b.tb.recv_timeout();
    EXPECT_EQ(b.slider()->value(), 60) << "the next step goes on from the place clicked";
    b.progressIndexes();

    // Pressed on the groove and dragged on: one seek for the press, then the drag's.
    QTest::mousePress(s, Qt::LeftButton, {}, slider_point_for(s, 30));
    // Delivered as it is (QTest's move goes through the X server's pointer, later on a busy one).
    const QPoint to = slider_point_for(s, 50);
    QMouseEvent drag(QEvent::MouseMove, to, s->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &drag);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
    EXPECT_NEAR(agree("pressed at 30, released at 50"), 50, 2);

    s->setFocus();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Left, Qt::Key_Home}) {
        const int before = s->value();
        QTest::keyClick(s, key);
        EXPECT_NE(agree("key " + std::to_string(int(key))), before);
    }
    for (const int notches : {3, -1}) {
        const int before = s->value();
        const QPoint at = slider_point_for(s, 50);
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
        EXPECT_NE(agree("wheel " + std::to_string(notches)), before);
    }
    EXPECT_TRUE(modal.warnings.empty());

    // Nothing to play: a click, the keys and the wheel do nothing, and say nothing (a box per
    // notch of a wheel turned over the bar on its way elsewhere); the handle stays with the label.
    b.tb.resetPlay();
    b.progressIndexes();
    QTest::mouseClick(s, Qt::LeftButton, {}, slider_point_for(s, 70));
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End})
        QTest::keyClick(s, key);
    for (const int notches : {1, 1, 3, -1}) {
        const QPoint at = slider_point_for(s, 50);
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
    }
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(s->sliderPosition(), 0);
    EXPECT_EQ(b.percent(), "0%");
    EXPECT_FALSE(s->isSliderDown());
    EXPECT_TRUE(b.progressIndexes().isEmpty());
}

// A drag is meant: with nothing to play it says why, once for the whole drag, and the handle
// stays with the label. Nothing cached, or frames without a source.
TEST(ComponentLogOperate, ADragWithNothingToPlaySaysWhyOnce)
{
    const struct {
        uint32_t frames;
        const char *source;
        const char *warning;
    } cases[] = {
        {0, "/data/a.dump", "error|No data can be playeback!"},
        {0, "", "error|No data can be playeback!"},
        {3, "", "error|Not available Valid data sources can be playeback!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, source '" + c.source + "'");
        testsupport::ModalRecorder modal;
        Bar b;
        b.frames(int(c.frames));
        b.tb.setSourcePath(c.source);
        b.tb.resize(1000, b.tb.sizeHint().height());
        b.tb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.tb));
        QSlider *s = b.slider();

        // Wheel and keys first: silent.
        QTest::keyClick(s, Qt::Key_Right);
        const QPoint mid = slider_point_for(s, 50);
        QWheelEvent wheel(mid, s->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
        EXPECT_TRUE(modal.warnings.empty());

        // Pressed on the handle and dragged through three places.
        QTest::mousePress(s, Qt::LeftButton, {}, slider_point_for(s, 0));
        for (const int to : {30, 50, 70}) {
            const QPoint at = slider_point_for(s, to);
            QMouseEvent drag(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(s, &drag);
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, slider_point_for(s, 70));
        EXPECT_EQ(modal.warningLines(), QStringList({c.warning}));
        EXPECT_EQ(s->value(), 0);
        EXPECT_EQ(s->sliderPosition(), 0);
        EXPECT_FALSE(s->isSliderDown());
        EXPECT_TRUE(b.progressIndexes().isEmpty());
        EXPECT_EQ(b.tb.playIndex(), 0u);
    }
}

TEST(ComponentLogOperate, NothingToPlay)
{
    testsupport::ModalRecorder modal;
    Bar b;
    QSignalSpy play(&b.tb, &Component_LogOperate::sig_actionPlayCircle);
    b.action("play")->trigger();
    b.frames(3);
    b.action("play")->trigger();
    b.tb.recv_sliderMoved(30);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|No data can be playeback!",
                                                 "error|Not available Valid data sources can be playeback!",
                                                 "error|Not available Valid data sources can be playeback!"}));
    EXPECT_EQ(play.count(), 0);
    EXPECT_TRUE(b.progressIndexes().isEmpty());

    // A live session only pauses and resumes: no source needed.
    modal.clear();
    b.tb.resetPlay();
    b.session.setLive(true);
    b.action("play")->trigger();
    b.action("play")->trigger();
    EXPECT_TRUE(modal.warnings.empty());
    ASSERT_EQ(play.count(), 2);
    EXPECT_TRUE(play.at(0).at(0).toBool());
    EXPECT_FALSE(play.at(1).at(0).toBool());
}

// A file deep in its folders on a laptop-wide window: the path gives way, the controls keep
// their room and none goes to the toolbar's overflow; the path's start and file name show.
TEST(ComponentLogOperate, LongPathGivesWayToTheControls)
{
    Bar b;
    const QString path = "/home/engineer/site-rounds/2026-01-08/hall-3/raxo-s-0007/logdata/"
                         "2026_01_08_09_05_03/20260108_090503.dump";
    b.tb.setSourcePath(path);
    auto *label = b.tb.findChild<QLabel *>("lb_sourcepath");
    ASSERT_NE(label, nullptr);
    ASSERT_GT(b.tb.fontMetrics().horizontalAdvance(path), 400);
    b.tb.resize(1000, b.tb.sizeHint().height());
    b.tb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.tb));
    QApplication::processEvents();
    for (QAction *a : b.tb.actions()) {
        QWidget *shown = b.tb.widgetForAction(a);
        EXPECT_TRUE(a->isSeparator() || (shown != nullptr && shown->isVisible())) << a->text().toStdString();
    }
    EXPECT_GE(b.slider()->width(), b.slider()->sizeHint().width());
    EXPECT_TRUE(label->isVisible());
    EXPECT_LE(label->geometry().right(), b.tb.width());
    EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(path));
    EXPECT_EQ(label->text(), path);
    EXPECT_EQ(label->toolTip(), path);
    // Painted: the start of the path and its file name, "..." between.
    const QString shown = label->fontMetrics().elidedText(path, Qt::ElideMiddle, label->contentsRect().width());
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".dump")) << shown.toStdString();

    // A short path shows whole.
    b.tb.setSourcePath("/data/a.dump");
    QApplication::processEvents();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance("/data/a.dump"));
}

// The percentage runs from 0% to 100% while a file plays: the controls after it (the play rate)
// keep their place under the user's hand instead of stepping aside at 10% and 100%.
TEST(ComponentLogOperate, ControlsAfterThePercentageStayPutWhilePlaying)
{
    Bar b;
    b.tb.setSourcePath("/data/a.dump");
    b.frames(11);
    b.tb.resize(1000, b.tb.sizeHint().height());
    b.tb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.tb));
    b.tb.setPlayState(true);
    QApplication::processEvents();
    const QPoint start = b.rate()->pos();
    for (int tick = 0; tick < 11; ++tick) {
        b.tb.recv_timeout();
        QApplication::processEvents();
        EXPECT_EQ(b.rate()->pos(), start) << b.percent().toStdString();
    }
    EXPECT_EQ(b.percent(), "100%");
}

TEST(ComponentLogOperate, RateCountsAtTheNextStartAndResetClearsAll)
{
    Bar b;
    b.tb.setSourcePath("/data/a.dump");
    b.frames(5);
    b.tb.setPlayState(true);
    b.rate()->setCurrentText("2");
    EXPECT_EQ(b.timer()->interval(), 100) << "a running play keeps its rate";
    b.tb.setPlayState(false);
    EXPECT_FALSE(b.timer()->isActive());
    b.tb.setPlayState(true);
    EXPECT_EQ(b.timer()->interval(), 500);
    b.rate()->setCurrentText("20");
    b.tb.setPlayState(true);
    EXPECT_EQ(b.timer()->interval(), 50);

    b.tb.recv_timeout();
    b.session.setLive(true);
    b.tb.resetPlay();
    EXPECT_EQ(b.tb.playIndex(), 0u);
    EXPECT_EQ(b.session.frameCount(), 0u);
    EXPECT_FALSE(b.session.isLive());
    EXPECT_FALSE(b.tb.isPlaying());
    EXPECT_FALSE(b.showsPause());
    EXPECT_FALSE(b.timer()->isActive());
    EXPECT_EQ(b.slider()->value(), 0);
    EXPECT_EQ(b.percent(), "0%");
}
