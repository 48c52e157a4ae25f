// PlaybackProc's entries for the Vimo-E: its packets played by the family's parser, and the
// packets of its own "udpp" recordings cut.

#include "playbackproc.h"

#include "tracelog.h"
#include "udppscanner.h"
#include "vimopacketparser.h"

int PlaybackProc::parse_data_vimo_e(QList<QByteArray> packets)
{
    QV_TRACE() << "packets:" << packets.size();
    return parsePackets(packets, parse_vimo_e_packets);
}

QList<QByteArray> PlaybackProc::parse_data_vimo_e_marivex(const char *data, int size)
{
    PacketViews views;
    if (data != nullptr && size > 0)
        scan_udpp_records(reinterpret_cast<const uint8_t *>(data), size_t(size), views);
    return copiesOf(views);
}
