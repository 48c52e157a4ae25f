#include "dialog_alldata.h"

#include "modellayout.h"
#include "messagebox.h"
#include "tracelog.h"
#include "ui_dialog_alldata.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>

#include <algorithm>
#include <mutex>

namespace {

// Guards the picked point positions.
std::mutex g_selectMutex;

constexpr int kButtonsPerPage = 30;
constexpr int kButtonsPerLine = 5;

enum Column { ColIndex = 0, ColX, ColY, ColZ, ColDistance, ColConfidence, ColDepth, ColDeepField, ColumnCount };

void setButtonFont(QAbstractButton *button, int points, int weight)
{
    QFont font = button->font();
    font.setPointSize(points);
    font.setWeight(weight);
    button->setFont(font);
}

QString number(float v)
{
    return QString::number(double(v), 'g', 6);
}

} // namespace

Dialog_AllData::Dialog_AllData(QWidget *parent)
    : QWidget(parent), ui(new Ui::Dialog_AllData), model_(new QStandardItemModel(this)), buttonGroup_(nullptr)
{
    ui->setupUi(this);
    setShift(PointShift());

    model_->setColumnCount(ColumnCount);
    const QString headers[ColumnCount] = {tr("Index"),    tr("X"),          tr("Y"),     tr("Z"),
                                          tr("distance"), tr("confidence"), tr("depth"), tr("deep field")};
    for (int c = 0; c < ColumnCount; ++c)
        model_->setHorizontalHeaderItem(c, new QStandardItem(headers[c]));
    QHeaderView *header = ui->tableView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setStyleSheet("QHeaderView::section {background-color: rgb(240, 240, 240);color: rgb(0, 0, 0);}");
    ui->tableView->setModel(model_);
    ui->tableView->verticalHeader()->hide();
    ui->tableView->verticalHeader()->setMinimumSectionSize(50);
    ui->tableView->verticalHeader()->setMaximumSectionSize(150);
    // Where the window is low (a laptop's screen) the side page scrolls rather than squeeze the
    // table to a row or two.
    constexpr int kRowsInView = 5;
    ui->tableView->setMinimumHeight(header->sizeHint().height()
                                    + kRowsInView * ui->tableView->verticalHeader()->defaultSectionSize()
                                    + 2 * ui->tableView->frameWidth());
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(header, &QHeaderView::sectionClicked, this, &Dialog_AllData::onHeaderClicked);
    ui->tableView->setColumnHidden(ColDistance, true);
    ui->tableView->setColumnHidden(ColDepth, true);
    ui->tableView->setColumnHidden(ColDeepField, true);

    buttonGroup_ = new QButtonGroup(this);
    ui->frame_page->hide();
}

Dialog_AllData::~Dialog_AllData()
{
    delete ui;
}

int Dialog_AllData::pageCount() const
{
    return (blockCount_ + kButtonsPerPage - 1) / kButtonsPerPage;
}

void Dialog_AllData::setData(const std::vector<UserPointData> &points, bool relabel)
{
    if (points.empty())
        return;
    // The pages and picks read the frame later: the table keeps a copy (of its own frame when
    // a block or page button shows it again).
    if (&points != &points_)
        points_ = points;
    const qint64 n = qint64(points_.size());
    ui->lb_selectnum->setText(QString::number(n));

    const qint64 rows = rowsPerBlock_;
    blockCount_ = int((n + rows - 1) / rows);
    const int inUse = std::min(blockCount_ - kButtonsPerPage * page_, kButtonsPerPage);
    const int pages = pageCount();

    if (buttonsPending_) {
        for (int i = 0; i < inUse; ++i) {
            auto *button = new QPushButton(tr("row%1").arg(i + 1));
            setButtonFont(button, 10, QFont::Normal);
            buttonGroup_->addButton(button, i);
        }
        for (QAbstractButton *button : buttonGroup_->buttons()) {
            const int i = buttonGroup_->id(button);
            ui->gridLayout->addWidget(button, i / kButtonsPerLine, i % kButtonsPerLine);
        }
        connect(buttonGroup_, &QButtonGroup::idClicked, this, &Dialog_AllData::clickItem, Qt::UniqueConnection);
        buttonsPending_ = false;
    }

    if (relabel) {
        int k = 0;
        for (QAbstractButton *button : buttonGroup_->buttons()) {
            if (k < inUse) {
                button->setEnabled(true);
                button->setText(tr("row%1").arg(kButtonsPerPage * page_ + k + 1));
                ++k;
            } else {
                button->setEnabled(false);
                button->setText(QString());
            }
        }
    }

    ui->frame_page->show();
    ui->lb_page->setText(QString("%1/%2").arg(page_ + 1).arg(pages));

    model_->removeRows(0, model_->rowCount());
    const qint64 first = firstShown();
    const ModelLayout *model = find_model_layout(lidarType_);
    if (model != nullptr && model->tableDistance && model->tableMask == nullptr)
        ui->tableView->setColumnHidden(ColDistance, false);
    for (int row = 0; row < rows && first + row < n; ++row)
        fillRow(row, first + row);
}

