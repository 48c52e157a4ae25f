#include "playbackparsers.h"

#include "boxpacket.h"
#include "lpdecoder.h"
#include "raxopacket.h"
#include "vimopacket.h"
#include "viewrange.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

float playback_progress(size_t i, size_t n)
{
    if (n == 0)
        return 0.0f;
    const float progress = float(double(i) * 100.0 / double(n));
    // Only the final frame may carry 100: with millions of packets the last ones would round
    // up to it as floats.
    return progress < 100.0f ? progress : std::nextafter(100.0f, 0.0f);
}

int PacketParser::finish()
{
    sink_.end_frame(100.0f);
    return frames_;
}

int run_packet_parser(PacketParser &parser, const PacketView *packets, size_t n)
{
    for (size_t i = 0; i < n && !parser.stopped(); ++i)
        parser.packet(packets[i].data, packets[i].size, playback_progress(i, n));
    return parser.finish();
}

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
    if (!first_ && index - last_ != 1 && index != 1)
        sink_.index_gap(last_, index, h.stamp, last_stamp_);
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
        sink_.packet_length_error(size, size_t(expected));
        return;
    }
    if (h.type == 1) {
        if (h.status & VIMO_STATUS_MIRROR)
            sink_.mirror_fault(h.mirror);
        if (h.status & VIMO_STATUS_MOTOR)
            sink_.motor_fault(h.motor);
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

FenkPacketParser::FenkPacketParser(PlaybackSink &sink, uint8_t *highest_type)
    : PacketParser(sink), highest_(highest_type), plane_(new LpPlaneBuffer)
{
    *highest_ = 0;
}

FenkPacketParser::~FenkPacketParser() = default;

void FenkPacketParser::packet(const uint8_t *data, size_t size, float progress)
{
    const size_t n = std::min<size_t>(size, size_t(INT_MAX));
    int consumed = 0;
    const int r = decode_lp_packet(int(n), reinterpret_cast<const char *>(data), plane_.get(), &consumed, nullptr);
    if (r >= 1 && r <= 5) {
        if (r > *highest_) {
            *highest_ = uint8_t(r);
        } else if (r == *highest_) {
            const int count = std::max(0, std::min(plane_->value_count, LP_MAX_VALUES));
            UserPointData *out = sink_.grow(size_t(count));
            for (int j = 0; j < count; ++j)
                out[j] = lp_make_point(*plane_, j);
            // The camera's coordinates are floats as sent: drop those no view can place.
            sink_.shrink(size_t(count) - keep_points_in_view(out, size_t(count)));
            close_frame(progress);
            sink_.plane_completed(r);
        }
        plane_->set_data_type(-1);
        plane_->value_count = 0;
    } else if (r == LP_SUM_FRAME) {
        sink_.command_reply(data, size);
    }
}

int parse_fenk_u_packets(const PacketView *packets, size_t n, PlaybackSink &sink, uint8_t *highest_type)
{
    FenkPacketParser parser(sink, highest_type);
    return run_packet_parser(parser, packets, n);
}
