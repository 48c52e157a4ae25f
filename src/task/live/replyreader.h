#pragma once
// A model's reading of its device's command replies (the `makeReplies` of its row in
// devicemodels.h): what a reply says goes to the session it reads for, which keeps the notes
// of the commands sent, confirms the settings, paces the pages' refreshes and says everything
// to the window. One reader per family serves every model of it, for as long as the session
// lives, so what it counts between a query and its answer is the family's.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class SensorReceiver;

// The kind of answer that confirms a command: an answer takes only a note of its own kind, so a
// query's answer never confirms a setting sent meanwhile, nor a setting's answer a query. For
// the LhSumFrame families the kind is the reply type, the request's frame type with bit 15 set
// (0x8000 to 0xFFFF); the text families' kinds follow. The readers say which kind each frame
// waits for; the model rows (devicemodels.h) only name the reader's function.
enum DeviceAnswer : int {
    ANSWER_NONE = -1,              // a frame too short to say what it asks: nothing confirms it
    ANSWER_PARAM_RECORD = 0x10000, // the Vimo-E's parameter record, to its parameter query
    ANSWER_TEXT = 0x10001,         // a text, to every other text command (Vimo-E and box)
};

// What a reply reader may do with the session.
class ReplySession {
public:
    // A line of the message log.
    virtual void log(const QString &title, const QString &text) = 0;
    // A warning raised by a reply: a network warning's box, one at a time.
    virtual void raiseWarning(const QString &title, const QString &text) = 0;
    // Parameters for the page of the model whose reply is being read, by the kind of answer
    // that carried them (DeviceAnswer). They come at a pace per kind (refreshpace.h); `then`
    // runs right after the page has them, with the receiver of that moment.
    virtual void showParameters(int answer, const QByteArray &body, std::function<void()> then = nullptr) = 0;
    // Takes the oldest note an answer of this kind confirms (its text into `note`); false
    // when none waits.
    virtual bool takeNote(int answer, QString *note = nullptr) = 0;
    // A set result: confirms or refuses the oldest setting waiting for an answer of this kind.
    virtual void confirmSetting(uint32_t result, const QString &title, int answer) = 0;
    // The running session's receiver; nullptr without one.
    virtual SensorReceiver *receiver() const = 0;
    // The motor temperature from the heartbeats; -1 without one.
    virtual float motorTemperature() const = 0;

protected:
    ~ReplySession() = default;
};

class ReplyReader {
public:
    explicit ReplyReader(ReplySession &session) : session_(session) {}
    virtual ~ReplyReader() = default;
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    // A command reply, as the receiver posts it (MSG_CMD_INFO).
    virtual void read(const QByteArray &reply) = 0;
    // A record the receiver posts apart from the replies (MSG_VIMO_PARAM); nothing by default.
    virtual void readRecord(const QByteArray &) {}
    // A command frame went to the device.
    virtual void sent(const QByteArray &) {}
    // The session has ended: nothing sent will be answered.
    virtual void sessionEnded() {}

protected:
    ReplySession &session() const { return session_; }

private:
    ReplySession &session_;
};

// The kind of answer (DeviceAnswer) that confirms an LhSumFrame command: the reply type, the
// request's frame type with bit 15 set; ANSWER_NONE for a frame too short to say.
int sum_frame_answer(const QByteArray &frame);
