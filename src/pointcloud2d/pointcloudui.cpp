#include "pointcloudui.h"

#include "ui_pointcloudui.h"

#include "bgraphicsitem.h"
#include "graphics_item_data.h"
#include "graphics_scene.h"
#include "graphics_view.h"
#include "messagebox.h"
#include "page_drawzone.h"
#include "tracelog.h"
#include "zonemodalscope.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A drawing must stay within 40 m of the sensor.
constexpr double kMaxDrawMm = 40000.0;

int replayable_vertices(const ZONEALARM::ZoneShape &r)
{
    return std::max(0, std::min(r.point_count, int(ZONEALARM::ZONE_MAX_VERTICES)));
}

} // namespace

PointCloudUI::PointCloudUI(QWidget *parent) : QWidget(parent), ui(new Ui_PointCloudUI)
{
    register_zone_meta_types();
    ui->setupUi(this);
    setWindowTitle(tr("detect zone draw"));
    setAttribute(Qt::WA_MouseTracking);
    // The readout follows the mouse, not only while a button is down: the view's viewport
    // tracks it too (Qt turns that on by itself only once an item with a cursor is shown).
    ui->graphicsView->viewport()->setMouseTracking(true);

    scene_ = new Graphics_scene;
    scene_->setSceneRect(-1073741824, -1073741824, 2147483647, 2147483647);
    scene_->setBackgroundBrush(QBrush(QColor(0, 0, 0, 255)));

    item_ = new Graphics_Item_Data;
    item_->setPos(0, 0);
    item_->setRange(0);
    scene_->addItem(item_);
    item_->setZValue(0);
    ui->graphicsView->setScene(scene_);
    item_->setGridMode(1);
    factor_ = item_->factor();

    connect(item_, &Graphics_Item_Data::sig_factor, this, &PointCloudUI::recv_factor, Qt::UniqueConnection);
    connect(item_, &Graphics_Item_Data::sig_synScenePos, this, &PointCloudUI::recv_synScenePos, Qt::UniqueConnection);
    connect(ui->graphicsView, &Graphics_view::sig_mouseMovePoint, this, &PointCloudUI::recv_mouseMovePoint,
            Qt::UniqueConnection);
    connect(ui->graphicsView, &Graphics_view::sig_mouseMoveFrag, this, &PointCloudUI::recv_mouseMoveFrag,
            Qt::UniqueConnection);

    // The refresh runs while it has something to do (windowwake.h): a rebuild asked, or the
    // view's size or scroll changed, which is when the view must be centred again.
    timer_ = new WakeTimer(100, this);
    connect(timer_, &QTimer::timeout, this, &PointCloudUI::recv_refresh2);
    QGraphicsView *view = ui->graphicsView;
    wake_on_events(view->viewport(), timer_, {QEvent::Show, QEvent::Resize});
    for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, timer_, [timer = timer_] { timer->wake(); });
}

void PointCloudUI::setRedraw(RedrawState state)
{
    redraw_ = state;
    timer_->wake();
}

PointCloudUI::~PointCloudUI()
{
    timer_->stop();
    ui->graphicsView->setScene(nullptr);
    delete scene_; // the radar item and the shapes go with it
    delete ui;
}

Page_DrawZone *PointCloudUI::drawZone() const
{
    return drawZone_;
}

Graphics_view *PointCloudUI::graphicsView() const
{
    return ui->graphicsView;
}

QList<BGraphicsItem *> PointCloudUI::shapes() const
{
    QList<BGraphicsItem *> out;
    for (QGraphicsItem *it : scene_->items(Qt::AscendingOrder))
        if (it->parentItem() == nullptr && it->type() >= 1 && it->type() <= 5)
            out << static_cast<BGraphicsItem *>(it);
    std::sort(out.begin(), out.end(), [](BGraphicsItem *a, BGraphicsItem *b) { return a->uuid() < b->uuid(); });
    return out;
}

// ---- setters ------------------------------------------------------------------------------

void PointCloudUI::setDrawZone(Page_DrawZone *drawZone)
{
    drawZone_ = drawZone;
    if (drawZone == nullptr)
        return;
    connect(
        drawZone, &Page_DrawZone::sig_zonearg, drawZone, [this](zones data) { onZoneArg(data); }, Qt::DirectConnection);
    connect(
        drawZone, &Page_DrawZone::sig_editzone, drawZone, [this](int) { markDirty(); }, Qt::DirectConnection);
}

