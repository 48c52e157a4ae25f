#pragma once
// The radar item of the 2D view: the sensor seen from above. It paints the background, a square
// grid with ring-distance labels, the points of the current frame coloured by intensity, a
// wedge over the bearings the frame covers, the zone monitor's alarm, the cursor readout and the
// boxes of tracked objects. It owns the view's zoom: one grid cell is always 100 scene units
// wide and stands for one ring step, so the wheel changes the ring step and with it the factor
// (scene units per millimetre) that the zone shapes follow.
//
// Item x grows to the right and y downwards; a world point (x, y) in millimetres, y forward,
// is drawn at (x*f, -y*f). Frames arrive in metres.

#include "userpointdata.h"
#include "zonemonitor.h"

#include <QColor>
#include <QGraphicsItem>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

class Graphics_Item_Data : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit Graphics_Item_Data(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return 0; }

    // Ring step back to 1000 mm; rings and range keep their values. `distance` is not used.
    void setRange(int distance);
    // The frame (metres) and the bearing range it covers.
    void setPoints(std::vector<UserPointData> points);
    void clearPoints();
    void setObjects(int show, std::vector<TrackedObject> objects);
    // The names an object box is labelled with, by class index: whoever builds the view hands
    // in the detector's model names, so the 2D view needs no detector of its own.
    void setClassNames(std::function<QString(int)> names);
    // The lookup's name for the class; "unknown" while no lookup is set.
    QString className(int classIndex) const;
    void setAlarm(int zone, QString text);
    void setBackground(QColor color);
    void setGridMode(int mode);
    // With reset the item forgets its dragged position and its zoom (step 1000); the viewport
    // rectangle takes `size` in every case.
    void resizeView(bool reset, QSize size);

    // Step to add to (coarser) or take from (finer) the ring step `step`.
    int ringStepDelta(int step, bool coarser) const;
    // Readout angle of the cursor (x, y) in millimetres: degrees clockwise from forward in
    // (0, 360]; direction 1 mirrors it.
    static double readoutAngle(double x, double y, int direction);

    // Set directly by the 2D view.
    uint8_t direction_ = 0;
    int pointSize_ = 1;
    double cursorX_ = 0.0;
    double cursorY_ = 0.0;
    uint8_t showObjects_ = 0;

    double factor() const { return factor_; }
    int rings() const { return rings_; }
    int range() const { return range_; }
    int step() const { return step_; }
    int gridMode() const { return gridMode_; }
    int tickCount() const { return tick_; }
    QPointF positionOffset() const { return posOffset_; }
    const std::vector<UserPointData> &points() const { return points_; }
    const std::vector<TrackedObject> &objects() const { return objects_; }
    int alarmZone() const { return alarmZone_; }
    QString alarmText() const { return alarmText_; }
    QColor background() const { return background_; }
    bool hasFieldOfView() const { return fovValid_; }
    float fieldOfViewStart() const { return fovStart_; }
    float fieldOfViewSpan() const { return fovSpan_; }
    QRect viewRect() const { return viewRect_; }
    const QVector<int> &ringSteps() const { return steps_; }
    // The alarm's tick, running only while an alarm is shown; 0 otherwise.
    int timerId() const { return timerId_; }

signals:
    void sig_synData(float multiple, int cx, int cy, float factor);
    void sig_factor(double factor);
    void sig_synScenePos(QPointF point);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void applyStep();
    void paintGrid(QPainter *painter, const QRectF &visible);
    void paintLabels(QPainter *painter, const QRectF &visible);
    void paintPoints(QPainter *painter, const QRectF &visible);

    QRect rect_;
    QRect viewRect_;
    int timerId_ = 0;
    bool fovValid_ = false;
    float fovSpan_ = 0.0f;
    float fovStart_ = 0.0f;
    double factor_ = 0.1;
    int gridMode_ = 0;
    int rings_ = 64;
    int range_ = 6400;
    int step_ = 1000;
    int tick_ = 0;
    std::vector<UserPointData> points_;
    int alarmZone_ = -1;
    QString alarmText_;
    QPointF posOffset_;
    QVector<int> steps_;
    QColor background_ = QColor(0, 0, 0);
    std::vector<TrackedObject> objects_;
    std::function<QString(int)> classNames_;
    // Points of one paint, one list per colour, kept between paints to spare allocations.
    QVector<QVector<QPointF>> buckets_;
};
