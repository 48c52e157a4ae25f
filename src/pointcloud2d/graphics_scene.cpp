#include "graphics_scene.h"

#include <QGraphicsSceneMouseEvent>

Graphics_scene::Graphics_scene(QObject *parent) : QGraphicsScene(parent)
{
    // The radar item covers the whole scene and the shapes are few and remade often: an index
    // would only be rebuilt for nothing.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

void Graphics_scene::startCapture()
{
    capture_ = true;
    points_.clear();
}

void Graphics_scene::stopCapture()
{
    capture_ = false;
    points_.clear();
}

void Graphics_scene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!capture_) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    if (event->buttons() == Qt::LeftButton) {
        points_.append(event->scenePos());
        emit updatePoint(event->scenePos(), points_, 0);
    } else if (event->buttons() == Qt::RightButton && points_.size() > 2) {
        const QList<QPointF> list = points_;
        capture_ = false;
        points_.clear();
        emit updatePoint(event->scenePos(), list, 1);
    }
    event->accept();
}
