// The zone editor built alone: its form, adding and editing shapes through its widgets, what it
// announces, and writing, copying and clearing zones with their refusals.

#include "page_drawzone.h"
#include "view2dtest.h"

#include "modalrecorder.h"
#include "widgettexts.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using ZONEALARM::ZoneShape;
using view2dtest::table_of;
using view2dtest::zone_shape;

namespace {

// An ellipse with the same parameters the ellipse button gives (-1000, -1000, 1000, 1000), in the
// given zone and area.
ZoneShape ellipse(int zone, int area = 0)
{
    return zone_shape(3, zone, {-1000, -1000, 1000, 1000}, area);
}

// Twenty vertices 0.3 rad apart on a circle of radius 1000 centred 50 above the origin;
// WriteRefusals stacks shapes this size to reach the zone table's maximum.
ZoneShape polygon20(int zone)
{
    std::vector<double> v;
    for (int i = 0; i < 20; ++i) {
        v.push_back(1000 * std::cos(i * 0.3));
        v.push_back(1000 * std::sin(i * 0.3) + 50);
    }
    return zone_shape(1, zone, v);
}

// Unpacks a zones argument from a recorded signal: argument 0 for sig_zonearg, and argument 1 for
// sig_zoneCmd, whose argument 0 is the command code.
zones zones_arg(const QSignalSpy &spy, int i, int arg = 0)
{
    return spy.at(i).at(arg).value<zones>();
}

class DrawZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.autosaveTimer()->stop(); // the tests tick it themselves
        // Shown, so that isVisible checks on its group boxes mean what a user sees.
        page.show();
    }

    template <typename T> T *w(const char *name)
    {
        T *c = page.findChild<T *>(name);
        // A missing widget records a failure with its name and yields null.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The zone menu entry with this text, 0 to F or All; the copy and clear buttons share this
    // menu.
    QAction *target(const QString &text)
    {
        for (QAction *a : page.zoneMenu()->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    void enter(const char *field, const QString &text)
    {
        auto *e = w<QLineEdit>(field);
        // Selecting first makes the typed text replace the field's contents, and Return then
        // commits it as a user would.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    int labelsOf(int kind) const { return kind; }
    QStringList labels()
    {
        return {w<QLabel>("lb_arg1")->text(), w<QLabel>("lb_arg2")->text(), w<QLabel>("lb_arg3")->text(),
                w<QLabel>("lb_arg4")->text()};
    }
    QStringList fields()
    {
        return {w<QLineEdit>("le_arg1")->text(), w<QLineEdit>("le_arg2")->text(), w<QLineEdit>("le_arg3")->text(),
                w<QLineEdit>("le_arg4")->text()};
    }

    // Declared before page, so it exists before the page is built and outlives it.
    testsupport::ModalRecorder modal;
    Page_DrawZone page;
};

} // namespace

TEST_F(DrawZoneTest, FormAtStart)
{
    EXPECT_EQ(page.windowTitle(), "DrawZone Tool");
    EXPECT_EQ(page.property("Class").toString(), "Page_DrawZone");
    EXPECT_FALSE(w<QComboBox>("cb_zone")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("cb_shape")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("cb_mode")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("cb_changezone")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("cb_editzone")->isEnabled());
    EXPECT_FALSE(w<QGroupBox>("gb_set2")->isVisible());
    EXPECT_TRUE(w<QGroupBox>("gb_set1")->isVisible());
    // Sixteen edit zones, 0 to F in hexadecimal.
    EXPECT_EQ(w<QComboBox>("cb_editzone")->count(), 16);
    EXPECT_EQ(w<QComboBox>("cb_editzone")->itemText(15), "F");
    for (const char *b : {"pb_ellipse", "pb_rect", "pb_span", "pb_raw"}) {
        EXPECT_FALSE(w<QPushButton>(b)->icon().isNull()) << b;
        EXPECT_FALSE(w<QPushButton>(b)->accessibleName().isEmpty()) << b;
    }
    QStringList menu;
    for (QAction *a : page.zoneMenu()->actions())
        menu << a->text();
    // The zones 0 to F plus All, in that order; copy and clear both pop up this one menu.
    EXPECT_EQ(menu,
              QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "All"}));
    EXPECT_EQ(w<QToolButton>("pb_copyzone")->menu(), page.zoneMenu());
    EXPECT_EQ(w<QToolButton>("pb_clearzone")->menu(), page.zoneMenu());
    EXPECT_EQ(w<QToolButton>("pb_copyzone")->popupMode(), QToolButton::InstantPopup);
    const QStandardItemModel *m = page.vertexModel();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Num");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Y");
    auto *v1 = qobject_cast<const QDoubleValidator *>(w<QLineEdit>("le_arg1")->validator());
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->decimals(), 1);
    EXPECT_EQ(v1->top(), 99999);
    auto *v4 = qobject_cast<const QIntValidator *>(w<QLineEdit>("le_arg4")->validator());
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->bottom(), -99999);
    // No device zone set yet, and no record shown.
    EXPECT_EQ(page.deviceZone(), -1);
    EXPECT_EQ(page.currentRecord(), 0);
}

