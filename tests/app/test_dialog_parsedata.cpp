// The analysis panel as a standalone widget: its statistics over fixed point sets (expected
// values computed here, independently), the multi-frame folds, the 3-sigma filter reported to
// its debug view, and the selection limits it sends.

#include "analysistesthelpers.h"
#include "dialog_parsedata.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace analysistest;

namespace {

const char *const kAxes[] = {"x", "y", "z", "conf"};
const char *const kValues[] = {"min", "max", "diff", "ave", "sd"};

// The sixteen multi-frame labels a reset empties (the ranges are not among them).
QStringList multiLabelNames()
{
    QStringList names;
    for (const char *a : kAxes)
        for (const char *v : {"min", "max", "ave", "sd"})
            names << QString("lb_%1%2%3").arg(v, a, "2");
    return names;
}

struct Expected {
    double min, max, mean, sd;
};

Expected stats(const std::vector<double> &v)
{
    Expected e{v[0], v[0], 0, 0};
    for (double d : v) {
        e.min = std::min(e.min, d);
        e.max = std::max(e.max, d);
        e.mean += d;
    }
    e.mean /= double(v.size());
    for (double d : v)
        e.sd += (d - e.mean) * (d - e.mean);
    e.sd = std::sqrt(e.sd / double(v.size()));
    return e;
}

float degrees(float radians)
{
    return float(double(radians * 180.0f) / 3.1415926535898);
}

// Checks one axis's five labels ("" or "2" suffix) against expected statistics.
void expectAxis(QWidget *w, const char *axis, const char *suffix, const Expected &e)
{
    auto name = [&](const char *v) { return QString("lb_%1%2%3").arg(v, axis, suffix); };
    EXPECT_EQ(labelText(w, name("min").toLatin1()), g6(e.min)) << axis;
    EXPECT_EQ(labelText(w, name("max").toLatin1()), g6(e.max)) << axis;
    EXPECT_EQ(labelText(w, name("diff").toLatin1()), g6(float(e.max) - float(e.min))) << axis;
    EXPECT_EQ(labelText(w, name("ave").toLatin1()), g6(e.mean)) << axis;
    EXPECT_EQ(labelText(w, name("sd").toLatin1()), g6(e.sd)) << axis;
}

// Two points whose x mean is m, minimum m - 0.5 and maximum m + 0.5.
std::vector<UserPointData> frameWithXMean(float m)
{
    return {point(m - 0.5f, 1.0f, 0.0f, 10), point(m + 0.5f, 2.0f, 0.0f, 20)};
}

void click(Dialog_ParseData &panel, const char *button)
{
    auto *b = panel.findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button;
    // The template buttons are hidden; click() reaches their slots all the same.
    b->click();
}

} // namespace

TEST(ParseDataPanel, ConstructionAsAPage)
{
    Dialog_ParseData panel;
    EXPECT_EQ(panel.objectName(), "Dialog_ParseData");
    EXPECT_EQ(panel.windowTitle(), "Data Analysis");
    EXPECT_EQ(panel.size(), QSize(488, 588));
    EXPECT_FALSE(panel.isModal());
    EXPECT_FALSE(panel.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowContextHelpButtonHint);
    for (Qt::WindowType hint : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint,
                                Qt::CustomizeWindowHint})
        EXPECT_TRUE(panel.windowFlags() & hint) << hint;
    EXPECT_FALSE(panel.isRun());
    EXPECT_EQ(panel.testCount(), 0);

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const char *hidden : {"groupBox_3", "frame_fix_point_detect", "pb_save_param", "pb_sync_param"}) {
        auto *w = panel.findChild<QWidget *>(hidden);
        ASSERT_NE(w, nullptr) << hidden;
        EXPECT_FALSE(w->isVisible()) << hidden;
    }
    for (const char *shown : {"pb_select_range", "pb_reset", "pb_sigma_filter", "groupBox_4", "groupBox", "groupBox_2"})
        EXPECT_TRUE(panel.findChild<QWidget *>(shown)->isVisible()) << shown;

    // Every value label starts as "xxx", the ranging-angle ones included.
    for (const char *a : kAxes)
        for (const char *v : kValues)
            for (const char *s : {"", "2"})
                EXPECT_EQ(labelText(&panel, QString("lb_%1%2%3").arg(v, a, s).toLatin1()), "xxx");
    for (const char *l : {"lb_select_num", "lb_testnum", "lb_leanX", "lb_leanX_extern", "lb_leanY", "lb_leanY_extern",
                          "lb_distance", "lb_distance_extern", "lb_offsetZ", "lb_offsetZ_extern"})
        EXPECT_EQ(labelText(&panel, l), "xxx") << l;
    EXPECT_EQ(edit(&panel, "le_horizontail_min")->placeholderText(), "-180");
    EXPECT_EQ(edit(&panel, "le_horizontail_max")->placeholderText(), "180");
    EXPECT_EQ(edit(&panel, "le_vertical_min")->placeholderText(), "-90");
    EXPECT_EQ(edit(&panel, "le_vertical_max")->placeholderText(), "90");
    EXPECT_TRUE(panel.debugView().isHidden());

    // As the main window's page it is a plain child widget, not a window of its own.
    QStackedWidget stack;
    auto *page = new Dialog_ParseData;
    stack.addWidget(page);
    stack.setCurrentWidget(page);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    EXPECT_FALSE(page->isWindow());
    EXPECT_TRUE(page->isVisible());
}

