// The main window on a site laptop's screen (1366 x 768, or 1920 x 1080 at 150 %: 1280 x 720
// logical pixels less the task bar and the title bar): in both languages, with every side
// button and frame shown, its minimum size stays within 1280 x 650; at that size and at the
// laptop's the message log is on screen, nothing is cut off at the window's edge, a side page
// scrolls up and down but never sideways, and the view toolbar shows every action. A wheel
// turned over the side pages scrolls them and changes no setting on its way; a tab scrolls only
// as far as it reaches; the point table's rows are in view; a window restored from maximised
// keeps the view usable.

#include "mainwindow.h"

#include "appsettings.h"
#include "dialog_alldata.h"
#include "laswriter.h"
#include "mainwindowaccess.h"
#include "modalrecorder.h"
#include "page_raxo_e.h"
#include "realwheel.h"
#include "testsupport.h"
#include "widgettexts.h"
#include "windowfit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QMap>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QSize kLeast(1280, 650);
// The window on the laptops' screens: 1366 x 768 and 1280 x 720 less the task bar and the title bar.
const QSize kLaptop(1366, 740);
const QSize kLaptop150(1280, 650);

// Lets the layouts settle: a page shown or a tab changed asks its parents for another size, each
// in an event of its own.
void settle()
{
    for (int i = 0; i < 4; ++i)
        testsupport::drain_events();
}

// Controls that take a wheel turned over them as a change: combo boxes, spin boxes, sliders
// (not scroll bars) and tab bars.
bool wheelControl(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) != nullptr || qobject_cast<const QAbstractSpinBox *>(w) != nullptr
           || qobject_cast<const QTabBar *>(w) != nullptr
           || (qobject_cast<const QAbstractSlider *>(w) != nullptr && qobject_cast<const QScrollBar *>(w) == nullptr);
}

// The object names from `root` down to `w`.
QString pathOf(const QWidget *w, const QWidget *root)
{
    QStringList names;
    for (const QWidget *p = w; p != nullptr && p != root; p = p->parentWidget())
        names.prepend(p->objectName().isEmpty() ? QString(p->metaObject()->className()) : p->objectName());
    return names.join('/');
}

// What the side pages show of their settings: each combo box's choice, spin box's text,
// slider's value and tab widget's tab.
QMap<QString, QString> shownSettings(const QWidget *side)
{
    QMap<QString, QString> out;
    for (const QWidget *c : side->findChildren<QWidget *>()) {
        QString value;
        if (const auto *combo = qobject_cast<const QComboBox *>(c))
            value = QString("%1 \"%2\"").arg(combo->currentIndex()).arg(combo->currentText());
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(c))
            value = spin->text();
        else if (const auto *slider = qobject_cast<const QAbstractSlider *>(c))
            value = qobject_cast<const QScrollBar *>(c) == nullptr ? QString::number(slider->value()) : QString();
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(c))
            value = QString("tab %1").arg(tabs->currentIndex());
        if (value.isEmpty())
            continue;
        QString key = pathOf(c, side);
        while (out.contains(key))
            key += '+';
        out.insert(key, value);
    }
    return out;
}

// Every signal by which the side pages (and the widgets on them: the zone editor) ask the window
// or a device for something: the pages' "sig_" signals.
class PageSignals {
public:
    explicit PageSignals(QWidget *side)
    {
        for (QObject *o : side->findChildren<QObject *>()) {
            const QMetaObject *mo = o->metaObject();
            for (int i = 0; i < mo->methodCount(); ++i) {
                const QMetaMethod m = mo->method(i);
                // A signal with a default argument has a clone without it: one emission, one count.
                if (m.methodType() != QMetaMethod::Signal || !m.name().startsWith("sig_")
                    || (m.attributes() & QMetaMethod::Cloned) != 0)
                    continue;
                spies_.push_back(std::make_unique<QSignalSpy>(o, QByteArray("2") + m.methodSignature()));
                names_ << QString("%1.%2").arg(o->objectName(), QString::fromLatin1(m.name()));
            }
        }
    }
    // What was sent since the last call, each signal with its arguments (a frame in hex).
    QStringList taken()
    {
        QStringList out;
        for (size_t i = 0; i < spies_.size(); ++i) {
            for (const QList<QVariant> &args : *spies_[i]) {
                QStringList shown;
                for (const QVariant &v : args)
                    shown << (v.type() == QVariant::ByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                              : v.toString());
                out << QString("%1(%2)").arg(names_[int(i)], shown.join(", "));
            }
            spies_[i]->clear();
        }
        return out;
    }
    size_t count() const { return spies_.size(); }

private:
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
    QStringList names_;
};