TEST_F(DrawZoneTest, ShapeButtonsAddTheDefaultsAndAnnounceTheNewestWithItsFlag)
{
    struct Case {
        const char *button;
        int kind;
        QStringList labels, fields;
        QString shapeItem;
    };
    const Case cases[] = {
        {"pb_ellipse", 3, {"Center X", "Center Y", "Width", "Height"}, {"-1000", "-1000", "1000", "1000"}, "1.ellipse"},
        {"pb_rect", 2, {"Left", "Top", "Right", "Buttom"}, {"-1000", "1000", "1000", "-1000"}, "2.rect"},
        {"pb_span",
         4,
         {"Start angle", "End angle", "Far distance", "Near distance"},
         {"30", "120", "3000", "1000"},
         "3.sector"},
        {"pb_ellipse", 3, {"Center X", "Center Y", "Width", "Height"}, {"-1000", "-1000", "1000", "1000"}, "1.ellipse"},
    };
    // Edit zone 2 and area 1 go into every shape the buttons add.
    w<QComboBox>("cb_editzone")->setCurrentIndex(2);
    w<QComboBox>("cb_area")->setCurrentIndex(1);
    QSignalSpy announced(&page, &Page_DrawZone::sig_zonearg);
    int n = 0;
    for (const Case &c : cases) {
        QTest::mouseClick(w<QPushButton>(c.button), Qt::LeftButton);
        ++n;
        ASSERT_EQ(announced.size(), n);
        // Each announcement carries every record so far, with only the newest flagged.
        const zones t = zones_arg(announced, n - 1);
        ASSERT_EQ(t.count, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(t.shapes[i].flag, i == n - 1 ? 1 : 0) << c.button << " record " << i;
        const ZoneShape &s = t.shapes[n - 1];
        // The new shape must equal the default for its kind, zone 2 and area 1, over all 40
        // parameters.
        const ZoneShape d = ZONEALARM::make_default_shape(c.kind, 2, 1);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.zone_id, 2);
        EXPECT_EQ(s.area, 1);
        EXPECT_EQ(std::vector<double>(s.param, s.param + 40), std::vector<double>(d.param, d.param + 40));
        EXPECT_EQ(s.point_count, 2);
        EXPECT_EQ(labels(), c.labels);
        EXPECT_EQ(fields(), c.fields);
        // The shape combo's item follows the kind, not the record: the second ellipse shows
        // 1.ellipse again.
        EXPECT_EQ(w<QComboBox>("cb_shape")->currentText(), c.shapeItem);
        // currentRecord counts from 1: the n-th shape added is record n.
        EXPECT_EQ(page.currentRecord(), n);
        EXPECT_EQ(page.shapeList()[n - 1].flag, 0); // the list keeps it unflagged
    }
    // Adding default shapes does not make the page dirty.
    EXPECT_FALSE(page.isDirty());
}

