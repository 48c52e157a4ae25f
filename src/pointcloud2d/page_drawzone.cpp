/*
 * Keeps the editable list of zone records and the two forms that show one of them: four fields for
 * an ellipse, rectangle or sector, a vertex table for a polygon. `current_` names the shown record
 * 1-based, while the 2D view's reports use the 0-based uuid, so `current_` is always uuid + 1
 * after a report. Edits write into `list_` and set `dirty_`; the autosave tick then hands the
 * whole list to the view through sig_zonearg, which rebuilds its shapes and reports drags back.
 * Device reads and writes leave through sig_zoneCmd. While `lock_` is set the edit handlers return
 * at once, so filling the forms from code never writes back into a record.
 */
#include "page_drawzone.h"

#include "ui_page_drawzone.h"

#include "messagebox.h"
#include "zonemodalscope.h"

#include <QAction>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariant>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function outside the
// anonymous one.
static void register_pointcloud2d_resources()
{
    Q_INIT_RESOURCE(pointcloud2d);
}

namespace {

using ZONEALARM::ZoneShape;

// Fields and vertex cells take millimetres up to this magnitude.
constexpr double kFieldLimit = 99999.0;

// Index i is zone i's one-character label in the copy/clear menu; indexOf on an action's text
// turns it back into the zone, and "All" gives -1.
const char kZoneDigits[] = "0123456789ABCDEF";

bool is_polygon(int kind)
{
    // Both kinds keep their vertices as x,y pairs in `param` and are edited in the vertex table.
    return kind == ZONEALARM::ZONE_POLYGON || kind == ZONEALARM::ZONE_SUBTRACT;
}

bool is_unfinished_polygon(const ZoneShape &s)
{
    // A polygon with no vertices yet is the one the 2D view is still capturing clicks for.
    return is_polygon(s.kind) && s.point_count == 0;
}

// Rounds to whole millimetres; 'g' with six digits prints every value within ±99999 without an
// exponent, e.g. 1234.6 becomes "1235".
QString six_digits(double v)
{
    // + 0.0: a value that rounds to minus zero shows as "0".
    return QString::number(std::round(v) + 0.0, 'g', 6);
}

QDoubleValidator *field_validator(int decimals, QObject *parent)
{
    auto *v = new QDoubleValidator(-kFieldLimit, kFieldLimit, decimals, parent);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    return v;
}

// Vertex cells are edited like the fields: a number of at most 99999 mm, nothing else.
class VertexDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 3 decimals allow fractional millimetres; the delegate owns no state, so one instance
    // serves every cell.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setValidator(field_validator(3, edit));
        return edit;
    }
};

} // namespace

// Fields 1 and 2 accept one decimal (a sector's angles in degrees), fields 3 and 4 only integers.
Page_DrawZone::Page_DrawZone(QWidget *parent) : QWidget(parent), ui(new Ui_Page_DrawZone)
{
    register_pointcloud2d_resources();
    register_zone_meta_types();
    ui->setupUi(this);
    setWindowTitle(tr("DrawZone Tool"));
    setProperty("Class", QStringLiteral("Page_DrawZone"));

    ui->le_arg1->setValidator(field_validator(1, this));
    ui->le_arg2->setValidator(field_validator(1, this));
    ui->le_arg3->setValidator(new QIntValidator(-99999, 99999, this));
    ui->le_arg4->setValidator(new QIntValidator(-99999, 99999, this));

    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels({tr("Num"), tr("X"), tr("Y")});
    ui->tableView->setModel(model_);
    ui->tableView->setItemDelegate(new VertexDelegate(ui->tableView));
    ui->tableView->setMinimumHeight(100);
    ui->tableView->setMaximumHeight(200);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->verticalHeader()->hide();
    connect(model_, &QStandardItemModel::dataChanged, this, &Page_DrawZone::recv_TableViewCellDataChanged);

    // The shape, mode and zone boxes only display the shown record; the code sets them, the user
    // does not.
    ui->cb_shape->setEnabled(false);
    ui->cb_mode->setEnabled(false);
    ui->cb_zone->setEnabled(false);
    ui->cb_zone->setEditable(false);
    ui->cb_changezone->setEnabled(false);
    ui->gb_set2->hide();

    // One menu of targets for both the copy and the clear button.
    menu_ = new QMenu(this);
    // Action order matters: the handlers map each action back to its zone by its text, not its
    // position.
    for (int i = 0; i < ZONEALARM::ZONE_IDS; ++i)
        menu_->addAction(QString(QChar(kZoneDigits[i])));
    menu_->addAction(tr("All"));
    ui->pb_copyzone->setMenu(menu_);
    ui->pb_clearzone->setMenu(menu_);

    connect(timer_, &QTimer::timeout, this, &Page_DrawZone::recv_autosave);
}