// The window in a language, with the program's font for it; both are undone afterwards.
class LayoutTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        load_test_settings();
        font_ = QApplication::font();
        translation_ = std::make_unique<testsupport::ScopedTranslation>(GetParam());
        ASSERT_TRUE(translation_->loaded());
        QApplication::setFont(QFont("Arial", QString(GetParam()) == "English" ? 8 : 10));
        w_ = std::make_unique<MainWindow>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    }
    void TearDown() override
    {
        w_.reset();
        translation_.reset();
        QApplication::setFont(font_);
    }

    // Every side button and both button frames, as the sessions of all models together would
    // show them, the Raxo page as a Raxo-S has it (its IO groups shown).
    void showEverySideButton()
    {
        w_->findChild<QFrame *>("frame_view")->show();
        w_->findChild<QFrame *>("frame_func")->show();
        for (QAbstractButton *b : w_->propertyGroup()->buttons())
            b->show();
        w_->findChild<Page_Raxo_E *>("page_raxo_e")->setLidarType(LIDAR_RAXO_S);
        QApplication::processEvents();
    }

    QSize least() const { return w_->minimumSizeHint().expandedTo(w_->minimumSize()); }

    // Lays the window out at `size` as a maximised window would be.
    void lay(const QSize &size)
    {
        ASSERT_TRUE(windowfit::resize(*w_, size));
        testsupport::drain_events();
    }

    QStringList faults() { return windowfit::faults(*w_); }

    // For a look by eye: the build folder's screenshots/<name>_<language>.png.
    void shoot(const QString &name)
    {
        const QString dir = QString::fromStdString(testsupport::binary_dir()) + "/screenshots";
        QDir().mkpath(dir);
        w_->grab().save(QString("%1/%2_%3.png").arg(dir, name, GetParam()));
    }

    QStackedWidget *sideStack() { return w_->findChild<QStackedWidget *>("stackedWidget_2"); }
    QScrollArea *sideArea() { return w_->findChild<QScrollArea *>("scrollArea_side"); }
    // The tabs of side page `page` that can be shown, or one pass (-1) for a page without tabs.
    std::vector<int> tabsOf(int page)
    {
        auto *tabs = sideStack()->widget(page)->findChild<QTabWidget *>();
        if (tabs == nullptr)
            return {-1};
        std::vector<int> out;
        for (int t = 0; t < tabs->count(); ++t)
            if (tabs->isTabEnabled(t))
                out.push_back(t);
        return out;
    }
    // Shows side page `page` and its tab `tab` (-1: the page has none).
    void showSide(int page, int tab)
    {
        w_->switchProperty(page);
        if (tab >= 0)
            sideStack()->widget(page)->findChild<QTabWidget *>()->setCurrentIndex(tab);
        settle();
    }

    std::unique_ptr<MainWindow> w_;
    std::unique_ptr<testsupport::ScopedTranslation> translation_;
    testsupport::ModalRecorder modal_;
    QFont font_;
};

} // namespace

// At start and with every side button shown, whichever side page is in front.
TEST_P(LayoutTest, MinimumSizeFitsALaptop)
{
    const QSize atStart = least();
    EXPECT_LE(atStart.width(), kLeast.width()) << "at start";
    EXPECT_LE(atStart.height(), kLeast.height()) << "at start";
    showEverySideButton();
    auto *side = w_->findChild<QStackedWidget *>("stackedWidget_2");
    for (int page = 0; page < side->count(); ++page) {
        w_->switchProperty(page);
        QApplication::processEvents();
        const QSize all = least();
        EXPECT_LE(all.width(), kLeast.width()) << "side page " << page;
        EXPECT_LE(all.height(), kLeast.height()) << "side page " << page;
    }
    std::printf("%s: minimum %dx%d at start, %dx%d with every side button\n", GetParam(), atStart.width(),
                atStart.height(), least().width(), least().height());
}

