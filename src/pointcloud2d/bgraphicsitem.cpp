/*
 * Editable zone shapes for a 2D point-cloud view: ellipse, rectangle, polygon and
 * concentric-sector items share BGraphicsItem and carry small BPointItem child handles. Geometry
 * is kept in item pixels, and toZone and fromZone convert it with scale_ and offset_, flipping y.
 * Dragging a handle calls back into its parent shape through setEdge, moveVertex or the sector's
 * angle and radius updates. Changes are reported through syncShape, which packs the shape into
 * Point_double pairs and emits sig_syn with the shape's uuid and a flag: 1 on focus or handle
 * release, 0 on move, -1 on a sector edge change, 2 or 3 when a polygon closes.
 */
#include "bgraphicsitem.h"

#include "messagebox.h"
#include "tracelog.h"
#include "zonemodalscope.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535898;
const QColor kHandleColor(0, 255, 255);

// Filter polygons are white whatever their area; the observe, warning and alarm areas map to blue,
// yellow and red, each drawn at alpha 80 of 255.
QColor area_color(int kind, int area)
{
    QColor c;
    if (kind == BGraphicsItem::FilterPolygon)
        c = QColor(255, 255, 255);
    else if (area == ZONEALARM::ZONE_AREA_OBSERVE)
        c = QColor(0, 0, 255);
    else if (area == ZONEALARM::ZONE_AREA_WARNING)
        c = QColor(255, 255, 0);
    else if (area == ZONEALARM::ZONE_AREA_ALARM)
        c = QColor(255, 0, 0);
    c.setAlpha(80);
    return c;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A point at `radius` from `centre` at `degrees` counter-clockwise from +x on the screen.
QPointF polar(QPointF centre, double radius, double degrees)
{
    // Screen y grows downward, so the sine term is negated: at 90 degrees and radius 10 from (0,0)
    // the point is (0,-10), straight up.
    const double a = degrees * kPi / 180.0;
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

} // namespace

// ---- BGraphicsItem ------------------------------------------------------------------------

BGraphicsItem::BGraphicsItem(QPointF center, QPointF edge, ItemType type, int area, int uuid, double scale,
                             QPoint offset, FilterPolygons filters)
    : center_(center), edge_(edge), type_(type), area_(area), uuid_(uuid), scale_(scale), offset_(offset),
      filters_(std::move(filters))
{
    pen_noSelected_ = QPen(QColor(0, 0, 0), 2);
    pen_isSelected_ = QPen(QColor(255, 255, 255), 2);
    setPen(pen_noSelected_);
    setBrush(QBrush(area_color(type, area)));
    // Sectors cannot be dragged as a whole item; they change through their handles or through the
    // body drag handled in mouseReleaseEvent.
    GraphicsItemFlags f = ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges;
    if (type != ConcentricSector)
        f |= ItemIsMovable;
    setFlags(f);
}

BGraphicsItem::~BGraphicsItem()
{
    // The handles are deleted here, before QGraphicsItem's own child cleanup runs, and the list is
    // emptied.
    qDeleteAll(pointList_);
    pointList_.clear();
}

void BGraphicsItem::setEdge(QPointF p)
{
    // The change is reported before edge_ takes the new value, so the emitted data still hold the
    // previous edge. An edge at exactly (0,0), as the base constructor sets it, or an unchanged
    // point emits nothing. Sectors send -1 and other shapes send 0.
    if (!edge_.isNull() && edge_ != p)
        syncShape(type_ == ConcentricSector ? -1 : 0);
    prepareGeometryChange();
    edge_ = p;
}

void BGraphicsItem::setAnotherEdge(QPointF p)
{
    if (!anotherEdge_.isNull() && anotherEdge_ != p)
        syncShape(type_ == ConcentricSector ? -1 : 0);
    prepareGeometryChange();
    anotherEdge_ = p;
}

// Adds the item's scene position, subtracts the view offset, divides by scale and negates y: with
// offset (400,300), scale 2 and pos (0,0), item point (420,280) becomes zone (10,10).
Point_double BGraphicsItem::toZone(QPointF itemPoint) const
{
    const QPointF p = pos();
    Point_double z;
    z.x = (itemPoint.x() + p.x() - offset_.x()) / scale_;
    z.y = -(itemPoint.y() + p.y() - offset_.y()) / scale_;
    return z;
}

// Inverse of toZone for an item at pos (0,0): with the same numbers, fromZone(10,10) is (420,280).
QPointF BGraphicsItem::fromZone(double x, double y) const
{
    return QPointF(offset_.x() + x * scale_, offset_.y() - y * scale_);
}

qreal BGraphicsItem::penMargin() const
{
    // Half the pen width plus a pixel, so an outline drawn on the geometry's edge stays inside the
    // bounding rectangle.
    return pen().widthF() / 2 + 1;
}

BPointItem *BGraphicsItem::addHandle(QPointF p, int kind)
{
    // The handle is a child item placed at p in this item's coordinates; pointList_ holds it and
    // the destructor deletes it.
    auto *h = new BPointItem(this, p, kind);
    pointList_.append(h);
    return h;
}

void BGraphicsItem::emitSyn(QVector<Point_double> &data, int flag)
{
    // sig_syn carries a pointer into data rather than the vector, so the values are reachable only
    // while data lives.
    emit sig_syn(data.data(), data.size(), uuid_, flag);
}

void BGraphicsItem::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event);
    // Gaining focus re-sends the shape with flag 1 before the pen switches to the selected white.
    syncShape(1);
    setPen(pen_isSelected_);
}

