/*
 * Shows per-axis statistics of point data in a form's labels and folds one frame's labels into the
 * labels of several frames. stat_labels finds the labels, and stat_offset picks how a position is
 * written: as a float with six significant digits, as local value plus offset in double with fixed
 * decimals, or, when the shift has a file, as exact decimals. Labels are later read back from
 * their text by fold_stat_label and show_label_range, so each call must get the same StatOffset
 * the labels were written with.
 */
#include "statlabels.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

// Rows are x, y, z and conf; each label is named "lb_" + quantity + axis + suffix, such as
// "lb_minx" followed by the suffix. A label that is not found is left null in the row.
std::array<StatLabels, 4> stat_labels(const QWidget *form, const char *suffix)
{
    std::array<StatLabels, 4> rows{};
    const char *axes[4] = {"x", "y", "z", "conf"};
    for (int a = 0; a < 4; ++a) {
        auto find = [&](const char *quantity) {
            return form->findChild<QLabel *>(QString("lb_%1%2%3").arg(quantity, axes[a], suffix));
        };
        rows[a] = {find("min"), find("max"), find("diff"), find("ave"), find("sd")};
    }
    return rows;
}

QString stat_text(float value)
{
    return QString::number(value, 'g', 6);
}

float label_value(const QLabel *label, bool *ok)
{
    return label->text().toFloat(ok);
}

StatOffset stat_offset(const PointShift &shift, int axis)
{
    StatOffset o;
    // The conf row (axis 3) and a zero shift without a file keep the default StatOffset.
    if ((shift.isZero() && shift.file == nullptr) || axis < 0 || axis > 2)
        return o;
    o.offset = axis == 0 ? shift.x : axis == 1 ? shift.y : shift.z;
    // Without a file, three decimals are written.
    o.decimals = shift.file != nullptr ? shift.file->axis[axis].decimals : 3;
    o.exact = shift.file != nullptr;
    return o;
}

QString stat_text(float local, const StatOffset &offset)
{
    if (!offset.on())
        return stat_text(local);
    // Summed in double so that the offset's digits are kept: a local 4.5f with offset 1694375 and
    // 3 decimals gives "1694379.500".
    return QString::number(double(local) + offset.offset, 'f', offset.decimals);
}

float stat_local(const QString &text, const StatOffset &offset)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return std::numeric_limits<float>::quiet_NaN();
    return float(v - offset.offset);
}

// Writes a limit that, read back, still takes the value in: at least the value for an upper limit,
// at most it for a lower one. An exact text, when given, is tried first.
QString limit_text(float value, bool upper, const StatOffset &offset, const QString &exact)
{
    QString text = exact.isEmpty() ? stat_text(value, offset) : exact;
    if (!std::isfinite(value))
        return text;
    // As the limits are read back (Dialog_ParseData::readLimits): a position with an offset in
    // double less the offset, anything else as a float.
    const auto takesIn = [&](const QString &t) {
        const float back = offset.on() ? stat_local(t, offset) : t.toFloat();
        return upper ? back >= value : back <= value;
    };
    // One step of the last digit shown outward is enough but where a float rounds twice; a
    // few are allowed before every digit of the value is written.
    for (int step = 0; step < 4 && !takesIn(text); ++step) {
        const double shown = text.toDouble();
        // One unit of the last digit shown: 10^-decimals with an offset; otherwise the sixth
        // significant digit, so 123.457 gives log10 about 2.09, floor 2, and a unit of 0.001.
        const double unit = offset.on() ? std::pow(10.0, -offset.decimals)
                                        : std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - 5);
        const double next = upper ? shown + unit : shown - unit;
        text = offset.on() ? QString::number(next, 'f', offset.decimals) : QString::number(next, 'g', 6);
    }
    if (!takesIn(text))
        text = offset.on() ? QString::number(double(value) + offset.offset, 'g', 17) : QString::number(value, 'g', 9);
    return text;
}

void show_float_stats(const StatLabels &labels, const FloatStats &stats, const StatOffset &offset)
{
    labels.min->setText(stat_text(stats.min, offset));
    labels.max->setText(stat_text(stats.max, offset));
    // A range or a spread has no offset: it cancels in a difference.
    labels.diff->setText(stat_text(stats.max - stats.min));
    labels.ave->setText(stat_text(stats.mean, offset));
    labels.sd->setText(stat_text(stats.stddev));
}

namespace {

// A label's decimal text ("1694379.4776544", "-0.013") as the decimal it shows, every digit.
bool label_decimal(const QLabel *label, DecimalValue *out)
{
    const QByteArray text = label->text().toLatin1();
    return decimal_from_text(std::string_view(text.constData(), size_t(text.size())), out);
}

QString decimal_label(const DecimalValue &v, int decimals)
{
    return QString::fromStdString(decimal_text(v, decimals));
}

// (n x old + now) / (n + 1) in units of `decimals`, rounded half away from zero; false where the
// digits are more than 128 bits hold.
bool running_mean(const DecimalValue &old, const DecimalValue &now, int n, int decimals, DecimalValue *out)
{
    DecimalValue a, b;
    if (!rescale_decimal(old, decimals, &a) || !rescale_decimal(now, decimals, &b))
        return false;
    const __int128 limit = pow10_128(36);
    if (a.units >= limit || a.units <= -limit || b.units >= limit || b.units <= -limit || n < 0 || n > 1000000)
        return false;
    // Exact: old x n + now stays below 2^127 for the digits and frames a panel sees.
    out->units = divide_rounded(a.units * n + b.units, n + 1);
    out->decimals = decimals;
    out->minus = false;
    return true;
}

} // namespace

