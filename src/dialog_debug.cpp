/*
 * Fills the two pages of the debug view. showImage decodes one raw grid record into a valid-points
 * image and an intensity image. showStatistics writes one frame's x, y, z and intensity statistics
 * into the current-frame labels and folds them into the multi-frame labels, using testCount as the
 * number of frames already folded. clearStatistics resets that count and the multi-frame labels,
 * so the next frame starts a new run.
 */
#include "dialog_debug.h"

#include "tracelog.h"
#include "ui_dialog_debug.h"

#include <QImage>
#include <QPixmap>

Dialog_Debug::Dialog_Debug(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_Debug)
{
    ui->setupUi(this);
    // Both label sets are looked up once here, and every later update writes through these arrays.
    currentLabels = stat_labels(this, "");
    multiLabels = stat_labels(this, "2");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Closing the view must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

Dialog_Debug::~Dialog_Debug()
{
    delete ui;
}

void Dialog_Debug::setCurrentPage(int page)
{
    ui->stackedWidget->setCurrentIndex(page);
}

void Dialog_Debug::showImage(QByteArray grid)
{
    if (grid.size() < kGridBytes) {
        QV_TRACE() << "debug grid refused, bytes:" << grid.size();
        return;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(grid.constData());
    // The count is a little-endian u16, and whole rows of 360 cells are taken from it. For
    // example, 54000 gives 150 rows, while 359 gives 0 rows and so two empty images.
    const int count = bytes[0] | (bytes[1] << 8);
    int rows = count / kGridColumns;
    if (rows > kGridRows) {
        QV_TRACE() << "debug grid count" << count << "cut to" << kGridRows << "rows";
        rows = kGridRows;
    }

    QImage valid(kGridColumns, rows, QImage::Format_Grayscale8);
    QImage intensity(kGridColumns, rows, QImage::Format_Grayscale8);
    for (int i = 0; i < rows; ++i) {
        // Writing row i to line rows-1-i puts the first grid row at the bottom. Combined with the
        // mirrored cell index, i = 0, j = 0 reads cell 359 into the bottom-left pixel.
        uchar *validLine = valid.scanLine(rows - 1 - i);
        uchar *intensityLine = intensity.scanLine(rows - 1 - i);
        for (int j = 0; j < kGridColumns; ++j) {
            const int cell = i * kGridColumns + (kGridColumns - 1 - j);
            validLine[j] = bytes[kValidOffset + cell];
            // Little-endian u16: the low byte comes first.
            intensityLine[j] = bytes[kIntensityOffset + 2 * cell];
        }
    }
    // Each cell becomes a 2 x 2 block, and FastTransformation keeps the blocks sharp instead of
    // blending them.
    const QSize shown(2 * kGridColumns, 2 * rows);
    ui->lb_validnum->setPixmap(QPixmap::fromImage(valid.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    ui->lb_intensity->setPixmap(
        QPixmap::fromImage(intensity.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    ui->lb_validnum->setScaledContents(true);
    ui->lb_intensity->setScaledContents(true);
}

void Dialog_Debug::showStatistics(int count, FeaturePoints stats, const PointShift &shift, const DecimalStats *exact)
{
    ui->lb_select_num->setText(QString::number(count));
    const FloatStats series[4] = {stats.x, stats.y, stats.z, stats.intensity};
    QLabel *const counts[4] = {ui->lb_numx, ui->lb_numy, ui->lb_numz, ui->lb_numconf};
    for (int a = 0; a < 4; ++a) {
        const StatOffset offset = stat_offset(shift, a);
        // The exact values only cover x, y and z, so intensity always comes from the float
        // statistics.
        const bool fromFile = exact != nullptr && a < 3;
        if (fromFile && exact[a].count > 0) {
            show_decimal_stats(currentLabels[a], exact[a], offset.decimals);
            counts[a]->setText(QString::number(qulonglong(exact[a].count)));
        } else {
            show_float_stats(currentLabels[a], series[a], offset);
            counts[a]->setText(QString::number(series[a].count));
        }
        fold_stat_label(currentLabels[a].min, multiLabels[a].min, FoldMin, testCount, offset);
        fold_stat_label(currentLabels[a].max, multiLabels[a].max, FoldMax, testCount, offset);
        fold_stat_label(currentLabels[a].ave, multiLabels[a].ave, FoldMean, testCount, offset);
        // A shift moves positions but not their spread, so the floats' standard deviation is
        // folded with an empty StatOffset. The file's values keep the offset.
        fold_stat_label(currentLabels[a].sd, multiLabels[a].sd, FoldMean, testCount, fromFile ? offset : StatOffset());
        show_label_range(multiLabels[a], offset);
    }
    // The increment comes after folding, so the folds see how many frames came before this one: 0
    // on the first frame.
    ++testCount;
    ui->lb_testnum->setText(QString::number(testCount));
}

void Dialog_Debug::clearStatistics()
{
    testCount = 0;
    for (const StatLabels &labels : multiLabels)
        clear_multi_labels(labels);
}