TEST(ParseDataPanel, StatisticsOfTwentyPoints)
{
    std::vector<UserPointData> pts;
    std::vector<double> xs, ys, zs, is;
    float hmin = FLT_MAX, hmax = -FLT_MAX, vmin = FLT_MAX, vmax = -FLT_MAX;
    for (int i = 0; i < 20; ++i) {
        const float x = 1.0f + 0.37f * float(i);
        const float y = -2.5f + 0.29f * float(i % 7) * float(i % 3);
        const float z = 0.8f * std::sin(float(i)) - 0.1f;
        const uint16_t in = uint16_t(7 * i + (i % 4) * 13);
        pts.push_back(point(x, y, z, in));
        xs.push_back(x);
        ys.push_back(y);
        zs.push_back(z);
        is.push_back(in);
        const float h = degrees(std::atan2(y, x));
        const float v = degrees(std::atan2(z, std::sqrt(x * x + y * y)));
        hmin = std::min(hmin, h);
        hmax = std::max(hmax, h);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }

    Dialog_ParseData panel;
    const FeaturePoints f = panel.selectPoints(pts);
    EXPECT_TRUE(f.enable);
    EXPECT_EQ(labelText(&panel, "lb_select_num"), "20");
    expectAxis(&panel, "x", "", stats(xs));
    expectAxis(&panel, "y", "", stats(ys));
    expectAxis(&panel, "z", "", stats(zs));
    expectAxis(&panel, "conf", "", stats(is));
    EXPECT_EQ(f.x.count, 20);
    EXPECT_EQ(f.intensity.count, 20);
    EXPECT_FLOAT_EQ(f.y.min, float(stats(ys).min));
    EXPECT_FLOAT_EQ(f.z.max, float(stats(zs).max));

    // The angle bounds are exact in the record and six digits in the edits: the nearest, or
    // one step outward where the nearest would not hold the bound.
    EXPECT_EQ(f.horizontal_min, hmin);
    EXPECT_EQ(f.horizontal_max, hmax);
    EXPECT_EQ(f.vertical_min, vmin);
    EXPECT_EQ(f.vertical_max, vmax);
    const auto expectOutward = [&panel](const char *name, float bound, bool upper) {
        const QString text = edit(&panel, name)->text();
        const float back = text.toFloat();
        EXPECT_EQ(QString::number(back, 'g', 6), text) << name;
        EXPECT_TRUE(upper ? back >= bound : back <= bound) << name;
        if (text != g6(bound))
            EXPECT_TRUE(upper ? g6(bound).toFloat() < bound : g6(bound).toFloat() > bound) << name;
    };
    expectOutward("le_horizontail_min", hmin, false);
    expectOutward("le_horizontail_max", hmax, true);
    expectOutward("le_vertical_min", vmin, false);
    expectOutward("le_vertical_max", vmax, true);
    expectOutward("le_minx", float(stats(xs).min), false);
    expectOutward("le_maxz", float(stats(zs).max), true);

    // A rectangle selection counts itself without folding.
    EXPECT_EQ(labelText(&panel, "lb_testnum"), "1");
    for (const QString &name : multiLabelNames())
        EXPECT_EQ(labelText(&panel, name.toLatin1()), "") << name.toStdString();

    // Every picked point lies inside the returned limits.
    for (const UserPointData &p : pts)
        EXPECT_TRUE(feature_points_inside(f, p.x, p.y, p.z));
}