Page_DrawZone::~Page_DrawZone()
{
    // Stopped before the widgets go, so no autosave tick runs on a half-destroyed page.
    timer_->stop();
    delete ui;
}

QLineEdit *Page_DrawZone::field(int i) const
{
    QLineEdit *fields[4] = {ui->le_arg1, ui->le_arg2, ui->le_arg3, ui->le_arg4};
    // i must be 0 to 3.
    return fields[i];
}

zones Page_DrawZone::table() const
{
    zones t;
    // Records beyond ZONE_MAX_SHAPES are left out of the table.
    t.count = std::min(list_.size(), ZONEALARM::ZONE_MAX_SHAPES);
    for (int i = 0; i < t.count; ++i)
        t.shapes[i] = list_[i];
    return t;
}

void Page_DrawZone::replaceList(const zones &table)
{
    list_.clear();
    for (int i = 0; i < table.count; ++i)
        list_.append(table.shapes[i]);
    // `current_` is 1-based, so current_ == size still names the last record.
    if (current_ > list_.size())
        current_ = 0;
}

void Page_DrawZone::warn(const QString &text)
{
    // The warning may have been asked for from a shape's handler (delete, copy): the 2D view
    // must not rebuild, and so delete that shape, while it is open.
    ZoneModalScope modal;
    // The scope object lives until the box closes.
    show_warning(this, ZONEALARM::zone_refusal_title(), text, QMessageBox::Ok);
}

// `records` is the count that would remain before the new shape is added; 64 or more refuses it.
bool Page_DrawZone::refuseWhenFull(int records)
{
    // The device table has 64 entries; a 65th shape would have nowhere to go.
    if (records < ZONEALARM::ZONE_MAX_SHAPES)
        return false;
    warn(ZONEALARM::zone_count_refusal());
    return true;
}

// ---- the two forms ------------------------------------------------------------------------

void Page_DrawZone::showFields(int kind)
{
    ui->gb_set1->show();
    ui->gb_set2->hide();
    QStringList labels;
    switch (kind) {
    case ZONEALARM::ZONE_ELLIPSE:
        labels = QStringList{tr("Center X"), tr("Center Y"), tr("Width"), tr("Height")};
        ui->cb_shape->setCurrentIndex(0);
        break;
    case ZONEALARM::ZONE_RECTANGLE:
        labels = QStringList{tr("Left"), tr("Top"), tr("Right"), tr("Buttom")};
        ui->cb_shape->setCurrentIndex(1);
        break;
    case ZONEALARM::ZONE_SECTOR:
        labels = QStringList{tr("Start angle"), tr("End angle"), tr("Far distance"), tr("Near distance")};
        ui->cb_shape->setCurrentIndex(2);
        break;
    default:
        return;
    }
    // Only the three field kinds reach here; a polygon returns before the labels change.
    ui->lb_arg1->setText(labels[0]);
    ui->lb_arg2->setText(labels[1]);
    ui->lb_arg3->setText(labels[2]);
    ui->lb_arg4->setText(labels[3]);
    ui->cb_mode->setCurrentIndex(0);
}

