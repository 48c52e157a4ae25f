/*
 * Handles the Raxo sensor's replies once they pass read_sum_reply. Each reply type is logged,
 * shown or confirmed through the session, after a length check on the field it reads. sent counts
 * the outgoing algorithm-parameter queries, and readAlgorithm spends one count per algorithm
 * reply. So only a reply matched by a counted query loads the detection model, which requires the
 * query frame to pass through sent before its reply arrives.
 */
#include "raxoreplyreader.h"

#include "lhframe.h"
#include "programfiles.h"
#include "raxoprotocol.h"
#include "recvdataproc2.h"
#include "sumreply.h"
#include "tracelog.h"
#include "userpointdata.h"

namespace {

QByteArray bodyOf(const SumReply &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.body), int(r.length));
}

} // namespace

void RaxoReplyReader::read(const QByteArray &reply)
{
    SumReply r;
    // A reply that fails read_sum_reply is dropped without a log entry.
    if (!read_sum_reply(reply, &r))
        return;
    const QString info = tr("Info");
    QString note;
    switch (r.type) {
    case RAXO_REPLY_CALIBRATED:
        session().log(info, tr("IMU calibrate  OK"));
        session().takeNote(RAXO_REPLY_CALIBRATED);
        break;
    case RAXO_REPLY_PARAM:
        if (!r.holds(LH_SUM_HEADER, "the parameter body"))
            return;
        session().showParameters(RAXO_REPLY_PARAM, bodyOf(r));
        session().log(info, tr("get lidar parameters  OK"));
        break;
    case RAXO_REPLY_SET:
        if (r.holds(RAXO_REPLY_RESULT_AT + 4, "the set result"))
            session().confirmSetting(rd_u32(r.frame + RAXO_REPLY_RESULT_AT), info, RAXO_REPLY_SET);
        break;
    case RAXO_REPLY_RUN:
        if (!r.holds(LH_SUM_HEADER + 1, "the run state"))
            return;
        // A zero run-state byte is only traced; the note is taken whatever the byte holds.
        if (r.frame[LH_SUM_HEADER] == 0) {
            QV_TRACE_LIMITED() << "set run ok";
        }
        if (session().takeNote(RAXO_REPLY_RUN, &note))
            session().log(info, tr("%1 SET OK").arg(note));
        break;
    case RAXO_REPLY_ALG_PARAM:
        if (!r.holds(LH_SUM_HEADER, "the algorithm body"))
            return;
        readAlgorithm(bodyOf(r));
        // The answer to a start query finds no note of its kind, or that of a like query the
        // user sent meanwhile, which asked for what it brings.
        if (session().takeNote(RAXO_REPLY_ALG_PARAM, &note))
            session().log(info, tr("%1 SET OK").arg(note));
        break;
    case RAXO_REPLY_NET_ERROR:
        if (!r.holds(RAXO_REPLY_COUNTER_AT + 4, "the error counters"))
            return;
        if (session().takeNote(RAXO_REPLY_NET_ERROR, &note))
            session().log(info, tr("%1 GET OK,timestamp:%2 count:%3")
                                    .arg(note)
                                    .arg(rd_u32(r.frame + RAXO_REPLY_RESULT_AT))
                                    .arg(rd_u32(r.frame + RAXO_REPLY_COUNTER_AT)));
        break;
    default:
        break;
    }
}

void RaxoReplyReader::readAlgorithm(const QByteArray &body)
{
    session().showParameters(RAXO_REPLY_ALG_PARAM, body);
    // With no counted query left, the reply is shown and nothing more happens.
    if (algQueriesAsked_ <= 0)
        return;
    --algQueriesAsked_;
    QString refusal;
    // An empty path from scratch_file_path stops the model load; its refusal text is both logged
    // and raised as a warning.
    if (scratch_file_path("alg_model.bin", &refusal).isEmpty()) {
        // Raised by a reply: a network warning's box, one at a time.
        session().log(msg_type_text(MSG_ERROR), tr("detect model load %1").arg("NG") + ": " + refusal);
        session().raiseWarning(tr("error"), refusal);
    } else if (auto *raxo = qobject_cast<RecvDataProc2 *>(session().receiver())) {
        raxo->PushCmd(RecvDataProc2::WORK_MODEL_READ);
    }
}

void RaxoReplyReader::sent(const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    // Only a frame of at least the full overhead length, with the magic and the
    // algorithm-parameter query type, is counted; every other sent frame leaves the count
    // unchanged.
    if (frame.size() >= int(LH_SUM_OVERHEAD) && rd_u16(p) == LH_MAGIC
        && rd_u16(p + LH_SUM_TYPE_AT) == RAXO_GET_ALG_PARAM)
        ++algQueriesAsked_;
}