TEST(ParseDataPanel, NegativeAnglesIdenticalIntensityAndEmptySets)
{
    Dialog_ParseData panel;
    // All y < 0 and all z < 0: the angle maxima are negative.
    FeaturePoints f = panel.selectPoints(
        {point(1, -1, -0.5f, 40), point(2, -0.5f, -1, 40), point(0.5f, -3, -0.2f, 40)});
    EXPECT_LT(f.horizontal_max, 0.0f);
    EXPECT_LT(f.vertical_max, 0.0f);
    EXPECT_TRUE(edit(&panel, "le_horizontail_max")->text().startsWith('-'));
    EXPECT_TRUE(edit(&panel, "le_vertical_max")->text().startsWith('-'));
    EXPECT_EQ(labelText(&panel, "lb_sdconf"), "0");
    EXPECT_EQ(labelText(&panel, "lb_diffconf"), "0");
    EXPECT_EQ(labelText(&panel, "lb_aveconf"), "40");

    // An empty pick: count 0, untouched angle starts, a box that selects nothing.
    f = panel.selectPoints({});
    EXPECT_EQ(labelText(&panel, "lb_select_num"), "0");
    EXPECT_EQ(edit(&panel, "le_horizontail_min")->text(), g6(FLT_MAX));
    EXPECT_EQ(edit(&panel, "le_horizontail_max")->text(), g6(-FLT_MAX));
    EXPECT_EQ(edit(&panel, "le_minx")->text(), "2.14748e+09");
    EXPECT_TRUE(f.enable);
    for (const UserPointData &p : {point(0, 0, 0), point(1, -1, -0.5f), point(-5, 5, 5)})
        EXPECT_FALSE(feature_points_inside(f, p.x, p.y, p.z));
}

TEST(ParseDataPanel, FoldsAfterSetRangeAndAfterARectangleSelection)
{
    {
        Dialog_ParseData panel;
        LimitCapture cap(panel);
        click(panel, "pb_select_range");
        ASSERT_EQ(cap.count, 1);
        EXPECT_TRUE(cap.last.enable);

        // The first folded frame writes its own values into every multi-frame label.
        panel.parseFrame(frameWithXMean(1));
        EXPECT_EQ(labelText(&panel, "lb_testnum"), "1");
        for (const char *a : kAxes)
            for (const char *v : kValues)
                EXPECT_EQ(labelText(&panel, QString("lb_%1%2%3").arg(v, a, "2").toLatin1()),
                          labelText(&panel, QString("lb_%1%2").arg(v, a).toLatin1()))
                    << v << a;
        panel.parseFrame(frameWithXMean(2));
        panel.parseFrame(frameWithXMean(3));
        EXPECT_EQ(labelText(&panel, "lb_testnum"), "3");
        EXPECT_EQ(labelText(&panel, "lb_avex2"), "2");
        EXPECT_EQ(labelText(&panel, "lb_minx2"), "0.5");
        EXPECT_EQ(labelText(&panel, "lb_maxx2"), "3.5");
        EXPECT_EQ(labelText(&panel, "lb_diffx2"), "3");
        EXPECT_EQ(labelText(&panel, "lb_sdx2"), "0.5");
        EXPECT_EQ(panel.testCount(), 3);
    }
    {
        // A selection counts 1 without folding: (2 x 1 + 4) / 3 = 2.
        Dialog_ParseData panel;
        panel.selectPoints({point(9, 9, 9)});
        panel.parseFrame(frameWithXMean(1));
        panel.parseFrame(frameWithXMean(4));
        EXPECT_EQ(labelText(&panel, "lb_avex2"), "2");
        EXPECT_EQ(labelText(&panel, "lb_testnum"), "3");
    }
}

TEST(ParseDataPanel, UpdateMultiLabelModes)
{
    Dialog_ParseData panel;
    QLabel current, multi;
    struct Case {
        QString cur, old;
        int mode, n;
        QString result;
    } cases[] = {
        {"1", "", 0, 0, "1"},  {"1", "xxx", 1, 5, "1"},   {"-2", "1", 0, 1, "-2"}, {"0.5", "-2", 0, 2, "-2"},
        {"3", "3", 0, 1, "3"}, {"3", "4", 1, 1, "4"},     {"5", "4", 1, 1, "5"},   {"4", "1", 2, 2, "2"},
        {"7", "", 2, 9, "7"},  {"abc", "1", 2, 1, "0.5"}, {"1", "2", 7, 1, "2"},   {"1.23456789", "", 2, 0, "1.23457"},
    };
    for (const Case &c : cases) {
        current.setText(c.cur);
        multi.setText(c.old);
        panel.updateMultiLabel(&current, &multi, c.mode, c.n);
        EXPECT_EQ(multi.text(), c.result)
            << c.cur.toStdString() << " into " << c.old.toStdString() << " mode " << c.mode;
    }
}