// At the least size of the rule and at a laptop's, every side page in front in turn.
TEST_P(LayoutTest, NothingIsCutOffOnALaptop)
{
    showEverySideButton();
    auto *side = w_->findChild<QStackedWidget *>("stackedWidget_2");
    for (const QSize size : {kLeast, QSize(1366, 768)}) {
        for (int page = 0; page < side->count(); ++page) {
            w_->switchProperty(page);
            ASSERT_NO_FATAL_FAILURE(lay(size));
            EXPECT_EQ(w_->size(), size);
            EXPECT_EQ(faults(), QStringList()) << size.width() << "x" << size.height() << ", side page " << page;
            // For a look by eye: the build folder's screenshots/fit_<size>_<language>_<page>.png.
            const QString dir = QString::fromStdString(testsupport::binary_dir()) + "/screenshots";
            QDir().mkpath(dir);
            w_->grab().save(QString("%1/fit_%2x%3_%4_%5.png")
                                .arg(dir)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(GetParam())
                                .arg(page));
        }
    }
}

// A wheel turned over the side pages on its way down and up the page: over every combo box, spin
// box, slider and tab bar of every page and each of its tabs, a notch down and a notch up with
// the focus elsewhere change no setting the page shows, send nothing, give the control no focus,
// and scroll the page where it is taller than its area.
TEST_P(LayoutTest, WheelScrollsTheSidePagesAndChangesNoSetting)
{
    showEverySideButton();
    ASSERT_NO_FATAL_FAILURE(lay(kLaptop));
    QApplication::setActiveWindow(w_.get());
    QScrollBar *bar = sideArea()->verticalScrollBar();
    auto *elsewhere = w_->findChild<QListWidget *>("logList");
    PageSignals sent(sideStack());
    ASSERT_GE(sent.count(), 10u) << "the pages' signals";
    QStringList changed, sends, focused, unscrolled;
    int controls = 0;
    int scrolls = 0;
    for (int page = 0; page < sideStack()->count(); ++page) {
        for (const int tab : tabsOf(page)) {
            ASSERT_NO_FATAL_FAILURE(showSide(page, tab));
            const QString where = QString("page %1 tab %2: ").arg(page).arg(tab);
            for (QWidget *c : sideStack()->widget(page)->findChildren<QWidget *>()) {
                if (!wheelControl(c) || !c->isVisible() || !c->isEnabled())
                    continue;
                ++controls;
                const QString name = where + c->objectName();
                sideArea()->ensureWidgetVisible(c, 0, 0);
                settle();
                elsewhere->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); })) << name.toStdString();
                // The pointer stays where it is; the page moves under it.
                const QPoint at = c->mapTo(w_.get(), c->rect().center());
                for (const int notches : {-1, 1}) {
                    const QMap<QString, QString> before = shownSettings(sideStack());
                    const int from = bar->value();
                    realwheel::turn(*w_, at, notches);
                    settle();
                    const QMap<QString, QString> after = shownSettings(sideStack());
                    for (auto it = before.cbegin(); it != before.cend(); ++it)
                        if (after.value(it.key()) != it.value())
                            changed << QString("%1 (notch %2): %3 %4 -> %5")
                                           .arg(name)
                                           .arg(notches)
                                           .arg(it.key().section('/', -1), it.value(), after.value(it.key()));
                    for (const QString &s : sent.taken())
                        sends << name + ": " + s;
                    if (!elsewhere->hasFocus())
                        focused << name;
                    const bool room = notches < 0 ? from < bar->maximum() : from > 0;
                    if (room && bar->value() == from)
                        unscrolled << QString("%1 (notch %2) at %3 of %4")
                                          .arg(name)
                                          .arg(notches)
                                          .arg(from)
                                          .arg(bar->maximum());
                    else if (room)
                        ++scrolls;
                }
            }
        }
    }
    std::printf("%s: %d controls, %d notches scrolled a page\n", GetParam(), controls, scrolls);
    EXPECT_GE(controls, 21);
    EXPECT_TRUE(changed.isEmpty()) << "changed:\n" << changed.join('\n').toStdString();
    EXPECT_TRUE(sends.isEmpty()) << "sent:\n" << sends.join('\n').toStdString();
    EXPECT_TRUE(focused.isEmpty()) << "took the focus from the wheel:\n" << focused.join('\n').toStdString();
    EXPECT_TRUE(unscrolled.isEmpty()) << "the page did not scroll:\n" << unscrolled.join('\n').toStdString();
    EXPECT_GT(scrolls, 0) << "no page taller than its area";
}

