#pragma once
// The main window's side area: the side stack's pages scrolled up and down where the window is
// lower than the page, so that a tall page never makes the window taller than a laptop's screen.
//
// The area asks for the width of its widget with a vertical scroll bar beside it, so a page that
// scrolls never has to scroll sideways as well. Of a stack of pages only the page shown counts
// for the height: a short page (the point table) is not stretched to the tallest page and
// scrolled as a whole.

#include <QHash>
#include <QScrollArea>
#include <QSizePolicy>

class QStackedWidget;

class SideScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SideScrollArea(QWidget *parent = nullptr);

    // The height of `stack` (the widget of this area) follows its current page from now on.
    void followCurrentPage(QStackedWidget *stack);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageShown(int index);
    int besideWidth() const;

    QStackedWidget *stack_ = nullptr;
    // The vertical policy each page has of its own, given back while it is the page shown.
    QHash<QWidget *, QSizePolicy::Policy> ownPolicy_;
};