TEST(ParseDataPanel, ResetEmptiesTheMultiLabelsButKeepsRanges)
{
    Dialog_ParseData panel;
    LimitCapture cap(panel);
    panel.setIsRun(true);
    click(panel, "pb_select_range");
    panel.parseFrame(frameWithXMean(1));
    panel.parseFrame(frameWithXMean(2));
    const QString range = labelText(&panel, "lb_diffx2");
    const QString current = labelText(&panel, "lb_avex");
    ASSERT_FALSE(range.isEmpty());

    click(panel, "pb_reset");
    ASSERT_EQ(cap.count, 2);
    EXPECT_FALSE(cap.last.enable);
    EXPECT_TRUE(cap.isrun);
    EXPECT_EQ(cap.last.x.min, -FLT_MAX);
    EXPECT_EQ(cap.last.x.max, FLT_MAX);
    EXPECT_EQ(cap.last.x.mean, 0.0f);
    for (const QString &name : multiLabelNames())
        EXPECT_EQ(labelText(&panel, name.toLatin1()), "") << name.toStdString();
    EXPECT_EQ(labelText(&panel, "lb_diffx2"), range);
    EXPECT_EQ(labelText(&panel, "lb_avex"), current);
    EXPECT_EQ(labelText(&panel, "lb_testnum"), "2");
    EXPECT_EQ(panel.testCount(), 0);

    // The next frame starts the fold again.
    panel.parseFrame(frameWithXMean(5));
    EXPECT_EQ(labelText(&panel, "lb_avex2"), "5");
    EXPECT_EQ(labelText(&panel, "lb_diffx2"), "1");
    EXPECT_EQ(labelText(&panel, "lb_testnum"), "1");
}

TEST(ParseDataPanel, ThreeSigmaFilterReportsToTheDebugView)
{
    // x: 3, -3 and sixteen zeros: mean 0, deviation exactly 1, so 3 and -3 sit on the bounds.
    // y: seventeen ones and one 100, which lies beyond mean + 3 sd. z: constant (deviation 0,
    // every point on both bounds). Intensity alternates 10 and 20.
    std::vector<UserPointData> pts;
    for (int i = 0; i < 18; ++i) {
        const float x = i == 0 ? 3.0f : i == 1 ? -3.0f : 0.0f;
        const float y = i == 5 ? 100.0f : 1.0f;
        pts.push_back(point(x, y, 2.0f, uint16_t(i % 2 ? 20 : 10)));
    }
    Dialog_ParseData panel;
    Dialog_Debug &debug = panel.debugView();

    // Closed statistics window: nothing is filtered or shown.
    panel.parseFrame(pts);
    EXPECT_EQ(labelText(&debug, "lb_select_num"), "xxx");
    EXPECT_EQ(labelText(&debug, "lb_testnum"), "xxx");

    click(panel, "pb_sigma_filter");
    EXPECT_TRUE(debug.isVisible());
    EXPECT_EQ(debug.findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 1);

    panel.parseFrame(pts);
    EXPECT_EQ(labelText(&debug, "lb_select_num"), "18"); // before filtering
    EXPECT_EQ(labelText(&debug, "lb_numx"), "18");
    EXPECT_EQ(labelText(&debug, "lb_minx"), "-3");
    EXPECT_EQ(labelText(&debug, "lb_maxx"), "3");
    EXPECT_EQ(labelText(&debug, "lb_sdx"), "1");
    EXPECT_EQ(labelText(&debug, "lb_numy"), "17");
    EXPECT_EQ(labelText(&debug, "lb_maxy"), "1");
    EXPECT_EQ(labelText(&debug, "lb_avey"), "1");
    EXPECT_EQ(labelText(&debug, "lb_sdy"), "0");
    EXPECT_EQ(labelText(&debug, "lb_numz"), "18");
    EXPECT_EQ(labelText(&debug, "lb_numconf"), "18");
    EXPECT_EQ(labelText(&debug, "lb_aveconf"), "15");
    EXPECT_EQ(labelText(&debug, "lb_testnum"), "1");
    // The panel itself shows the unfiltered statistics.
    EXPECT_EQ(labelText(&panel, "lb_maxy"), "100");

    // The panel's reset restarts the debug view's folds too.
    click(panel, "pb_reset");
    EXPECT_EQ(labelText(&debug, "lb_minx2"), "");

    debug.close();
    panel.parseFrame(pts);
    EXPECT_EQ(labelText(&debug, "lb_testnum"), "1");
}

