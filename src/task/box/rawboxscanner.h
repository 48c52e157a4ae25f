#pragma once
// The scan of a raw algorithm-box capture: 54-byte packets marked by a u16 of 30, 60 or 90, each
// followed by one byte; "LH" frames and "LM" blocks are stepped over.

#include "playbackscans.h"

class RawBoxScanner : public PacketScanner {
public:
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &) override;
};
