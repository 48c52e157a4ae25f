#pragma once
// The paged point table: the points of the displayed cloud, one block at a time. A grid of block
// buttons (at most 30 per page, five per line) chooses the block; two page buttons and a jump
// field move between pages of 30 blocks. Points per block follow the device model: 40 for
// Fenk-U, 128 for Vimo-E, 150 for the others.

#include "pointshift.h"

#include <memory>
#include "userpointdata.h"

#include <QByteArray>
#include <QModelIndex>
#include <QWidget>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QStandardItemModel;

namespace Ui {
class Dialog_AllData;
}

class Dialog_AllData : public QWidget {
    Q_OBJECT

public:
    explicit Dialog_AllData(QWidget *parent = nullptr);
    ~Dialog_AllData() override;

    // Shows a frame (an empty one changes nothing). With `relabel` the block buttons take the
    // numbers of the current page.
    void setData(const std::vector<UserPointData> &points, bool relabel);
    // Empties the table and removes the block buttons; the next frame makes them anew.
    void clearData();
    // Fenk-U data-type mask: 0x04 shows "distance", 0x10 "depth", 0x20 "deep field". A column
    // once shown stays shown.
    void setDataType(uint16_t mask);
    // The model of the data shown, which sets the points per block.
    void setLidarType(uint8_t type);
    // What the points lie relative to (pointshift.h): a file's x, y and z are shown as the file
    // holds them, to its resolution, near the origin as far from it; other points beside a shift
    // with it added; a sensor's points as they always were.
    void setShift(const PointShift &shift);
    const PointShift &shift() const { return shift_; }

    uint8_t lidarType() const { return lidarType_; }
    uint16_t dataType() const { return dataType_; }
    int rowsPerBlock() const { return rowsPerBlock_; }
    size_t pointCount() const { return points_.size(); }
    // Point positions picked in the table (sorted, no duplicates).
    std::vector<int> selectedIndices() const;

signals:
    void sig_data(int type, QByteArray info);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void clickItem(int id);
    void on_tableView_pressed(const QModelIndex &index);
    void onHeaderClicked(int section);
    void on_pb_jump_clicked();
    void on_pb_nextPage_clicked();
    void on_pb_lastPage_clicked();

private:
    int pageCount() const;
    // Sets the page, numbers every block button after it and shows the frame again.
    void showPage(int page);
    void fillRow(int row, qint64 position);
    // Position in the frame of the table's first row.
    qint64 firstShown() const;
    // Adds `count` positions from `first` to the picked ones; the caller holds the lock.
    void addSelected(int first, int count);
    // Scrolls the area the page lies in (when it lies in one) so that the table is in view.
    void keepTableInView();

    Ui::Dialog_AllData *ui;
    QStandardItemModel *model_;
    QButtonGroup *buttonGroup_;
    int chosenButton_ = 0;
    uint8_t lidarType_ = 0;
    uint16_t dataType_ = 0;
    std::vector<int> selectIndex_;
    int page_ = 0;
    int blockCount_ = 0;
    // Until the main window names the model, blocks hold 150 points.
    int rowsPerBlock_ = 150;
    bool buttonsPending_ = true;
    std::vector<UserPointData> points_;
    PointShift shift_;
    std::unique_ptr<PointValues> values_;
};
