// The zone table's rules: defaults, the checks before a write or copy with their refusal
// texts, the per-zone budget, and the table travelling through queued connections.

#include "zonetable.h"

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ZONEALARM;

namespace {

// Builds a record with the listed values copied into param from index 0 upward; any later param
// keeps its default of zero. The count defaults to 2 points, as in the rectangle, ellipse and
// sector records, and the zone id defaults to 0.
ZoneShape shape(int kind, std::initializer_list<double> params, int count = 2, int zone = 0)
{
    ZoneShape s;
    s.kind = kind;
    s.zone_id = uint8_t(zone);
    int i = 0;
    for (double p : params)
        s.param[i++] = p;
    s.point_count = count;
    return s;
}

// A full 20-vertex polygon with distinct vertices (x = 100 + j, y = 200 + j*j, so the last vertex
// is (119, 561)). Its entry size is 164 bytes, which makes it the unit the budget cases count in.
ZoneShape polygon20(int zone)
{
    ZoneShape s;
    s.kind = ZONE_POLYGON;
    s.zone_id = uint8_t(zone);
    for (int j = 0; j < 20; ++j) {
        s.param[2 * j] = 100 + j;
        s.param[2 * j + 1] = 200 + j * j;
    }
    s.point_count = 20;
    return s;
}

// The tests compare these texts to the refusals character for character, so any change in wording
// or spacing fails them.
const char *const ALL_ZERO = "The current parameter cannot all zero!";
const char *const NO_SECTOR = "The current parameter cannot form a sector!";
const char *const NEAR_10 = "The sector near distance  cannot be less than 10mm";
const char *const NO_RECT = "The current parameter cannot form a rectangle!";

} // namespace

// Checks that a fresh record and table are all zero, that a table holds 64 records, and that a
// record has 40 params, enough for 20 (x, y) vertices.
TEST(ZoneTable, RecordsHaveTheDocumentedShape)
{
    ZoneShape s;
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.point_count, 0);
    EXPECT_EQ(s.flag, 0);
    for (double p : s.param)
        EXPECT_EQ(p, 0.0);
    zones t;
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(sizeof(t.shapes) / sizeof(t.shapes[0]), 64u);
    EXPECT_EQ(sizeof(s.param) / sizeof(s.param[0]), 40u);
    Point_double p;
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

