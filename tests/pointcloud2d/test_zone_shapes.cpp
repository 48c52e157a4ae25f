// The zone shapes on a real scene and view: construction from a record, what each shape
// reports (and when), handle and body drags with the mouse, polygons drawn click by click, and
// the context menu.

#include "bgraphicsitem.h"
#include "graphics_scene.h"
#include "graphics_view.h"
#include "modalrecorder.h"
#include "view2dtest.h"
#include "zonemodalscope.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace view2dtest;

namespace {

// Tolerance for positions, radii and angles that the shapes compute in floating point and that the
// tests compare with values worked out by hand.
constexpr double kEps = 1e-6;

// The world point at `bearing` degrees (from forward towards the right) and `r` millimetres,
// as a scene point of a shape made with scale `s` and offset `o`.
QPointF at_bearing(double bearing, double r, double s = 0.1, QPointF o = QPointF())
{
    // The bearing turns clockwise from forward, which is up on screen, and scene y grows
    // downwards, so sin goes to x and minus cos to y: bearing 90 at 1000 mm with s 0.1 gives (100,
    // 0), and bearing 0 gives (0, -100).
    const double a = bearing * M_PI / 180.0;
    return QPointF(o.x() + r * std::sin(a) * s, o.y() - r * std::cos(a) * s);
}

// Each test gets a shown 800x600 view centred on the scene origin, so scene points map to fixed
// viewport pixels for the mouse helpers.
class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setScene(&scene);
        view.resize(800, 600);
        view.show();
        view.centerOn(0, 0);
        // Focus reaches items only in an active scene; no window manager activates it here.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &activate);
    }

    // The scene point a mouse at `p` really lands on (the viewport has integer pixels).
    QPointF landed(QPointF p) const { return view.mapToScene(view.mapFromScene(p)); }

    // The scene owns what is added here, and every report the shape sends lands in `reports`; a
    // test that deletes a shape takes it off the scene with it.
    template <typename Shape> Shape *add(Shape *shape)
    {
        scene.addItem(shape);
        record_reports(shape, &reports);
        return shape;
    }

    // Collects the warnings and menus the shapes open, so none blocks the test; the context-menu
    // test also hands it the menu answer to pick.
    testsupport::ModalRecorder modal;
    Graphics_scene scene;
    Graphics_view view;
    std::vector<Report> reports;
};

// Checks both coordinates of a reported point within 1e-6, naming the value in the failure.
void expect_point(const Point_double &p, double x, double y, const char *what)
{
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

} // namespace

TEST_F(ShapesTest, DefaultSectorAnglesHandlesArcAndReport)
{
    // The editor's default: start 300, end 1200, far 3000, near 1000.
    auto *sector = add(new BConcentricSector(0, 0, 3000, 1000, 900 - 300, 900 - 1200, 2, 0, 0.1, QPoint(0, 0), 4, {}));
    // The constructor takes 900 minus the record's tenths of a degree: 900 - 300 = 600 gives 60
    // degrees, and 900 - 1200 = -300 gives -30, kept as 330. The radii are scaled by 0.1: 3000
    // becomes 300 and 1000 becomes 100.
    EXPECT_NEAR(sector->firstAngle(), 60, kEps);
    EXPECT_NEAR(sector->secondAngle(), 330, kEps);
    EXPECT_NEAR(sector->farRadius(), 300, kEps);
    EXPECT_NEAR(sector->nearRadius(), 100, kEps);
    ASSERT_EQ(sector->handles().size(), 3);
    // The edge handle lies on the far radius at the start bearing of 30, the second handle on the
    // near radius at the end bearing of 120, and the centre handle at the origin.
    const QPointF edge = at_bearing(30, 3000), second = at_bearing(120, 1000);
    EXPECT_NEAR(sector->handles()[0]->getPoint().x(), edge.x(), kEps);
    EXPECT_NEAR(sector->handles()[0]->getPoint().y(), edge.y(), kEps);
    EXPECT_NEAR(sector->handles()[1]->getPoint().x(), second.x(), kEps);
    EXPECT_NEAR(sector->handles()[1]->getPoint().y(), second.y(), kEps);
    EXPECT_EQ(sector->handles()[2]->getPoint(), QPointF(0, 0));
    EXPECT_EQ(sector->handles()[0]->pointType(), BPointItem::Edge);
    EXPECT_EQ(sector->handles()[1]->pointType(), BPointItem::Special);
    EXPECT_EQ(sector->handles()[2]->pointType(), BPointItem::Center);

    // A 90-degree ring from bearing 30 clockwise to bearing 120, between 1 and 3 m.
    const QPainterPath shape = sector->shape();
    // Each probe lies either inside the ring's radii and bearings, or outside it by bearing or by
    // radius.
    EXPECT_TRUE(shape.contains(at_bearing(75, 2000)));
    EXPECT_TRUE(shape.contains(at_bearing(35, 1100)));
    EXPECT_FALSE(shape.contains(at_bearing(20, 2000)));
    EXPECT_FALSE(shape.contains(at_bearing(130, 2000)));
    EXPECT_FALSE(shape.contains(at_bearing(75, 500)));  // inside the near radius
    EXPECT_FALSE(shape.contains(at_bearing(75, 3200))); // beyond the far radius

    // Focus sends one report with flag 1 and the uuid given as the constructor's sixth argument.
    // It holds the record's start and end in tenths of a degree and the far and near radii in
    // millimetres, not the converted angles.
    sector->setFocus();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].flag, 1);
    EXPECT_EQ(reports[0].uuid, 0);
    ASSERT_EQ(reports[0].data.size(), 2u);
    expect_point(reports[0].data[0], 300, 1200, "start, end");
    expect_point(reports[0].data[1], 3000, 1000, "far, near");
    EXPECT_EQ(sector->pen(), sector->focusPen());
    sector->clearFocus();
    EXPECT_EQ(sector->pen(), sector->normalPen());
}