void BGraphicsItem::focusOutEvent(QFocusEvent *event)
{
    Q_UNUSED(event);
    setPen(pen_noSelected_);
}

void BGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // Each connection uses its action as context, so it ends when the menu and its actions are
    // deleted; DirectConnection emits inside the menu's own loop.
    auto *menu = new QMenu;
    QAction *refresh = menu->addAction(tr("refresh"));
    connect(
        refresh, &QAction::triggered, refresh, [this] { emit sig_refresh(); }, Qt::DirectConnection);
    if (type_ != FilterPolygon) {
        QAction *filter = menu->addAction(tr("filter"));
        connect(
            filter, &QAction::triggered, filter, [this] { emit sig_filter(); }, Qt::DirectConnection);
        QAction *add = menu->addAction(tr("add"));
        connect(
            add, &QAction::triggered, add, [this] { emit sig_copy(uuid_); }, Qt::DirectConnection);
    }
    QAction *del = menu->addAction(tr("delete"));
    connect(
        del, &QAction::triggered, del, [this] { emit sig_delete(uuid_); }, Qt::DirectConnection);
    {
        // The menu runs its own event loop while this shape's handler is on the stack.
        ZoneModalScope modal;
        run_menu(menu, QCursor::pos());
    }
    // The menu is deleted only after run_menu returns, once any chosen action has already emitted
    // its signal.
    delete menu;
    QAbstractGraphicsShapeItem::contextMenuEvent(event);
}

QVariant BGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // A sector is not movable; it reports only through its own drags.
    if (change == ItemPositionHasChanged && type_ != ConcentricSector)
        syncShape(0);
    return QAbstractGraphicsShapeItem::itemChange(change, value);
}

// ---- BEllipse -----------------------------------------------------------------------------

BEllipse::BEllipse(double x, double y, double width, double height, int area, int uuid, double scale, QPoint offset,
                   int kind, FilterPolygons filters)
    : BGraphicsItem(QPointF(), QPointF(), ItemType(kind), area, uuid, scale, offset, std::move(filters))
{
    // Zone x and y give the centre, and width and height are full sizes, so the edge sits half of
    // each away: width 4 and height 2 at scale 10 put the edge 20 px right of and 10 px above the
    // centre.
    center_ = fromZone(x, y);
    edge_ = fromZone(x + width / 2, y + height / 2);
    // The edge handle is kept in edgeHandle_; the centre handle goes last in pointList_.
    edgeHandle_ = addHandle(edge_, BPointItem::Edge);
    addHandle(center_, BPointItem::Center);
    setHandleColor(pointList_, kHandleColor);
}

QRectF BEllipse::ellipseRect() const
{
    // The radii are absolute offsets, so the edge may lie in any quadrant around the centre.
    const double rx = std::fabs(edge_.x() - center_.x());
    const double ry = std::fabs(edge_.y() - center_.y());
    return QRectF(center_.x() - rx, center_.y() - ry, 2 * rx, 2 * ry);
}

QRectF BEllipse::boundingRect() const
{
    const qreal m = penMargin();
    return ellipseRect().adjusted(-m, -m, m, m);
}

QPainterPath BEllipse::shape() const
{
    QPainterPath path;
    path.addEllipse(ellipseRect());
    return path;
}

void BEllipse::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(pen());
    painter->setBrush(brush());
    QPainterPath path;
    path.addEllipse(ellipseRect());
    painter->drawPath(path);
}