// Clicked into, a control takes the wheel as any does: the box page's upload type sends its
// command to the box at each notch, a Raxo output its new value; the page stays where it is.
TEST_P(LayoutTest, AControlClickedIntoTakesTheWheel)
{
    showEverySideButton();
    ASSERT_NO_FATAL_FAILURE(lay(kLaptop));
    QApplication::setActiveWindow(w_.get());
    QScrollBar *bar = sideArea()->verticalScrollBar();
    struct Case {
        int page;
        int tab;
        const char *combo;
        const char *sends; // the command text a notch down sends, or null
    } cases[] = {{5, -1, "cb_upload_data_type", "LSPST:%1H"}, {1, 2, "cb_pnp1", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combo);
        ASSERT_NO_FATAL_FAILURE(showSide(c.page, c.tab));
        auto *combo = sideStack()->widget(c.page)->findChild<QComboBox *>(c.combo);
        ASSERT_NE(combo, nullptr);
        sideArea()->ensureWidgetVisible(combo, 0, 0);
        settle();
        PageSignals sent(sideStack());
        // The click opens the list; Escape closes it and leaves the focus in the combo box.
        auto *elsewhere = w_->findChild<QListWidget *>("logList");
        // The window active again after the last case's list closed (there is no window manager
        // to give it back).
        QApplication::setActiveWindow(w_.get());
        elsewhere->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }));
        QTest::mouseClick(combo, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }));
        const int index = combo->currentIndex();
        ASSERT_LT(index + 1, combo->count());
        const int from = bar->value();
        const QPoint at = combo->mapTo(w_.get(), combo->rect().center());
        realwheel::turn(*w_, at, -1);
        EXPECT_EQ(combo->currentIndex(), index + 1);
        const QStringList down = sent.taken();
        realwheel::turn(*w_, at, 1);
        EXPECT_EQ(combo->currentIndex(), index);
        const QStringList up = sent.taken();
        EXPECT_EQ(bar->value(), from) << "the page stays";
        if (c.sends == nullptr) {
            EXPECT_EQ(down, QStringList());
            EXPECT_EQ(up, QStringList());
            continue;
        }
        // The command goes out once; the page also switches its display to the type chosen.
        auto holds = [](const QStringList &taken, const QString &text) {
            const QString frame = QString::fromLatin1(text.toLatin1().toHex());
            return taken.filter("sig_sendcmd").size() == 1 && taken.filter("sig_sendcmd")[0].contains(frame);
        };
        EXPECT_TRUE(holds(down, QString(c.sends).arg(index + 1))) << down.join('\n').toStdString();
        EXPECT_TRUE(holds(up, QString(c.sends).arg(index))) << up.join('\n').toStdString();
    }
}