TEST_F(ShapesTest, SectorAnglesReportAsStored)
{
    struct Case {
        double start, end;    // the record's angles
        double first, second; // the shape's angles, degrees counter-clockwise from +x
        double repStart, repEnd;
    };
    // The angle is (900 - value) / 10 brought into (0, 360]: 3300 gives -240, that is 120; 4200
    // gives -330, that is 30; 900 gives 0, kept as 360. The report still gives the stored values,
    // 4200 included.
    const Case cases[] = {
        {300, 1200, 60, 330, 300, 1200}, {3300, 300, 120, 60, 3300, 300}, // through forward
        {700, 4200, 20, 30, 700, 4200}, // an end above 3600 names the same bearing as 600
        {0, 900, 90, 360, 0, 900},       {1800, 900, 270, 360, 1800, 900}, // three quarters of the circle
    };
    for (const Case &c : cases) {
        auto *sector = add(
            new BConcentricSector(0, 0, 3000, 1000, 900 - c.start, 900 - c.end, 0, 3, 0.1, QPoint(0, 0), 4, {}));
        EXPECT_NEAR(sector->firstAngle(), c.first, kEps) << c.start;
        EXPECT_NEAR(sector->secondAngle(), c.second, kEps) << c.end;
        reports.clear();
        // A sync with flag 1 sends exactly one report, whose first point is the start and end as
        // stored.
        sector->syncShape(1);
        ASSERT_EQ(reports.size(), 1u);
        expect_point(reports[0].data[0], c.repStart, c.repEnd, "start, end");
        delete sector;
    }
    // Through forward: bearing 0 lies inside, the right-hand side does not.
    auto *sector = add(new BConcentricSector(0, 0, 3000, 1000, 900 - 3300, 900 - 300, 0, 0, 0.1, QPoint(0, 0), 4, {}));
    // From 3300 to 300 the ring runs clockwise through bearing 0, so 0 and 350 lie inside it and
    // 90 does not.
    EXPECT_TRUE(sector->shape().contains(at_bearing(0, 2000)));
    EXPECT_TRUE(sector->shape().contains(at_bearing(350, 2000)));
    EXPECT_FALSE(sector->shape().contains(at_bearing(90, 2000)));
}

