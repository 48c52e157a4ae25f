#pragma once
// Reads the Raxo sensors' command replies (raxoprotocol.h) for their session: parameters and
// the algorithm block for the page, the notes each kind of answer confirms, and the detector
// models read back once per algorithm query. A reply too short for what its type carries says
// nothing.

#include "replyreader.h"

#include <QCoreApplication>

class RaxoReplyReader : public ReplyReader {
    // Its lines are the session's log lines: they keep the session's words and translations.
    Q_DECLARE_TR_FUNCTIONS(DeviceSession)
public:
    using ReplyReader::ReplyReader;

    void read(const QByteArray &reply) override;
    void sent(const QByteArray &frame) override;
    void sessionEnded() override { algQueriesAsked_ = 0; }

    // Algorithm-parameter queries sent and not answered yet.
    int algQueriesAsked() const { return algQueriesAsked_; }

    static int answer(const QByteArray &frame) { return sum_frame_answer(frame); }

private:
    void readAlgorithm(const QByteArray &body);

    // Each answer reads the detector models back once: a device repeating its answer (or
    // anyone sending with its address) would otherwise keep the receiver downloading, and a
    // reply nobody asked for reads nothing.
    int algQueriesAsked_ = 0;
};