// A side page's tab is as tall as it asks to be, not as tall as the page's tallest tab: where
// the page scrolls, it scrolls as far as the tab shown reaches, and its end shows the tab's
// lowest control, not a band of empty space with the tab's controls spread apart or scrolled
// out of view above it.
TEST_P(LayoutTest, ATabScrollsNoFurtherThanItReaches)
{
    showEverySideButton();
    QWidget *port = sideArea()->viewport();
    QScrollBar *bar = sideArea()->verticalScrollBar();
    int scrolling = 0;
    for (const QSize size : {kLaptop, kLaptop150}) {
        ASSERT_NO_FATAL_FAILURE(lay(size));
        for (int page = 0; page < sideStack()->count(); ++page) {
            for (const int tab : tabsOf(page)) {
                if (tab < 0)
                    continue;
                ASSERT_NO_FATAL_FAILURE(showSide(page, tab));
                const std::string where = QString("%1x%2 page %3 tab %4")
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(page)
                                              .arg(tab)
                                              .toStdString();
                bar->setValue(bar->maximum());
                settle();
                QWidget *shown = sideStack()->widget(page)->findChild<QTabWidget *>()->currentWidget();
                int lowest = -1;
                for (QWidget *c : shown->findChildren<QWidget *>())
                    if (c->isVisible() && c->findChildren<QWidget *>().isEmpty())
                        lowest = std::max(lowest, c->mapTo(port, QPoint(0, c->height())).y());
                ASSERT_GE(lowest, 0) << where;
                EXPECT_LE(lowest, port->height()) << where << ": the tab's lowest control is out of view";
                shoot(QString("tab_end_%1x%2_%3_%4").arg(size.width()).arg(size.height()).arg(page).arg(tab));
                if (bar->maximum() == 0)
                    continue;
                ++scrolling;
                const int asks = shown->hasHeightForWidth() ? shown->heightForWidth(shown->width())
                                                            : shown->sizeHint().height();
                // The style's frame around the tabs rounds the tab widget's height up by a pixel or two.
                EXPECT_LE(shown->height(), asks + 3) << where << ": the tab is stretched";
            }
        }
    }
    EXPECT_GT(scrolling, 0) << "no tab taller than its area";
}

// The point table with a frame in it, thirty block buttons above it: on a laptop's screen its
// header and five rows are in view as its page is shown, without a scroll by the user, whether
// the frame came before the page was shown or while it is.
TEST_P(LayoutTest, PointTableShowsFiveRows)
{
    showEverySideButton();
    auto *table = sideStack()->findChild<Dialog_AllData *>("page_spandata");
    auto *view = table->findChild<QTableView *>("tableView");
    QWidget *port = sideArea()->viewport();
    auto inView = [&](const QWidget *part, QRect r) {
        r.moveTopLeft(part->mapTo(port, r.topLeft()));
        return port->rect().contains(r);
    };
    auto fiveRowsInView = [&] {
        if (view->model()->rowCount() < 5 || !inView(view->horizontalHeader(), view->horizontalHeader()->rect()))
            return false;
        for (int r = 0; r < 5; ++r) {
            const QRect row = view->visualRect(view->model()->index(r, 0));
            if (!view->viewport()->rect().contains(row) || !inView(view->viewport(), row))
                return false;
        }
        return true;
    };
    const std::vector<UserPointData> frame(5000);
    for (const QSize size : {kLaptop, kLaptop150, QSize(1366, 768)}) {
        ASSERT_NO_FATAL_FAILURE(lay(size));
        for (const bool frameFirst : {true, false}) {
            const QString where = QString("%1x%2, %3")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(frameFirst ? "the frame before the page"
                                                      : "the frame while the page is shown");
            w_->switchProperty(0);
            table->clearData();
            settle();
            if (frameFirst)
                table->setData(frame, true);
            w_->switchProperty(3);
            if (!frameFirst) {
                settle();
                table->setData(frame, true);
            }
            // The block buttons show up in a turn of the event loop after they are made.
            auto blocks = [&] {
                int shown = 0;
                for (const QPushButton *b : table->findChildren<QPushButton *>())
                    shown += b->objectName().isEmpty() && b->isVisible() ? 1 : 0;
                return shown;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return blocks() == 30 && fiveRowsInView(); })) << where.toStdString();
            EXPECT_EQ(blocks(), 30) << where.toStdString();
            if (frameFirst)
                shoot(QString("points_%1x%2").arg(size.width()).arg(size.height()));
        }
    }
}