TEST_F(DrawZoneTest, PolygonButtonReplacesAnUnfinishedPolygon)
{
    page.setZones(table_of({ellipse(0)}));
    QSignalSpy announced(&page, &Page_DrawZone::sig_zonearg);
    // The second click replaces the first, still empty polygon rather than adding another, so the
    // ellipse and one polygon remain.
    QTest::mouseClick(w<QPushButton>("pb_raw"), Qt::LeftButton);
    QTest::mouseClick(w<QPushButton>("pb_raw"), Qt::LeftButton);
    ASSERT_EQ(page.shapeList().size(), 2);
    EXPECT_EQ(page.shapeList()[1].kind, 1);
    EXPECT_EQ(page.shapeList()[1].point_count, 0);
    EXPECT_EQ(page.currentRecord(), 2);
    // A polygon is edited through the vertex table's group, gb_set2, in place of the four fields.
    EXPECT_TRUE(w<QGroupBox>("gb_set2")->isVisible());
    EXPECT_FALSE(w<QGroupBox>("gb_set1")->isVisible());
    EXPECT_EQ(w<QComboBox>("cb_shape")->currentText(), "4.polygon");
    // Announced at the next tick only, and once.
    EXPECT_EQ(announced.size(), 0);
    page.recv_autosave();
    page.recv_autosave();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(zones_arg(announced, 0).count, 2);
}

TEST_F(DrawZoneTest, FieldsWriteTheShownRecordAsDecimals)
{
    struct Case {
        const char *button;
        const char *field;
        QString text;
        int param;
        double value;
    };
    // Each case adds a fresh shape and edits its last record. The parameter index follows the
    // kind, so one field writes different parameters: le_arg1 writes param 0 of an ellipse but
    // param 1 of a rectangle.
    const Case cases[] = {
        {"pb_ellipse", "le_arg1", "1000.5", 0, 1000.5}, {"pb_ellipse", "le_arg4", "2500", 3, 2500},
        {"pb_rect", "le_arg1", "-750.5", 1, -750.5}, // Left
        {"pb_rect", "le_arg2", "250.5", 2, 250.5},   // Top
        {"pb_rect", "le_arg4", "-3000", 0, -3000},   // Buttom
        {"pb_span", "le_arg1", "30.5", 0, 305},      // degrees to tenths
        {"pb_span", "le_arg2", "200", 1, 2000},         {"pb_span", "le_arg3", "4000", 2, 4000},
        {"pb_span", "le_arg4", "-20", 3, -20},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(w<QPushButton>(c.button), Qt::LeftButton);
        enter(c.field, c.text);
        // The stored value is a double: 1000.5 keeps its half.
        EXPECT_DOUBLE_EQ(page.shapeList().last().param[c.param], c.value) << c.button << " " << c.field;
        EXPECT_TRUE(page.isDirty());
        // A tick between cases, as the stopped timer would give.
        page.recv_autosave();
    }
}

TEST_F(DrawZoneTest, NearDistanceBelowTenIsRefusedAndTheFieldRestored)
{
    QTest::mouseClick(w<QPushButton>("pb_span"), Qt::LeftButton);
    // Five is below the 10 mm floor, while -20 is taken both by the field and by a write.
    enter("le_arg4", "5");
    EXPECT_EQ(modal.warningLines(), QStringList{"error|The sector near distance  cannot be less than 10mm"});
    // Both the field and the record fall back to the default near distance, 1000.
    EXPECT_EQ(w<QLineEdit>("le_arg4")->text(), "1000");
    EXPECT_EQ(page.shapeList().last().param[3], 1000);
}