TEST(ParseDataPanel, TypedLimitsSelectTheExpectedPoints)
{
    struct Edits {
        QString minx, maxx, miny, maxy, minz, maxz, hmin, hmax, vmin, vmax;
    };
    struct Probe {
        UserPointData p;
        bool inside;
    };
    const float t44 = std::tan(44.0f * 3.14159265f / 180.0f);
    const float t46 = std::tan(46.0f * 3.14159265f / 180.0f);
    struct Case {
        const char *what;
        Edits e;
        std::vector<Probe> probes;
    } cases[] = {
        {"all empty: everything", {}, {{point(1e6f, -1e6f, 50), true}, {point(0, 0, 0), true}}},
        {"0 and text that is not a number open their side",
         {"0", "abc", "", "0", "x1", ""},
         {{point(-100, 1e5f, 3), true}, {point(100, -1e5f, -3), true}}},
        {"a bound point is inside",
         {"-1", "1", "-2", "2", "-0.5", "0.5"},
         {{point(1, 2, 0.5f), true},
          {point(-1, -2, -0.5f), true},
          {point(1.0001f, 0, 0), false},
          {point(0, 0, -0.5001f), false}}},
        {"horizontal -45 to 45 at any distance and height",
         {"", "", "", "", "", "", "-45", "45"},
         {{point(10, 10, 5), true},
          {point(0.01f, -0.01f, -7), true},
          {point(1000, 1000 * t44, 300), true},
          {point(0.2f, -0.2f * t44, -1), true},
          {point(1, t46, 0), false},
          {point(1, -t46, 0), false},
          {point(-1, 0, 0), false}}},
        {"a 0 angle bound is no bound",
         {"", "", "", "", "", "", "0", "45", "0", "0"},
         {{point(-1, -0.17633f, 9), true}, {point(1, 1.7320508f, 0), false}}},
        {"vertical window",
         {"", "", "", "", "", "", "", "", "-10", "45"},
         {{point(3, 4, 5), true}, {point(1, 0, -0.1f), true}, {point(1, 0, 1.8f), false}}},
    };

    Dialog_ParseData panel;
    LimitCapture cap(panel);
    for (const Case &c : cases) {
        const QString texts[] = {c.e.minx, c.e.maxx, c.e.miny, c.e.maxy, c.e.minz,
                                 c.e.maxz, c.e.hmin, c.e.hmax, c.e.vmin, c.e.vmax};
        const char *names[] = {"le_minx",
                               "le_maxx",
                               "le_miny",
                               "le_maxy",
                               "le_minz",
                               "le_maxz",
                               "le_horizontail_min",
                               "le_horizontail_max",
                               "le_vertical_min",
                               "le_vertical_max"};
        for (int i = 0; i < 10; ++i) {
            QLineEdit *e = edit(&panel, names[i]);
            e->clear();
            QTest::keyClicks(e, texts[i]);
        }
        const int before = cap.count;
        click(panel, "pb_select_range");
        ASSERT_EQ(cap.count, before + 1) << c.what;
        EXPECT_TRUE(cap.last.enable) << c.what;
        for (const Probe &pr : c.probes)
            EXPECT_EQ(feature_points_inside(cap.last, pr.p.x, pr.p.y, pr.p.z), pr.inside)
                << c.what << " (" << pr.p.x << ", " << pr.p.y << ", " << pr.p.z << ")";
    }

    // The same limits switched off select nothing.
    click(panel, "pb_reset");
    EXPECT_FALSE(feature_points_inside(cap.last, 0, 0, 0));
}

TEST(ParseDataPanel, ReadLimitsFillsTheRecordAndSendsTheStoredRunState)
{
    Dialog_ParseData panel;
    LimitCapture cap(panel);
    panel.selectPoints({point(1, 2, 3, 50), point(2, 3, 4, 70)});
    edit(&panel, "le_minx")->clear();
    edit(&panel, "le_maxy")->setText("0");

    panel.setIsRun(true);
    click(panel, "pb_select_range");
    EXPECT_TRUE(cap.isrun);
    EXPECT_EQ(cap.last.x.min, -FLT_MAX);
    EXPECT_EQ(cap.last.x.max, 2.0f);
    EXPECT_EQ(cap.last.y.min, 2.0f);
    EXPECT_EQ(cap.last.y.max, FLT_MAX);
    // Intensity bounds and the means come from the current-frame labels.
    EXPECT_EQ(cap.last.intensity.min, 50.0f);
    EXPECT_EQ(cap.last.intensity.max, 70.0f);
    EXPECT_EQ(cap.last.x.mean, 1.5f);
    EXPECT_EQ(cap.last.intensity.mean, 60.0f);
    // Deviations and counts keep what the statistics stored.
    EXPECT_EQ(cap.last.x.stddev, 0.5f);
    EXPECT_EQ(cap.last.z.count, 2);

    panel.setIsRun(false);
    click(panel, "pb_reset");
    EXPECT_FALSE(cap.isrun);
    EXPECT_FALSE(panel.limits().enable);
}

