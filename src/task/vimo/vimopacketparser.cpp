#include "vimopacketparser.h"

#include "vimopacket.h"

void VimoPacketParser::packet(const uint8_t *p, size_t size, float progress)
{
    VimoPacketHeader h;
    if (!vimo_read_header(p, size, &h))
        return;
    // Where playback differs from the live receiver: only kinds 0 and 1 are parsed, a packet
    // of the wrong length is skipped (live: reported and used), the status bits are
    // reported for every status packet (live: once, after the ignore period), and a frame is
    // emitted above VIMO_FRAME_POINTS points (live: at that many).
    if (h.type > 1)
        return;
    const uint64_t expected = vimo_packet_length(h.count);
    if (size != expected) {
        sink_.report(
            MSG_ERROR,
            tr("pointcloud packet length error:  %1 %2").arg(qulonglong(size)).arg(qulonglong(size_t(expected))));
        return;
    }
    if (h.type == 1) {
        if (h.status & VIMO_STATUS_MIRROR)
            sink_.report(MSG_ERROR, tr(" mirror :%1").arg(unsigned(h.mirror)));
        if (h.status & VIMO_STATUS_MOTOR)
            sink_.report(MSG_ERROR, tr(" main motor:%1 ").arg(unsigned(h.motor) / 10.0, 0, 'g', 6));
    }
    vimo_decode_points(p, size, sink_.grow(vimo_points_present(size, h.count)));
    if (sink_.pending() > VIMO_FRAME_POINTS)
        close_frame(progress);
}

int parse_vimo_e_packets(const PacketView *packets, size_t n, PlaybackSink &sink)
{
    VimoPacketParser parser(sink);
    return run_packet_parser(parser, packets, n);
}
