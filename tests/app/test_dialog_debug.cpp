// The debug view: grid images built from debug grids written here, and the per-frame statistics
// with their multi-frame folds.

#include "analysistesthelpers.h"
#include "dialog_debug.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QStackedWidget>

using namespace analysistest;

namespace {

// Tests for Dialog_Debug that build grid records byte by byte with makeGrid and setCell, pass them
// to showImage, and read the drawn pixmaps back through shown by label object name. The pixel
// checks pin down where each grid cell lands in the image: rows grow upward, columns run right to
// left, and each cell fills a 2 by 2 block. withX produces FeaturePoints that differ only in x, so
// the statistics test can follow the running min, max, mean and sd across calls to showStatistics
// and a clearStatistics reset.
constexpr int kCells = 54000;

// A grid record: count, then every cell c with intensity (c * 7) & 0xFFFF and valid byte c % 251.
QByteArray makeGrid(int count)
{
    // Layout used here: a little-endian count at bytes 0-1, then kCells little-endian 16-bit
    // intensities from byte 2, then one valid byte per cell from byte 108002, which is 2 + 2 *
    // 54000.
    QByteArray g(Dialog_Debug::kGridBytes, '\0');
    auto *b = reinterpret_cast<uchar *>(g.data());
    b[0] = uchar(count & 0xFF);
    b[1] = uchar(count >> 8);
    // Every cell is filled whatever count says, so the number of rows drawn depends only on how
    // the dialog reads count.
    for (int c = 0; c < kCells; ++c) {
        const int v = (c * 7) & 0xFFFF;
        b[2 + 2 * c] = uchar(v & 0xFF);
        b[3 + 2 * c] = uchar(v >> 8);
        b[108002 + c] = uchar(c % 251);
    }
    return g;
}

void setCell(QByteArray &g, int row, int col, uint16_t intensity, uint8_t valid)
{
    auto *b = reinterpret_cast<uchar *>(g.data());
    // Cells are row-major with 360 columns per row, so 54000 cells make 150 rows.
    const int c = row * 360 + col;
    b[2 + 2 * c] = uchar(intensity & 0xFF);
    b[3 + 2 * c] = uchar(intensity >> 8);
    b[108002 + c] = valid;
}

QImage shown(const Dialog_Debug &d, const char *label)
{
    // Gives a null image when the label is missing or holds no pixmap, which is how the tests
    // detect that nothing was drawn.
    const QLabel *l = d.findChild<QLabel *>(label);
    const QPixmap *pm = l ? l->pixmap() : nullptr;
    return pm ? pm->toImage() : QImage();
}

FeaturePoints withX(float min, float max, float mean, float sd, int count)
{
    FeaturePoints f;
    f.x = {min, max, mean, sd, count};
    // y, z and intensity stay fixed so only the x labels change between frames; intensity spans 3
    // to 300, which shows up as a conf difference of 297.
    f.y = {0, 1, 0.5f, 0.5f, count};
    f.z = {-1, -1, -1, 0, count};
    f.intensity = {3, 300, 100, 10, count};
    return f;
}

} // namespace

