#pragma once
// Reads the text replies of a device that answers in text (an LhCrcFrame's payload, as its
// receiver posts it) for its session, and the parameter record such a device may answer its
// parameter query with. A text reply is logged only while a text command waits for it.

#include "replyreader.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>

class TextReplyReader : public ReplyReader {
    // Its lines are the session's log lines: they keep the session's words and translations.
    Q_DECLARE_TR_FUNCTIONS(DeviceSession)
public:
    // `recordSize`: the length of the record the device answers its parameter query with; 0
    // for a device that has none.
    TextReplyReader(ReplySession &session, size_t recordSize) : ReplyReader(session), recordSize_(recordSize) {}

    // A text reply: its text up to the first zero byte, in the local 8-bit encoding.
    void read(const QByteArray &reply) override;
    // The parameter reply: a record of the device's record size, or nothing.
    void readRecord(const QByteArray &record) override;

    // "CPUTmp", one separator, then the MCU temperature in tenths up to the next ","; 0 for a
    // value that is no number. False when the text holds no "CPUTmp".
    static bool mcuTemperature(const QString &text, float *celsius);

private:
    size_t recordSize_;
};