TEST_F(ShapesTest, SectorBodyDragMovesTheRingRadially)
{
    auto *sector = add(new BConcentricSector(0, 0, 3000, 1000, 900 - 300, 900 - 1200, 2, 0, 0.1, QPoint(0, 0), 4, {}));
    // Grab the ring at bearing 75, 2 m, and let go 50 scene units further out: both radii grow
    // by the radial distance the pointer moved.
    const QPointF from = landed(at_bearing(75, 2000)), to = landed(at_bearing(75, 2500));
    // Delta is taken between the landed points, not the asked ones, because the pointer can only
    // stand on whole viewport pixels.
    const double delta = std::hypot(to.x(), to.y()) - std::hypot(from.x(), from.y());
    const QPointF edge = sector->getEdge(), second = sector->getAnotherEdge();
    drag(&view, from, {to});
    ASSERT_FALSE(reports.empty());
    const Report &r = reports.back();
    EXPECT_EQ(r.flag, -1);
    // A body drag reports with flag -1. Both radii grow by delta scene units, which times 10 gives
    // millimetres at scale 0.1.
    expect_point(r.data[1], (300 + delta) * 10, (100 + delta) * 10, "far, near");
    // The edge points are carried along by the pointer's move and name the new bearings.
    EXPECT_NEAR(sector->firstAngle(), sector->angleOf(edge + (to - from)), kEps);
    EXPECT_NEAR(sector->secondAngle(), sector->angleOf(second + (to - from)), kEps);
    EXPECT_NEAR(sector->handles()[0]->getPoint().x(), sector->getEdge().x(), kEps);
    EXPECT_NEAR(std::hypot(sector->getEdge().x(), sector->getEdge().y()), 300 + delta, kEps);

    // Pulling it in past the sensor would leave no near radius: refused, nothing reported.
    reports.clear();
    // Moving 2000 mm inwards would make the near radius negative, so the drag is refused: no
    // report has flag -1 and both radii keep their values from the first drag.
    drag(&view, at_bearing(75, 2500), {landed(at_bearing(75, 500))});
    for (const Report &x : reports)
        EXPECT_NE(x.flag, -1);
    EXPECT_NEAR(sector->nearRadius(), 100 + delta, kEps);
    EXPECT_NEAR(sector->farRadius(), 300 + delta, kEps);
}

TEST_F(ShapesTest, AngleOfAPointAboutTheCentre)
{
    // The constructor's arguments only set up an object on which to call angleOf; the sector is
    // not added to the scene.
    BConcentricSector sector(0, 0, 3000, 1000, 600, -300, 1, 0, 0.1, QPoint(), 4, {});
    struct Case {
        QPointF q;
        double degrees;
    };
    // The angles are counter-clockwise from +x with screen y pointing down, so (0, -10) is 90. A
    // zero angle comes back as 360, and so does the centre itself.
    const Case cases[] = {{{10, 0}, 360},  {{0, -10}, 90},   {{-10, 0}, 180}, {{0, 10}, 270},
                          {{10, -10}, 45}, {{-10, 10}, 225}, {{10, 10}, 315}, {{0, 0}, 360}};
    for (const Case &c : cases)
        EXPECT_NEAR(sector.angleOf(c.q), c.degrees, kEps) << c.q.x() << "," << c.q.y();
}

TEST_F(ShapesTest, RectangleCornerDragReportsThePreviousPointerThenTheRelease)
{
    auto *rect = add(new BRectangle(-1000, -1000, 1000, 1000, 1, 4, 0.1, QPoint(0, 0), 2, {}));
    // The constructor's first two values place the corner at scene (-100, 100), so the first value
    // is a y and the second an x, with y negated on screen.
    EXPECT_EQ(rect->getEdge(), QPointF(-100, 100));
    EXPECT_EQ(rect->getAnotherEdge(), QPointF(100, -100));
    const QPointF p1 = landed(QPointF(-120, 110)), p2 = landed(QPointF(-150, 120));
    // The drag starts on the corner handle and passes two pointer positions before the release.
    drag(&view, QPointF(-100, 100), {p1, p2});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].flag, 0);
    expect_point(reports[0].data[0], -1000, -1000, "the corner before the first move");
    EXPECT_EQ(reports[1].flag, 0);
    // Each move reports the pointer of the event before it, as (-y, x) times 10, so reports lag
    // one step behind and only the release gives the final point.
    expect_point(reports[1].data[0], -p1.y() * 10, p1.x() * 10, "the previous pointer");
    EXPECT_EQ(reports[2].flag, 1);
    expect_point(reports[2].data[0], -p2.y() * 10, p2.x() * 10, "the release");
    for (const Report &r : reports) {
        EXPECT_EQ(r.uuid, 4);
        // The corner that is not dragged stays at 1000, 1000 in every report.
        expect_point(r.data[1], 1000, 1000, "the other corner");
    }
}

