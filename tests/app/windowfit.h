#pragma once
// The main window at a screen's size: resized as a window manager would (and waited for), and
// what a user cannot reach in it then: widgets cut off by the window's edge or by a parent,
// actions left in a toolbar's overflow, a side page that has to scroll sideways, a message log
// lower than a few rows.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <QResizeEvent>
#include <QTest>
#include <QToolBar>
#include <QWindow>

namespace windowfit {

// Resizes a shown top-level window and waits until the X server has said it took the size: its
// answers come later than the request, on a busy machine after the next request even, and each
// one resizes the window to what it says.
inline bool resize(QWidget &w, const QSize &size, int timeoutMs = 30000)
{
    struct Reported : QObject {
        QSize size;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize && e->spontaneous())
                size = static_cast<QResizeEvent *>(e)->size();
            return false;
        }
    } reported;
    QWindow *window = w.windowHandle();
    if (window == nullptr || w.size() == size) {
        w.resize(size);
        return w.size() == size;
    }
    window->installEventFilter(&reported);
    w.resize(size);
    const bool taken = QTest::qWaitFor([&] { return reported.size == size && w.size() == size; }, timeoutMs);
    window->removeEventFilter(&reported);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return taken;
}

// Rows of the message log that must be in view.
constexpr int kLogRows = 4;

inline QString describe(const QWidget *c)
{
    QString text;
    if (const auto *b = qobject_cast<const QAbstractButton *>(c))
        text = b->text();
    else if (const auto *l = qobject_cast<const QLabel *>(c))
        text = l->text();
    return QString("%1 \"%2\" (%3)").arg(c->metaObject()->className(), c->objectName(), text.left(40));
}

// Empty when everything is in reach.
inline QStringList faults(QMainWindow &w)
{
    QStringList out;
    auto *side = w.findChild<QScrollArea *>("scrollArea_side");
    if (side == nullptr)
        return {"no side scroll area"};
    if (side->isVisible() && side->horizontalScrollBar()->isVisible())
        out << QString("the side page scrolls sideways: %1 px in %2 px")
                   .arg(side->widget()->width())
                   .arg(side->viewport()->width());
    for (QWidget *c : w.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                             || qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c)
                             || qobject_cast<QSlider *>(c) || qobject_cast<QLabel *>(c)
                             || qobject_cast<QAbstractScrollArea *>(c);
        if (!control || !c->isVisible() || c->isWindow() || c->window() != &w)
            continue;
        // Every ancestor up to the window holds the widget whole; the side area's viewport only
        // across (a page scrolls up and down), another scroll area's viewport not at all (what
        // it holds scrolls).
        for (QWidget *p = c->parentWidget(); p != nullptr; p = p->parentWidget()) {
            const bool sideViewport = p == side->viewport();
            auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            if (area != nullptr && area != side && p == area->viewport())
                break;
            const QRect r(c->mapTo(p, QPoint(0, 0)), c->size());
            const bool across = r.left() >= 0 && r.right() < p->width();
            const bool down = r.top() >= 0 && r.bottom() < p->height();
            if (!across || (!down && !sideViewport)) {
                out << QString("%1 at %2,%3 %4x%5 is cut off by %6 (%7x%8)")
                           .arg(describe(c))
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(p->objectName().isEmpty() ? QString(p->metaObject()->className()) : p->objectName())
                           .arg(p->width())
                           .arg(p->height());
                break;
            }
            if (sideViewport || p == &w)
                break;
        }
    }
    for (QToolBar *bar : w.findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QAction *act : bar->actions()) {
            QWidget *shown = bar->widgetForAction(act);
            if (!act->isSeparator() && shown != nullptr && !shown->isVisible())
                out << QString("%1: \"%2\" only in the toolbar's overflow")
                           .arg(bar->objectName(), act->toolTip().left(40));
        }
    }
    auto *log = w.findChild<QListWidget *>("logList");
    if (log != nullptr && log->isVisibleTo(&w)) {
        const int rows = log->viewport()->height() / qMax(1, log->fontMetrics().height() + 2);
        if (!log->isVisible() || rows < kLogRows)
            out << QString("the message log shows %1 rows").arg(rows);
    }
    return out;
}

} // namespace windowfit