// "Set range" right after a selection keeps every point selected: the edits show six
// significant digits (a far file's positions its own digits), rounded outward where the nearest
// text would leave an extreme point out, as a maximum of 1.2345649 written "1.23456" did.
TEST(ParseDataPanel, SetRangeAfterASelectionKeepsEveryPointSelected)
{
    PointShift far;
    far.x = 636000;
    far.y = 1712000;
    const struct {
        const char *name;
        PointShift shift;
        std::vector<UserPointData> points;
        const char *edit;
        const char *shown;
    } cases[] = {
        {"max_x_rounds_up", PointShift(), {point(0.5f, 0.5f, 0.5f), point(1.2345649f, 1, 1)}, "le_maxx", "1.23457"},
        {"min_x_rounds_down", PointShift(), {point(-1.2345649f, 0.5f, 0.5f), point(1, 1, 1)}, "le_minx", "-1.23457"},
        {"nearest_already_holds",
         PointShift(),
         {point(0.5f, 0.5f, 0.5f), point(1.2345651f, 1, 1)},
         "le_maxx",
         "1.23457"},
        // A steep point: its vertical angle of 75.9057... degrees is the selection's maximum.
        {"vertical_angle", PointShift(), {point(1, 0.2f, 4.1f), point(2, 1, 1), point(-3, 1, 0.3f)}, nullptr, nullptr},
        {"horizontal_angle",
         PointShift(),
         {point(3, 0.7f, 1), point(2, -1.3f, 1), point(0.4f, 2.2f, 0.3f)},
         nullptr,
         nullptr},
        // A far file: positions in its digits, a float a hair below or above the decimal.
        {"far_file", far, {point(412.3449f, 345.2501f, 80.0004f), point(650.1f, 700.2f, 120.9996f)}, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dialog_ParseData panel;
        LimitCapture cap(panel);
        panel.setShift(c.shift);
        const FeaturePoints picked = panel.selectPoints(c.points);
        if (c.edit != nullptr)
            EXPECT_EQ(edit(&panel, c.edit)->text(), c.shown);
        click(panel, "pb_select_range");
        for (const UserPointData &p : c.points) {
            EXPECT_TRUE(feature_points_inside(picked, p.x, p.y, p.z));
            EXPECT_TRUE(feature_points_inside(cap.last, p.x, p.y, p.z)) << p.x << " " << p.y << " " << p.z;
        }
    }
    // The same digits as before, outward by one in the last where needed.
    Dialog_ParseData panel;
    panel.setShift(far);
    panel.selectPoints({point(412.3449f, 345.2501f, 80.0004f), point(650.1f, 700.2f, 120.9996f)});
    EXPECT_EQ(edit(&panel, "le_minx")->text(), "636412.344");
    EXPECT_EQ(edit(&panel, "le_maxy")->text(), "1712700.200");
}

// Points of a file far from the origin lie relative to its shift: the panel shows their
// positions with the shift added, to the file's resolution in fixed notation, folds them in
// double, and a limit typed as the file's coordinate selects the points it names.
TEST(ParseDataPanel, AFarFilesPositionsAreShownAndTypedWithItsShift)
{
    PointShift shift;
    shift.x = 2445000;
    shift.y = 5001000;
    shift.z = 0;
    Dialog_ParseData panel;
    LimitCapture cap(panel);
    panel.setShift(shift);
    const std::vector<UserPointData> points = {point(180.125f, 234.25f, 101.5f, 7), point(180.375f, 236.5f, 120.0f, 9)};
    panel.parseFrame(points);
    EXPECT_EQ(labelText(&panel, "lb_minx"), "2445180.125");
    EXPECT_EQ(labelText(&panel, "lb_maxx"), "2445180.375");
    EXPECT_EQ(labelText(&panel, "lb_avey"), "5001235.375");
    EXPECT_EQ(labelText(&panel, "lb_diffx"), g6(0.25)) << "a range is a length, shown as before";
    EXPECT_EQ(labelText(&panel, "lb_minz"), "101.500");
    EXPECT_EQ(labelText(&panel, "lb_minconf"), g6(7)) << "the intensity has no shift";
    // Folded over a second frame in double: the text a float of 2445180 would have stepped.
    panel.parseFrame({point(180.126f, 234.251f, 101.501f, 8)});
    EXPECT_EQ(labelText(&panel, "lb_minx2"), "2445180.125");
    EXPECT_EQ(labelText(&panel, "lb_maxx2"), "2445180.375");
    EXPECT_EQ(labelText(&panel, "lb_diffx2"), g6(0.25));

    // A selection's bounds in the limit edits, and typed limits read back without the shift.
    panel.selectPoints(points);
    EXPECT_EQ(edit(&panel, "le_minx")->text(), "2445180.125");
    EXPECT_EQ(edit(&panel, "le_maxy")->text(), "5001236.500");
    const struct {
        const char *name;
        const char *text;
    } typed[] = {
        {"le_minx", "2445180.2"}, {"le_maxx", "2445181"}, {"le_miny", "5001234"},     {"le_maxy", "5001237"},
        {"le_minz", ""},          {"le_maxz", ""},        {"le_horizontail_min", ""}, {"le_horizontail_max", ""},
        {"le_vertical_min", ""},  {"le_vertical_max", ""}};
    for (const auto &t : typed) {
        edit(&panel, t.name)->clear();
        QTest::keyClicks(edit(&panel, t.name), t.text);
    }
    click(panel, "pb_select_range");
    EXPECT_FALSE(feature_points_inside(cap.last, points[0].x, points[0].y, points[0].z)) << "west of the limit";
    EXPECT_TRUE(feature_points_inside(cap.last, points[1].x, points[1].y, points[1].z));

    // A limit typed at the shift itself is a closed side at the points' own 0, not an open one.
    for (const auto &t : {std::pair<const char *, const char *>{"le_minx", "2445000"}, {"le_maxx", "2445000.000"}}) {
        edit(&panel, t.first)->clear();
        QTest::keyClicks(edit(&panel, t.first), t.second);
    }
    click(panel, "pb_select_range");
    EXPECT_TRUE(feature_points_inside(cap.last, 0.0f, points[1].y, points[1].z)) << "a point at the shift";
    EXPECT_FALSE(feature_points_inside(cap.last, 0.5f, points[1].y, points[1].z)) << "east of the closed side";
    EXPECT_FALSE(feature_points_inside(cap.last, -0.5f, points[1].y, points[1].z)) << "west of the closed side";

    // Another file's points (no shift): the statistics start again, as every sensor's are shown.
    panel.setShift(PointShift());
    EXPECT_EQ(labelText(&panel, "lb_minx2"), "");
    panel.parseFrame({point(1.5f, 2, 3)});
    EXPECT_EQ(labelText(&panel, "lb_minx"), g6(1.5));
}

namespace {

// A LAS file's points as its reader puts them: floats beside the shift, each carrying its
// record.
struct FileCloud {
    PointShift shift;
    std::vector<UserPointData> points;
};

FileCloud las_cloud(double scale, double offset, const double shift[3],
                    const std::vector<std::array<int32_t, 3>> &records)
{
    auto file = std::make_shared<FilePoints>();
    file->kind = FilePoints::Kind::Las;
    for (FileAxis &a : file->axis)
        a = FilePoints::las_axis(scale, offset);
    const FileValueCodec codec(*file, shift);
    FileCloud c;
    for (const auto &r : records) {
        const int64_t record[3] = {r[0], r[1], r[2]};
        UserPointData p;
        codec.put_record(p, record, file->held);
        c.points.push_back(p);
    }
    c.shift.x = shift[0];
    c.shift.y = shift[1];
    c.shift.z = shift[2];
    c.shift.file = file;
    return c;
}

// units x 10^-decimals in fixed notation, from its digits alone.
std::string fixed_units(__int128 units, int decimals)
{
    const bool negative = units < 0;
    std::string digits;
    for (__int128 u = negative ? -units : units; u > 0 || digits.empty(); u /= 10)
        digits.insert(digits.begin(), char('0' + int(u % 10)));
    if (decimals > 0) {
        if (digits.size() <= size_t(decimals))
            digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), ".");
    }
    return (negative ? "-" : "") + digits;
}

