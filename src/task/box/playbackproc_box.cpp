// PlaybackProc's entry for the algorithm box: its "LHAB" point packets played by the family's
// parser.

#include "playbackproc.h"

#include "boxpacketparser.h"

int PlaybackProc::parse_data_box(QList<QByteArray> packets)
{
    return parsePackets(packets, parse_box_packets);
}