TEST(DebugView, StartsHiddenOnTheStatisticsPage)
{
    Dialog_Debug d;
    EXPECT_EQ(d.objectName(), "Dialog_Debug");
    EXPECT_EQ(d.size(), QSize(427, 530));
    EXPECT_TRUE(d.isHidden());
    EXPECT_FALSE(d.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto *stack = d.findChild<QStackedWidget *>("stackedWidget");
    ASSERT_NE(stack, nullptr);
    // The dialog opens on page 1, and setCurrentPage switches the stacked widget directly.
    EXPECT_EQ(stack->currentIndex(), 1);
    d.setCurrentPage(0);
    EXPECT_EQ(stack->currentIndex(), 0);
    for (const char *l : {"lb_select_num", "lb_numx", "lb_testnum", "lb_minconf2", "lb_diffz2"})
        EXPECT_EQ(labelText(&d, l), "xxx") << l;
}

TEST(DebugView, GridImages)
{
    struct Case {
        int count;
        int rows;
    } cases[] = {{54000, 150}, {27000, 75}, {3700, 10}, {359, 0}, {65535, 150}};
    for (const Case &c : cases) {
        Dialog_Debug d;
        QByteArray g = makeGrid(c.count);
        if (c.rows > 0) {
            setCell(g, 0, 0, 0x1234, 200); // above 255: only the low byte shows
            setCell(g, c.rows - 1, 359, 77, 9);
        }
        d.showImage(g);
        const QImage valid = shown(d, "lb_validnum");
        const QImage inten = shown(d, "lb_intensity");
        if (c.rows == 0) {
            EXPECT_TRUE(valid.isNull()) << c.count;
            continue;
        }
        // Width is 360 columns times 2, and height is twice the row count.
        ASSERT_EQ(valid.size(), QSize(720, 2 * c.rows)) << c.count;
        ASSERT_EQ(inten.size(), QSize(720, 2 * c.rows)) << c.count;
        // Row 0, column 0 at the bottom right, twice as large in both directions.
        for (int dx : {0, 1})
            for (int dy : {0, 1}) {
                // Cell (0,0) lands at x 718-719 in the bottom two image rows, so every pixel of
                // its block checks both flips.
                EXPECT_EQ(qGray(valid.pixel(718 + dx, 2 * c.rows - 2 + dy)), 200) << c.count;
                EXPECT_EQ(qGray(inten.pixel(718 + dx, 2 * c.rows - 2 + dy)), 0x34) << c.count;
            }
        // The last row's last column at the top left.
        EXPECT_EQ(qGray(valid.pixel(0, 0)), 9) << c.count;
        EXPECT_EQ(qGray(inten.pixel(1, 1)), 77) << c.count;
        // Any other cell: row i, column k at image x = 2 (359 - k), y = 2 (rows - 1 - i).
        const int i = c.rows / 2, k = 100, cell = i * 360 + k;
        // With 150 rows, i = 75 and cell 27100: the valid byte 27100 % 251 = 243 is at x 518, y
        // 148, and the intensity low byte 4 is sampled at x 519 of the same block.
        EXPECT_EQ(qGray(valid.pixel(2 * (359 - k), 2 * (c.rows - 1 - i))), cell % 251) << c.count;
        EXPECT_EQ(qGray(inten.pixel(2 * (359 - k) + 1, 2 * (c.rows - 1 - i))), (cell * 7) & 0xFF) << c.count;
        EXPECT_TRUE(d.findChild<QLabel *>("lb_validnum")->hasScaledContents());
    }
}

TEST(DebugView, ShortGridIsRefused)
{
    Dialog_Debug d;
    // A 100-byte buffer and a record one byte short of kGridBytes are both rejected without
    // drawing.
    d.showImage(QByteArray(100, '\x40'));
    d.showImage(makeGrid(54000).left(Dialog_Debug::kGridBytes - 1));
    EXPECT_TRUE(shown(d, "lb_validnum").isNull());
    // With no pixmap set, the label keeps its text.
    EXPECT_EQ(labelText(&d, "lb_validnum"), "1");

    // A refused grid leaves the last image in place.
    d.showImage(makeGrid(27000));
    // An empty buffer is refused as well, so the 720 by 150 image from the 75-row grid stays.
    d.showImage(QByteArray());
    EXPECT_EQ(shown(d, "lb_intensity").size(), QSize(720, 150));
}

TEST(DebugView, StatisticsAndFolds)
{
    Dialog_Debug d;
    d.showStatistics(40, withX(1, 5, 1, 0.25f, 38));
    EXPECT_EQ(labelText(&d, "lb_select_num"), "40");
    EXPECT_EQ(labelText(&d, "lb_minx"), "1");
    EXPECT_EQ(labelText(&d, "lb_maxx"), "5");
    EXPECT_EQ(labelText(&d, "lb_diffx"), "4");
    EXPECT_EQ(labelText(&d, "lb_avex"), "1");
    EXPECT_EQ(labelText(&d, "lb_sdx"), "0.25");
    EXPECT_EQ(labelText(&d, "lb_numx"), "38");
    // The conf difference is the intensity max minus its min, 300 - 3.
    EXPECT_EQ(labelText(&d, "lb_diffconf"), "297");
    // "xxx" is not a number: the first frame takes its own values.
    EXPECT_EQ(labelText(&d, "lb_minx2"), "1");
    EXPECT_EQ(labelText(&d, "lb_sdx2"), "0.25");
    EXPECT_EQ(labelText(&d, "lb_diffx2"), "4");
    EXPECT_EQ(labelText(&d, "lb_testnum"), "1");

    d.showStatistics(41, withX(-2, 4, 2, 0.5f, 41));
    d.showStatistics(42, withX(0.5f, 7, 3, 0.75f, 42));
    // Folded over three frames: min -2, max 7 so diff 9, mean of means (1+2+3)/3 = 2, mean of sds
    // (0.25+0.5+0.75)/3 = 0.5; testnum counts the frames.
    EXPECT_EQ(labelText(&d, "lb_minx2"), "-2");
    EXPECT_EQ(labelText(&d, "lb_maxx2"), "7");
    EXPECT_EQ(labelText(&d, "lb_diffx2"), "9");
    EXPECT_EQ(labelText(&d, "lb_avex2"), "2");
    EXPECT_EQ(labelText(&d, "lb_sdx2"), "0.5");
    EXPECT_EQ(labelText(&d, "lb_testnum"), "3");
    // Count labels show only the current frame.
    EXPECT_EQ(labelText(&d, "lb_numz"), "42");

    d.clearStatistics();
    for (const char *a : {"x", "y", "z", "conf"})
        for (const char *v : {"min", "max", "ave", "sd"})
            EXPECT_EQ(labelText(&d, (QString("lb_%1%2").arg(v, a) + "2").toLatin1()), "") << v << a;
    // clearStatistics blanks only the folded min, max, ave and sd labels; the folded diff, the
    // counter and the per-frame labels keep their values.
    EXPECT_EQ(labelText(&d, "lb_diffx2"), "9");
    EXPECT_EQ(labelText(&d, "lb_testnum"), "3");
    EXPECT_EQ(labelText(&d, "lb_minx"), "0.5");

    // The blank labels are not numbers, so this frame restarts the fold from its own values and
    // the counter drops back to 1.
    d.showStatistics(7, withX(10, 11, 10.5f, 0.5f, 7));
    EXPECT_EQ(labelText(&d, "lb_avex2"), "10.5");
    EXPECT_EQ(labelText(&d, "lb_diffx2"), "1");
    EXPECT_EQ(labelText(&d, "lb_testnum"), "1");
}