void Dialog_AllData::fillRow(int row, qint64 position)
{
    const UserPointData &p = points_[size_t(position)];
    model_->setItem(row, ColIndex, new QStandardItem(QString::number(position + 1)));
    auto put = [this, row](int column, const QString &text) { model_->setData(model_->index(row, column), text); };
    // Every model shows x, y, z and the intensity; the distance is a Fenk-U and Raxo field, depth
    // and deep field are Fenk-U planes. An unknown model shows the index alone.
    const ModelLayout *model = find_model_layout(lidarType_);
    if (model == nullptr || !model->tablePoints)
        return;
    // A file's coordinates as the file holds them (six digits made one text of a whole town, and
    // rounded a survey's millimetres); a sensor's as they always were.
    const PointValues &values = *values_;
    const bool file = values.fromFile();
    for (int k = 0; k < 3; ++k) {
        char text[DECIMAL_TEXT_MAX];
        const QString value = QString::fromLatin1(text, int(values.text(text, p, k) - text));
        put(ColX + k, value);
        // A file's value of many digits is elided in a narrow column: every digit in its tooltip.
        if (file)
            model_->setData(model_->index(row, ColX + k), value, Qt::ToolTipRole);
    }
    // A file has no distance or planes: what its points keep there is the file's own values.
    if (model->tableDistance)
        put(ColDistance, file ? QStringLiteral("0") : number(p.distance));
    put(ColConfidence, QString::number(p.intensity));
    if (model->tablePlanes) {
        put(ColDepth, file ? QStringLiteral("0") : QString::number(p.depth));
        put(ColDeepField, file ? QStringLiteral("0") : QString::number(p.deep_field));
    }
}

// On a low window (a laptop's screen) the page scrolls in the main window's side area, and the
// block buttons above the table would leave no more than its header in view: the page is shown,
// and kept when its height changes (the buttons come with the first frame, the window is made
// lower), with the table's rows in view and as many buttons as fit above them. A place the user
// scrolls to stays as it is.
void Dialog_AllData::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the area has taken the page's new height and set its own scroll position.
    QMetaObject::invokeMethod(this, &Dialog_AllData::keepTableInView, Qt::QueuedConnection);
}

void Dialog_AllData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        QMetaObject::invokeMethod(this, &Dialog_AllData::keepTableInView, Qt::QueuedConnection);
}

void Dialog_AllData::keepTableInView()
{
    if (!isVisible())
        return;
    for (QWidget *p = parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureWidgetVisible(ui->tableView, 0, 0);
            return;
        }
    }
}

void Dialog_AllData::clearData()
{
    buttonsPending_ = true;
    model_->removeRows(0, model_->rowCount());
    // What comes next (a file, a session) opens at its first block: kept, a page beyond its
    // last block left it with no block button at all, and the page buttons showed the points
    // of what had gone.
    std::vector<UserPointData>().swap(points_);
    page_ = 0;
    blockCount_ = 0;
    chosenButton_ = 0;
    ui->lb_selectnum->setText(QStringLiteral("0"));
    ui->lb_page->setText(QStringLiteral("0/0"));
    ui->frame_page->hide();
    const QList<QAbstractButton *> buttons = buttonGroup_->buttons();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        QAbstractButton *button = *it;
        buttonGroup_->removeButton(button);
        ui->gridLayout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
}

