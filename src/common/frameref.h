#pragma once
// The points of one frame and the memory they lie in, held together: a frame of the playback
// cache stays valid (and unchanged) for as long as a view holds it, whatever the cache does
// meanwhile, and a live frame is held without a copy.

#include "userpointdata.h"

#include <cstddef>
#include <memory>
#include <utility>

class FrameRef {
public:
    FrameRef() = default;
    FrameRef(std::shared_ptr<const void> keep, const UserPointData *data, size_t size)
        : keep_(std::move(keep)), data_(data), size_(size)
    {
    }
    // Takes the frame over (no copy).
    static FrameRef owning(PointFrame frame)
    {
        auto kept = std::make_shared<const PointFrame>(std::move(frame));
        return FrameRef(kept, kept->data(), kept->size());
    }

    const UserPointData *data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const UserPointData *begin() const { return data_; }
    const UserPointData *end() const { return data_ + size_; }
    const UserPointData &operator[](size_t i) const { return data_[i]; }
    PointFrame copy() const { return PointFrame(begin(), end()); }

private:
    std::shared_ptr<const void> keep_;
    const UserPointData *data_ = nullptr;
    size_t size_ = 0;
};
