// PlaybackProc's entries for the Fenk-U: its "LP" stream cut, its sub-packages decoded and its
// packets played, by the family's own scan, decoder and parser.

#include "playbackproc.h"

#include "fenkpacketparser.h"
#include "lpdecoder.h"
#include "lpstreamscanner.h"

int PlaybackProc::parse_data_fenk_u(QList<QByteArray> packets)
{
    return parsePackets(packets, [](const PacketView *views, size_t n, PlaybackSink &sink) {
        return parse_fenk_u_packets(views, n, sink);
    });
}

QList<QByteArray> PlaybackProc::split_lp_stream(const char *data, int size)
{
    return cutPackets(data, size, ::split_lp_stream);
}

int PlaybackProc::decode_lp_packet(int n, const char *data, LpPlaneBuffer *plane, int *consumed, char *message)
{
    return ::decode_lp_packet(n, data, plane, consumed, message);
}
