#pragma once
// The statistics rows that the analysis panel and the debug view show in label texts. The
// running multi-frame values live only in those texts: each new frame reads the previous value
// back, so every stage works on numbers rounded to six significant digits.

#include "decimalstats.h"
#include "floatstats.h"
#include "pointshift.h"

#include <QString>

#include <array>

class QLabel;
class QWidget;

// The five value labels of one axis: minimum, maximum, range, mean, standard deviation.
struct StatLabels {
    QLabel *min;
    QLabel *max;
    QLabel *diff;
    QLabel *ave;
    QLabel *sd;
};

// The x, y, z and intensity rows of a form whose value labels are named "lb_" + quantity
// ("min", "max", "diff", "ave", "sd") + axis ("x", "y", "z", "conf") + suffix ("" for the
// current frame, "2" for the multi-frame statistics).
std::array<StatLabels, 4> stat_labels(const QWidget *form, const char *suffix);

// How a current value folds into its multi-frame label.
enum StatFold { FoldMin = 0, FoldMax = 1, FoldMean = 2 };

// A float as every statistics label and limit edit writes it: 'g', six significant digits.
QString stat_text(float value);

// An axis of a file's points, or of points beside a shift (pointshift.h): its positions (minimum,
// maximum, mean, a limit) are shown with the offset added, in fixed notation to `decimals`
// digits (the file's resolution), and read back in double. Off (decimals -1): the axis is shown
// as every sensor's is.
struct StatOffset {
    double offset = 0.0;
    int decimals = -1;
    // A file's axis: its statistics are decimals of the file's values (show_decimal_stats), read
    // back and folded as such.
    bool exact = false;
    bool on() const { return decimals >= 0; }
};
// The offset of axis `axis` (0 x, 1 y, 2 z) of points with `shift`: off for a sensor's points
// and for the intensity (3); a file's own resolution, or a millimetre beside a shift without a
// file.
StatOffset stat_offset(const PointShift &shift, int axis);
// A position of the axis as its labels and limit edits write it.
QString stat_text(float local, const StatOffset &offset);
// The text of a position back to the points' own float (NaN when it is not a number).
float stat_local(const QString &text, const StatOffset &offset);
// A limit as the limit edits write it from a selection's minimum or maximum: at the same digits
// (from `exact`, the file's own value of that point, where there is one), but rounded outward
// where the nearest text would not take the value in again (a maximum angle of 75.905735
// written "75.9057" left its point out of the range it was taken from).
QString limit_text(float value, bool upper, const StatOffset &offset = {}, const QString &exact = QString());

// A label's text as a float, false in *ok when it is not a number (empty, "xxx").
float label_value(const QLabel *label, bool *ok = nullptr);

// Writes minimum, maximum, range (max - min in single precision), mean and deviation.
void show_float_stats(const StatLabels &labels, const FloatStats &stats, const StatOffset &offset = {});
// Writes a file's exact statistics of an axis: minimum, maximum and range to the file's `decimals`,
// mean and deviation to their own (one digit more).
void show_decimal_stats(const StatLabels &labels, const DecimalStats &stats, int decimals);

// Folds the current label's value into the multi-frame label: the smaller, the larger, or the
// running mean (n x old + new) / (n + 1) over n frames already folded. A multi-frame label that
// is not a number takes the current value.
// With an offset on, the labels are positions read and written in double to its digits; a file's
// (exact) are decimals of its values, read as the digits they show and folded exactly, the result
// written to the current label's digits.
void fold_stat_label(const QLabel *current, QLabel *multi, int mode, int n, const StatOffset &offset = {});

// Writes the multi-frame range as its maximum label's number minus its minimum label's number
// (a file's exactly, to the digits they show).
void show_label_range(const StatLabels &multi, const StatOffset &offset = {});

// Empties the minimum, maximum, mean and deviation labels; the range label keeps its text.
void clear_multi_labels(const StatLabels &multi);