void PointCloudUI::setPoints(std::vector<UserPointData> points)
{
    item_->setPoints(std::move(points));
}

void PointCloudUI::clearPoints()
{
    item_->clearPoints();
}

void PointCloudUI::setObjects(int show, std::vector<TrackedObject> objects)
{
    item_->setObjects(show, std::move(objects));
}

void PointCloudUI::setClassNames(std::function<QString(int)> names)
{
    item_->setClassNames(std::move(names));
}

void PointCloudUI::setShowObjects(int show)
{
    item_->showObjects_ = uint8_t(show);
    item_->update();
}

void PointCloudUI::setAlarm(int zone, QString text)
{
    item_->setAlarm(zone, text);
}

void PointCloudUI::setBackground(QColor color)
{
    item_->setBackground(color);
}

void PointCloudUI::setPointSize(int size)
{
    item_->pointSize_ = size;
    item_->update();
}

void PointCloudUI::setScanDirection(int direction)
{
    direction_ = uint8_t(direction);
    item_->direction_ = direction_;
    item_->update();
}

void PointCloudUI::setscancenter(bool reset)
{
    const QSize size = ui->graphicsView->viewport()->size();
    if (reset) {
        item_->setPos(0, 0);
        QV_TRACE() << "viewport" << size;
        item_->setRange(0);
        offset_ = QPoint(0, 0);
    }
    item_->resizeView(reset, size);
    setRedraw(Rebuild);
}

void PointCloudUI::onZoneArg(zones data)
{
    if (data.count < 0 || data.count > ZONEALARM::ZONE_MAX_SHAPES)
        return;
    zones_ = data;
    setRedraw(Rebuild);
}

void PointCloudUI::markDirty()
{
    setRedraw(Rebuild);
}

// ---- slots --------------------------------------------------------------------------------

void PointCloudUI::recv_factor(double factor)
{
    factor_ = factor;
    setRedraw(Rebuild);
}

void PointCloudUI::recv_refresh2()
{
    const bool due = redraw_ == Rebuild || (redraw_ == RebuildAfterDrag && !mousePressed_);
    // A menu or warning of a shape, of this view or of the editor is open: the code that opened
    // it may belong to a shape the rebuild would delete. The rebuild waits for it to close.
    if (due && !ZoneModalScope::active()) {
        // Idle first: whatever asks for a rebuild while this one runs (inside its warning) is
        // kept for the next tick.
        redraw_ = Idle;
        const zones copy = zones_;
        recv_zonearg(copy);
    }
    curSize_ = ui->graphicsView->viewport()->size();
    const QPointF centre((curSize_.width() - prevSize_.width()) * 0.5, (curSize_.height() - prevSize_.height()) * 0.5);
    offset_ = item_->positionOffset().toPoint();
    factor_ = item_->factor();
    prevSize_ = curSize_;
    ui->graphicsView->centerOn(centre);
    // A size that changed is centred once more at the next tick; a rebuild that waits (for the
    // mouse button, for a box to close) keeps it running. Else nothing is left until a wake.
    if (redraw_ == Idle && centre.isNull())
        timer_->sleep();
}

void PointCloudUI::recv_refresh()
{
    setRedraw(Rebuild);
}

void PointCloudUI::recv_synScenePos(QPointF point)
{
    offset_ = point.toPoint();
    setRedraw(Rebuild);
}

void PointCloudUI::recv_mouseMovePoint(QPoint pos)
{
    const QRect r = ui->graphicsView->rect();
    const int w = r.width(), h = r.height();
    item_->cursorX_ = (pos.x() - w / 2 - offset_.x()) / factor_;
    item_->cursorY_ = (h / 2 + offset_.y() - pos.y()) / factor_;
    item_->update();
}

void PointCloudUI::recv_mouseMoveFrag(bool flag)
{
    mousePressed_ = flag;
}

void PointCloudUI::recv_zoneCmd(int, zones) {}

void PointCloudUI::recv_zoneData(zones data)
{
    if (drawZone_ != nullptr)
        drawZone_->setZones(data);
    // The device's table: its rebuild (now, or at the tick when a box is open) warns as
    // network input does.
    if (data.count >= 0 && data.count <= ZONEALARM::ZONE_MAX_SHAPES)
        fromDevice_ = true;
    recv_zonearg(data);
}

// ---- rebuilding the shapes ----------------------------------------------------------------

