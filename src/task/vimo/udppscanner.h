#pragma once
// The scan of a "udpp" recording, the Vimo-E's own: "udpp" records ("udpp", u32 length c, c
// bytes, one byte after); the 1316-byte ones are Vimo-E packets.

#include "playbackscans.h"

class UdppScanner : public PacketScanner {
public:
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &) override;
};

// The Vimo-E packets of a whole "udpp" file, in order, as views into `data`.
void scan_udpp_records(const uint8_t *data, size_t size, PacketViews &out);
