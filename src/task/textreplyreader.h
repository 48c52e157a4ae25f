#pragma once
// Reads the text replies of the Vimo-E sensor and the algorithm box (an LhCrcFrame's payload, as
// their receivers post it) for their session, and the Vimo-E's parameter record
// (vimoprotocol.h). A text reply is logged only while a text command waits for it.

#include "replyreader.h"

#include <QCoreApplication>
#include <QString>

class TextReplyReader : public ReplyReader {
    // Its lines are the session's log lines: they keep the session's words and translations.
    Q_DECLARE_TR_FUNCTIONS(DeviceSession)
public:
    // `records`: the device answers its parameter query with a record (the Vimo-E).
    TextReplyReader(ReplySession &session, bool records) : ReplyReader(session), records_(records) {}

    // A text reply: its text up to the first zero byte, in the local 8-bit encoding.
    void read(const QByteArray &reply) override;
    // The Vimo-E's parameter reply: a record of VIMO_PARAM_SIZE bytes, or nothing.
    void readRecord(const QByteArray &record) override;

    // "CPUTmp", one separator, then the MCU temperature in tenths up to the next ","; 0 for a
    // value that is no number. False when the text holds no "CPUTmp".
    static bool mcuTemperature(const QString &text, float *celsius);

    // The answers that confirm the Vimo-E's frames: its parameter query's record, a text to
    // every other command.
    static int vimoAnswer(const QByteArray &frame);
    // The box answers every command with a text.
    static int boxAnswer(const QByteArray &frame);

private:
    bool records_;
};
