#pragma once
// A mouse wheel notch delivered the way the window system delivers one: to the widget under the
// pointer, as a spontaneous event (so it may give that widget the focus, as a real wheel does,
// and the application hands it on to the parents while none takes it).

#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace realwheel {

// Notch up: positive `notches`; down: negative. `at` is in the coordinates of `window`. The
// widget that was under the pointer, or null when none was.
inline QWidget *turn(QWidget &window, const QPoint &at, int notches)
{
    QWidget *target = window.childAt(at);
    if (target == nullptr)
        target = &window;
    const QPoint local = target->mapFrom(&window, at);
    QWheelEvent wheel(QPointF(local), QPointF(window.mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    return target;
}

} // namespace realwheel
