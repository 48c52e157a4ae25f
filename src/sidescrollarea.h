#pragma once
// The main window's side area: the side stack's pages scrolled up and down where the window is
// lower than the page, so that a tall page never makes the window taller than a laptop's screen.
//
// The area asks for the width of its widget with a vertical scroll bar beside it, so a page that
// scrolls never has to scroll sideways as well. Of a stack of pages only the page shown counts
// for the height, and so of the tabs of a tab widget on a page: a short page (the point table)
// or tab is not stretched to the tallest one and scrolled as a whole.
//
// The wheel is how a user scrolls the pages, and on its way down it passes over the pages'
// combo boxes, spin boxes and sliders, each of which would take it as a change of a device
// setting. A control the user has not clicked into (that has no focus) leaves the wheel to the
// page, which scrolls; once clicked into, it takes the wheel as ever. The wheel alone gives none
// of them the focus. This holds for every control on the pages, also for one added later.

#include <QHash>
#include <QScrollArea>
#include <QSizePolicy>
#include <QVector>

class QStackedWidget;

class SideScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SideScrollArea(QWidget *parent = nullptr);

    // The height of `stack` (the widget of this area) follows its current page from now on, and
    // the height of every tab widget on its pages its current tab.
    void followCurrentPage(QStackedWidget *stack);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class WheelGuard;

    void follow(QStackedWidget *stack);
    void pageShown(QStackedWidget *stack, int index);
    int besideWidth() const;
    // `w` lies on one of the pages of this area, in the window itself (not in a popup).
    bool holds(const QWidget *w) const;
    // A control that would take a wheel turned over it: combo boxes, spin boxes, sliders (not
    // scroll bars) and tab bars.
    static bool takesWheel(const QWidget *w);
    // The wheel alone no longer gives `w` the focus.
    static void keepFocusFromWheel(QWidget *w);

    QStackedWidget *stack_ = nullptr;
    QVector<QMetaObject::Connection> followed_;
    // The vertical policy each page (and each tab) has of its own, given back while it is shown.
    QHash<QWidget *, QSizePolicy::Policy> ownPolicy_;
};
