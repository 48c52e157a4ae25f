#pragma once
// The algorithm-box configurator: lists the boxes that announce themselves, shows the state of
// the sensor the selected box reports, and sets the box's network, MAC address, serial number,
// firmware and served sensors through the box command thread. Its "连接" asks the main window
// to start a data session with the selected box.

#include "heartbeat.h"
#include "noticepacer.h"
#include "zonetable.h"

#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

class AlgorithmBoxProc;
class QLabel;
class QListWidgetItem;
class QStandardItemModel;
class QTimer;

namespace Ui {
class Page_Box;
}

class Page_Box : public QWidget {
    Q_OBJECT

public:
    explicit Page_Box(QWidget *parent = nullptr);
    ~Page_Box() override;

    // The command thread every box command goes through. Held through a guarded pointer: a
    // thread that has ended and deleted itself is never touched.
    void setProc(AlgorithmBoxProc *proc);
    AlgorithmBoxProc *proc() const;

    // Called by the front end for every box heartbeat.
    void setBoxInfo(BoxHeartbeat info);

    void showDetails(bool show);
    bool checkBoxSelected();
    void clearGrid();
    // Takes the boxes not heard for a while out of the list (the selected one stays).
    void dropSilentBoxes();

    // Restyles a status dot: grey, yellow, green or red for status 0 to 3.
    static void setStatusStyle(QLabel *label, int status, int size);

    // Served-sensor lists: checks every row of `model` and sends the difference to `reported`
    // as "LSADD:" (add) or "LSDEL:" (not add) for IO port `io`.
    void setLidarINI(QStandardItemModel *model, const QStringList &reported, int io, bool add);

    // Appends one line to the history file (never through a symlink); a line that cannot be
    // written says so in a warning that names the file.
    bool writeHistory(const QString &line);
    QString historyPath() const;

    // Test seams: the wall clock of the heartbeat check and the history lines (ms since 1970)
    // and the ping of the new network address. Empty functions restore the wall clock and the
    // system's ping. The answer window runs on AlgorithmBoxProc::answerClockMs instead.
    void setClock(std::function<qint64()> clock);
    void setPingFunction(std::function<bool(const QString &ip, int timeout)> ping);

    // A reply counts only if it arrived while a command waited for it; a command no longer
    // waits once this long has passed since it was sent.
    static constexpr qint64 kAnswerWaitMs = 5000;
    // The settings the box keeps in its flash (MAC address, serial number, network) are
    // answered only once the box has written them, which can take it seconds, more on a box
    // busy with its sensors. Within 5 s such a slow but real confirmation was lost, and with it
    // the MAC's "set ok" line in the history file, the record of the addresses written. Three
    // times the queries' window; a reply still later is no answer any more.
    static constexpr qint64 kFlashAnswerWaitMs = 15000;
    // How long a command of this text waits for its answer.
    static qint64 answerWaitMs(const QString &command);

signals:
    void sig_start(QString ip, int port, int lidartype);
    void sig_zoneData(ZONEALARM::zones data);
    // A line for the main window's message log.
    void sig_log(QString title, QString text);

public slots:
    // `arrivedMs` is when the command thread took the reply in (AlgorithmBoxProc::answerClockMs);
    // -1, a reply handed in directly, arrived now.
    void recv_BoxMSG(QString ip, int type, QString info, qint64 arrivedMs = -1);
    void recv_autocheck();
    bool pingtest(QString ip, int timeout);
    void on_pb_getbox_clicked();
    void on_pb_setbox_clicked();
    void on_pb_getlidars_clicked();
    void on_pb_input_clicked();
    void on_pb_output_clicked();
    void on_tableView_before_clicked(const QModelIndex &index);
    void on_tableView_after_clicked(const QModelIndex &index);
    void on_pb_edit_clicked();
    void on_pb_choose_clicked();
    void on_pb_upgrade_clicked();
    void on_pb_version_clicked();
    void on_pb_input2_clicked();
    void on_pb_output2_clicked();
    void on_tableView_after2_clicked(const QModelIndex &index);
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_pb_macGet_clicked();
    void on_pb_macSet_clicked();
    void on_pb_history_clicked();
    void on_pb_snGet_clicked();
    void on_pb_snSet_clicked();
    void on_pb_restart_clicked();
    void on_pb_connect_clicked();
    void on_pb_cancel_clicked();
    void on_pb_details_clicked();
    void on_pb_add_clicked();
    void on_pb_del_clicked();

private:
    void initTables();
    void send(const QString &text);
    void enableSettings();
    void moveIn(QStandardItemModel *target, QStringList &reported, int io);
    void moveOut(QStandardItemModel *source, int &row, QStringList &reported, int io);
    void rebuildServedLists(const QString &info);
    qint64 now() const;
    // The answer of a command sent is awaited; takeAnswer consumes one for a reply of `type`
    // that arrived at `arrivedMs` and says whether one was awaited then.
    void awaitAnswer(const QString &command, qint64 sentMs);
    bool takeAnswer(int type, qint64 arrivedMs);

    Ui::Page_Box *ui;
    QStandardItemModel *model_before;
    QStandardItemModel *model_after;
    QStandardItemModel *model_after2;
    int row_before = 0;
    int row_after = 0;
    int row_after2 = 0;
    QPointer<AlgorithmBoxProc> proc_;
    QStringList list_io_a;
    QStringList list_io_b;
    QTimer *timer;
    qint64 last_heartbeat = 0;
    std::vector<BoxHeartbeat> records;
    QString selected_ip;
    int sensor_port = 0;
    QString history_path;

    std::function<qint64()> clock_;
    std::function<bool(const QString &, int)> ping_;

    // By reply class: when each command sent went out and when it stops waiting for its answer
    // (answer clock, ms), oldest first. One class answers one command, so its deadlines come in
    // the order of its commands.
    struct Awaited {
        qint64 sent;
        qint64 until;
    };
    static constexpr int kReplyClassCount = 12;
    static constexpr size_t kAnswersAwaited = 8;
    std::deque<Awaited> awaited_[kReplyClassCount];
    // Replies nobody asked for, said in the log a few a second with their count.
    NoticePacer unasked_;
    QTimer *unaskedTimer_ = nullptr;
};