TEST_F(DrawZoneTest, WriteExchangesTheRadiiAndKeepsThem)
{
    // A sector whose third parameter, 1000, is below its fourth, 3000; the write and the
    // announcement carry them exchanged, and the page keeps them that way.
    page.setZones(table_of({zone_shape(4, 0, {300, 1200, 1000, 3000}), ellipse(1)}));
    QSignalSpy cmd(&page, &Page_DrawZone::sig_zoneCmd);
    QSignalSpy announced(&page, &Page_DrawZone::sig_zonearg);
    QTest::mouseClick(w<QPushButton>("pb_setzone"), Qt::LeftButton);
    EXPECT_TRUE(modal.warnings.empty());
    ASSERT_EQ(cmd.size(), 1);
    // Command 10 is the write; the read button below sends 11.
    EXPECT_EQ(cmd[0][0].toInt(), 10);
    const zones written = zones_arg(cmd, 0, 1);
    ASSERT_EQ(written.count, 2);
    EXPECT_EQ(written.shapes[0].param[2], 3000);
    EXPECT_EQ(written.shapes[0].param[3], 1000);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(zones_arg(announced, 0).shapes[0].param[2], 3000);
    EXPECT_EQ(page.shapeList()[0].param[2], 3000);
    EXPECT_EQ(page.shapeList()[0].param[3], 1000);

    QSignalSpy read(&page, &Page_DrawZone::sig_zoneCmd);
    QTest::mouseClick(w<QPushButton>("pb_readzone"), Qt::LeftButton);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0][0].toInt(), 11);
}

TEST_F(DrawZoneTest, WriteRefusals)
{
    // Five polygons of 20 vertices in zone 11 are written, while a sixth is refused with the zone
    // named as B.
    std::vector<ZoneShape> five, six;
    for (int i = 0; i < 5; ++i)
        five.push_back(polygon20(11));
    six = five;
    six.push_back(polygon20(11));
    ZoneShape zeroPoly = polygon20(0);
    // Zeroing the first two vertices puts the polygon's first two points both at (0,0), which is
    // refused as all zero.
    zeroPoly.param[0] = zeroPoly.param[1] = zeroPoly.param[2] = zeroPoly.param[3] = 0;
    struct Case {
        const char *what;
        std::vector<ZoneShape> records;
        QString refusal; // empty: written
    };
    // Each case loads its records and presses write; a refusal shows one error box, sends no
    // command and leaves the records as they were.
    const Case cases[] = {
        {"all zero", {ellipse(0), zone_shape(3, 0, {0, 0, 0, 0})}, "The current parameter cannot all zero!"},
        {"polygon from (0,0) twice", {zeroPoly}, "The current parameter cannot all zero!"},
        {"sector without sweep",
         {zone_shape(4, 0, {900, 900, 3000, 1000})},
         "The current parameter cannot form a sector!"},
        {"sector near 5",
         {zone_shape(4, 0, {300, 1200, 3000, 5})},
         "The sector near distance  cannot be less than 10mm"},
        {"sector near -20", {zone_shape(4, 0, {300, 1200, 3000, -20})}, ""},
        {"flat rectangle",
         {zone_shape(2, 0, {500, -1000, 500, 1000})},
         "The current parameter cannot form a rectangle!"},
        {"ellipse centre x = width", {zone_shape(3, 0, {1000, 0, 1000, 500})}, ""},
        {"five 20-vertex polygons", five, ""},
        {"six 20-vertex polygons", six, "Zone ID:B:The number of alarm zones more than the maximum limit!"},
    };
    for (const Case &c : cases) {
        // Clearing the recorder keeps each case's warnings apart.
        modal.clear();
        page.setZones(table_of(c.records));
        QSignalSpy cmd(&page, &Page_DrawZone::sig_zoneCmd);
        QTest::mouseClick(w<QPushButton>("pb_setzone"), Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(modal.warnings.empty()) << c.what;
            EXPECT_EQ(cmd.size(), 1) << c.what;
        } else {
            EXPECT_EQ(modal.warningLines(), QStringList{"error|" + c.refusal}) << c.what;
            EXPECT_EQ(cmd.size(), 0) << c.what;
            EXPECT_EQ(page.shapeList().size(), int(c.records.size()));
        }
    }
}

