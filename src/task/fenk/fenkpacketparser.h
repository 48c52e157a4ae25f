#pragma once
// Playback of the Fenk-U's "LP" sub-packages and "LH" replies (lpdecoder.h). Playback knows no
// data-type mask: a frame is emitted when a plane completes whose type equals the highest type
// completed so far in the run, which the parser keeps, and the window is told that type.

#include "playbackparsers.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct LpPlaneBuffer;

class FenkPacketParser : public PacketParser {
public:
    explicit FenkPacketParser(PlaybackSink &sink);
    ~FenkPacketParser() override;
    void packet(const uint8_t *data, size_t size, float progress) override;

    // The highest plane type completed so far in the run (0 before any).
    uint8_t highest_type() const { return highest_; }

private:
    uint8_t highest_ = 0;
    std::unique_ptr<LpPlaneBuffer> plane_;
};

// Fenk-U packets, each decoded once from its start as an "LP" sub-package or "LH" reply. A
// frame is emitted when a plane completes whose type equals the highest type completed so far
// in the run; that type, when `highest_type` is given, is left there at the end.
int parse_fenk_u_packets(const PacketView *packets, size_t n, PlaybackSink &sink, uint8_t *highest_type = nullptr);
