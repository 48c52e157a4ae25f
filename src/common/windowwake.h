#pragma once
// What wakes the main window. A laptop on its battery runs the program for hours with nothing
// happening; a GUI thread woken on a clock to find nothing to do costs it as much as a small
// render. So nothing of the window runs on a clock of its own: each timer runs only while it has
// something to do, and sleeps (stops) after the turn that finds nothing left; whatever gives it
// something wakes it again. With nothing live the window sleeps until one of these comes:
//
// The window's tick (MainWindow::recv_timeout, 100 ms: draws the latest frame, fills the point
// table shown again, writes the log lines that wait and scrolls to them, sizes the axes):
// - runs at its pace for as long as something is live: a device session's receiver runs, or a
//   file's run is on (a live session's display counts while its receiver runs);
// - otherwise sleeps after a tick that leaves no redraw asked and no log line waiting;
// - is woken by the redraw flag (a WakeFlag), which everything that has the tick draw sets: a
//   frame (3D or 2D), a played frame shown, a limit or a pick, a reset's clear, the stop
//   message, the "Points data" page chosen;
// - by a log line queued (any thread) or written at once (its scroll waits for the tick);
// - by a session's start (DeviceSession::started), a playback's run starting, and the point
//   table shown again while a draw left it behind (big screen left, its page chosen).
//
// The others, each running only while it has something to do:
// - the 3D view's markers: one single-shot timer for the next box to expire (or for a box that
//   came and was not drawn yet); it renders only when the boxes on the screen are not the stored
//   ones (View3DScene, MarkerOverlay, TimerCleanupCallback);
// - the playback's run timer (1000 / rate ms) while the run is on (PlaybackSession);
// - the 2D view's 100 ms refresh while shapes wait to be rebuilt or the view's size or scroll
//   changed, woken by those (PointCloudUI); the zone editor's 100 ms hand-over while an edit
//   waits (Page_DrawZone); the radar item's 200 ms tick while an alarm is shown, which it clears
//   after 25 ticks (Graphics_Item_Data);
// - the connection dialog's MAC lookup (3 s) while the dialog is shown, and its ageing of the
//   heartbeat rows (1 s) while it is shown or has rows (Dialog_Connect);
// - the box configurator's status check (2 s) from a box's heartbeat until the dots are grey and
//   no box is left to drop, its unasked-reply pacer while replies wait (Page_Box); the box
//   receiver's resend (200 ms, on its own thread) during a box session; the session's refresh
//   pace (RefreshPace) after a reply; the warnings' count of quiet repeats (messagebox) while
//   there are any; the training dialog's reload while it is open;
// - the user (input, an expose, a resize) and the X server, through Qt's event loop; the VTK
//   interactor creates no timer of its own. Qt's pixmap cache trims itself every 10 s for a while
//   after something was painted, then stops; a line edit holding the focus of the active window
//   blinks its cursor twice a second (the window's focus rests on a button).
// Threads beside the GUI thread: the heartbeat listener waits on its socket with no time-out
// (its stop wakes it through its wake event); the playback worker waits in its event loop.
//
// WakeTimer is the timer that sleeps; WakeFlag a flag whose setting wakes one.

#include <QEvent>
#include <QTimer>

#include <atomic>
#include <initializer_list>

// A timer of a fixed pace that sleeps while its owner has nothing for it: the owner calls
// sleep() at the end of a turn that left nothing to do, and whatever gives it something calls
// wake(). A wake while it runs changes nothing; from sleep, its next turn comes one interval
// later, so work waits for a turn as long as it did with a timer that never slept.
//
// Stopped by hand (stop(), or QTimer::stop() while it runs), it stays stopped whatever wakes it,
// until start(): a test that runs the turns itself keeps them its own.
class WakeTimer : public QTimer {
public:
    // Runs at `intervalMs` from now on.
    explicit WakeTimer(int intervalMs, QObject *parent = nullptr);

    // Something to do: runs at its pace again, unless stopped by hand. Any thread.
    void wake();
    // Nothing left to do: stops until woken.
    void sleep();
    bool asleep() const { return asleep_; }
    // Stopped by hand: nothing wakes it.
    bool held() const { return !isActive() && !asleep_; }

    // By hand: runs at its pace (also after a stop), or stops until started again.
    void start();
    void start(int msec);
    void stop();

private:
    bool asleep_ = false;
    std::atomic<bool> wakePosted_{false};
};

// Wakes `timer` whenever `watched` receives one of `types`; wake_on_show whenever it (a widget)
// is shown, also with its window or as its stack's page.
void wake_on_events(QObject *watched, WakeTimer *timer, std::initializer_list<QEvent::Type> types);
void wake_on_show(QObject *watched, WakeTimer *timer);

// A flag that wakes a timer whenever it is set: the owner's turn clears it. Read and written on
// the timer's thread.
class WakeFlag {
public:
    explicit WakeFlag(WakeTimer *timer) : timer_(timer) {}
    // A copy wakes the same timer; an assignment takes the value only.
    WakeFlag(const WakeFlag &) = default;

    WakeFlag &operator=(bool on)
    {
        on_ = on;
        if (on && timer_ != nullptr)
            timer_->wake();
        return *this;
    }
    WakeFlag &operator=(const WakeFlag &other) { return *this = bool(other); }
    operator bool() const { return on_; }

private:
    WakeTimer *timer_;
    bool on_ = false;
};