TEST_F(ShapesTest, WholeEllipseDragMovesTheCentre)
{
    auto *ellipse = add(new BEllipse(0, 0, 2000, 1000, 0, 2, 0.1, QPoint(0, 0), 3, {}));
    // The press at (60, 10) is not passed through landed(), so the move is measured from where it
    // really lands.
    const QPointF from(60, 10);
    const QPointF to = landed(QPointF(160, 10));
    drag(&view, from, {landed(QPointF(110, 10)), to});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().flag, 1); // the click focused it
    const Report &r = reports.back();
    // The last report, flag 0, gives the centre moved by the pointer's travel in millimetres and
    // the size unchanged. The move is held in the item's position, not in its geometry.
    EXPECT_EQ(r.flag, 0);
    const double moved = (to - landed(from)).x();
    expect_point(r.data[0], moved * 10, 0, "centre");
    expect_point(r.data[1], 2000, 1000, "width, height");
    // A travel of about 100 scene units is about 1000 mm; the tolerance of 10 allows for pixel
    // rounding.
    EXPECT_NEAR(moved * 10, 1000, 10);
    EXPECT_EQ(ellipse->pos(), QPointF(moved, 0));
}

TEST_F(ShapesTest, RecordShapeReportRoundTrips)
{
    struct Frame {
        double s;
        QPoint o;
        QPointF moved; // the shape's own position when it reports
    };
    // Each frame pairs a scale and an origin offset with a position given to every shape
    // afterwards, so the reports must undo both.
    const Frame frames[] = {{0.1, QPoint(0, 0), QPointF()},
                            {0.05, QPoint(37, -21), QPointF(12, -7)},
                            {0.2, QPoint(-300, 150), QPointF(-40.5, 3)}};
    for (const Frame &f : frames) {
        const QPointF o(f.o);
        // An ellipse is drawn as stored: a centre ahead of the sensor is above it on screen.
        auto *ellipse = add(new BEllipse(-1000, 2500, 3000, 1200, 0, 1, f.s, f.o, 3, {}));
        EXPECT_NEAR(ellipse->getCenter().y(), o.y() - 2500 * f.s, kEps);
        auto *rect = add(new BRectangle(-1000, -2000, 1500, 3000, 1, 2, f.s, f.o, 2, {}));
        auto *sector = add(new BConcentricSector(0, 0, 4000, 1500, 900 - 2700, 900 - 450, 2, 3, f.s, f.o, 4, {}));
        auto *poly = add(new BPolygon(2, 4, f.s, f.o, 5, {}));
        const QPointF world[] = {{-1000, 500}, {2000, 2500}, {1500, -750}, {-250, -1250}};
        QList<QPointF> list;
        for (const QPointF &w : world) {
            // World to scene: x times s plus the offset, and the offset minus y times s, because
            // screen y runs the other way.
            list << QPointF(o.x() + w.x() * f.s, o.y() - w.y() * f.s);
            // Mode 0 appends a vertex; the later call with mode 2 and the first point closes the
            // polygon.
            poly->pushPoint(list.last(), list, 0);
        }
        poly->pushPoint(list.first(), list, 2);
        for (BGraphicsItem *shape : std::vector<BGraphicsItem *>{ellipse, rect, sector, poly})
            shape->setPos(f.moved);

        reports.clear();
        for (BGraphicsItem *shape : std::vector<BGraphicsItem *>{ellipse, rect, sector, poly})
            shape->syncShape(1);
        ASSERT_EQ(reports.size(), 4u);
        // The shapes' position turned back into world millimetres, with y negated.
        const double mx = f.moved.x() / f.s, my = -f.moved.y() / f.s;
        expect_point(reports[0].data[0], -1000 + mx, 2500 + my, "ellipse centre");
        expect_point(reports[0].data[1], 3000, 1200, "ellipse size");
        // The rectangle reports y before x, so my goes into the first coordinate and mx into the
        // second.
        expect_point(reports[1].data[0], -1000 + my, -2000 + mx, "rectangle y1, x1");
        expect_point(reports[1].data[1], 1500 + my, 3000 + mx, "rectangle y2, x2");
        // The sector's report ignores the position, so its angles and radii come back unchanged in
        // every frame.
        expect_point(reports[2].data[0], 2700, 450, "sector start, end");
        expect_point(reports[2].data[1], 4000, 1500, "sector far, near");
        ASSERT_EQ(reports[3].data.size(), 4u);
        for (int j = 0; j < 4; ++j)
            expect_point(reports[3].data[j], world[j].x() + mx, -(world[j].y() + my), "polygon vertex, y as on screen");
        for (BGraphicsItem *shape : std::vector<BGraphicsItem *>{ellipse, rect, sector, poly})
            delete shape;
    }
}