void Page_DrawZone::showTable()
{
    ui->gb_set1->hide();
    ui->gb_set2->show();
    // The rows are refilled by fillTable from the record the view reports.
    model_->removeRows(0, model_->rowCount());
    ui->cb_mode->setCurrentIndex(0);
    ui->cb_shape->setCurrentIndex(3);
}

void Page_DrawZone::setVertexRow(int row, double x, double y)
{
    auto cell = [](const QString &text, bool editable) {
        auto *item = new QStandardItem(text);
        item->setEditable(editable);
        return item;
    };
    model_->setItem(row, 0, cell(QString::number(row + 1), false));
    // Cells show whole millimetres, truncated toward zero: -12.7 shows as "-12".
    model_->setItem(row, 1, cell(QString::number(qint64(std::trunc(x))), true));
    model_->setItem(row, 2, cell(QString::number(qint64(std::trunc(y))), true));
}

// ---- adding shapes ------------------------------------------------------------------------

void Page_DrawZone::addShape(int kind)
{
    if (refuseWhenFull(list_.size()))
        return;
    // Held while the fields are filled so their handlers do not write the sample texts into the
    // previously shown record.
    lock_ = true;
    showFields(kind);
    QStringList texts;
    if (kind == ZONEALARM::ZONE_ELLIPSE)
        texts = QStringList{"-1000", "-1000", "1000", "1000"};
    else if (kind == ZONEALARM::ZONE_RECTANGLE)
        texts = QStringList{"-1000", "1000", "1000", "-1000"}; // Left, Top, Right, Buttom
    else
        texts = QStringList{"30", "120", "3000", "1000"};
    for (int i = 0; i < 4; ++i)
        field(i)->setText(texts[i]);
    // The record comes from make_default_shape, not from the texts just put in the fields.
    const ZoneShape record = ZONEALARM::make_default_shape(kind, ui->cb_editzone->currentIndex(),
                                                           ui->cb_area->currentIndex());
    list_.append(record);
    // The new record is the last one, so its 1-based index is the list size.
    current_ = list_.size();
    zones t = table();
    // Only the announced copy carries flag 1; when the view reports this shape back, fillArgs sees
    // the flag, shows it in the form and clears it before storing.
    t.shapes[t.count - 1].flag = 1;
    emit sig_zonearg(t);
    lock_ = false;
}

void Page_DrawZone::on_pb_ellipse_clicked()
{
    addShape(ZONEALARM::ZONE_ELLIPSE);
}

void Page_DrawZone::on_pb_rect_clicked()
{
    addShape(ZONEALARM::ZONE_RECTANGLE);
}

void Page_DrawZone::on_pb_span_clicked()
{
    addShape(ZONEALARM::ZONE_SECTOR);
}

void Page_DrawZone::startPolygon(int kind, int zone)
{
    // Only one polygon is drawn at a time: an unfinished one makes room for the new one.
    int kept = 0;
    // Unfinished polygons are removed below, so they do not count against the 64.
    for (const ZoneShape &s : qAsConst(list_))
        kept += is_unfinished_polygon(s) ? 0 : 1;
    if (refuseWhenFull(kept))
        return;
    lock_ = true;
    showTable();
    // Back to front, so removing one does not shift the indices still to be checked.
    for (int i = list_.size() - 1; i >= 0; --i)
        if (is_unfinished_polygon(list_[i]))
            list_.removeAt(i);
    list_.append(ZONEALARM::make_default_shape(kind, zone, ui->cb_area->currentIndex()));
    current_ = list_.size();
    ui->cb_mode->setCurrentIndex(kind == ZONEALARM::ZONE_SUBTRACT ? 1 : 0);
    // No announcement here: the next autosave tick hands the empty polygon to the view, which then
    // starts capturing.
    dirty_ = true;
    lock_ = false;
}

void Page_DrawZone::on_pb_raw_clicked()
{
    // The table form shows mode 0 when it opens: a polygon that adds to its zone.
    startPolygon(ZONEALARM::ZONE_POLYGON, ui->cb_editzone->currentIndex());
}

