#pragma once
// The live session with one device: its receiver, made from the model's row (devicemodels.h),
// the notes of the commands sent with the set codes their replies are matched by, the start
// queries, the pages' commands and uploads, and the stop. Replies are read by the reader the
// model's row makes (replyreader.h), beside its receiver, and come out as what they mean:
// parameters for the model's page, log lines, a setting confirmed, a session that must end.
// The window wires the pages and the views to these signals once; it keeps the connect actions,
// the side pages and the message log.
//
// One receiver at a time: a stopped one may still have posts on their way when the next has
// started. Only its log lines are still true; everything else it posted is dropped on arrival.

#include "devicemodels.h"
#include "replyreader.h"
#include "sensorreceiver.h"
#include "userpointdata.h"
#include "zonetable.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class RefreshPace;

// A command's note, under which its reply is logged; the key that says what an accepted
// setting starts: the set code for a set command, -1 for any other; and the kind of answer
// that confirms it (DeviceAnswer).
struct PendingCommand {
    QString note;
    int key = -1;
    int answer = ANSWER_NONE;
};

class DeviceSession : public QObject, private ReplySession {
    Q_OBJECT

public:
    explicit DeviceSession(QObject *parent = nullptr);
    ~DeviceSession() override;

    // Makes the model's receiver, wires it and starts it; false for a model without one. A
    // running session must have been stopped first.
    bool start(uint8_t model, const SessionTarget &target);
    // Asks the receiver to end and waits for it (its last posts are delivered meanwhile; the
    // user's input is not, so no session starts inside the wait); forgets the notes and every
    // reply waiting to refresh a page.
    void stop();

    bool isRunning() const { return !receiver_.isNull(); }
    // The model of the running session; LIDAR_UNKNOWN without one.
    uint8_t model() const { return model_; }
    SensorReceiver *receiver() const override { return receiver_.data(); }

    // A page's command frame: sent when the running session is of the model's family; its note
    // (when not empty) waits for the reply. False, nothing kept, when it was not sent.
    bool send(const QByteArray &frame, const QString &note, int lidartype);
    // A firmware upload of the page's model to the running session's device.
    bool upload(const QString &path, int lidartype, int code);
    // Sends the parameter queries of model `type` (the start queries of its row) when the
    // running session is of that model's family.
    void queryLidarParam(int type);
    // The session's own start queries.
    void queryParameters() { queryLidarParam(model_); }
    // A reply that reached the window from elsewhere (a playback, the message dispatcher), read
    // by the reader of `shownModel`, the model the window shows; the same for a record posted
    // apart from the replies (the Vimo-E's parameters).
    void readReply(const QByteArray &reply, uint8_t shownModel);
    void readRecord(const QByteArray &record, uint8_t shownModel);
    // The device's heartbeat has gone: nothing that was sent will be answered.
    void forgetNotes() { notes_.clear(); }
    int notesWaiting() const { return notes_.size(); }

    // Settings of a family's own, for the running session's receiver (its row's OwnReceiver);
    // nothing for another.
    void setShowObjects(bool on);                             // algorithm box
    void ignoreErrors(int seconds);                           // Vimo-E
    void setShowMode(int mode);                               // Raxo
    void setMountingHeight(float height);                     // Raxo
    void resetCompensation();                                 // Raxo
    bool setVoxelFilter(bool on, float unitSize, int minNum); // Raxo; false for another
    bool hasVoxelFilter() const;

    // The motor temperature a "CPUTmp" reply is logged with (the connection dialog's, from the
    // heartbeats); -1 without one.
    void setMotorTemperature(std::function<float()> celsius) { motorTemperature_ = std::move(celsius); }