void show_decimal_stats(const StatLabels &labels, const DecimalStats &stats, int decimals)
{
    labels.min->setText(decimal_label(stats.min, decimals));
    labels.max->setText(decimal_label(stats.max, decimals));
    labels.diff->setText(decimal_label(stats.range, decimals));
    // The mean and the spread keep the decimals they carry themselves, not those of the positions.
    labels.ave->setText(decimal_label(stats.mean, stats.mean.decimals));
    labels.sd->setText(decimal_label(stats.stddev, stats.stddev.decimals));
}

// `n` is the number of frames already folded into `multi`. An empty or unreadable `multi` takes
// the current value as it is, so the first frame is copied. The mean is (n x old + now) / (n + 1):
// with n = 2, old 3 and now 6, it is 12 / 3 = 4.
void fold_stat_label(const QLabel *current, QLabel *multi, int mode, int n, const StatOffset &offset)
{
    if (offset.on() && !offset.exact) {
        // Positions far from the origin: in double, as they are written.
        const double now = current->text().toDouble();
        bool ok = false;
        double old = multi->text().toDouble(&ok);
        if (!ok)
            old = now;
        const auto put = [&](double v) { multi->setText(QString::number(v, 'f', offset.decimals)); };
        if (mode == FoldMin && now <= old)
            put(now);
        else if (mode == FoldMax && now >= old)
            put(now);
        else if (mode == FoldMean)
            put((double(n) * old + now) / double(n + 1));
        return;
    }
    if (offset.on()) {
        // A file's statistics: as the decimals they show, so that folding them adds no digit of
        // a double's noise.
        DecimalValue now, old;
        // An unreadable current label leaves `multi` as it was.
        if (!label_decimal(current, &now))
            return;
        if (!label_decimal(multi, &old))
            old = now;
        const int shown = now.decimals;
        if (mode == FoldMin && compare_decimals(now, old) <= 0) {
            multi->setText(decimal_label(now, shown));
        } else if (mode == FoldMax && compare_decimals(now, old) >= 0) {
            multi->setText(decimal_label(now, shown));
        } else if (mode == FoldMean) {
            DecimalValue mean;
            // The mean is worked out at the finer of the two scales and written with the current
            // label's decimals; if the digits do not fit, it falls back to doubles.
            if (running_mean(old, now, n, std::max(old.decimals, now.decimals), &mean))
                multi->setText(decimal_label(mean, shown));
            else
                multi->setText(
                    QString::number((double(n) * decimal_to_double(old) + decimal_to_double(now)) / double(n + 1), 'f',
                                    shown));
        }
        return;
    }
    const float now = label_value(current);
    bool ok = false;
    float old = label_value(multi, &ok);
    if (!ok)
        old = now;
    switch (mode) {
    case FoldMin:
        if (now <= old)
            multi->setText(stat_text(now));
        break;
    case FoldMax:
        if (now >= old)
            multi->setText(stat_text(now));
        break;
    case FoldMean:
        multi->setText(stat_text((float(n) * old + now) / float(n + 1)));
        break;
    default:
        break;
    }
}

// With exact decimals, both ends go to a common scale and are subtracted: 1694379.47 and
// 1694379.4776 give d = 4, and 16943794776 - 16943794700 = 76 units, shown as "0.0076".
void show_label_range(const StatLabels &multi, const StatOffset &offset)
{
    if (offset.exact) {
        DecimalValue lo, hi, a, b;
        if (label_decimal(multi.min, &lo) && label_decimal(multi.max, &hi)) {
            const int d = std::max(lo.decimals, hi.decimals);
            if (rescale_decimal(lo, d, &a) && rescale_decimal(hi, d, &b)) {
                DecimalValue range;
                range.units = b.units - a.units;
                range.decimals = d;
                multi.diff->setText(decimal_label(range, d));
                return;
            }
        }
    }
    if (offset.on()) {
        // Read in double, where the positions' digits lie, and only the difference is narrowed to
        // a float.
        multi.diff->setText(stat_text(float(multi.max->text().toDouble() - multi.min->text().toDouble())));
        return;
    }
    multi.diff->setText(stat_text(label_value(multi.max) - label_value(multi.min)));
}

// The range label is not cleared here.
void clear_multi_labels(const StatLabels &multi)
{
    multi.min->clear();
    multi.max->clear();
    multi.ave->clear();
    multi.sd->clear();
}
