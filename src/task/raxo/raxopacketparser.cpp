#include "raxopacketparser.h"

#include "raxopacket.h"
#include "tracelog.h"

void RaxoPacketParser::packet(const uint8_t *p, size_t size, float progress)
{
    RaxoPointHeader h;
    if (!raxo_has_sync(p, size) || !raxo_parse_point_header(p, size, &h))
        return;
    // Where playback differs from the live receiver: type 13 is parsed as well, the point
    // count is A alone (the live receiver takes A x B), and the packet index is checked for
    // continuity (a gap is reported, the packet used all the same).
    if (h.type != RAXO_TYPE_POINTS && h.type != RAXO_TYPE_POINTS_13 && h.type != RAXO_TYPE_POINTS_HALF)
        return;
    const int index = h.index;
    if (!first_ && index - last_ != 1 && index != 1) {
        sink_.report(MSG_ERROR, tr("drop package last index: %1 now index:%2").arg(last_).arg(index));
        QV_TRACE() << QStringLiteral("drop package last index: %1 now index:%2 timestamp:%3 %4")
                          .arg(last_)
                          .arg(index)
                          .arg(h.stamp)
                          .arg(last_stamp_);
    }
    first_ = false;
    const size_t count = raxo_points_present(size, h.count_a);
    UserPointData *out = sink_.grow(count);
    const RaxoUnitTables &units = raxo_unit_tables();
    const uint8_t *q = p + RAXO_POINT_HEADER;
    for (size_t j = 0; j < count; ++j, q += RAXO_POINT_SIZE)
        raxo_decode_point(q, units, out[j]);
    if (h.frame_flag == RAXO_FRAME_END)
        close_frame(progress);
    last_ = index;
    last_stamp_ = h.stamp;
}

int parse_raxo_packets(const PacketView *packets, size_t n, PlaybackSink &sink)
{
    RaxoPacketParser parser(sink);
    return run_packet_parser(parser, packets, n);
}