void BEllipse::syncShape(int flag)
{
    QVector<Point_double> data(2);
    data[0] = toZone(center_);
    // Sent as full width and height in zone units, the form the constructor takes; only the centre
    // goes through toZone and so depends on pos().
    data[1].x = std::fabs(2 * (edge_.x() - center_.x())) / scale_;
    data[1].y = std::fabs(2 * (edge_.y() - center_.y())) / scale_;
    emitSyn(data, flag);
}

// ---- BRectangle ---------------------------------------------------------------------------

BRectangle::BRectangle(double y1, double x1, double y2, double x2, int area, int uuid, double scale, QPoint offset,
                       int kind, FilterPolygons filters)
    : BGraphicsItem(QPointF(), QPointF(), ItemType(kind), area, uuid, scale, offset, std::move(filters))
{
    // Corner (x1,y1) becomes edge_ and (x2,y2) becomes anotherEdge_; the centre handle, last in
    // the list, starts at their midpoint.
    center_ = fromZone((x1 + x2) / 2, (y1 + y2) / 2);
    edge_ = fromZone(x1, y1);
    anotherEdge_ = fromZone(x2, y2);
    addHandle(edge_, BPointItem::Edge);
    addHandle(anotherEdge_, BPointItem::Special);
    addHandle(center_, BPointItem::Center);
    setHandleColor(pointList_, kHandleColor);
}

void BRectangle::setAnotherEdge(QPointF p)
{
    QV_TRACE() << "BRectangle::setAnotherEdge";
    BGraphicsItem::setAnotherEdge(p);
}

QRectF BRectangle::boundingRect() const
{
    const qreal m = penMargin();
    // normalized() lets the two corners lie in either order.
    return QRectF(edge_, anotherEdge_).normalized().adjusted(-m, -m, m, m);
}

void BRectangle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(pen());
    painter->setBrush(brush());
    QPainterPath path;
    path.addRect(QRectF(edge_, anotherEdge_));
    painter->drawPath(path);
}

void BRectangle::syncShape(int flag)
{
    const Point_double e = toZone(edge_);
    const Point_double a = toZone(anotherEdge_);
    // Each corner goes out with its y first, matching the constructor's y1, x1, y2, x2 order: a
    // corner at zone (3,5) is sent as x=5, y=3.
    QVector<Point_double> data(2);
    data[0].x = e.y; // y1, x1
    data[0].y = e.x;
    data[1].x = a.y; // y2, x2
    data[1].y = a.x;
    emitSyn(data, flag);
}

// ---- BPolygon -----------------------------------------------------------------------------

BPolygon::BPolygon(int area, int uuid, double scale, QPoint offset, int kind, FilterPolygons filters)
    : BGraphicsItem(QPointF(0, 0), QPointF(0, 0), ItemType(kind), area, uuid, scale, offset, std::move(filters))
{
}

int BPolygon::vertexCount() const
{
    // Once the polygon is closed, the last handle is the centre and not a vertex: four handles
    // give three vertices.
    return closed_ ? qMax(0, pointList_.size() - 1) : pointList_.size();
}

QPolygonF BPolygon::vertexPolygon() const
{
    QPolygonF poly;
    const int n = vertexCount();
    for (int i = 0; i < n; ++i)
        poly << pointList_[i]->getPoint();
    return poly;
}

QPointF BPolygon::getCentroid(const QList<QPointF> &list) const
{
    if (list.isEmpty())
        return QPointF(0, 0);
    QPointF sum(0, 0);
    for (const QPointF &p : list)
        sum += p;
    // A plain average of the points, not the area centroid.
    return sum / list.size();
}

void BPolygon::updateMaxRadius()
{
    double r = 0.0;
    // The radius is the farthest handle's distance from center_, and boundingRect squares it
    // around the centre; prepareGeometryChange comes before the change so the scene drops the old
    // bounds.
    for (const BPointItem *h : pointList_)
        r = qMax(r, distance(center_, h->getPoint()));
    prepareGeometryChange();
    radius_ = r;
}

QRectF BPolygon::boundingRect() const
{
    const qreal r = radius_ + penMargin();
    return QRectF(center_.x() - r, center_.y() - r, 2 * r, 2 * r);
}

QPainterPath BPolygon::shape() const
{
    QPainterPath path;
    const QPolygonF poly = vertexPolygon();
    if (poly.isEmpty())
        return path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

void BPolygon::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (pointList_.isEmpty())
        return;
    painter->setPen(pen());
    if (!closed_) {
        // While open, the vertices are drawn as an unfilled polyline; only a closed polygon is
        // filled.
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(vertexPolygon());
        return;
    }
    painter->setBrush(brush());
    painter->drawPolygon(vertexPolygon());
}

