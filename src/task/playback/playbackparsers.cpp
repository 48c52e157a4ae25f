#include "playbackparsers.h"

#include <cmath>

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
