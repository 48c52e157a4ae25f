#include "vimopacketparser.h"

#include "vimopacket.h"

void VimoPacketParser::packet(const uint8_t *p, size_t size, float progress)
{
    VimoPacketHeader h;
    if (!vimo_read_header(p, size, &h))
        return;
    // Where playback differs from the live receiver: only kinds 0 and 1 are parsed, a packet
    // of the wrong length is skipped (live: reported and used), the status bits are
    // reported for every status packet (live: once, after the ignore period), what packets say
    // is told only once the file has shown a packet of the sensor (live: every datagram comes
    // from the device's address), and a frame is emitted above VIMO_FRAME_POINTS points (live:
    // at that many).
    if (h.type > 1)
        return;
    const uint64_t expected = vimo_packet_length(h.count);
    if (size != expected) {
        say({Said::Length, size, expected});
        return;
    }
    if (!sensorSeen_ && h.count > 0) {
        sensorSeen_ = true;
        for (const Said &said : kept_)
            tell(said);
        kept_ = {};
    }
    if (h.type == 1) {
        if (h.status & VIMO_STATUS_MIRROR)
            say({Said::Mirror, h.mirror, 0});
        if (h.status & VIMO_STATUS_MOTOR)
            say({Said::Motor, h.motor, 0});
    }
    vimo_decode_points(p, size, sink_.grow(vimo_points_present(size, h.count)));
    if (sink_.pending() > VIMO_FRAME_POINTS)
        close_frame(progress);
}

void VimoPacketParser::say(const Said &said)
{
    if (sensorSeen_)
        tell(said);
    else
        kept_.push_back(said);
}

void VimoPacketParser::tell(const Said &said)
{
    switch (said.kind) {
    case Said::Length:
        sink_.report(
            MSG_ERROR,
            tr("pointcloud packet length error:  %1 %2").arg(qulonglong(said.a)).arg(qulonglong(size_t(said.b))));
        break;
    case Said::Mirror:
        sink_.report(MSG_ERROR, tr(" mirror :%1").arg(unsigned(said.a)));
        break;
    case Said::Motor:
        sink_.report(MSG_ERROR, tr(" main motor:%1 ").arg(unsigned(said.a) / 10.0, 0, 'g', 6));
        break;
    }
}

int parse_vimo_e_packets(const PacketView *packets, size_t n, PlaybackSink &sink)
{
    VimoPacketParser parser(sink);
    return run_packet_parser(parser, packets, n);
}