void BPolygon::syncShape(int flag)
{
    // Fewer than three handles, that is two vertices and a centre, sends nothing; the last handle
    // is always treated as the centre and left out.
    const int n = pointList_.size();
    if (n < 3)
        return;
    const QPointF p = pos();
    QVector<Point_double> data(n - 1);
    for (int i = 0; i < n - 1; ++i) {
        const QPointF h = pointList_[i]->getPoint();
        data[i].x = (h.x() + p.x() - offset_.x()) / scale_;
        data[i].y = (h.y() + p.y() - offset_.y()) / scale_; // the 2D view negates y
    }
    emitSyn(data, flag);
}

// Drawing adds vertices one at a time with isCenter 0; any other value closes the polygon with a
// centre handle. A closed polygon takes no more points.
void BPolygon::pushPoint(QPointF p, QList<QPointF> list, int isCenter)
{
    if (closed_)
        return;
    // The centre and radius come from the caller's list, not from the handles.
    center_ = getCentroid(list);
    updateMaxRadius();
    if (isCenter == 0) {
        addHandle(p, BPointItem::Edge);
        setHandleColor(pointList_, kHandleColor);
    } else {
        addHandle(center_, BPointItem::Center);
        setHandleColor(pointList_, kHandleColor);
        closed_ = true;
        // Counts vertices without the centre. Past ZONE_MAX_VERTICES, every handle is discarded
        // and an empty list is reported under the same closing flag.
        if (pointList_.size() - 1 > ZONEALARM::ZONE_MAX_VERTICES) {
            {
                ZoneModalScope modal;
                show_warning(nullptr, tr("error"), tr("Polygon vertices cannot more than 20,please redraw!"),
                             QMessageBox::Ok);
            }
            prepareGeometryChange();
            qDeleteAll(pointList_);
            pointList_.clear();
            radius_ = 0.0;
            QVector<Point_double> none;
            emitSyn(none, isCenter == 1 ? 2 : 3);
            update();
            return;
        }
        // isCenter 1 reports with flag 2 and any other closing value with flag 3.
        syncShape(isCenter == 1 ? 2 : 3);
    }
    // The newest vertex may lie beyond the radius measured before it was added.
    updateMaxRadius();
    update();
}

void BPolygon::moveVertex(QPointF previous, QPointF current)
{
    // A handle moves only when its point equals previous exactly.
    for (BPointItem *h : qAsConst(pointList_))
        if (h->getPoint() == previous)
            h->setPoint(current);
    if (pointList_.isEmpty())
        return;
    QPointF sum(0, 0);
    for (const BPointItem *h : qAsConst(pointList_))
        sum += h->getPoint();
    // The average runs over every handle, the old centre handle included when closed, so the new
    // centre is pulled toward the old one.
    center_ = sum / pointList_.size();
    // An open polygon has no centre handle yet: its last handle is a vertex.
    if (closed_)
        pointList_.last()->setPoint(center_);
    updateMaxRadius();
    syncShape(0);
}

// ---- BConcentricSector --------------------------------------------------------------------

BConcentricSector::BConcentricSector(double x, double y, double radius, double anotherRadius, double angle,
                                     double anotherAngle, int area, int uuid, double scale, QPoint offset, int kind,
                                     FilterPolygons filters)
    : BGraphicsItem(QPointF(), QPointF(), ItemType(kind), area, uuid, scale, offset, std::move(filters))
{
    // Both angles into (0, 360] degrees; an end angle may be stored up to 7200.
    auto degrees = [](double tenths) {
        // Input is in tenths of a degree: 900 gives 90, both 0 and 3600 give 360, and -900 gives
        // 270.
        double a = std::fmod(tenths, 3600.0);
        if (a <= 0)
            a += 3600.0;
        return a / 10.0;
    };
    center_ = fromZone(x, y);
    // The radii arrive in zone units and are kept in pixels.
    radius_ = radius * scale;
    anotherRadius_ = anotherRadius * scale;
    angle_ = degrees(angle);
    anotherAngle_ = degrees(anotherAngle);
    edge_ = polar(center_, radius_, angle_);
    anotherEdge_ = polar(center_, anotherRadius_, anotherAngle_);
    addHandle(edge_, BPointItem::Edge);
    addHandle(anotherEdge_, BPointItem::Special);
    addHandle(center_, BPointItem::Center);
    setHandleColor(pointList_, kHandleColor);
}