TEST_F(ShapesTest, PolygonOfTwentyClicksIsTakenTwentyOneAreRefused)
{
    for (int n : {20, 21}) {
        auto *poly = add(new BPolygon(1, 6, 0.1, QPoint(0, 0), 1, {}));
        // While the scene is capturing, each left click becomes one pushPoint call on the polygon.
        QObject::connect(&scene, &Graphics_scene::updatePoint, poly, &BPolygon::pushPoint);
        scene.startCapture();
        reports.clear();
        modal.clear();
        std::vector<QPointF> clicked;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            // Points are rounded to whole scene units on a circle of radius 150, so all n of them
            // stay apart.
            const QPointF p(std::round(150 * std::cos(a)), std::round(150 * std::sin(a)));
            click(&view, p);
            clicked.push_back(landed(p));
        }
        // Nothing is reported until the right click ends the capture.
        EXPECT_TRUE(reports.empty());
        click(&view, QPointF(5, 5), Qt::RightButton);
        EXPECT_FALSE(scene.isCapturing());
        ASSERT_EQ(reports.size(), 1u) << n;
        EXPECT_EQ(reports[0].flag, 2);
        EXPECT_EQ(reports[0].uuid, 6);
        if (n == 20) {
            EXPECT_TRUE(modal.warnings.empty());
            ASSERT_EQ(reports[0].data.size(), 20u);
            for (int i = 0; i < n; ++i)
                expect_point(reports[0].data[i], clicked[i].x() * 10, clicked[i].y() * 10, "vertex");
            // Twenty vertices give 21 handles: one per vertex and a centre handle last.
            EXPECT_TRUE(poly->isClosed());
            EXPECT_EQ(poly->handles().size(), 21);
            EXPECT_EQ(poly->handles().last()->pointType(), BPointItem::Center);
        } else {
            // With 21 clicks the shape is dropped: a warning is shown, and an empty report is sent
            // with the same flag 2.
            EXPECT_EQ(modal.warningLines(), QStringList{"error|Polygon vertices cannot more than 20,please redraw!"});
            EXPECT_TRUE(reports[0].data.empty());
            EXPECT_TRUE(poly->handles().isEmpty());
        }
        delete poly;
    }
}

TEST_F(ShapesTest, PolygonVertexDragMovesTheCentre)
{
    auto *poly = add(new BPolygon(0, 0, 0.1, QPoint(0, 0), 1, {}));
    QList<QPointF> list{{0, 0}, {100, 0}, {100, -100}, {0, -100}};
    for (int i = 0; i < list.size(); ++i)
        poly->pushPoint(list[i], list.mid(0, i + 1), 0);
    poly->pushPoint(list[0], list, 2);
    // The centre of the 100 x 100 square from (0, 0) to (100, -100) is (50, -50).
    EXPECT_EQ(poly->getCenter(), QPointF(50, -50));
    reports.clear();
    const QPointF to = landed(QPointF(140, 20));
    drag(&view, QPointF(100, 0), {to});
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().flag, 0);
    EXPECT_EQ(reports.back().flag, 1);
    // The vertex at (100, 0) is the polygon's second one, so it is reported as data[1] in scene
    // units times 10, y not negated.
    expect_point(reports.back().data[1], to.x() * 10, to.y() * 10, "the dragged vertex");
    // The centre handle follows the vertex drag to the new centre.
    EXPECT_EQ(poly->handles().last()->getPoint(), poly->getCenter());
}

