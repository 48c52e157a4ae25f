#pragma once
// Reads the Fenk-U's command replies (fenkprotocol.h) for its session: the parameters go to the
// page, and their data-type mask to the receiver, which decodes by it; a set result confirms
// the setting sent. A reply too short for what its type carries says nothing.

#include "replyreader.h"

#include <QCoreApplication>

class FenkReplyReader : public ReplyReader {
    // Its lines are the session's log lines: they keep the session's words and translations.
    Q_DECLARE_TR_FUNCTIONS(DeviceSession)
public:
    using ReplyReader::ReplyReader;

    void read(const QByteArray &reply) override;

    // The frames this family sends and the answers that confirm them.
    static int answer(const QByteArray &frame) { return sum_frame_answer(frame); }
};
