/*
 * Turns a device's text replies into log lines, only while a text note waits, and its parameter
 * records into page parameters, logged as set once a record note waits.
 */
#include "textreplyreader.h"

#include "tracelog.h"

void TextReplyReader::read(const QByteArray &reply)
{
    // Without a zero byte the whole reply is the text.
    const int end = reply.indexOf('\0');
    const QString text = QString::fromLocal8Bit(end < 0 ? reply : reply.left(end));
    QString note;
    if (!session().takeNote(ANSWER_TEXT, &note))
        return;
    const QString info = tr("Info");
    float mcu = 0.0f;
    // A reply without CPUTmp is logged as the set result of the command its note names.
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
    if (recordSize_ == 0 || size_t(record.size()) != recordSize_)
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
    // mid(7) skips the six letters and one separator: "CPUTmp:253,..." gives "253", which is 25.3
    // degrees.
    QString value = from.mid(7);
    const int comma = value.indexOf(',');
    if (comma >= 0)
        value = value.left(comma);
    *celsius = value.toFloat() / 10.0f; // not a number: 0
    QV_TRACE_LIMITED() << from << from.size() << value;
    return true;
}
