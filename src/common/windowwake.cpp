/*
 * Implements the sleeping timer. sleep() stops it and marks it asleep, and wake() restarts it only
 * from that mark. The by-hand start and stop clear the mark, so nothing wakes a timer stopped by
 * hand. A wake from another thread is posted to the timer's thread, with an atomic flag folding
 * repeated wakes into one post. An event filter owned by the watched object wakes a timer on the
 * chosen event types.
 */
#include "windowwake.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

class EventWaker : public QObject {
public:
    EventWaker(QObject *watched, WakeTimer *timer, std::initializer_list<QEvent::Type> types)
        : QObject(watched), timer_(timer), types_(types)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The timer may be deleted before the watched object; the QPointer then turns the filter
        // into a no-op.
        if (!timer_.isNull() && std::find(types_.begin(), types_.end(), event->type()) != types_.end())
            timer_->wake();
        // Returning false lets the event reach the watched object as usual.
        return false;
    }

private:
    QPointer<WakeTimer> timer_;
    std::vector<QEvent::Type> types_;
};

} // namespace

WakeTimer::WakeTimer(int intervalMs, QObject *parent) : QTimer(parent)
{
    setInterval(intervalMs);
    QTimer::start();
}

void WakeTimer::wake()
{
    // A QTimer can only be started on its own thread, and asleep_ is read there.
    if (QThread::currentThread() != thread()) {
        // One post is enough for any number of wakes before it is delivered.
        if (!wakePosted_.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The flag is cleared before waking, so a wake posted after this point queues
                    // a fresh post.
                    wakePosted_ = false;
                    wake();
                },
                Qt::QueuedConnection);
        return;
    }
    if (!asleep_)
        return; // running, or stopped by hand
    asleep_ = false;
    QTimer::start();
}

void WakeTimer::sleep()
{
    if (!isActive())
        return; // asleep already, or stopped by hand: a turn run by hand leaves it so
    asleep_ = true;
    QTimer::stop();
}

void WakeTimer::start()
{
    asleep_ = false;
    QTimer::start();
}

void WakeTimer::start(int msec)
{
    asleep_ = false;
    QTimer::start(msec);
}

void WakeTimer::stop()
{
    asleep_ = false;
    QTimer::stop();
}

void wake_on_events(QObject *watched, WakeTimer *timer, std::initializer_list<QEvent::Type> types)
{
    // The filter is a child of `watched` and is deleted with it.
    watched->installEventFilter(new EventWaker(watched, timer, types));
}

void wake_on_show(QObject *watched, WakeTimer *timer)
{
    wake_on_events(watched, timer, {QEvent::Show});
}
