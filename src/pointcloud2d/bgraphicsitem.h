#pragma once
// The editable drawings of alarm-zone records in the 2D view: one shape per record of the zone
// being edited, each with small drag handles. After every change a shape reports its geometry
// in zone units (millimetres, tenths of a degree) through sig_syn; the 2D view writes it back
// into its zones copy and into the zone editor.
//
// A world point (x, y) in millimetres, y forward, lies at the item point
// (o.x + x*s, o.y - y*s): s is the view scale (scene units per millimetre) and o the scene
// offset (the radar item's position) of the moment the shape was made. Shapes are made at item
// position (0, 0); a report adds the shape's current scene position p back in. The 2D view
// deletes and remakes every shape at each rebuild, so a shape never outlives one rebuild.

#include "zonetable.h"

#include <QAbstractGraphicsShapeItem>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QVector>

class BPointItem;

// Subtractive polygons of the zone: world millimetres with y negated.
using FilterPolygons = QVector<QVector<QPointF>>;

class BGraphicsItem : public QObject, public QAbstractGraphicsShapeItem {
    Q_OBJECT

public:
    enum ItemType {
        Polygon = 1,
        Rectangle = 2,
        Ellipse = 3,
        ConcentricSector = 4,
        FilterPolygon = 5, // subtractive polygon
    };

    ~BGraphicsItem() override;

    QPointF getCenter() const { return center_; }
    void setCenter(QPointF p) { center_ = p; }
    QPointF getEdge() const { return edge_; }
    QPointF getAnotherEdge() const { return anotherEdge_; }
    // Store a new edge point. While a handle is dragged, the shape first reports the geometry
    // it had (flag 0, a sector -1), so the report always trails the pointer by one step; the
    // release reports the final geometry.
    void setEdge(QPointF p);
    virtual void setAnotherEdge(QPointF p);

    int type() const override { return type_; }
    int area() const { return area_; }
    int uuid() const { return uuid_; }
    double scale() const { return scale_; }
    QPoint offset() const { return offset_; }
    const FilterPolygons &filters() const { return filters_; }
    const QList<BPointItem *> &handles() const { return pointList_; }
    QPen focusPen() const { return pen_isSelected_; }
    QPen normalPen() const { return pen_noSelected_; }

    // Emits sig_syn with the shape's geometry in zone units.
    virtual void syncShape(int flag) = 0;

signals:
    // Why the shape reports (flag): 0 moved or an edge handle dragged, 1 focused or handle
    // released, 2 polygon closed by the user (or the subtractive polygon just finished),
    // 3 polygon replayed from its record, -1 sector dragged. `data` points to the emitter's own
    // array: receivers copy what they need during the call.
    void sig_syn(Point_double *data, int size, int uuid, int flag = 0);
    void sig_delete(int uuid);
    void sig_copy(int uuid);
    void sig_filter();
    void sig_refresh();
    void sig_synCurrentShape(double maxRadis, int uuid);
    void synPolygon(Point_double *points, int n);

protected:
    BGraphicsItem(QPointF center, QPointF edge, ItemType type, int area, int uuid, double scale, QPoint offset,
                  FilterPolygons filters);

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    // Item point -> zone units, with the current scene position added back in; y negated.
    Point_double toZone(QPointF itemPoint) const;
    // Zone units -> item point for a shape at position (0, 0).
    QPointF fromZone(double x, double y) const;
    // The pen's half width and a pixel of antialiasing around a painted outline.
    qreal penMargin() const;
    BPointItem *addHandle(QPointF p, int kind);
    void emitSyn(QVector<Point_double> &data, int flag);

    QPointF center_;
    QPointF edge_;
    ItemType type_;
    QList<BPointItem *> pointList_;
    QPen pen_isSelected_;
    QPen pen_noSelected_;
    QPointF anotherEdge_;
    double radius_ = 0.0;        // sector: far radius, scene units
    double anotherRadius_ = 0.0; // sector: near radius, scene units
    double angle_ = 0.0;         // sector: first angle, degrees counter-clockwise from +x
    double anotherAngle_ = 0.0;  // sector: second angle
    int area_;
    int uuid_;
    double scale_;
    QPoint offset_;
    FilterPolygons filters_;
};

