// The main window on a site laptop's screen (1366 x 768, or 1920 x 1080 at 150 %: 1280 x 720
// logical pixels less the task bar and the title bar): in both languages, with every side
// button and frame shown, its minimum size stays within 1280 x 650; at that size and at the
// laptop's the message log is on screen, nothing is cut off at the window's edge, a side page
// scrolls up and down but never sideways, and the view toolbar shows every action.

#include "mainwindow.h"

#include "appsettings.h"
#include "mainwindowaccess.h"
#include "modalrecorder.h"
#include "page_raxo_e.h"
#include "testsupport.h"
#include "widgettexts.h"
#include "windowfit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

const QSize kLeast(1280, 650);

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
            EXPECT_EQ(faults(), QStringList())
                << size.width() << "x" << size.height() << ", side page " << page;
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

INSTANTIATE_TEST_SUITE_P(Languages, LayoutTest, ::testing::Values("English", "Chinese"));