// a / b rounded half away from zero.
__int128 rounded_div(__int128 a, __int128 b)
{
    const __int128 q = a / b, r = a % b;
    return q + (2 * r >= b ? 1 : 2 * r <= -b ? -1 : 0);
}

// The statistics of one axis of records on a grid of `decimals` digits (scale 10^-decimals,
// offset `offsetUnits`), worked out here: range exact, mean and deviation to one digit more.
struct AxisTexts {
    std::string min, max, range, mean, sd;
};

AxisTexts axis_texts(const std::vector<int64_t> &records, __int128 offsetUnits, int decimals)
{
    __int128 lo = records[0], hi = records[0], sum = 0;
    for (int64_t r : records) {
        lo = std::min<__int128>(lo, r);
        hi = std::max<__int128>(hi, r);
        sum += r;
    }
    const __int128 n = __int128(records.size());
    const long double mean = (long double)(sum) / (long double)(n);
    long double squares = 0;
    for (int64_t r : records)
        squares += ((long double)(r)-mean) * ((long double)(r)-mean);
    const long double sd = std::sqrt(squares / (long double)(n)) * 10.0L;
    AxisTexts t;
    t.min = fixed_units(lo + offsetUnits, decimals);
    t.max = fixed_units(hi + offsetUnits, decimals);
    t.range = fixed_units(hi - lo, decimals);
    t.mean = fixed_units(rounded_div(sum * 10, n) + offsetUnits * 10, decimals + 1);
    t.sd = fixed_units(__int128(std::llround(sd)), decimals + 1);
    return t;
}

} // namespace

