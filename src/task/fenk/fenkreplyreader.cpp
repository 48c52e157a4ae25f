#include "fenkreplyreader.h"

#include "fenkprotocol.h"
#include "recvdataproc.h"
#include "sumreply.h"
#include "userpointdata.h"

void FenkReplyReader::read(const QByteArray &reply)
{
    SumReply r;
    if (!read_sum_reply(reply, &r))
        return;
    switch (r.type) {
    case FENK_REPLY_PARAM: {
        if (!r.holds(FENK_REPLY_DATA_TYPE_AT + 2, "the data-type mask"))
            return;
        // The mask is taken where the point table takes it, from the parameters the reply's
        // length gives: a reply whose length leaves it out changes neither the decoding nor the
        // table, so the two never read the points differently.
        const bool masked = r.length >= fenk_param::kDataType + 2;
        const uint16_t mask = masked ? rd_u16(r.body + fenk_param::kDataType) : 0;
        session().showParameters(FENK_REPLY_PARAM, QByteArray(reinterpret_cast<const char *>(r.body), int(r.length)),
                                 [this, masked, mask] {
                                     auto *fenk = qobject_cast<RecvDataProc *>(session().receiver());
                                     if (fenk != nullptr && masked)
                                         fenk->SetDataType(mask);
                                 });
        session().log(msg_type_text(MSG_CMD_INFO), tr("get lidar parameters  OK"));
        break;
    }
    case FENK_REPLY_SET:
        if (r.holds(FENK_REPLY_RESULT_AT + 4, "the set result"))
            session().confirmSetting(rd_u32(r.frame + FENK_REPLY_RESULT_AT), msg_type_text(MSG_CMD_INFO),
                                     FENK_REPLY_SET);
        break;
    default:
        break;
    }
}