TEST(ZoneTable, DefaultShapes)
{
    struct Case {
        int kind;
        double p[4];
        int count;
    } cases[] = {
        {ZONE_ELLIPSE, {-1000, -1000, 1000, 1000}, 2},
        {ZONE_RECTANGLE, {-1000, -1000, 1000, 1000}, 2},
        {ZONE_SECTOR, {300, 1200, 3000, 1000}, 2},
        {ZONE_POLYGON, {0, 0, 0, 0}, 0},
        {ZONE_SUBTRACT, {0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        const ZoneShape s = make_default_shape(c.kind, 7, 2);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.zone_id, 7);
        EXPECT_EQ(s.area, 2);
        EXPECT_EQ(s.point_count, c.count);
        EXPECT_EQ(s.flag, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.param[i], c.p[i]) << "kind " << c.kind << " param " << i;
        for (int i = 4; i < ZONE_PARAMS; ++i)
            EXPECT_EQ(s.param[i], 0.0);
        // Every default the buttons make passes the checks as it is.
        ZoneShape v = s;
        // Polygon defaults have no vertices, and an empty polygon is refused with the all-zero
        // text (see RefusalTexts), so only defaults that carry points are put through the check.
        if (c.count) {
            EXPECT_TRUE(validate_zone_shape(v).isEmpty());
        }
    }
}

TEST(ZoneTable, RefusalTexts)
{
    struct Case {
        const char *what;
        ZoneShape s;
        const char *refusal; // nullptr: passes
    } cases[] = {
        {"rectangle all zero", shape(ZONE_RECTANGLE, {0, 0, 0, 0}), ALL_ZERO},
        {"ellipse all zero", shape(ZONE_ELLIPSE, {0, 0, 0, 0}), ALL_ZERO},
        {"sector all zero", shape(ZONE_SECTOR, {0, 0, 0, 0}), ALL_ZERO},
        {"polygon whose first two vertices are (0, 0)", shape(ZONE_POLYGON, {0, 0, 0, 0, 500, 500}, 3), ALL_ZERO},
        {"subtractive polygon without vertices", shape(ZONE_SUBTRACT, {}, 0), ALL_ZERO},
        {"sector start equals end", shape(ZONE_SECTOR, {300, 300, 3000, 1000}), NO_SECTOR},
        {"sector near 5", shape(ZONE_SECTOR, {300, 1200, 3000, 5}), NEAR_10},
        {"sector near 9.9", shape(ZONE_SECTOR, {300, 1200, 3000, 9.9}), NEAR_10},
        {"sector far 5 becomes the near radius", shape(ZONE_SECTOR, {300, 1200, 5, 3000}), NEAR_10},
        {"sector near -20", shape(ZONE_SECTOR, {300, 1200, 3000, -20}), nullptr},
        {"sector near 10", shape(ZONE_SECTOR, {300, 1200, 3000, 10}), nullptr},
        {"sector radii reversed", shape(ZONE_SECTOR, {300, 1200, 1000, 3000}), nullptr},
        {"rectangle bottom equals top", shape(ZONE_RECTANGLE, {500, -1000, 500, 1000}), NO_RECT},
        {"rectangle left equals right", shape(ZONE_RECTANGLE, {-1000, 500, 1000, 500}), NO_RECT},
        {"rectangle", shape(ZONE_RECTANGLE, {-1000, -1000, 1000, 1000}), nullptr},
        {"ellipse centre x equals width", shape(ZONE_ELLIPSE, {1000, 0, 1000, 500}), nullptr},
        {"polygon", shape(ZONE_POLYGON, {0, 0, 1000, 0, 0, 1000}, 3), nullptr},
        {"record of an unknown kind", shape(9, {1, 2, 3, 4}), nullptr},
    };
    // The loop takes non-const records because validate_zone_shape may rewrite the record it
    // checks; SectorRadiiAreExchangedInTheRecord shows this happening.
    for (Case &c : cases) {
        const QString got = validate_zone_shape(c.s);
        if (c.refusal)
            EXPECT_EQ(got.toStdString(), c.refusal) << c.what;
        else
            EXPECT_TRUE(got.isEmpty()) << c.what << ": " << got.toStdString();
    }
    EXPECT_EQ(zone_refusal_title().toStdString(), "error");
    EXPECT_EQ(zone_count_refusal().toStdString(), "The number of alarm zones more than the maximum limit!");
}

// When param[2] is below param[3], validation swaps them in place, so param[2] ends up the larger
// radius. Equal radii are left as they are.
TEST(ZoneTable, SectorRadiiAreExchangedInTheRecord)
{
    ZoneShape s = shape(ZONE_SECTOR, {300, 1200, 1000, 3000});
    EXPECT_TRUE(validate_zone_shape(s).isEmpty());
    EXPECT_EQ(s.param[2], 3000.0);
    EXPECT_EQ(s.param[3], 1000.0);

    ZoneShape equal = shape(ZONE_SECTOR, {300, 1200, 2000, 2000});
    EXPECT_TRUE(validate_zone_shape(equal).isEmpty());
    EXPECT_EQ(equal.param[2], 2000.0);
    EXPECT_EQ(equal.param[3], 2000.0);

    // The exchange made by a table check stays in the table that is written.
    zones t;
    t.count = 1;
    t.shapes[0] = shape(ZONE_SECTOR, {300, 1200, 1000, 3000});
    // validate_zone_table does the same swap on the table's own records, so the caller's table is
    // changed by the check.
    EXPECT_TRUE(validate_zone_table(t).isEmpty());
    EXPECT_EQ(t.shapes[0].param[2], 3000.0);
    EXPECT_EQ(t.shapes[0].param[3], 1000.0);
}

// The expected sizes fit 4 bytes plus 8 per written point: two points give 20, three vertices give
// 28 and twenty give 164. A polygon claiming 35 vertices is capped at 20, while a record without
// vertices or of kind 6 adds nothing.
TEST(ZoneTable, EntrySizes)
{
    EXPECT_EQ(zone_entry_size(shape(ZONE_RECTANGLE, {1, 2, 3, 4})), 20);
    EXPECT_EQ(zone_entry_size(shape(ZONE_ELLIPSE, {1, 2, 3, 4})), 20);
    EXPECT_EQ(zone_entry_size(shape(ZONE_SECTOR, {1, 2, 3, 4})), 20);
    EXPECT_EQ(zone_entry_size(shape(ZONE_POLYGON, {1, 2, 3, 4, 5, 6}, 3)), 28);
    EXPECT_EQ(zone_entry_size(polygon20(0)), 164);
    EXPECT_EQ(zone_entry_size(shape(ZONE_SUBTRACT, {}, 0)), 0);
    EXPECT_EQ(zone_entry_size(shape(ZONE_POLYGON, {}, 35)), 164); // at most 20 vertices are written
    EXPECT_EQ(zone_entry_size(shape(6, {1, 2, 3, 4})), 0);
}

// The budget is summed per zone id. Five polygons use 5 * 164 = 820 and pass; six use 984 and are
// refused. Forty-eight rectangles use 48 * 20 = 960 and pass; forty-nine use 980 and are refused.
// The refused id is printed in hex, so id 10 appears as "A".
TEST(ZoneTable, BudgetPerZoneId)
{
    struct Case {
        const char *what;
        std::vector<ZoneShape> shapes;
        const char *refusal;
    };
    std::vector<ZoneShape> five, six, rects48, rects49, two_zones;
    for (int i = 0; i < 5; ++i)
        five.push_back(polygon20(3));
    six = five;
    six.push_back(polygon20(3));
    for (int i = 0; i < 48; ++i)
        rects48.push_back(shape(ZONE_RECTANGLE, {0, 0, 100.0 + i, 100}, 2, 10));
    rects49 = rects48;
    rects49.push_back(shape(ZONE_RECTANGLE, {0, 0, 500, 100}, 2, 10));
    // Zones 12 and 5 are both over: the lower id is named.
    for (int i = 0; i < 6; ++i) {
        two_zones.push_back(polygon20(12));
        two_zones.push_back(polygon20(5));
    }
    // Three polygons per id, 492 bytes each, so neither id is over even though all six together
    // would be.
    std::vector<ZoneShape> spread; // six 20-vertex polygons over two ids
    for (int i = 0; i < 6; ++i)
        spread.push_back(polygon20(i % 2));

    const Case cases[] = {
        {"five 20-vertex polygons", five, nullptr},
        {"six 20-vertex polygons", six, "Zone ID:3:The number of alarm zones more than the maximum limit!"},
        {"48 rectangles fill the block", rects48, nullptr},
        {"49 rectangles do not fit", rects49, "Zone ID:A:The number of alarm zones more than the maximum limit!"},
        {"two zones over", two_zones, "Zone ID:5:The number of alarm zones more than the maximum limit!"},
        {"six polygons over two ids", spread, nullptr},
    };
    for (const Case &c : cases) {
        const QString got = check_zone_budget(c.shapes.data(), int(c.shapes.size()));
        if (c.refusal)
            EXPECT_EQ(got.toStdString(), c.refusal) << c.what;
        else
            EXPECT_TRUE(got.isEmpty()) << c.what << ": " << got.toStdString();
    }
    EXPECT_EQ(zone_budget_used(five.data(), 5, 3), 820);
    EXPECT_EQ(zone_budget_used(rects48.data(), 48, 10), 960);
}

// The count range is checked first, then each record in table order, then the budget.
TEST(ZoneTable, TableChecksRunInOrder)
{
    zones t;
    EXPECT_TRUE(validate_zone_table(t).isEmpty()); // an empty table is valid

    // Counts outside 0..64, either above or negative, get the count refusal before any record is
    // looked at.
    t.count = 65;
    EXPECT_EQ(validate_zone_table(t), zone_count_refusal());
    t.count = -1;
    EXPECT_EQ(validate_zone_table(t), zone_count_refusal());

    // The first failing record wins over a later one and over the budget.
    t = zones();
    // Six 164-byte polygons on id 1 put that id over budget. Even so, the degenerate rectangle at
    // index 6 (left equals right) is reported first, then the sector whose start equals its end.
    for (int i = 0; i < 6; ++i)
        t.shapes[t.count++] = polygon20(1);
    t.shapes[t.count++] = shape(ZONE_RECTANGLE, {5, 1, 5, 2});
    t.shapes[t.count++] = shape(ZONE_SECTOR, {1, 1, 3, 4});
    EXPECT_EQ(validate_zone_table(t).toStdString(), NO_RECT);
    t.shapes[6] = shape(ZONE_RECTANGLE, {5, 1, 6, 2});
    EXPECT_EQ(validate_zone_table(t).toStdString(), NO_SECTOR);
    // Distinct angles and a near radius of 40 mm make this sector valid, so the budget refusal for
    // id 1 is the only one left.
    t.shapes[7] = shape(ZONE_SECTOR, {1, 2, 300, 40});
    EXPECT_EQ(validate_zone_table(t).toStdString(), "Zone ID:1:The number of alarm zones more than the maximum limit!");
    // Keeps five polygons and replaces the sixth with two valid records on zone 0. Id 1 then uses
    // 820 and zone 0 uses 40, so the table passes.
    t.count = 5 + 2;
    t.shapes[5] = shape(ZONE_RECTANGLE, {5, 1, 6, 2});
    t.shapes[6] = shape(ZONE_SECTOR, {1, 2, 300, 40});
    EXPECT_TRUE(validate_zone_table(t).isEmpty());
}

// A table travels by value through queued connections under both of its spellings.
class ZoneSender : public QObject {
    Q_OBJECT
signals:
    // The string-based connect below matches signatures by their normalised text, so the
    // unqualified name "zones" must also be known to the meta-type system for queued delivery.
    void sig_plain(zones data);
    // Uses the namespace-qualified spelling and is connected by member pointers, so both
    // registered names are exercised.
    void sig_qualified(int flag, ZONEALARM::zones data);
};

// Stores the last table delivered to each slot and counts calls, so the test can check what
// arrived after the event loop runs.
class ZoneReceiver : public QObject {
    Q_OBJECT
public slots:
    void on_plain(zones data)
    {
        plain = data;
        ++calls;
    }
    void on_qualified(int flag, ZONEALARM::zones data)
    {
        qualified = data;
        last_flag = flag;
        ++calls;
    }

public:
    zones plain, qualified;
    int last_flag = 0;
    int calls = 0;
};

TEST(ZoneTable, MetaTypeUnderBothNames)
{
    register_zone_meta_types();
    register_zone_meta_types(); // twice is harmless
    // Both spellings must resolve to the one id the template registration gives; otherwise a
    // queued call under either name could not copy its argument.
    const int id = qMetaTypeId<ZONEALARM::zones>();
    EXPECT_EQ(QMetaType::type("zones"), id);
    EXPECT_EQ(QMetaType::type("ZONEALARM::zones"), id);

    ZoneSender tx;
    ZoneReceiver rx;
    ASSERT_TRUE(QObject::connect(&tx, SIGNAL(sig_plain(zones)), &rx, SLOT(on_plain(zones)), Qt::QueuedConnection));
    ASSERT_TRUE(
        QObject::connect(&tx, &ZoneSender::sig_qualified, &rx, &ZoneReceiver::on_qualified, Qt::QueuedConnection));
    zones t;
    t.count = 2;
    t.shapes[0] = make_default_shape(ZONE_SECTOR, 4, 1);
    t.shapes[1] = polygon20(15);
    t.shapes[1].flag = 1;
    emit tx.sig_plain(t);
    emit tx.sig_qualified(10, t);
    t.count = 0; // the receivers hold copies
    // Queued connections post their calls as events, so nothing reaches the receiver until events
    // are processed. Without this, calls would still be 0.
    QCoreApplication::processEvents();
    ASSERT_EQ(rx.calls, 2);
    EXPECT_EQ(rx.last_flag, 10);
    // param[1] = 1200 comes from the sector default, param[39] is the last polygon y (561), and
    // flag = 1 checks that fields outside the params survive the copy too.
    for (const zones *z : {&rx.plain, &rx.qualified}) {
        EXPECT_EQ(z->count, 2);
        EXPECT_EQ(z->shapes[0].param[1], 1200.0);
        EXPECT_EQ(z->shapes[0].zone_id, 4);
        EXPECT_EQ(z->shapes[1].param[39], 200.0 + 19 * 19);
        EXPECT_EQ(z->shapes[1].flag, 1);
    }
}

#include "test_zonetable.moc"
