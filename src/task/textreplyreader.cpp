/*
 * Turns a device's replies into session log lines. A text reply is logged only when the session
 * holds a waiting note for a text answer. A parameter record is shown first and then, if a note
 * waits for it, logged as set. MCU temperatures are taken from texts holding "CPUTmp", and the
 * static answer functions tell which reply kind confirms a sent frame.
 */
#include "textreplyreader.h"

#include "lhframe.h"
#include "tracelog.h"
#include "vimoprotocol.h"

void TextReplyReader::read(const QByteArray &reply)
{
    // The text stops at the first zero byte; with no zero byte, the whole reply is used.
    const int end = reply.indexOf('\0');
    const QString text = QString::fromLocal8Bit(end < 0 ? reply : reply.left(end));
    QString note;
    // With no note waiting for a text answer, the reply is dropped unlogged.
    if (!session().takeNote(ANSWER_TEXT, &note))
        return;
    const QString info = tr("Info");
    float mcu = 0.0f;
    // A text without "CPUTmp" is logged as the command's answer: note "mode" with text "1" gives
    // "mode SET 1".
    if (!mcuTemperature(text, &mcu)) {
        session().log(info, tr("%1 SET %2").arg(note, text));
        return;
    }
    // Before any connection dialog there is no heartbeat to read the motor from.
    const float motor = session().motorTemperature();
    session().log(info, tr("mcu temperature:%1 motor temperature:%2")
                                .arg(QString::number(mcu, 'g', 6), QString::number(motor, 'g', 6)));
}

void TextReplyReader::readRecord(const QByteArray &record)
{
    // Records of any other size, and every record when records_ is false, are ignored.
    if (!records_ || size_t(record.size()) != VIMO_PARAM_SIZE)
        return;
    session().showParameters(ANSWER_PARAM_RECORD, record);
    QString note;
    if (session().takeNote(ANSWER_PARAM_RECORD, &note))
        session().log(tr("Info"), tr("%1 SET OK").arg(note));
}

bool TextReplyReader::mcuTemperature(const QString &text, float *celsius)
{
    const int at = text.indexOf("CPUTmp");
    if (at < 0)
        return false;
    const QString from = text.mid(at);
    // Skips the six letters and one separator. For example, "CPUTmp:452,x" leaves "452" and gives
    // 45.2.
    QString value = from.mid(7);
    const int comma = value.indexOf(',');
    if (comma >= 0)
        value = value.left(comma);
    *celsius = value.toFloat() / 10.0f; // not a number: 0
    QV_TRACE_LIMITED() << from << from.size() << value;
    return true;
}

int TextReplyReader::vimoAnswer(const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    // Frames under 4 bytes cannot hold magic and command, so they count as waiting for a text.
    return frame.size() >= 4 && rd_u16(p) == LH_MAGIC && rd_u16(p + 2) == QUERY_PACK ? ANSWER_PARAM_RECORD
                                                                                     : ANSWER_TEXT;
}

int TextReplyReader::boxAnswer(const QByteArray &)
{
    return ANSWER_TEXT;
}
