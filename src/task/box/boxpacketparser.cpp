#include "boxpacketparser.h"

#include "boxpacket.h"

void BoxPacketParser::packet(const uint8_t *p, size_t size, float progress)
{
    // A datagram the live receiver does not take for the box's (a command reply, a zone
    // monitor's, anyone's traffic on the port) is nothing here either: read as points, any
    // payload of 54 bytes or more made some, and its byte 11 ended frames.
    if (!box_is_lhab(p, size) || size <= BOX_FRAME_FLAG_AT)
        return;
    // Where playback differs from the live receiver: the upload type is ignored (no object
    // records, every packet gives its points), and a packet too short for the point header
    // still ends a frame by its byte 11. The points, intensity byte included, are the live
    // receiver's, so a recorded box session looks as it did live.
    if (size >= BOX_HEADER_SIZE) {
        const size_t present = box_points_present(size, p[5]);
        sink_.shrink(present - box_decode_points(p, size, sink_.grow(present)));
    }
    if (p[BOX_FRAME_FLAG_AT] == BOX_FRAME_END)
        close_frame(progress);
}

int parse_box_packets(const PacketView *packets, size_t n, PlaybackSink &sink)
{
    BoxPacketParser parser(sink);
    return run_packet_parser(parser, packets, n);
}