void PointCloudUI::recv_zonearg(zones data)
{
    factor_ = item_->factor();
    if (data.count < 0 || data.count > ZONEALARM::ZONE_MAX_SHAPES)
        return;
    zones_ = data;
    if (ZoneModalScope::active()) {
        // A handler of a shape may be on the stack below the open menu or warning.
        setRedraw(Rebuild);
        return;
    }
    if (drawZone_ == nullptr)
        return;
    filters_.clear();

    // The shapes first, then their deletion: each takes its handles (also in the scene's
    // list) with it.
    QList<QGraphicsItem *> doomed;
    for (QGraphicsItem *it : scene_->items())
        if (it->parentItem() == nullptr && it->type() >= 1 && it->type() <= 5)
            doomed << it;
    for (QGraphicsItem *it : qAsConst(doomed)) {
        scene_->removeItem(it);
        delete it;
    }

    // This rebuild draws the device's table if one came since the last rebuild.
    const bool fromDevice = fromDevice_;
    fromDevice_ = false;
    const int zone = drawZone_->editZone();
    bool tooFar = false;
    for (int i = 0; i < zones_.count; ++i) {
        const ZONEALARM::ZoneShape &r = zones_.shapes[i];
        if (r.zone_id != zone)
            continue;
        if (r.point_count != 0 && std::any_of(r.param, r.param + 4, [](double p) { return p > kMaxDrawMm; }))
            tooFar = true;
        if (r.kind == ZONEALARM::ZONE_SUBTRACT) {
            QVector<QPointF> poly;
            for (int j = 0; j < replayable_vertices(r); ++j)
                poly << QPointF(r.param[2 * j], -r.param[2 * j + 1]);
            filters_ << poly;
        }
    }
    if (tooFar) {
        // Once per rebuild; the records are drawn all the same. A rebuild the user caused (a
        // shape drawn or edited, the view dragged or zoomed, another zone chosen) warns each
        // time. The device's table may be sent back as often as the device answers: that one
        // opens one box at a time and is held back while it keeps coming.
        ZoneModalScope modal;
        const QString title = tr("error");
        const QString text = tr("Maximum distance of graphic drawing cannot exceed 40 meters!");
        if (fromDevice)
            show_network_warning(nullptr, title, text, QMessageBox::Ok);
        else
            show_warning(nullptr, title, text, QMessageBox::Ok);
    }

    bool capture = false;
    bool replayed = false;
    for (int i = 0; i < zones_.count; ++i) {
        ZONEALARM::ZoneShape &r = zones_.shapes[i];
        if (r.zone_id != zone)
            continue;
        const double *p = r.param;
        BGraphicsItem *shape = nullptr;
        switch (r.kind) {
        case ZONEALARM::ZONE_ELLIPSE:
            shape = new BEllipse(p[0], p[1], p[2], p[3], r.area, i, factor_, offset_, r.kind, filters_);
            break;
        case ZONEALARM::ZONE_RECTANGLE:
            shape = new BRectangle(p[0], p[1], p[2], p[3], r.area, i, factor_, offset_, r.kind, filters_);
            break;
        case ZONEALARM::ZONE_SECTOR:
            if (r.param[3] > r.param[2])
                std::swap(r.param[2], r.param[3]);
            shape = new BConcentricSector(0, 0, p[2], p[3], 900 - p[0], 900 - p[1], r.area, i, factor_, offset_, r.kind,
                                          filters_);
            break;
        case ZONEALARM::ZONE_POLYGON:
        case ZONEALARM::ZONE_SUBTRACT:
            shape = new BPolygon(r.area, i, factor_, offset_, r.kind, filters_);
            connect(scene_, &Graphics_scene::updatePoint, static_cast<BPolygon *>(shape), &BPolygon::pushPoint,
                    Qt::UniqueConnection);
            break;
        default:
            continue;
        }
        connectShape(shape, r.kind);
        if (r.kind == ZONEALARM::ZONE_POLYGON || r.kind == ZONEALARM::ZONE_SUBTRACT) {
            if (r.point_count == 0) {
                capture = true; // the user draws this one now
            } else {
                replayPolygon(shape, i);
                replayed = true;
            }
            shape->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
        scene_->addItem(shape);
    }
    // An empty polygon keeps the capture on even when a finished one is replayed after it.
    if (capture)
        scene_->startCapture();
    else if (replayed)
        scene_->stopCapture();
}

void PointCloudUI::replayPolygon(BGraphicsItem *shape, int index)
{
    auto *poly = static_cast<BPolygon *>(shape);
    const ZONEALARM::ZoneShape r = zones_.shapes[index];
    const QPointF at = poly->pos();
    QList<QPointF> list;
    for (int j = 0; j < replayable_vertices(r); ++j) {
        const double x = r.param[2 * j], y = r.param[2 * j + 1];
        const QPointF p(offset_.x() + x * factor_ - at.x(), offset_.y() - (y * factor_ + at.y()));
        list << p;
        poly->pushPoint(p, list, 0);
    }
    if (index == subIndex_) {
        // Shown to the user once more as just finished (flag 2); reset after the report, which
        // names it again, so that the next rebuild replays it like any other.
        poly->pushPoint(list.first(), list, 1);
        subIndex_ = -1;
    } else {
        poly->pushPoint(list.first(), list, 2);
    }
}

void PointCloudUI::connectShape(BGraphicsItem *shape, int kind)
{
    Page_DrawZone *editor = drawZone_;
    connect(
        shape, &BGraphicsItem::sig_copy, shape,
        [editor](int uuid) {
            if (editor != nullptr)
                editor->recv_item_copy(uuid);
        },
        Qt::DirectConnection);
    connect(
        shape, &BGraphicsItem::sig_delete, shape,
        [editor](int uuid) {
            if (editor != nullptr)
                editor->recv_item_delete(uuid);
        },
        Qt::DirectConnection);
    connect(
        shape, &BGraphicsItem::sig_filter, shape,
        [this] {
            if (drawZone_ != nullptr)
                drawZone_->addFilterPolygon();
            setRedraw(Rebuild);
        },
        Qt::DirectConnection);
    connect(
        shape, &BGraphicsItem::sig_refresh, shape, [this] { setRedraw(Rebuild); }, Qt::DirectConnection);
    connect(
        shape, &BGraphicsItem::sig_syn, shape,
        [this, kind](Point_double *data, int size, int uuid, int flag) { writeBack(kind, data, size, uuid, flag); },
        Qt::DirectConnection);
}

void PointCloudUI::writeBack(int kind, const Point_double *data, int size, int uuid, int flag)
{
    // A shape outlives no rebuild, but its record may have gone from a shorter copy since.
    if (uuid < 0 || uuid >= zones_.count)
        return;
    ZONEALARM::ZoneShape &r = zones_.shapes[uuid];
    switch (kind) {
    case ZONEALARM::ZONE_ELLIPSE:
        for (int j = 0; j < std::min(size, ZONEALARM::ZONE_PARAMS / 2); ++j) {
            r.param[2 * j] = data[j].x;
            r.param[2 * j + 1] = data[j].y;
        }
        if (drawZone_ != nullptr)
            drawZone_->fillArgs(uuid, r, flag);
        break;
    case ZONEALARM::ZONE_RECTANGLE:
        if (size < 2)
            return;
        r.param[0] = data[0].x;
        r.param[1] = data[0].y;
        r.param[2] = data[1].x;
        r.param[3] = data[1].y;
        if (drawZone_ != nullptr)
            drawZone_->fillArgs(uuid, r, flag);
        scene_->update();
        break;
    case ZONEALARM::ZONE_SECTOR:
        if (size < 2)
            return;
        r.param[0] = std::round(data[0].x);
        r.param[1] = std::round(data[0].y);
        r.param[2] = data[1].x;
        r.param[3] = data[1].y;
        if (drawZone_ != nullptr)
            drawZone_->fillArgs(uuid, r, flag);
        if (flag == -1)
            setRedraw(RebuildAfterDrag);
        break;
    case ZONEALARM::ZONE_POLYGON:
    case ZONEALARM::ZONE_SUBTRACT: {
        if (size <= 0) {
            scene_->stopCapture();
            setRedraw(Rebuild);
            return;
        }
        // A record holds 20 vertices; a drawing of more is refused by the shape itself.
        const int n = std::min(size, int(ZONEALARM::ZONE_MAX_VERTICES));
        for (int j = 0; j < ZONEALARM::ZONE_PARAMS / 2; ++j) {
            r.param[2 * j] = j < n ? data[j].x : 0.0;
            r.param[2 * j + 1] = j < n ? -data[j].y : 0.0;
        }
        r.point_count = n;
        if (flag == 2 && r.kind == ZONEALARM::ZONE_SUBTRACT) {
            subIndex_ = uuid;
            setRedraw(Rebuild);
        }
        if (drawZone_ != nullptr)
            drawZone_->fillTable(uuid, r, flag);
        break;
    }
    default:
        break;
    }
}
