#pragma once
// The scan of a raw Vimo-E capture: 128-point packets (kind 0 or 1, byte 1 = 0x24) of 1316
// bytes, each followed by one byte; "LH" frames and 0xFA 0x88 blocks are stepped over.

#include "playbackscans.h"

class RawVimoScanner : public PacketScanner {
public:
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &) override;
};