// Restored from maximised (a double click on the title bar), the window comes back centred on
// its screen at about three quarters of it, the view beside the side pages wide enough to use,
// not a strip; on the laptops' screens (less a task bar) as on this one.
TEST_P(LayoutTest, ARestoredWindowKeepsTheViewUsable)
{
    MainWindowTestAccess a(*w_);
    const QRect room = w_->screen()->availableGeometry();
    EXPECT_EQ(w_->normalGeometry(), a.restoredGeometry(room));
    // The window as a user restores it.
    w_->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w_->geometry() == a.restoredGeometry(room); }))
        << w_->geometry().width() << "x" << w_->geometry().height();
    showEverySideButton();
    auto *view = w_->findChild<QStackedWidget *>("stackedWidget");
    for (const QRect available : {room, QRect(0, 0, 1366, 728), QRect(0, 0, 1280, 680)}) {
        const QString where = QString("%1x%2").arg(available.width()).arg(available.height());
        const QRect r = a.restoredGeometry(available);
        EXPECT_TRUE(available.contains(r)) << where.toStdString();
        EXPECT_LE(std::abs(r.center().x() - available.center().x()), 1) << where.toStdString();
        EXPECT_LE(std::abs(r.center().y() - available.center().y()), 1) << where.toStdString();
        EXPECT_GE(r.width(), available.width() * 3 / 4) << where.toStdString();
        EXPECT_LT(r.width(), available.width()) << where.toStdString() << ": a restored window is not maximised";
        ASSERT_NO_FATAL_FAILURE(lay(r.size()));
        std::printf("%s restored on %s: %dx%d, view %d px\n", GetParam(), qPrintable(where), r.width(), r.height(),
                    view->width());
        EXPECT_GE(view->width(), 300) << where.toStdString();
        EXPECT_EQ(faults(), QStringList()) << where.toStdString();
        shoot("restored_" + where);
    }
}

// The first file played in a fresh window brings the property row ("Points data", "Parse data")
// above the side pages: the 3D view keeps its size as the row appears, and the window keeps its
// own, in the window as it starts and on the laptops' screens. A view resized would be drawn
// again whole while the worker reads the file.
TEST_P(LayoutTest, TheFirstFileKeepsTheViewsSize)
{
    const std::string file = testsupport::make_temp_subdir("first_file") + "/cloud.las";
    PointFrame points(500);
    for (size_t i = 0; i < points.size(); ++i)
        points[i].x = float(i) * 0.01f;
    ASSERT_TRUE(LasWriter().write(file.c_str(), points));
    struct Resizes : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Resize ? 1 : 0;
            return false;
        }
    };
    const auto sizeText = [](const QSize &s) { return QString("%1x%2").arg(s.width()).arg(s.height()).toStdString(); };
    // An empty size: the window as it starts.
    for (const QSize size : {QSize(), kLaptop150, kLaptop}) {
        const std::string where = size.isEmpty() ? std::string("as started") : sizeText(size);
        if (!size.isEmpty()) {
            // The first file of a fresh window each time.
            w_.reset();
            w_ = std::make_unique<MainWindow>();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
            ASSERT_NO_FATAL_FAILURE(lay(size));
        }
        settle();
        MainWindowTestAccess a(*w_);
        auto *view = w_->findChild<QVTKOpenGLNativeWidget *>("openGLWidget");
        auto *row = w_->findChild<QFrame *>("frame_func");
        ASSERT_FALSE(row->isVisible()) << where;
        const QSize viewBefore = view->size();
        const QSize windowBefore = w_->size();
        Resizes resizes;
        view->installEventFilter(&resizes);
        modal_.chooserAnswers.push_back(QString::fromStdString(file));
        w_->findChild<QAction *>("actionPlayBack")->trigger();
        ASSERT_TRUE(
            testsupport::wait_until([&] { return a.cacheProgress() == 100.0f && a.playbackRequestsLeft() == 0; },
                                    30000))
            << where;
        settle();
        view->removeEventFilter(&resizes);
        EXPECT_TRUE(row->isVisible()) << where;
        EXPECT_TRUE(w_->propertyGroup()->button(3)->isVisible()) << where;
        EXPECT_TRUE(w_->propertyGroup()->button(4)->isVisible()) << where;
        EXPECT_EQ(sizeText(view->size()), sizeText(viewBefore)) << where;
        EXPECT_EQ(resizes.count, 0) << where;
        EXPECT_EQ(sizeText(w_->size()), sizeText(windowBefore)) << where;
        EXPECT_EQ(faults(), QStringList()) << where;
        shoot(QString::fromStdString("first_file_" + where));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutTest, ::testing::Values("English", "Chinese"));