    // Wires a signal of the receiver to a handler that runs only while it is the session's: the
    // signals every receiver has, and those a family's row wires (OwnReceiver::wire).
    template <typename Receiver, typename... Args, typename... OwnArgs>
    void forward(Receiver *r, void (Receiver::*signal)(Args...), void (DeviceSession::*own)(OwnArgs...))
    {
        // A stopped receiver is deleted only after everything it posted before it ended has been
        // delivered (SensorReceiver::retire), so its address is never a later receiver's while
        // its posts are still queued.
        connect(r, signal, this, [this, r, own](Args... args) {
            if (r == receiver_.data())
                (this->*own)(args...);
        });
    }

public slots:
    // The zone editor's write (10) or read (11) of the zone table, for a session of a model
    // that edits zones.
    void zoneCommand(int flag, zones data);

signals:
    // What the receiver posts that the session does not read itself: log lines (from any of
    // the session's receivers, past ones too), zone-monitor records, everything else by type.
    void message(int type, QByteArray data);
    // The receiver's loop runs; the start queries are out.
    void started();

    // Frames go by reference: the window takes its own copy.
    void frame(const std::vector<UserPointData> &points, int lidartype);
    void frame2D(const std::vector<UserPointData> &points, int lidartype);
    void debugImage(QByteArray image);
    void zonesRead(zones data);
    void heightFitted(float height);
    void modelFileRead(QString path);
    void progress(int rate, QString title, QString info);
    void uploadTypeReported(uint8_t type);
    void cacheCleaned();

    // What the replies say, for the pages and the log. Parameters are the model's, for its
    // page, by the kind of answer (DeviceAnswer) that carried them; they come at a pace per kind
    // (refreshpace.h).
    void logLine(QString title, QString text);
    void parameters(uint8_t model, int answer, QByteArray body);
    // A warning raised by a reply (a set result nobody waited for): a network warning's box.
    void warning(QString title, QString text);
    // An accepted setting moved the device to another address: the session cannot go on.
    void mustEnd();
    // The receiver could not bind a local port (bind_failed_notice, one line per port): the
    // user's connect or upload did not happen. Its log lines come through message() as well.
    void cannotBind(QString text);
    // The user's zone write or read of a Raxo sensor did not happen: the folder its file goes
    // through may not be used (`text` names it and says why).
    void transferRefused(QString text);

private:
    friend struct DeviceSessionTestAccess;

    void onMessage(const SensorReceiver *from, int type, const QByteArray &data);
    // The reader of a model's replies, made at its first reply; nullptr for a model without.
    ReplyReader *readerOf(uint8_t model);
    // The oldest note an answer of this kind confirms: its index, -1 when none waits.
    int oldestNote(int answer) const;
    // Tells the reader of the session's model of a command that went to the device.
    void noteSent(const QByteArray &frame);
    // The running receiver's own settings (its row's OwnReceiver): `set` is applied when the
    // family has it.
    template <typename Setting, typename... Args> bool applyOwn(Setting OwnReceiver::*setting, Args... args) const;

    // ---- what the readers do with the session (ReplySession) ----
    void log(const QString &title, const QString &text) override { emit logLine(title, text); }
    void raiseWarning(const QString &title, const QString &text) override { emit warning(title, text); }
    void showParameters(int answer, const QByteArray &body, std::function<void()> then) override;
    bool takeNote(int answer, QString *note = nullptr) override;
    // A set result (the reply type `answer`): confirms or refuses the oldest setting waiting.
    void confirmSetting(uint32_t result, const QString &title, int answer) override;
    float motorTemperature() const override { return motorTemperature_ ? motorTemperature_() : -1.0f; }

    QPointer<SensorReceiver> receiver_;
    uint8_t model_ = LIDAR_UNKNOWN;
    // The notes of the commands sent, oldest first, each with the kind of answer that confirms
    // it. The start queries go without a note: their answers confirm nothing, and a late one
    // finds no note of its kind but that of a like query the user sent meanwhile.
    QVector<PendingCommand> notes_;
    // The model whose reader reads the reply: what a setting it confirms starts follows that
    // model's row, and its parameters are for that model's page.
    uint8_t readingModel_ = LIDAR_UNKNOWN;
    std::function<float()> motorTemperature_;

    // The readers made, by the row function that made each: a family's models share one.
    std::vector<std::pair<std::unique_ptr<ReplyReader> (*)(ReplySession &), std::unique_ptr<ReplyReader>>> readers_;
    // The pace of the pages' refreshes, one per kind of answer that carries parameters.
    std::map<int, std::unique_ptr<RefreshPace>> paces_;
};