TEST_F(DrawZoneTest, CopyZoneToAnotherAndToAll)
{
    // Zone 0 holds a rectangle and a sector, zone 3 an ellipse and zone 5 another ellipse; the
    // copies come from zone 0.
    const ZoneShape a = zone_shape(2, 0, {-100, -200, 300, 400});
    const ZoneShape b = ellipse(3);
    const ZoneShape c = zone_shape(4, 0, {300, 1200, 3000, 1000});
    const ZoneShape other = ellipse(5);
    page.setZones(table_of({a, b, c, other}));
    QSignalSpy cmd(&page, &Page_DrawZone::sig_zoneCmd);
    emit w<QToolButton>("pb_copyzone")->triggered(target("3"));
    ASSERT_EQ(cmd.size(), 1);
    EXPECT_EQ(cmd[0][0].toInt(), 10);
    // Copying zone 0 into zone 3 drops zone 3's own ellipse and places each copy right after its
    // source. That gives ids 0, 3, 0, 3, 5 and 4 - 1 + 2 = 5 records, written at once with command
    // 10.
    const zones t = zones_arg(cmd, 0, 1);
    ASSERT_EQ(t.count, 5);
    const int ids[] = {0, 3, 0, 3, 5};
    const int kinds[] = {2, 2, 4, 4, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.shapes[i].zone_id, ids[i]) << i;
        EXPECT_EQ(t.shapes[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(page.shapeList().size(), 5);

    // Onto itself: each record of the zone gains a duplicate.
    page.setZones(table_of({a, other}));
    emit w<QToolButton>("pb_copyzone")->triggered(target("0"));
    // {a, other} becomes a, its copy, other.
    ASSERT_EQ(page.shapeList().size(), 3);
    EXPECT_EQ(page.shapeList()[1].zone_id, 0);

    // "All": sixteen copies of each record of the zone, other zones dropped.
    page.setZones(table_of({a, other, c}));
    emit w<QToolButton>("pb_copyzone")->triggered(target("All"));
    // Two zone-0 records times 16 zones makes 32: the rectangle's copies first, for zones 0 to F,
    // then the sector's.
    ASSERT_EQ(page.shapeList().size(), 32);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(page.shapeList()[i].zone_id, i);
        EXPECT_EQ(page.shapeList()[i].kind, 2);
        EXPECT_EQ(page.shapeList()[16 + i].kind, 4);
    }

    // Five records to "All" would make 80: refused, nothing changes.
    std::vector<ZoneShape> five(5, a);
    page.setZones(table_of(five));
    QSignalSpy none(&page, &Page_DrawZone::sig_zoneCmd);
    emit w<QToolButton>("pb_copyzone")->triggered(target("All"));
    // 80 records is more than the 64 a table holds.
    EXPECT_EQ(modal.warningLines(), QStringList{"error|The number of alarm zones more than the maximum limit!"});
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(page.shapeList().size(), 5);
}

TEST_F(DrawZoneTest, ClearAZoneAndAll)
{
    page.setZones(table_of({ellipse(0), ellipse(3), ellipse(3), ellipse(7)}));
    QSignalSpy cmd(&page, &Page_DrawZone::sig_zoneCmd);
    QSignalSpy announced(&page, &Page_DrawZone::sig_zonearg);
    // Clearing zone 3 removes both its records and writes the remaining two at once.
    emit w<QToolButton>("pb_clearzone")->triggered(target("3"));
    ASSERT_EQ(cmd.size(), 1);
    EXPECT_EQ(zones_arg(cmd, 0, 1).count, 2);
    EXPECT_EQ(page.shapeList().size(), 2);
    EXPECT_EQ(page.shapeList()[1].zone_id, 7);
    emit w<QToolButton>("pb_clearzone")->triggered(target("All"));
    ASSERT_EQ(cmd.size(), 2);
    EXPECT_EQ(cmd[1][0].toInt(), 10);
    // Clearing All writes an empty table, announces it, and leaves no record shown.
    EXPECT_EQ(zones_arg(cmd, 1, 1).count, 0);
    EXPECT_EQ(zones_arg(announced, 1).count, 0);
    EXPECT_TRUE(page.shapeList().isEmpty());
    EXPECT_EQ(page.currentRecord(), 0);
}

TEST_F(DrawZoneTest, ASixtyFifthShapeIsRefused)
{
    // A table of 64 records is full: every way of adding one more is refused with the same
    // message.
    std::vector<ZoneShape> full(64, ellipse(0));
    page.setZones(table_of(full));
    QSignalSpy announced(&page, &Page_DrawZone::sig_zonearg);
    const QString refusal = "error|The number of alarm zones more than the maximum limit!";
    for (const char *b : {"pb_ellipse", "pb_rect", "pb_span", "pb_raw"}) {
        modal.clear();
        QTest::mouseClick(w<QPushButton>(b), Qt::LeftButton);
        EXPECT_EQ(modal.warningLines(), QStringList{refusal}) << b;
    }
    modal.clear();
    // Copying a shape and adding a filter polygon meet the same limit.
    page.recv_item_copy(3);
    page.addFilterPolygon();
    EXPECT_EQ(modal.warningLines(), QStringList({refusal, refusal}));
    EXPECT_EQ(page.shapeList().size(), 64);
    // Refused additions leave the page clean and announce nothing.
    EXPECT_FALSE(page.isDirty());
    EXPECT_EQ(announced.size(), 0);

    // An unfinished polygon among them is replaced, so a new one fits.
    full.back() = zone_shape(1, 0, {});
    page.setZones(table_of(full));
    modal.clear();
    QTest::mouseClick(w<QPushButton>("pb_raw"), Qt::LeftButton);
    EXPECT_TRUE(modal.warnings.empty());
    // The unfinished polygon is replaced, so the count stays 64 with no warning.
    EXPECT_EQ(page.shapeList().size(), 64);
    // A table of 65 is not taken.
    zones big = table_of(std::vector<ZoneShape>(64, ellipse(1)));
    big.count = 65;
    page.setZones(big);
    // setZones ignores a table claiming 65 records: the last record is still the polygon from
    // before.
    EXPECT_EQ(page.shapeList().last().kind, 1);
}

TEST_F(DrawZoneTest, CopyAndDeleteFromAShape)
{
    page.setZones(table_of({ellipse(0), ellipse(1), ellipse(2), ellipse(3), ellipse(4)}));
    page.recv_item_delete(7);
    // An index past the 5 records is refused with a message holding the count and the index.
    EXPECT_EQ(modal.warningLines(), QStringList{"error|!!! 5 7"});
    // -1 is ignored without a message.
    page.recv_item_delete(-1);
    EXPECT_EQ(page.shapeList().size(), 5);
    page.recv_item_delete(2);
    ASSERT_EQ(page.shapeList().size(), 4);
    // Deleting index 2 removes zone 2's record, so zone 3 moves down to index 2.
    EXPECT_EQ(page.shapeList()[2].zone_id, 3);
    page.recv_item_copy(1);
    page.recv_item_copy(9); // gone meanwhile: ignored
    page.recv_item_copy(-1);
    ASSERT_EQ(page.shapeList().size(), 5);
    // A copy is appended at the end, so index 4 is zone 1's copy.
    EXPECT_EQ(page.shapeList()[4].zone_id, 1);
    EXPECT_TRUE(page.isDirty());
}

TEST_F(DrawZoneTest, WhatTheViewReportsIsShownAndStored)
{
    page.setZones(table_of(
        {ellipse(0), zone_shape(4, 0, {300, 1200, 3000, 1000}), zone_shape(1, 0, {0, 0, 1000.7, -20.9, 500, 800})}));
    // A sector being dragged (-1) of an unflagged record is stored, not shown.
    ZoneShape sector = page.shapeList()[1];
    // 455 tenths of a degree, that is 45.5.
    sector.param[0] = 455;
    page.fillArgs(1, sector, -1);
    // Record 0 means nothing is shown, yet the dragged value is stored.
    EXPECT_EQ(page.currentRecord(), 0);
    EXPECT_EQ(page.shapeList()[1].param[0], 455);
    // Any other report shows it: angles in degrees with one decimal.
    page.fillArgs(1, sector, 1);
    // Shown as record 2, the record's index plus one; the end angle of 1200 tenths reads 120.0.
    EXPECT_EQ(page.currentRecord(), 2);
    EXPECT_EQ(fields(), QStringList({"45.5", "120.0", "3000", "1000"}));
    EXPECT_EQ(labels()[0], "Start angle");
    // A flagged record is shown even while dragged, and its flag is cleared.
    ZoneShape e = page.shapeList()[0];
    e.flag = 1;
    e.param[0] = 1234.56;
    e.param[1] = -0.4;
    page.fillArgs(0, e, -1);
    EXPECT_EQ(page.currentRecord(), 1);
    // Ellipse values are shown rounded to whole numbers: 1234.56 shows 1235, -0.4 shows 0.
    EXPECT_EQ(fields(), QStringList({"1235", "0", "1000", "1000"}));
    EXPECT_EQ(page.shapeList()[0].flag, 0);

    // A polygon report fills the vertex table, truncated; flag 3 (replayed) only stores.
    ZoneShape poly = page.shapeList()[2];
    // Three vertices, one row each. Column 0 numbers them from 1, and the coordinates are
    // truncated: 1000.7 shows 1000, -20.9 shows -20.
    page.fillTable(2, poly, 2);
    EXPECT_EQ(page.currentRecord(), 3);
    ASSERT_EQ(page.vertexModel()->rowCount(), 3);
    EXPECT_EQ(page.vertexModel()->item(1, 0)->text(), "2");
    EXPECT_EQ(page.vertexModel()->item(1, 1)->text(), "1000");
    EXPECT_EQ(page.vertexModel()->item(1, 2)->text(), "-20");
    // Shows record 1 again before the replayed report.
    page.fillArgs(0, e, 0);
    poly.param[0] = 77;
    page.fillTable(2, poly, 3);
    // The replayed polygon report stored 77 without moving the shown record.
    EXPECT_EQ(page.currentRecord(), 1);
    EXPECT_EQ(page.shapeList()[2].param[0], 77);

    // Reports from shapes whose record went are ignored.
    const QList<ZoneShape> before = page.shapeList();
    // Index 3 is past the three records, and -1 and 7 likewise; none of them changes the records
    // or the one shown.
    page.fillArgs(3, e, 0);
    page.fillArgs(-1, e, 0);
    page.fillTable(7, poly, 2);
    EXPECT_EQ(page.shapeList().size(), before.size());
    EXPECT_EQ(page.currentRecord(), 1);
}

TEST_F(DrawZoneTest, VertexCellsAreBoundedLikeTheFields)
{
    // Kind 5 with three vertices also goes to the vertex table, with cb_mode at index 1.
    page.setZones(table_of({zone_shape(5, 0, {0, 0, 1000, 0, 500, 800})}));
    page.fillTable(0, page.shapeList()[0], 2);
    EXPECT_EQ(w<QComboBox>("cb_mode")->currentIndex(), 1);
    struct Case {
        int row, col;
        QString text;
        double stored; // the parameter afterwards
        QString shown;
    };
    // Cell (row, col) writes param[2*row + col - 1]: (1,1) is param 2, (2,2) is param 5. A
    // rejected entry (out of range, nan, inf or text) leaves the parameter as it was and puts that
    // value back in the cell.
    const Case cases[] = {
        {1, 1, "-250.5", -250.5, "-250.5"},
        {2, 2, "99999", 99999, "99999"},
        {1, 2, "123456", 0, "0"}, // out of range: the cell shows the record again
        {2, 1, "nan", 500, "500"},
        {0, 1, "inf", 0, "0"},
        {0, 2, "text", 0, "0"},
    };
    for (const Case &c : cases) {
        page.vertexModel()->item(c.row, c.col)->setText(c.text);
        EXPECT_DOUBLE_EQ(page.shapeList()[0].param[2 * c.row + c.col - 1], c.stored) << c.text.toStdString();
        EXPECT_EQ(page.vertexModel()->item(c.row, c.col)->text(), c.shown) << c.text.toStdString();
    }
    // The editor itself accepts only numbers within the bounds.
    QTableView *view = w<QTableView>("tableView");
    // The table's delegate builds the cell editor, which must carry a validator that turns 123456
    // away.
    QWidget *editor = view->itemDelegate()->createEditor(view->viewport(), QStyleOptionViewItem(),
                                                         page.vertexModel()->index(0, 1));
    auto *edit = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->validator() == nullptr);
    int pos = 0;
    QString big = "123456";
    EXPECT_NE(edit->validator()->validate(big, pos), QValidator::Acceptable);
    // The editor was built by hand for this check, so it is deleted here.
    delete editor;
}