void Page_DrawZone::addFilterPolygon()
{
    // A subtractive polygon joins the zone shown in cb_zone, that of the shape that asked for it.
    startPolygon(ZONEALARM::ZONE_SUBTRACT, ui->cb_zone->currentIndex());
}

// ---- editing the shown record -------------------------------------------------------------

void Page_DrawZone::on_cb_area_activated(int index)
{
    // No record is shown (0), or it has been deleted since.
    if (lock_ || current_ <= 0 || current_ > list_.size())
        return;
    list_[current_ - 1].area = uint8_t(index);
    dirty_ = true;
}

void Page_DrawZone::editField(int i)
{
    if (lock_ || current_ <= 0 || current_ > list_.size())
        return;
    ZoneShape &r = list_[current_ - 1];
    // Decimal texts everywhere: "1000.5" is 1000.5, not 0. The validators keep them finite.
    const double value = field(i)->text().toDouble();
    switch (r.kind) {
    case ZONEALARM::ZONE_ELLIPSE:
        r.param[i] = value;
        break;
    case ZONEALARM::ZONE_RECTANGLE: {
        // Field order Left, Top, Right, Buttom maps to params 1, 2, 3, 0; fillArgs reads them back
        // in the same order, so the two maps must stay inverse.
        static const int param_of_field[4] = {1, 2, 3, 0}; // Left, Top, Right, Buttom
        r.param[param_of_field[i]] = value;
        break;
    }
    case ZONEALARM::ZONE_SECTOR:
        if (i < 2) {
            // Angles are stored in tenths of a degree: 30.5 in the field becomes 305.
            r.param[i] = value * 10;
        } else if (i == 2) {
            r.param[2] = value;
        } else if (std::fabs(value) < 10) {
            // Put the old radius back first: the warning takes the focus, and the field would
            // report the refused text a second time.
            field(3)->setText(six_digits(r.param[3]));
            warn(tr("The sector near distance  cannot be less than 10mm"));
        } else {
            r.param[3] = value;
        }
        break;
    default:
        break;
    }
    dirty_ = true;
}

void Page_DrawZone::on_le_arg1_editingFinished()
{
    editField(0);
}

void Page_DrawZone::on_le_arg2_editingFinished()
{
    editField(1);
}

void Page_DrawZone::on_le_arg3_editingFinished()
{
    editField(2);
}

void Page_DrawZone::on_le_arg4_editingFinished()
{
    editField(3);
}

void Page_DrawZone::recv_TableViewCellDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                                  const QVector<int> &)
{
    if (lock_ || current_ <= 0 || current_ > list_.size())
        return;
    ZoneShape &r = list_[current_ - 1];
    if (!is_polygon(r.kind))
        return;
    // Rows beyond the record's vertex count have nothing to write into.
    const int vertices = std::min(r.point_count, int(ZONEALARM::ZONE_MAX_VERTICES));
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Column 0 is the read-only row number; only X (1) and Y (2) are read.
        for (int col = std::max(1, topLeft.column()); col <= std::min(2, bottomRight.column()); ++col) {
            QStandardItem *cell = model_->item(row, col);
            if (cell == nullptr || row >= vertices)
                continue;
            // Row r's X is param[2r], its Y param[2r+1]: row 3's Y is param[7].
            double &target = r.param[2 * row + (col == 2 ? 1 : 0)];
            bool ok = false;
            const double v = cell->text().toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::fabs(v) > kFieldLimit) {
                // Under the lock, so putting the old value back does not re-enter this handler.
                lock_ = true;
                cell->setText(QString::number(qint64(std::trunc(target))));
                lock_ = false;
                continue;
            }
            target = v;
            dirty_ = true;
        }
    }
}

// ---- what the 2D view reports -------------------------------------------------------------

