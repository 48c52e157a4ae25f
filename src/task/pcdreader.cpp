#include "pcdreader.h"

#include "viewrange.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

inline bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line into whitespace-separated tokens.
class Tokens {
public:
    explicit Tokens(std::string_view line) : s_(line) {}
    bool next(std::string_view *t)
    {
        while (pos_ < s_.size() && is_space(s_[pos_]))
            ++pos_;
        if (pos_ >= s_.size())
            return false;
        const size_t start = pos_;
        while (pos_ < s_.size() && !is_space(s_[pos_]))
            ++pos_;
        *t = s_.substr(start, pos_ - start);
        return true;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

bool blank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), is_space);
}

// The whole token as a number (a leading "+" allowed, as a stream accepts it): finite, or nan
// where `nan_too` (any case, signed, as writers print it).
template <typename T> bool parse_number(std::string_view t, T *out, bool nan_too = false)
{
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t[0] == '+' || t[0] == '-'))
            return false;
    }
    T v{};
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    if (!std::isfinite(double(v)) && !(nan_too && std::isnan(double(v))))
        return false;
    *out = v;
    return true;
}

bool parse_int(std::string_view t, int *out)
{
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    *out = v;
    return true;
}

enum Column { kX, kY, kZ, kIntensity, kOther };

} // namespace

const char *PcdReader::error_text() const
{
    switch (error_) {
    case Error::None: return "";
    case Error::NotAscii: return "only ASCII PCD data is supported";
    case Error::InvalidHeader: return "invalid PCD header";
    }
    return "";
}

namespace {

// Keeps what the reader makes in a frame of the caller's.
class FrameOut : public PlaybackSink {
public:
    explicit FrameOut(PointFrame &out) : out_(out) {}
    UserPointData *grow(size_t n) override
    {
        const size_t before = out_.size();
        out_.resize(before + n);
        return out_.data() + before;
    }
    void shrink(size_t n) override { out_.resize(out_.size() - std::min(n, out_.size())); }
    void reserve(size_t n) override { out_.reserve(out_.size() + n); }
    size_t pending() const override { return out_.size(); }

private:
    PointFrame &out_;
};

} // namespace

bool PcdReader::read(const char *data, size_t size, PointFrame &out)
{
    FrameOut frame(out);
    return read(data, size, frame);
}

// Points are written into room taken a batch at a time; a batch is cut to the points kept when
// it is full and at the end.
class PcdReader::Batch {
public:
    Batch(PlaybackSink &sink, float limit) : sink_(sink), limit_(limit) {}
    ~Batch() { close(); }
    void put(const UserPointData &p)
    {
        if (filled_ == taken_) {
            close();
            room_ = sink_.grow(kBatch);
            taken_ = kBatch;
        }
        room_[filled_++] = p;
    }
    void close()
    {
        if (taken_ == 0)
            return;
        const size_t kept = limit_ > 0.0f ? keep_points_in_view(room_, filled_, limit_) : filled_;
        sink_.shrink(taken_ - kept);
        taken_ = filled_ = 0;
    }

private:
    static constexpr size_t kBatch = 16384;
    PlaybackSink &sink_;
    float limit_;
    UserPointData *room_ = nullptr;
    size_t taken_ = 0;
    size_t filled_ = 0;
};


PcdReader::PcdReader() = default;

PcdReader::~PcdReader() = default;

bool PcdReader::read(const char *data, size_t size, PlaybackSink &sink, float view_limit)
{
    begin(sink, view_limit, size);
    feed(data, size, true);
    return finish();
}

void PcdReader::begin(PlaybackSink &out, float view_limit, uint64_t file_size)
{
    error_ = Error::None;
    bad_lines_ = 0;
    promised_ = 0;
    no_position_ = 0;
    rows_ = 0;
    stage_ = Stage::Header;
    columns_.clear();
    points_ = -1;
    file_size_ = file_size;
    seen_ = 0;
    sink_ = &out;
    view_limit_ = view_limit;
    batch_.reset();
}

