#include "devicesession.h"

#include "programfiles.h"
#include "refreshpace.h"
#include "sensorreceiver.h"
#include "tracelog.h"

#include <QCoreApplication>

DeviceSession::DeviceSession(QObject *parent) : QObject(parent)
{
    register_point_meta_types();
    register_zone_meta_types();
}

DeviceSession::~DeviceSession()
{
    // A running QThread must not be destroyed: the receiver is stopped and waited for.
    stop();
}

// ---- the receiver ----

bool DeviceSession::start(uint8_t model, const SessionTarget &target)
{
    const DeviceModel &m = device_model(model);
    if (m.makeReceiver == nullptr)
        return false;
    SensorReceiver *r = m.makeReceiver(model, target);
    receiver_ = r;
    model_ = model;
    connect(r, &QThread::finished, r, &SensorReceiver::retire);
    connect(r, &SensorReceiver::sig_data, this, [this, r](int type, QByteArray data) { onMessage(r, type, data); });
    forward(r, &SensorReceiver::sig_framedata, &DeviceSession::frame);
    forward(r, &SensorReceiver::sig_bindFailed, &DeviceSession::cannotBind);
    if (m.zones)
        forward(r, &SensorReceiver::sig_zoneData, &DeviceSession::zonesRead);
    if (m.own.wire != nullptr)
        m.own.wire(*r, *this, m);
    r->start();
    return true;
}