void Page_DrawZone::fillArgs(int uuid, ZONEALARM::ZoneShape record, int flag)
{
    // A shape may report after its record went (deleted from its own menu).
    if (uuid < 0 || uuid >= list_.size())
        return;
    // With flag -1 and no pending flag on the record, the record is only stored and the form keeps
    // what it shows.
    if (record.flag != 0 || flag != -1) {
        lock_ = true;
        showFields(record.kind);
        const double *p = record.param;
        QStringList texts;
        switch (record.kind) {
        case ZONEALARM::ZONE_ELLIPSE:
            texts = QStringList{six_digits(p[0]), six_digits(p[1]), six_digits(p[2]), six_digits(p[3])};
            break;
        case ZONEALARM::ZONE_RECTANGLE:
            texts = QStringList{six_digits(p[1]), six_digits(p[2]), six_digits(p[3]), six_digits(p[0])};
            break;
        case ZONEALARM::ZONE_SECTOR:
            // Tenths of a degree back to degrees with one decimal: 305 shows as "30.5".
            texts = QStringList{QString::number(std::round(p[0]) / 10.0, 'f', 1),
                                QString::number(std::round(p[1]) / 10.0, 'f', 1), six_digits(p[2]), six_digits(p[3])};
            break;
        default:
            break;
        }
        for (int i = 0; i < texts.size(); ++i)
            field(i)->setText(texts[i]);
        ui->cb_area->setCurrentIndex(record.area);
        ui->cb_zone->setCurrentIndex(record.zone_id);
        ui->cb_mode->setCurrentIndex(record.kind == ZONEALARM::ZONE_SUBTRACT ? 1 : 0);
        // The reported shape becomes the one edited in the form.
        current_ = uuid + 1;
        record.flag = 0;
        lock_ = false;
    }
    // Stored in every case, so a drag is kept even when the form is not refreshed.
    list_[uuid] = record;
}

void Page_DrawZone::fillTable(int uuid, ZONEALARM::ZoneShape record, int flag)
{
    if (uuid < 0 || uuid >= list_.size())
        return;
    // Flag 3 only stores the vertices; any other flag also shows them in the table.
    if (flag != 3) {
        lock_ = true;
        showTable();
        current_ = uuid + 1;
        ui->cb_area->setCurrentIndex(record.area);
        ui->cb_zone->setCurrentIndex(record.zone_id);
        // The table gets exactly one row per stored vertex, at most ZONE_MAX_VERTICES.
        const int vertices = std::min(record.point_count, int(ZONEALARM::ZONE_MAX_VERTICES));
        for (int f = 0; f < vertices; ++f)
            setVertexRow(f, record.param[2 * f], record.param[2 * f + 1]);
        ui->cb_mode->setCurrentIndex(record.kind == ZONEALARM::ZONE_SUBTRACT ? 1 : 0);
        record.flag = 0;
        lock_ = false;
    }
    list_[uuid] = record;
}

void Page_DrawZone::recv_item_copy(int uuid)
{
    if (uuid < 0 || uuid >= list_.size())
        return;
    if (refuseWhenFull(list_.size()))
        return;
    // The copy goes to the end with the same zone and parameters; the view draws it on the next
    // tick.
    list_.append(list_[uuid]);
    dirty_ = true;
}

void Page_DrawZone::recv_item_delete(int uuid)
{
    // A uuid past the end shows a box with the list size and the uuid; a negative one removes
    // nothing.
    if (list_.size() < uuid + 1) {
        ZoneModalScope modal;
        show_warning(this, ZONEALARM::zone_refusal_title(), tr("!!! %1 %2").arg(list_.size()).arg(uuid),
                     QMessageBox::Ok);
    } else if (uuid >= 0) {
        list_.removeAt(uuid);
        if (current_ > list_.size())
            current_ = 0;
    }
    // Set in every case, so the view rebuilds from the list as it now is.
    dirty_ = true;
}

// ---- zones and the device -----------------------------------------------------------------