TEST_F(DrawZoneTest, AreaEditZoneAndDeviceZone)
{
    QTest::mouseClick(w<QPushButton>("pb_ellipse"), Qt::LeftButton);
    auto *area = w<QComboBox>("cb_area");
    // activated is emitted directly because setCurrentIndex does not emit it; choosing area 2
    // rewrites the shape's area.
    emit area->activated(2);
    EXPECT_EQ(page.shapeList()[0].area, 2);
    QSignalSpy edit(&page, &Page_DrawZone::sig_editzone);
    // Changing the edit zone is announced once, with its index.
    w<QComboBox>("cb_editzone")->setCurrentIndex(10);
    ASSERT_EQ(edit.size(), 1);
    EXPECT_EQ(edit[0][0].toInt(), 10);
    EXPECT_EQ(page.editZone(), 10);
    page.setChangeZone(4);
    EXPECT_EQ(page.deviceZone(), 4);
    EXPECT_EQ(w<QComboBox>("cb_changezone")->currentText(), "4");
    // 16 is past F, so the device zone stays 4.
    page.setChangeZone(16);
    EXPECT_EQ(page.deviceZone(), 4);
}

namespace {
// Runs once for each language named in INSTANTIATE_TEST_SUITE_P below.
class DrawZoneLanguages : public ::testing::TestWithParam<const char *> {};
} // namespace

