#include "sidescrollarea.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>

// Watches the whole application, since the wheel and the focus it gives are decided per widget
// and a page may add controls at any time (the point table's block buttons): every widget is
// polished before it is first shown, and every wheel passes here on its way to a widget.
class SideScrollArea::WheelGuard : public QObject {
public:
    explicit WheelGuard(SideScrollArea *area) : QObject(area), area_(area) { qApp->installEventFilter(this); }
    ~WheelGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish) || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!area_->holds(w))
            return false;
        if (type == QEvent::Polish) {
            keepFocusFromWheel(w);
            return false;
        }
        if (!takesWheel(w) || w->hasFocus())
            return false;
        // Not taken: the application hands the wheel on to the parents, up to the area's
        // viewport, which scrolls.
        event->ignore();
        return true;
    }

private:
    SideScrollArea *area_;
};

SideScrollArea::SideScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    new WheelGuard(this);
}

bool SideScrollArea::takesWheel(const QWidget *w)
{
    if (qobject_cast<const QComboBox *>(w) != nullptr || qobject_cast<const QAbstractSpinBox *>(w) != nullptr
        || qobject_cast<const QTabBar *>(w) != nullptr)
        return true;
    return qobject_cast<const QAbstractSlider *>(w) != nullptr && qobject_cast<const QScrollBar *>(w) == nullptr;
}

void SideScrollArea::keepFocusFromWheel(QWidget *w)
{
    if (w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

bool SideScrollArea::holds(const QWidget *w) const
{
    // A popup (a combo box's list) is a window of its own: it keeps its wheel.
    return widget() != nullptr && widget()->isAncestorOf(w) && w->window() == window();
}

void SideScrollArea::followCurrentPage(QStackedWidget *stack)
{
    for (const QMetaObject::Connection &c : followed_)
        disconnect(c);
    followed_.clear();
    stack_ = stack;
    ownPolicy_.clear();
    // A tab widget keeps its tabs in a stack of its own.
    follow(stack);
    for (QStackedWidget *inner : stack->findChildren<QStackedWidget *>())
        follow(inner);
    for (QWidget *w : stack->findChildren<QWidget *>())
        keepFocusFromWheel(w);
    pageShown(stack, stack->currentIndex());
}

void SideScrollArea::follow(QStackedWidget *stack)
{
    for (int i = 0; i < stack->count(); ++i)
        ownPolicy_.insert(stack->widget(i), stack->widget(i)->sizePolicy().verticalPolicy());
    followed_ << connect(stack, &QStackedWidget::currentChanged, this,
                         [this, stack](int index) { pageShown(stack, index); });
    if (stack != stack_)
        pageShown(stack, stack->currentIndex());
}

// A stack is as tall as its tallest page; a page whose vertical policy is "ignored" does not
// count. The pages not shown get that policy, the page shown its own again.
void SideScrollArea::pageShown(QStackedWidget *stack, int index)
{
    for (int i = 0; i < stack->count(); ++i) {
        QWidget *page = stack->widget(i);
        QSizePolicy p = page->sizePolicy();
        const auto own = ownPolicy_.constFind(page);
        if (own == ownPolicy_.constEnd())
            ownPolicy_.insert(page, p.verticalPolicy());
        p.setVerticalPolicy(i == index ? ownPolicy_.value(page) : QSizePolicy::Ignored);
        page->setSizePolicy(p);
    }
    // Another side page starts at its top; another tab stays where the user scrolled to.
    if (stack == stack_)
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
