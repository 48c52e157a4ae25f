// The timer that sleeps while its owner has nothing for it: woken it runs at its pace, asleep
// it fires no more, and one stopped by hand (a test running the turns itself) stays stopped
// whatever wakes it. A wake from another thread, a flag set and an event watched wake it.

#include "windowwake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>

#include <functional>
#include <thread>

namespace {

constexpr int kWaitMs = 30000;

// Runs the events until `timer` fires or `ms` pass.
bool fires(QTimer &timer, int ms = kWaitMs)
{
    QSignalSpy spy(&timer, &QTimer::timeout);
    return spy.wait(ms);
}

} // namespace

TEST(WakeTimer, SleepsUntilWokenAndAHandStopHoldsAgainstEveryWake)
{
    WakeTimer t(10);
    EXPECT_TRUE(t.isActive()) << "runs from the start";
    EXPECT_EQ(t.interval(), 10);
    ASSERT_TRUE(fires(t));

    t.sleep();
    EXPECT_TRUE(t.asleep());
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(t.held());
    t.wake();
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.asleep());
    t.wake(); // running: nothing changes
    EXPECT_TRUE(t.isActive());
    ASSERT_TRUE(fires(t));

    struct Case {
        const char *what;
        std::function<void(WakeTimer &)> stop;
    };
    const Case cases[] = {
        {"stopped by hand while it runs", [](WakeTimer &w) { w.stop(); }},
        {"stopped by hand while asleep",
         [](WakeTimer &w) {
             w.sleep();
             w.stop();
         }},
        {"stopped through QTimer while it runs", [](WakeTimer &w) { static_cast<QTimer &>(w).stop(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t.start();
        c.stop(t);
        EXPECT_TRUE(t.held());
        t.wake();
        t.sleep(); // a turn run by hand leaves it as it is
        t.wake();
        EXPECT_FALSE(t.isActive());
        EXPECT_TRUE(t.held());
        // Started by hand, it runs and can sleep and wake again.
        t.start(20);
        EXPECT_TRUE(t.isActive());
        EXPECT_EQ(t.interval(), 20);
        t.sleep();
        t.wake();
        EXPECT_TRUE(t.isActive());
    }
}

// A worker's wake reaches the timer's thread, and many of them before it is delivered start it
// once; a flag set wakes it, cleared it does not; a watched event wakes it, another does not.
TEST(WakeTimer, WokenFromAnotherThreadByAFlagAndByAnEvent)
{
    WakeTimer t(10);
    t.sleep();
    std::thread worker([&t] {
        for (int i = 0; i < 1000; ++i)
            t.wake();
    });
    worker.join();
    EXPECT_FALSE(t.isActive()) << "started on its own thread, not the worker's";
    ASSERT_TRUE(fires(t));
    EXPECT_TRUE(t.isActive());

    t.sleep();
    WakeFlag flag(&t);
    flag = false;
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_TRUE(flag);
    EXPECT_TRUE(t.isActive());

    t.sleep();
    QObject watched;
    wake_on_events(&watched, &t, {QEvent::Show, QEvent::Resize});
    QEvent other(QEvent::Hide);
    QCoreApplication::sendEvent(&watched, &other);
    EXPECT_FALSE(t.isActive());
    QEvent resize(QEvent::Resize);
    QCoreApplication::sendEvent(&watched, &resize);
    EXPECT_TRUE(t.isActive());
}