TEST_F(ShapesTest, ContextMenuOffersItsActionsAndHoldsTheViewBack)
{
    struct Case {
        int kind;
        QString answer;
        QStringList offered;
        const char *signal;
    };
    // Kind 1 offers four actions; kind 5 offers only refresh and delete.
    const QStringList full{"refresh", "filter", "add", "delete"};
    const Case cases[] = {
        {1, "refresh", full, SIGNAL(sig_refresh())},
        {1, "filter", full, SIGNAL(sig_filter())},
        {1, "add", full, SIGNAL(sig_copy(int))},
        {1, "delete", full, SIGNAL(sig_delete(int))},
        {5, "refresh", {"refresh", "delete"}, SIGNAL(sig_refresh())},
        {5, "delete", {"refresh", "delete"}, SIGNAL(sig_delete(int))},
    };
    for (const Case &c : cases) {
        auto *poly = add(new BPolygon(0, 9, 0.1, QPoint(0, 0), c.kind, {}));
        QList<QPointF> list{{-50, -50}, {50, -50}, {0, 50}};
        for (int i = 0; i < 3; ++i)
            poly->pushPoint(list[i], list.mid(0, i + 1), 0);
        poly->pushPoint(list[0], list, 2);
        QSignalSpy spy(poly, c.signal);
        bool heldBack = false;
        modal.menus.clear();
        modal.menuAnswers = {c.answer};
        // Called while the menu is open, so it records whether the modal scope holds the view back
        // just then; after the menu it must be released.
        modal.duringMenu = [&] { heldBack = ZoneModalScope::active(); };
        contextMenu(&view, QPointF(0, -10));
        ASSERT_EQ(modal.menus.size(), 1u) << c.answer.toStdString();
        EXPECT_EQ(modal.menus[0], c.offered);
        EXPECT_TRUE(heldBack);
        EXPECT_FALSE(ZoneModalScope::active());
        ASSERT_EQ(spy.size(), 1) << c.answer.toStdString();
        // The copy and delete signals carry the shape's uuid, 9 here, while the refresh and filter
        // signals carry nothing.
        if (spy[0].size() == 1)
            EXPECT_EQ(spy[0][0].toInt(), 9);
        delete poly;
    }
}

TEST_F(ShapesTest, AreaColoursAndItemSettings)
{
    struct Case {
        int kind, area;
        QColor fill;
    };
    // Area 0 fills blue, 1 yellow and 2 red, all at alpha 80; kind 5 fills white even in area 2.
    const Case cases[] = {{3, 0, QColor(0, 0, 255, 80)},
                          {2, 1, QColor(255, 255, 0, 80)},
                          {1, 2, QColor(255, 0, 0, 80)},
                          {5, 2, QColor(255, 255, 255, 80)}};
    for (const Case &c : cases) {
        std::unique_ptr<BGraphicsItem> shape;
        if (c.kind == 3)
            shape.reset(new BEllipse(0, 0, 10, 10, c.area, 0, 0.1, QPoint(), 3, {}));
        else if (c.kind == 2)
            shape.reset(new BRectangle(0, 0, 10, 10, c.area, 0, 0.1, QPoint(), 2, {}));
        else
            shape.reset(new BPolygon(c.area, 0, 0.1, QPoint(), c.kind, {}));
        // The fill does not depend on the uuid, so the cases all pass 0.
        EXPECT_EQ(shape->brush().color(), c.fill) << c.kind;
        EXPECT_EQ(shape->type(), c.kind);
        EXPECT_TRUE(shape->flags() & QGraphicsItem::ItemIsMovable);
        EXPECT_EQ(shape->pen(), QPen(QColor(0, 0, 0), 2));
    }
    BConcentricSector sector(0, 0, 3000, 1000, 600, -300, 1, 0, 0.1, QPoint(), 4, {});
    // Unlike the other kinds, the sector cannot be moved as an item; it is still focusable, so a
    // click can select it.
    EXPECT_FALSE(sector.flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_TRUE(sector.flags() & QGraphicsItem::ItemIsFocusable);
    for (BPointItem *h : sector.handles()) {
        // 65538 is QGraphicsItem::UserType + 2, the type every handle reports.
        EXPECT_EQ(h->type(), 65538);
        EXPECT_EQ(h->brush().color(), QColor(0, 255, 255));
        EXPECT_EQ(h->boundingRect(), QRectF(-4, -4, 8, 8));
        // Only the centre handle shows the open hand, for moving the whole shape; edge and special
        // handles show the pointing hand.
        EXPECT_EQ(h->cursor().shape(),
                  h->pointType() == BPointItem::Center ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    }
}
