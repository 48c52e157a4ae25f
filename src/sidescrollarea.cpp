#include "sidescrollarea.h"

#include <QEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>

SideScrollArea::SideScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void SideScrollArea::followCurrentPage(QStackedWidget *stack)
{
    stack_ = stack;
    ownPolicy_.clear();
    for (int i = 0; i < stack->count(); ++i)
        ownPolicy_.insert(stack->widget(i), stack->widget(i)->sizePolicy().verticalPolicy());
    connect(stack, &QStackedWidget::currentChanged, this, &SideScrollArea::pageShown, Qt::UniqueConnection);
    pageShown(stack->currentIndex());
}

// A stack is as tall as its tallest page; a page whose vertical policy is "ignored" does not
// count. The pages not shown get that policy, the page shown its own again.
void SideScrollArea::pageShown(int index)
{
    if (stack_ == nullptr)
        return;
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget *page = stack_->widget(i);
        QSizePolicy p = page->sizePolicy();
        const auto own = ownPolicy_.constFind(page);
        if (own == ownPolicy_.constEnd())
            ownPolicy_.insert(page, p.verticalPolicy());
        p.setVerticalPolicy(i == index ? ownPolicy_.value(page) : QSizePolicy::Ignored);
        page->setSizePolicy(p);
    }
    // Back to the top of the page now shown.
    verticalScrollBar()->setValue(0);
    updateGeometry();
}

int SideScrollArea::besideWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) + 2 * frameWidth();
}

QSize SideScrollArea::sizeHint() const
{
    if (widget() == nullptr)
        return QScrollArea::sizeHint();
    const QSize w = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return QSize(w.width() + besideWidth(), w.height() + 2 * frameWidth());
}

QSize SideScrollArea::minimumSizeHint() const
{
    const QSize least = QScrollArea::minimumSizeHint();
    if (widget() == nullptr)
        return least;
    return QSize(widget()->minimumSizeHint().width() + besideWidth(), least.height());
}

bool SideScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The widget asks for another size (a page shown or hidden, its texts changed): so does
    // the area, in the window's layout.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