void DeviceSession::stop()
{
    // Forgotten first: whatever runs during the wait below sees no receiver.
    QPointer<SensorReceiver> r(receiver_);
    const bool repeat = device_model(model_).repeatStop;
    receiver_ = nullptr;
    model_ = LIDAR_UNKNOWN;
    if (r != nullptr) {
        r->stop();
        // Its last messages are delivered meanwhile; the user's clicks are not, so no session
        // starts inside the wait.
        while (r != nullptr && !r->wait(10)) {
            if (repeat)
                r->stop();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    notes_.clear();
    for (auto &reader : readers_)
        reader.second->sessionEnded();
    // A reply waiting to refresh a page belongs to the session that has ended.
    for (auto &pace : paces_)
        pace.second->cancel();
}

void DeviceSession::onMessage(const SensorReceiver *from, int type, const QByteArray &data)
{
    // The log lines of a stopped receiver are still true; nothing else of it may act.
    if (from != receiver_.data()) {
        if (msg_is_log_line(type))
            emit message(type, data);
        return;
    }
    switch (type) {
    case MSG_RECV_STARTED:
        queryParameters();
        emit started();
        break;
    case MSG_CMD_INFO:
        readReply(data, model_);
        break;
    case MSG_VIMO_PARAM:
        readRecord(data, model_);
        break;
    default:
        emit message(type, data);
        break;
    }
}

// ---- commands ----

void DeviceSession::queryLidarParam(int type)
{
    const DeviceModel &m = device_model(type);
    // Only the session's receiver can ask, and only its own family's questions.
    if (m.startQueries == nullptr || receiver_ == nullptr || !same_receiver(type, model_))
        return;
    for (const QByteArray &frame : m.startQueries(uint8_t(type)))
        if (receiver_->SendCmd(frame.constData(), frame.size()))
            noteSent(frame);
}

bool DeviceSession::send(const QByteArray &frame, const QString &note, int lidartype)
{
    const bool sent = receiver_ != nullptr && same_receiver(lidartype, model_)
                      && receiver_->SendCmd(frame.constData(), frame.size());
    // Notes pair with replies oldest first: a note for a command no device will answer would
    // be taken by the reply of the next one.
    if (!sent) {
        QV_TRACE() << "command dropped for model" << lidartype << note;
        return false;
    }
    noteSent(frame);
    if (!note.isEmpty()) {
        const DeviceModel &m = device_model(lidartype);
        notes_.append({note, device_set_code(m, frame), device_answer(m, frame)});
    }
    return true;
}

bool DeviceSession::upload(const QString &path, int lidartype, int code)
{
    return receiver_ != nullptr && same_receiver(lidartype, model_) && receiver_->FileUpdate(path, code);
}

void DeviceSession::noteSent(const QByteArray &frame)
{
    if (ReplyReader *reader = readerOf(model_))
        reader->sent(frame);
}

// ---- replies ----

int DeviceSession::oldestNote(int answer) const
{
    // Answers of one kind come back in the order their commands went out; those of different
    // kinds need not (a query the device answers late, a setting it answers at once).
    for (int i = 0; i < notes_.size(); ++i)
        if (notes_[i].answer == answer)
            return i;
    return -1;
}

bool DeviceSession::takeNote(int answer, QString *note)
{
    const int at = oldestNote(answer);
    if (at < 0)
        return false;
    if (note != nullptr)
        *note = notes_[at].note;
    notes_.remove(at);
    return true;
}

ReplyReader *DeviceSession::readerOf(uint8_t model)
{
    const auto make = device_model(model).makeReplies;
    if (make == nullptr)
        return nullptr;
    for (auto &reader : readers_)
        if (reader.first == make)
            return reader.second.get();
    readers_.emplace_back(make, make(*this));
    return readers_.back().second.get();
}

void DeviceSession::readReply(const QByteArray &reply, uint8_t shownModel)
{
    readingModel_ = shownModel;
    if (ReplyReader *reader = readerOf(shownModel))
        reader->read(reply);
}

void DeviceSession::readRecord(const QByteArray &record, uint8_t shownModel)
{
    readingModel_ = shownModel;
    if (ReplyReader *reader = readerOf(shownModel))
        reader->readRecord(record);
}

void DeviceSession::showParameters(int answer, const QByteArray &body, std::function<void()> then)
{
    std::unique_ptr<RefreshPace> &pace = paces_[answer];
    if (pace == nullptr)
        pace = std::make_unique<RefreshPace>(this);
    const uint8_t model = readingModel_;
    pace->offer([this, model, answer, body, then] {
        emit parameters(model, answer, body);
        if (then)
            then();
    });
}

void DeviceSession::confirmSetting(uint32_t result, const QString &title, int answer)
{
    const int at = oldestNote(answer);
    // No setting waits: another host sent it (queries waiting do not count).
    if (at < 0) {
        emit warning(tr("error"), tr("Multiple simultaneous connections to the host computer exist!"));
        return;
    }
    const PendingCommand sent = notes_[at];
    if (result != 0) {
        emit logLine(title, tr("%1 SET NG  code:%2").arg(sent.note).arg(result));
        notes_.remove(at);
        return;
    }
    emit logLine(title, tr("%1 SET OK").arg(sent.note));
    // What follows an accepted setting depends on what was set, not on how its note reads.
    const DeviceModel &model = device_model(readingModel_);
    if (sent.key >= 0 && sent.key == model.dataTypeSetCode) {
        queryLidarParam(readingModel_);
        notes_.remove(at);
    } else if (sent.key >= 0 && sent.key == model.addressSetCode) {
        // The sensor moves to its new address: the session cannot go on. Its stop removes
        // every note.
        emit mustEnd();
    } else {
        notes_.remove(at);
    }
}

// ---- a family's own settings ----

template <typename Setting, typename... Args>
bool DeviceSession::applyOwn(Setting OwnReceiver::*setting, Args... args) const
{
    const Setting set = device_model(model_).own.*setting;
    SensorReceiver *r = receiver_.data();
    if (set == nullptr || r == nullptr)
        return false;
    set(*r, args...);
    return true;
}

void DeviceSession::setShowObjects(bool on)
{
    applyOwn(&OwnReceiver::showObjects, on);
}

void DeviceSession::ignoreErrors(int seconds)
{
    applyOwn(&OwnReceiver::ignoreErrors, seconds);
}

void DeviceSession::setShowMode(int mode)
{
    applyOwn(&OwnReceiver::showMode, mode);
}

void DeviceSession::setMountingHeight(float height)
{
    applyOwn(&OwnReceiver::mountingHeight, height);
}

void DeviceSession::resetCompensation()
{
    applyOwn(&OwnReceiver::resetCompensation);
}

bool DeviceSession::setVoxelFilter(bool on, float unitSize, int minNum)
{
    return applyOwn(&OwnReceiver::voxelFilter, on, unitSize, minNum);
}

bool DeviceSession::hasVoxelFilter() const
{
    return receiver_ != nullptr && device_model(model_).own.voxelFilter != nullptr;
}

void DeviceSession::zoneCommand(int flag, zones data)
{
    if (receiver_ == nullptr || !device_model(model_).zones)
        return;
    // A Raxo sensor takes and gives its zones as a file; the box's come in pieces.
    if (device_model(model_).own.zonesAsFile) {
        QString refusal;
        if (scratch_file_path("zone_cfg.bin", &refusal).isEmpty()) {
            emit transferRefused(refusal);
            return;
        }
    }
    receiver_->recv_zoneCmd(flag, data);
}