void Page_DrawZone::setZones(zones data)
{
    // A count outside 0..64 leaves the list unchanged.
    if (data.count < 0 || data.count > ZONEALARM::ZONE_MAX_SHAPES)
        return;
    replaceList(data);
}

void Page_DrawZone::setChangeZone(int id)
{
    if (id < 0 || id >= ZONEALARM::ZONE_IDS)
        return;
    // Values outside 0..ZONE_IDS-1 are ignored.
    ui->cb_changezone->setCurrentIndex(id);
    deviceZone_ = id;
}

void Page_DrawZone::on_cb_editzone_currentIndexChanged(int index)
{
    // The view redraws only the shapes of this zone; it rebuilds on sig_editzone.
    editZone_ = index;
    emit sig_editzone(index);
}

void Page_DrawZone::on_pb_readzone_clicked()
{
    // Sends the current list too, although only the reply (through setZones) replaces it.
    emit sig_zoneCmd(ZONEALARM::ZONE_CMD_READ, table());
}

void Page_DrawZone::writeZones(zones t, bool validate)
{
    if (validate) {
        // A sector's radii exchanged by the check are what is written and kept.
        const QString refusal = ZONEALARM::validate_zone_table(t);
        if (!refusal.isEmpty()) {
            warn(refusal);
            return;
        }
    }
    // The device gets the table first, then the 2D view, then the list becomes it.
    emit sig_zoneCmd(ZONEALARM::ZONE_CMD_WRITE, t);
    emit sig_zonearg(t);
    replaceList(t);
}

void Page_DrawZone::on_pb_setzone_clicked()
{
    writeZones(table(), true);
}

void Page_DrawZone::on_pb_copyzone_triggered(QAction *action)
{
    // A digit action copies into that zone; "All" gives -1.
    const int target = QString(kZoneDigits).indexOf(action->text());
    const int from = editZone_;
    QList<ZoneShape> out;
    for (const ZoneShape &r : qAsConst(list_)) {
        // Example: zone 0 (being edited) holds 2 shapes and zone 5 holds 1; copying to 5 gives
        // both originals, their two copies in zone 5, and the old zone-5 shape is dropped.
        if (target >= 0) {
            if (r.zone_id == from) {
                out << r;
                ZoneShape c = r;
                c.zone_id = uint8_t(target);
                out << c;
            } else if (r.zone_id != target) {
                out << r;
            }
        } else if (r.zone_id == from) {
            // "All" keeps only the edited zone's shapes, one copy per zone id (the edited zone
            // included); every other shape is dropped.
            for (int id = 0; id < ZONEALARM::ZONE_IDS; ++id) {
                ZoneShape c = r;
                c.zone_id = uint8_t(id);
                out << c;
            }
        }
    }
    // The whole result is refused if it would exceed the 64 entries, and nothing is written.
    if (out.size() > ZONEALARM::ZONE_MAX_SHAPES) {
        warn(ZONEALARM::zone_count_refusal());
        return;
    }
    zones t;
    t.count = out.size();
    for (int i = 0; i < t.count; ++i)
        t.shapes[i] = out[i];
    writeZones(t, true);
}

void Page_DrawZone::on_pb_clearzone_triggered(QAction *action)
{
    // A digit drops that zone's records; "All" writes a table with nothing added to it.
    const int target = QString(kZoneDigits).indexOf(action->text());
    zones t;
    if (target >= 0) {
        for (const ZoneShape &r : qAsConst(list_))
            if (r.zone_id != target)
                t.shapes[t.count++] = r;
    }
    // A clear is a write: the device gets the remaining zones at once, without validation.
    writeZones(t, false);
}

// Wakes every 100 ms while an edit waits.
void Page_DrawZone::recv_autosave()
{
    if (dirty_) {
        // Cleared before the emit: an edit made during the hand-over sets it again and keeps the
        // timer awake.
        dirty_ = false;
        emit sig_zonearg(table());
    }
    // Asleep until the next edit (which may have come from the hand-over itself).
    if (!dirty_)
        timer_->sleep();
}