void Dialog_AllData::setShift(const PointShift &shift)
{
    shift_ = shift;
    values_.reset(new PointValues(shift));
}

void Dialog_AllData::setDataType(uint16_t mask)
{
    dataType_ = mask;
    // Each column follows its bit both ways: a sensor switched to a narrower data type no
    // longer sends the field, and an empty column would read as zeros that are not there.
    ui->tableView->setColumnHidden(ColDistance, (mask & 0x04) == 0);
    ui->tableView->setColumnHidden(ColDepth, (mask & 0x10) == 0);
    ui->tableView->setColumnHidden(ColDeepField, (mask & 0x20) == 0);
}

void Dialog_AllData::setLidarType(uint8_t type)
{
    lidarType_ = type;
    rowsPerBlock_ = model_layout(type).rowsPerBlock;
}

void Dialog_AllData::clickItem(int id)
{
    if (QAbstractButton *old = buttonGroup_->button(chosenButton_))
        setButtonFont(old, 10, QFont::Normal);
    if (QAbstractButton *chosen = buttonGroup_->button(id))
        setButtonFont(chosen, 12, QFont::Bold);
    chosenButton_ = id;
    model_->removeRows(0, model_->rowCount());
    setData(points_, false);
}

void Dialog_AllData::showPage(int page)
{
    page_ = page;
    for (QAbstractButton *button : buttonGroup_->buttons())
        button->setText(tr("row%1").arg(kButtonsPerPage * page_ + buttonGroup_->id(button) + 1));
    setData(points_, true);
}

void Dialog_AllData::on_pb_lastPage_clicked()
{
    const int pages = pageCount();
    // From a page beyond the frame's last block (a frame smaller than the one before) too.
    const int page = std::min(page_, pages) - 1;
    showPage(pages == 0 ? 0 : (page < 0 ? pages - 1 : page));
}

void Dialog_AllData::on_pb_nextPage_clicked()
{
    const int pages = pageCount();
    showPage(pages == 0 || page_ + 1 > pages - 1 ? 0 : page_ + 1);
}

void Dialog_AllData::on_pb_jump_clicked()
{
    const int pages = pageCount();
    const int page = ui->le_page->text().toInt(nullptr, 10);
    if (page < 1 || page > pages) {
        show_warning(nullptr, tr("error"), tr("Set page number error, current page range[1,%2]").arg(pages));
        return;
    }
    showPage(page - 1);
}

std::vector<int> Dialog_AllData::selectedIndices() const
{
    std::lock_guard<std::mutex> lock(g_selectMutex);
    return selectIndex_;
}

qint64 Dialog_AllData::firstShown() const
{
    return (qint64(chosenButton_) + qint64(kButtonsPerPage) * page_) * rowsPerBlock_;
}

void Dialog_AllData::addSelected(int first, int count)
{
    for (int i = 0; i < count; ++i)
        selectIndex_.push_back(first + i);
    std::sort(selectIndex_.begin(), selectIndex_.end());
    selectIndex_.erase(std::unique(selectIndex_.begin(), selectIndex_.end()), selectIndex_.end());
}

void Dialog_AllData::on_tableView_pressed(const QModelIndex &index)
{
    // The picked point's position in the frame.
    const int added = int(firstShown() + index.row());
    std::lock_guard<std::mutex> lock(g_selectMutex);
    addSelected(added, 1);
    QV_TRACE() << chosenButton_ << index.row() << added << selectIndex_.size();
}

void Dialog_AllData::onHeaderClicked(int)
{
    // Every point the table shows.
    const int first = int(firstShown());
    const int shown = model_->rowCount();
    std::lock_guard<std::mutex> lock(g_selectMutex);
    addSelected(first, shown);
}
