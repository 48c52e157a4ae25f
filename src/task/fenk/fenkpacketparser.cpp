/*
 * Decodes each playback packet from its start with one plane buffer kept across the run, turning
 * completed planes into frames and forwarding "LH" replies. A completed plane of a type above the
 * highest seen only raises `highest_` and emits nothing; one equal to it emits a frame; a lower
 * one is dropped.
 */
#include "fenkpacketparser.h"

#include "lpdecoder.h"
#include "viewrange.h"

#include <QString>

#include <algorithm>
#include <climits>

FenkPacketParser::FenkPacketParser(PlaybackSink &sink) : PacketParser(sink), plane_(new LpPlaneBuffer) {}

FenkPacketParser::~FenkPacketParser() = default;

void FenkPacketParser::packet(const uint8_t *data, size_t size, float progress)
{
    // The decoder counts bytes in an int.
    const size_t n = std::min<size_t>(size, size_t(INT_MAX));
    int consumed = 0;
    const int r = decode_lp_packet(int(n), reinterpret_cast<const char *>(data), plane_.get(), &consumed, nullptr);
    if (r >= 1 && r <= 5) {
        if (r > highest_) {
            highest_ = uint8_t(r);
        } else if (r == highest_) {
            // value_count keeps counting past the stored values, so it is clamped to what the
            // arrays hold.
            const int count = std::max(0, std::min(plane_->value_count, LP_MAX_VALUES));
            UserPointData *out = sink_.grow(size_t(count));
            for (int j = 0; j < count; ++j)
                out[j] = lp_make_point(*plane_, j);
            // The camera's coordinates are floats as sent: drop those no view can place.
            sink_.shrink(size_t(count) - keep_points_in_view(out, size_t(count)));
            close_frame(progress);
            sink_.report(MSG_DATA_TYPE, QString::number(r));
        }
        // Every completed plane is closed here, so the next plane must start with its own header.
        plane_->set_data_type(-1);
        plane_->value_count = 0;
    } else if (r == LP_SUM_FRAME) {
        // The whole packet is handed on, not only the consumed bytes.
        sink_.command_reply(data, size);
    }
}

int parse_fenk_u_packets(const PacketView *packets, size_t n, PlaybackSink &sink, uint8_t *highest_type)
{
    FenkPacketParser parser(sink);
    const int frames = run_packet_parser(parser, packets, n);
    if (highest_type != nullptr)
        *highest_type = parser.highest_type();
    return frames;
}
