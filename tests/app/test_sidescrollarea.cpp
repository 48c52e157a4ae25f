// The side area alone, with a tall page holding every kind of control that takes a wheel: a
// control the user has not clicked into leaves the wheel to the page, which scrolls, and the
// wheel gives it no focus; one clicked into takes the wheel; a control added after the area took
// its page does the same; a list on the page still scrolls itself; the scroll length follows
// the page and the tab shown.

#include "sidescrollarea.h"

#include "realwheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window with a line edit above the area (the focus "elsewhere") and the area below, its
// stack holding a tall page of controls and a short page.
struct Side {
    QWidget window;
    QLineEdit *elsewhere = new QLineEdit;
    SideScrollArea *area = new SideScrollArea;
    QStackedWidget *stack = new QStackedWidget;
    QWidget *page = new QWidget;
    QVBoxLayout *column = new QVBoxLayout(page);
    QComboBox *combo = new QComboBox;
    QSpinBox *spin = new QSpinBox;
    QDoubleSpinBox *fraction = new QDoubleSpinBox;
    QSlider *slider = new QSlider(Qt::Horizontal);
    QListWidget *list = new QListWidget;
    QTabWidget *tabs = new QTabWidget;

    Side()
    {
        combo->addItems({"a", "b", "c"});
        combo->setCurrentIndex(1);
        spin->setValue(5);
        fraction->setValue(5.0);
        slider->setRange(0, 10);
        slider->setValue(5);
        for (int i = 0; i < 50; ++i)
            list->addItem(QString("row %1").arg(i));
        list->setFixedHeight(80);
        // A tab as tall as what it holds, as the pages' tabs are.
        auto *tall = new QWidget;
        auto *label = new QLabel("tall");
        label->setMinimumHeight(400);
        (new QVBoxLayout(tall))->addWidget(label);
        tabs->addTab(tall, "tall");
        tabs->addTab(new QLabel("short"), "short");
        for (QWidget *w : std::initializer_list<QWidget *>{combo, spin, fraction, slider, list, tabs})
            column->addWidget(w);
        stack->addWidget(page);
        stack->addWidget(new QLabel("a short page"));
        area->setWidget(stack);
        area->followCurrentPage(stack);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(elsewhere);
        layout->addWidget(area);
        window.resize(300, 420);
    }

    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // No window manager activates it under Xvfb; the focus needs an active window.
        QApplication::setActiveWindow(&window);
        return true;
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    QScrollBar *bar() { return area->verticalScrollBar(); }
    // A notch at the middle of `w`, brought into view first.
    void notchOver(QWidget *w, int notches)
    {
        area->ensureWidgetVisible(w, 0, 0);
        settle();
        realwheel::turn(window, w->mapTo(&window, w->rect().center()), notches);
        settle();
    }
};

struct Control {
    const char *name;
    std::function<QWidget *(Side &)> widget;
    std::function<QString(Side &)> value;
};

std::vector<Control> controls()
{
    return {
        {"combo box", [](Side &s) { return s.combo; },
         [](Side &s) { return QString::number(s.combo->currentIndex()); }},
        {"spin box", [](Side &s) { return s.spin; }, [](Side &s) { return s.spin->text(); }},
        {"double spin box", [](Side &s) { return s.fraction; }, [](Side &s) { return s.fraction->text(); }},
        {"slider", [](Side &s) { return s.slider; }, [](Side &s) { return QString::number(s.slider->value()); }},
        {"tab bar", [](Side &s) { return s.tabs->tabBar(); },
         [](Side &s) { return QString::number(s.tabs->currentIndex()); }},
    };
}

} // namespace

TEST(SideScrollArea, ControlsNotClickedIntoLeaveTheWheelToThePage)
{
    Side s;
    ASSERT_TRUE(s.show());
    s.settle();
    ASSERT_GT(s.bar()->maximum(), 0) << "the page is taller than its area";
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        QWidget *w = c.widget(s);
        EXPECT_NE(w->focusPolicy(), Qt::WheelFocus);
        for (const int notches : {-1, 1}) {
            s.elsewhere->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return s.elsewhere->hasFocus(); }));
            s.area->ensureWidgetVisible(w, 0, 0);
            s.settle();
            const QString value = c.value(s);
            const int from = s.bar()->value();
            s.notchOver(w, notches);
            EXPECT_EQ(c.value(s), value);
            EXPECT_TRUE(s.elsewhere->hasFocus()) << "the wheel gave the focus away";
            if (notches < 0 ? from < s.bar()->maximum() : from > 0) {
                EXPECT_NE(s.bar()->value(), from) << "the page did not scroll";
            }
        }
    }
    // A list scrolls itself where it can.
    s.list->scrollToTop();
    const int page = s.bar()->value();
    s.notchOver(s.list, -1);
    EXPECT_GT(s.list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(s.bar()->value(), page);
}

TEST(SideScrollArea, AControlClickedIntoTakesTheWheel)
{
    Side s;
    ASSERT_TRUE(s.show());
    s.settle();
    for (const Control &c : controls()) {
        if (std::string(c.name) == "tab bar")
            continue; // a click on a tab never gives the tab bar the focus
        SCOPED_TRACE(c.name);
        QWidget *w = c.widget(s);
        s.area->ensureWidgetVisible(w, 0, 0);
        s.settle();
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }));
        const QString value = c.value(s);
        const int from = s.bar()->value();
        s.notchOver(w, -1);
        EXPECT_NE(c.value(s), value);
        s.notchOver(w, 1);
        EXPECT_EQ(c.value(s), value);
        EXPECT_EQ(s.bar()->value(), from) << "the page scrolled as well";
    }
}

TEST(SideScrollArea, AControlAddedLaterLeavesTheWheelToo)
{
    Side s;
    ASSERT_TRUE(s.show());
    auto *later = new QComboBox;
    later->addItems({"x", "y", "z"});
    later->setCurrentIndex(1);
    s.column->insertWidget(0, later);
    s.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->isVisible(); }));
    EXPECT_EQ(later->focusPolicy(), Qt::StrongFocus);
    s.elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.elsewhere->hasFocus(); }));
    const int from = s.bar()->value();
    s.notchOver(later, -1);
    EXPECT_EQ(later->currentIndex(), 1);
    EXPECT_TRUE(s.elsewhere->hasFocus());
    EXPECT_GT(s.bar()->value(), from);
}

// Only the page and the tab shown count for the height: a short page or tab does not scroll
// through the room of a tall one.
TEST(SideScrollArea, TheHeightFollowsThePageAndTheTabShown)
{
    Side s;
    ASSERT_TRUE(s.show());
    struct Step {
        int page;
        int tab;
        bool scrolls;
    } steps[] = {{0, 0, true}, {0, 1, false}, {1, 1, false}, {1, 0, false}, {0, 0, true}, {0, 1, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(std::to_string(step.page) + "/" + std::to_string(step.tab));
        s.stack->setCurrentIndex(step.page);
        s.tabs->setCurrentIndex(step.tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (s.bar()->maximum() > 0) == step.scrolls; }));
        s.settle();
        EXPECT_EQ(s.bar()->maximum() > 0, step.scrolls);
    }
}