size_t PcdReader::feed(const char *data, size_t size, bool last)
{
    size_t pos = 0;
    while (pos < size && !done()) {
        const void *nl = std::memchr(data + pos, '\n', size - pos);
        if (nl == nullptr && !last)
            break; // the line goes on in the next part
        const size_t end = nl != nullptr ? size_t(static_cast<const char *>(nl) - data) : size;
        const std::string_view line(data + pos, end - pos);
        pos = nl != nullptr ? end + 1 : size;
        seen_ += line.size() + (nl != nullptr ? 1 : 0);
        if (stage_ == Stage::Header)
            header_line(line);
        else
            data_line(line);
    }
    return done() ? size : pos;
}

void PcdReader::header_line(std::string_view line)
{
    if (line.empty() || line[0] == '#')
        return;
    if (line.find("DATA") != std::string_view::npos) {
        if (line.find("ascii") == std::string_view::npos) {
            error_ = Error::NotAscii;
            stage_ = Stage::Failed;
            return;
        }
        if (points_ < 1) {
            error_ = Error::InvalidHeader;
            stage_ = Stage::Failed;
            return;
        }
        promised_ = size_t(points_);
        // A point's line holds at least one character and a separator per column: never
        // reserve more points than the rest of the file can hold.
        const size_t per_line = 2 * std::max<size_t>(1, columns_.size());
        const uint64_t rest = file_size_ > seen_ ? file_size_ - seen_ : 0;
        sink_->reserve(size_t(std::min<uint64_t>(promised_, rest / per_line + 1)));
        batch_.reset(new Batch(*sink_, view_limit_));
        stage_ = Stage::Data;
        return;
    }
    Tokens tokens(line);
    std::string_view key;
    if (!tokens.next(&key))
        return;
    if (key == "FIELDS") {
        columns_.clear();
        std::string_view name;
        while (tokens.next(&name))
            columns_.push_back(name == "x"           ? kX
                               : name == "y"         ? kY
                               : name == "z"         ? kZ
                               : name == "intensity" ? kIntensity
                                                     : kOther);
    } else if (key == "POINTS") {
        std::string_view count;
        if (!tokens.next(&count) || !parse_int(count, &points_))
            points_ = -1;
    }
}

void PcdReader::data_line(std::string_view line)
{
    if (blank(line))
        return;
    UserPointData p;
    Tokens tokens(line);
    bool ok = true;
    bool placed = true;         // no nan in x, y or z
    bool nan_intensity = false; // only a point without a position may have one
    for (const int c : columns_) {
        std::string_view t;
        float f = 0.0f;
        double d = 0.0;
        if (!tokens.next(&t)) {
            ok = false;
        } else if (c == kIntensity) {
            // Some writers store intensity as a float: take its integer part, clamped.
            ok = parse_number(t, &d, true);
            if (ok && std::isnan(d))
                nan_intensity = true;
            else if (ok)
                p.intensity = uint16_t(std::clamp(std::trunc(d), 0.0, 65535.0));
        } else {
            ok = parse_number(t, &f, true);
            if (ok && c != kOther && std::isnan(f))
                placed = false;
            if (c == kX)
                p.x = f;
            else if (c == kY)
                p.y = f;
            else if (c == kZ)
                p.z = f;
        }
        if (!ok)
            break;
    }
    if (ok && placed && nan_intensity)
        ok = false;
    if (!ok) {
        ++bad_lines_;
        if (on_bad_line)
            on_bad_line(std::string(line));
        return;
    }
    // Rows read, with a position or without: what the POINTS count is counted against.
    ++rows_;
    if (!placed)
        ++no_position_;
    else
        batch_->put(p);
    if (rows_ >= promised_)
        stage_ = Stage::Done;
}

bool PcdReader::finish()
{
    if (batch_ != nullptr)
        batch_->close();
    batch_.reset();
    if (stage_ == Stage::Header) {
        // The file ended before its DATA line.
        error_ = Error::InvalidHeader;
        stage_ = Stage::Failed;
    }
    return stage_ != Stage::Failed;
}
