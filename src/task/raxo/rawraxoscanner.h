#pragma once
// The scan of a raw Raxo capture: point packets (byte 3 = 1) of (u16 at 16) * 10 + 45 bytes,
// each followed by one byte; IMU (byte 3 = 4) and type-8 blocks are stepped over.

#include "playbackscans.h"

class RawRaxoScanner : public PacketScanner {
public:
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &) override;
};