double BConcentricSector::angleOf(QPointF q) const
{
    const double dx = q.x() - center_.x();
    const double dy = q.y() - center_.y();
    // Returns degrees counter-clockwise from +x on screen. Above the centre, atan2 of -dy gives 0
    // to 180; below and left, it adds 360 to a negative angle; below and right, it mirrors the
    // angle. Straight below gives 270 and straight right gives 360.
    if (dy < 0)
        return std::atan2(-dy, dx) * 180.0 / kPi;
    if (dx < 0)
        return std::atan2(-dy, dx) * 180.0 / kPi + 360.0;
    return 360.0 - std::atan2(dy, dx) * 180.0 / kPi;
}

void BConcentricSector::updateAngle()
{
    angle_ = angleOf(edge_);
    update();
}

void BConcentricSector::updateAnotherAngle()
{
    anotherAngle_ = angleOf(anotherEdge_);
    update();
}

void BConcentricSector::updateRadius()
{
    prepareGeometryChange();
    radius_ = distance(center_, edge_);
}

void BConcentricSector::updateAnotherRadius()
{
    prepareGeometryChange();
    anotherRadius_ = distance(center_, anotherEdge_);
}

QPainterPath BConcentricSector::outline() const
{
    const double r = radius_;
    // The sweep runs counter-clockwise from anotherAngle_ to angle_: angles 30 and 300 give 30 -
    // 300 + 360 = 90.
    double sweep = angle_ - anotherAngle_;
    if (anotherAngle_ > angle_)
        sweep += 360.0;
    QPainterPath path;
    path.moveTo(center_);
    path.arcTo(QRectF(center_.x() - r, center_.y() - r, 2 * r, 2 * r), anotherAngle_, sweep);
    path.closeSubpath();
    QPainterPath inner;
    const double n = anotherRadius_;
    inner.addEllipse(QRectF(center_.x() - n, center_.y() - n, 2 * n, 2 * n));
    // Cutting out the inner circle of anotherRadius_ leaves a ring sector.
    return path.subtracted(inner);
}

QRectF BConcentricSector::boundingRect() const
{
    // The bounds use the full circle of the larger radius, not just the sector.
    const double r = qMax(std::fabs(radius_), std::fabs(anotherRadius_)) + penMargin();
    return QRectF(center_.x() - r, center_.y() - r, 2 * r, 2 * r);
}

QPainterPath BConcentricSector::shape() const
{
    return outline();
}

void BConcentricSector::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawPath(outline());
}

void BConcentricSector::syncShape(int flag)
{
    // Turns screen angles into tenths of a degree clockwise from up: screen 90 gives 0, screen 0
    // gives 900 and screen 180 gives 2700. End gains 3600 when the sector crosses that zero, so
    // angles 30 and 300 give start 600 and end 1500.
    double start = 10.0 * (90.0 - angle_);
    if (start < 0)
        start += 3600.0;
    double end = 10.0 * (90.0 - anotherAngle_);
    if (end < 0 || anotherAngle_ > angle_)
        end += 3600.0;
    QVector<Point_double> data(2);
    data[0].x = start;
    data[0].y = end;
    // The radii go back to zone units.
    data[1].x = radius_ / scale_;
    data[1].y = anotherRadius_ / scale_;
    emitSyn(data, flag);
}

void BConcentricSector::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressPoint_ = event->pos();
    }
    BGraphicsItem::mousePressEvent(event);
}

void BConcentricSector::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    BGraphicsItem::mouseMoveEvent(event);
}