TEST_P(DrawZoneLanguages, EveryTextInTheSystemLanguage)
{
    const bool english = QString(GetParam()) == "English";
    // The page is built after the translation is loaded, so its texts come from it.
    testsupport::ScopedTranslation translation(GetParam());
    ASSERT_TRUE(translation.loaded());
    Page_DrawZone page;
    // Each shape button shows its own four labels, so the sector, ellipse and rectangle clicks
    // together show every label.
    QTest::mouseClick(page.findChild<QPushButton *>("pb_span"), Qt::LeftButton);
    QStringList texts = testsupport::visible_texts(&page);
    QTest::mouseClick(page.findChild<QPushButton *>("pb_ellipse"), Qt::LeftButton);
    texts << testsupport::visible_texts(&page);
    QTest::mouseClick(page.findChild<QPushButton *>("pb_rect"), Qt::LeftButton);
    texts << testsupport::visible_texts(&page);
    // A Latin word of two letters or more, in either case.
    const QRegularExpression word("\\b[a-z]{2,}\\b", QRegularExpression::CaseInsensitiveOption);
    if (english) {
        EXPECT_TRUE(testsupport::cjk_texts(texts).isEmpty()) << testsupport::cjk_texts(texts).join("\n").toStdString();
        EXPECT_TRUE(texts.contains("pb_setzone: Write zones"));
        EXPECT_TRUE(texts.contains("lb_arg4: Buttom"));
    } else {
        for (const QString &t : texts) {
            // Each text is listed as the object name, a colon, then the text; only the part after
            // the name is checked.
            const QString text = t.section(": ", 1);
            // In Chinese a text must contain CJK characters or no Latin word at all; single
            // letters such as X and Y pass.
            EXPECT_TRUE(testsupport::has_cjk(text) || !text.contains(word)) << t.toStdString();
        }
        EXPECT_TRUE(texts.contains("pb_setzone: 写入防区"));
        EXPECT_EQ(page.windowTitle(), "防区绘制工具");
    }
}

INSTANTIATE_TEST_SUITE_P(DrawZone, DrawZoneLanguages, ::testing::Values("English", "Chinese"));
