#pragma once
// The scan of a raw Fenk-U byte stream: its "LP" sub-packages, each with the bytes skipped
// before it, and the "LH" replies between them.

#include "playbackscans.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct LpPlaneBuffer;

// A raw Fenk-U byte stream cut into its "LP" sub-packages, as split_lp_stream says, a part at a time;
// `file_size`: the file's, so that a sub-package or reply claiming more than the file holds is
// decided at once instead of waited for. Each sub-package and reply comes with the bytes skipped
// before it, so a stretch without any (zeros, noise) is kept in hand until the next one.
class LpStreamScanner : public PacketScanner {
public:
    explicit LpStreamScanner(uint64_t file_size);
    ~LpStreamScanner() override;
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out,
                PlaybackSink &sink) override;

private:
    uint64_t size_;
    std::unique_ptr<LpPlaneBuffer> plane_;
};

// Cuts a raw Fenk-U byte stream into its sub-packages (each with the bytes skipped before it),
// in order, as views into `data`. Complete "LH" replies go to sink.command_reply and not into
// the list; refused and cut-off sub-packages are left out.
void split_lp_stream(const uint8_t *data, size_t size, PacketViews &out, PlaybackSink &sink);