class BEllipse : public BGraphicsItem {
    Q_OBJECT

public:
    // The record's centre, width and height as stored (millimetres, y forward).
    BEllipse(double x, double y, double width, double height, int area, int uuid, double scale, QPoint offset, int kind,
             FilterPolygons filters);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void syncShape(int flag) override;

private:
    QRectF ellipseRect() const;

    BPointItem *edgeHandle_ = nullptr;
};

class BRectangle : public BGraphicsItem {
    Q_OBJECT

public:
    // The record's parameters as stored: bottom y, left x, top y, right x.
    BRectangle(double y1, double x1, double y2, double x2, int area, int uuid, double scale, QPoint offset, int kind,
               FilterPolygons filters);

    void setAnotherEdge(QPointF p) override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void syncShape(int flag) override;
};

class BPolygon : public BGraphicsItem {
    Q_OBJECT

public:
    // Kind 1 (polygon) or 5 (subtractive polygon); vertices come through pushPoint.
    BPolygon(int area, int uuid, double scale, QPoint offset, int kind, FilterPolygons filters);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void syncShape(int flag) override;

    // A vertex handle whose position equals `previous` takes `current`; the centre follows.
    void moveVertex(QPointF previous, QPointF current);
    QPointF getCentroid(const QList<QPointF> &list) const;
    void updateMaxRadius();

    bool isClosed() const { return closed_; }
    double maxRadius() const { return radius_; }
    // Vertex count: every handle but the centre handle once closed.
    int vertexCount() const;

public slots:
    // isCenter 0 adds the vertex p; 1 closes the polygon the user drew (reports flag 2),
    // 2 closes a replayed one (flag 3). `list` holds every vertex so far.
    void pushPoint(QPointF p, QList<QPointF> list, int isCenter);

private:
    QPolygonF vertexPolygon() const;

    double radius_ = 0.0;
    bool closed_ = false;
};

class BConcentricSector : public BGraphicsItem {
    Q_OBJECT

public:
    // Centre (0, 0) in millimetres, far and near radius in millimetres, the two angles in
    // tenths of a degree counter-clockwise from +x (900 - the record's start and end).
    BConcentricSector(double x, double y, double radius, double anotherRadius, double angle, double anotherAngle,
                      int area, int uuid, double scale, QPoint offset, int kind, FilterPolygons filters);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void syncShape(int flag) override;

    void updateAngle();
    void updateAnotherAngle();
    void updateRadius();
    void updateAnotherRadius();

    // Degrees in (0, 360] counter-clockwise from +x on the screen of a point about the centre.
    double angleOf(QPointF q) const;

    double farRadius() const { return radius_; }
    double nearRadius() const { return anotherRadius_; }
    double firstAngle() const { return angle_; }
    double secondAngle() const { return anotherAngle_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPainterPath outline() const;

    bool pressed_ = false;
    QPointF pressPoint_;
    QPointF releasePoint_;
};

// A drag handle: a child item of its shape.
class BPointItem : public QObject, public QAbstractGraphicsShapeItem {
    Q_OBJECT

public:
    enum PointType {
        Center = 0,  // moves the whole shape
        Edge = 1,    // first edge point (or a polygon vertex)
        Special = 2, // second edge point
    };

    BPointItem(QAbstractGraphicsShapeItem *parent, QPointF p, int type);

    QPointF getPoint() const { return point_; }
    void setPoint(QPointF p);
    int pointType() const { return type_; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return QGraphicsItem::UserType + 2; }

signals:
    void sig_force();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPointF point_;
    int type_;
};

// Gives every handle a solid brush of `color` (the shapes use cyan).
void setHandleColor(const QList<BPointItem *> &list, const QColor &color);