void BConcentricSector::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base release runs first; a release with no left press recorded stops here.
    BGraphicsItem::mouseReleaseEvent(event);
    if (!pressed_)
        return;
    pressed_ = false;
    releasePoint_ = event->pos();
    const QPointF d = releasePoint_ - pressPoint_;
    // A move under one pixel on both axes counts as a click and changes nothing.
    if (std::fabs(d.x()) < 1 && std::fabs(d.y()) < 1)
        return;
    const QPointF shifted = edge_ + d - center_;
    if (std::fabs(shifted.x()) < 0.1 || std::fabs(shifted.y()) < 0.1)
        return;
    // A body drag rotates both edges by the drag offset and changes both radii by the same amount:
    // the difference in distance from the centre between release and press.
    angle_ = angleOf(edge_ + d);
    anotherAngle_ = angleOf(anotherEdge_ + d);
    const double delta = distance(releasePoint_, center_) - distance(pressPoint_, center_);
    const double newNear = anotherRadius_ + delta;
    const double newFar = radius_ + delta;
    // Refused when the inner radius would reach zero or the outer would pass 40000 zone units; the
    // radii and edge points stay as they were.
    if (newNear <= 0 || newFar > 40000 * scale_) {
        QV_TRACE() << "error length";
        update();
        return;
    }
    prepareGeometryChange();
    radius_ = newFar;
    anotherRadius_ = newNear;
    edge_ = polar(center_, radius_, angle_);
    anotherEdge_ = polar(center_, anotherRadius_, anotherAngle_);
    // Handles 0 and 1 are the outer and inner edge handles, in the constructor's order.
    pointList_[0]->setPoint(edge_);
    pointList_[1]->setPoint(anotherEdge_);
    syncShape(-1);
}

// ---- BPointItem ---------------------------------------------------------------------------

BPointItem::BPointItem(QAbstractGraphicsShapeItem *parent, QPointF p, int type)
    : QAbstractGraphicsShapeItem(parent), point_(p), type_(type)
{
    // The handle sits at its point in the parent's coordinates and draws around its own origin.
    setPos(point_);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setCursor(type == Center ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

void BPointItem::setPoint(QPointF p)
{
    point_ = p;
    setPos(p);
}

QRectF BPointItem::boundingRect() const
{
    // An 8-by-8 pixel square centred on the handle's position.
    return QRectF(-4, -4, 8, 8);
}

void BPointItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The centre handle draws nothing but keeps its 8-pixel area for grabbing.
    if (type_ == Center)
        return;
    painter->setPen(pen());
    painter->setBrush(brush());
    // Inset by half the pen so the outline stays inside the handle's rectangle.
    const qreal h = pen().widthF() / 2;
    painter->drawEllipse(QRectF(-4, -4, 8, 8).adjusted(h, h, -h, -h));
}

void BPointItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a drag with the left button alone does anything.
    if (event->buttons() != Qt::LeftButton)
        return;
    auto *shape = dynamic_cast<BGraphicsItem *>(parentItem());
    if (shape == nullptr)
        return;
    if (type_ == Center) {
        // The centre handle moves the whole shape by the scene delta; for every shape but a
        // sector, this reaches itemChange and syncShape(0).
        const QPointF d = event->scenePos() - event->lastScenePos();
        shape->moveBy(d.x(), d.y());
        if (scene() != nullptr)
            scene()->update();
        return;
    }
    // Other handles follow the pointer in the parent's coordinates, then update the parent
    // according to its type().
    setPoint(shape->mapFromScene(event->scenePos()));
    if (scene() != nullptr)
        scene()->update();
    const int kind = shape->type();
    if (type_ == Edge) {
        if (kind == BGraphicsItem::Polygon || kind == BGraphicsItem::FilterPolygon) {
            // Polygons look up the vertex by the previous and current scene positions, not through
            // this handle.
            static_cast<BPolygon *>(shape)->moveVertex(event->lastScenePos(), event->scenePos());
        } else if (kind == BGraphicsItem::Rectangle || kind == BGraphicsItem::Ellipse) {
            shape->setEdge(point_);
        } else if (kind == BGraphicsItem::ConcentricSector) {
            auto *sector = static_cast<BConcentricSector *>(shape);
            sector->setEdge(point_);
            // The sector's radius and angle are recomputed from the new edge.
            sector->updateRadius();
            sector->updateAngle();
        }
    } else if (type_ == Special) {
        QV_TRACE() << "handle" << point_ << "scene" << event->scenePos();
        if (kind == BGraphicsItem::Rectangle) {
            QV_TRACE() << "second corner" << point_;
            shape->setAnotherEdge(point_);
        } else if (kind == BGraphicsItem::ConcentricSector) {
            auto *sector = static_cast<BConcentricSector *>(shape);
            sector->setAnotherEdge(point_);
            sector->updateAnotherRadius();
            sector->updateAnotherAngle();
        }
    }
}

void BPointItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    if (auto *shape = dynamic_cast<BGraphicsItem *>(parentItem()))
        shape->syncShape(1);
}

void setHandleColor(const QList<BPointItem *> &list, const QColor &color)
{
    // Every handle gets the same solid brush; pages call this after each addHandle so new handles
    // match.
    for (BPointItem *h : list)
        h->setBrush(QBrush(color, Qt::SolidPattern));
}
