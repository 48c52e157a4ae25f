/*
 * Reads the reply kind from an LhSumFrame's header by setting bit 15 on its type.
 */
#include "replyreader.h"

#include "lhframe.h"

int sum_frame_answer(const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    if (frame.size() < int(LH_SUM_HEADER) || rd_u16(p) != LH_MAGIC)
        return ANSWER_NONE;
    return 0x8000 | rd_u16(p + LH_SUM_TYPE_AT);
}