// A file's points: minimum, maximum, range, mean and deviation all from the file's own values,
// so that the row agrees with itself (range = max - min) and a mean of map coordinates has no
// digit of a float's or a double's noise; the multi-frame column folds them exactly, and the
// 3-sigma view's figures come from the same values.
TEST(ParseDataPanel, AFilesStatisticsComeFromItsValues)
{
    const struct {
        const char *name;
        double scale;
        double offset;
        int decimals;
        double shift[3];
        int64_t base[3];
        int64_t spread;
    } files[] = {
        // Degrees at 1e-7 near the origin, where a float steps by 8e-6.
        {"degrees", 1e-7, 0.0, 7, {0, 0, 0}, {-946700000, 389600000, 250000000}, 124694},
        // A northing of 1,694 km to the millimetre, beside its shift.
        {"map_millimetres", 0.001, 1694000.0, 3, {1694000, 1694000, 0}, {379477, 1234567, -1693900000}, 90000},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        std::mt19937 rng(9);
        std::vector<std::array<int32_t, 3>> records;
        std::vector<int64_t> axis[3];
        for (int i = 0; i < 20000; ++i) {
            std::array<int32_t, 3> r;
            for (int k = 0; k < 3; ++k) {
                r[k] = int32_t(f.base[k] + int64_t(rng() % uint64_t(f.spread)));
                axis[k].push_back(r[k]);
            }
            if (i == 7)
                r[2] = int32_t(f.base[2] + 40 * f.spread); // one far above the rest: beyond 3 sigma
            if (i == 7)
                axis[2].back() = r[2];
            records.push_back(r);
        }
        const FileCloud cloud = las_cloud(f.scale, f.offset, f.shift, records);
        Dialog_ParseData panel;
        panel.setShift(cloud.shift);
        click(panel, "pb_sigma_filter");
        panel.parseFrame(cloud.points);
        const __int128 offsetUnits = __int128(std::llround(f.offset * std::pow(10.0, f.decimals)));
        for (int k = 0; k < 3; ++k) {
            const AxisTexts t = axis_texts(axis[k], offsetUnits, f.decimals);
            const char *a = kAxes[k];
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_min%1").arg(a))).toStdString(), t.min) << a;
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_max%1").arg(a))).toStdString(), t.max) << a;
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_diff%1").arg(a))).toStdString(), t.range) << a;
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_ave%1").arg(a))).toStdString(), t.mean) << a;
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_sd%1").arg(a))).toStdString(), t.sd) << a;
            // The first frame is the multi-frame column as it is.
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_ave%12").arg(a))).toStdString(), t.mean) << a;
            EXPECT_EQ(labelText(&panel, qPrintable(QString("lb_diff%12").arg(a))).toStdString(), t.range) << a;

            // The 3-sigma view: the points within three deviations of the mean, from the values.
            const long double n = (long double)(axis[k].size());
            long double sum = 0, squares = 0;
            for (int64_t r : axis[k])
                sum += (long double)(r);
            for (int64_t r : axis[k])
                squares += ((long double)(r)-sum / n) * ((long double)(r)-sum / n);
            const long double sd = std::sqrt(squares / n);
            std::vector<int64_t> kept;
            for (int64_t r : axis[k])
                if (std::fabs((long double)(r)-sum / n) <= 3 * sd)
                    kept.push_back(r);
            const AxisTexts within = axis_texts(kept, offsetUnits, f.decimals);
            Dialog_Debug &debug = panel.debugView();
            EXPECT_EQ(labelText(&debug, qPrintable(QString("lb_num%1").arg(a))).toStdString(),
                      std::to_string(kept.size()));
            EXPECT_EQ(labelText(&debug, qPrintable(QString("lb_max%1").arg(a))).toStdString(), within.max) << a;
            EXPECT_EQ(labelText(&debug, qPrintable(QString("lb_ave%1").arg(a))).toStdString(), within.mean) << a;
            EXPECT_EQ(labelText(&debug, qPrintable(QString("lb_sd%1").arg(a))).toStdString(), within.sd) << a;
        }
        EXPECT_NE(labelText(&panel.debugView(), "lb_numz"), "20000") << "the far point is left out";

        // A second frame (the first half of the points) folds the mean exactly: (a + b) / 2 of
        // the two means shown, rounded once.
        const std::string firstMean = labelText(&panel, "lb_avex").toStdString();
        panel.parseFrame(std::vector<UserPointData>(cloud.points.begin(), cloud.points.begin() + 10000));
        const std::string secondMean = labelText(&panel, "lb_avex").toStdString();
        DecimalValue a, b;
        ASSERT_TRUE(decimal_from_text(firstMean, &a));
        ASSERT_TRUE(decimal_from_text(secondMean, &b));
        EXPECT_EQ(labelText(&panel, "lb_avex2").toStdString(),
                  fixed_units(rounded_div(a.units + b.units, 2), a.decimals));
        EXPECT_EQ(labelText(&panel, "lb_minx2").toStdString(), axis_texts(axis[0], offsetUnits, f.decimals).min);
    }
}
