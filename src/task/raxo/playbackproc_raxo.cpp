// PlaybackProc's entry for the Raxo sensors: their point packets played by the family's parser.

#include "playbackproc.h"

#include "raxopacketparser.h"

int PlaybackProc::parse_data_raxo_e(QList<QByteArray> packets)
{
    return parsePackets(packets, parse_raxo_packets);
}
