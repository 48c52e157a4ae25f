#include "pcdreader.h"

#include "viewrange.h"

#include <QtGlobal>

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

// The digits after the point a number is written with ("2445180.125" 3, "1.5e3" 0, "2.5e-2" 3).
int written_decimals(std::string_view t)
{
    const size_t e = t.find_first_of("eE");
    const std::string_view mantissa = t.substr(0, e);
    const size_t dot = mantissa.find('.');
    int d = dot == std::string_view::npos ? 0 : int(mantissa.size() - dot - 1);
    if (e != std::string_view::npos) {
        int exponent = 0;
        std::string_view x = t.substr(e + 1);
        if (!x.empty() && x[0] == '+')
            x.remove_prefix(1);
        std::from_chars(x.data(), x.data() + x.size(), exponent);
        d -= std::clamp(exponent, -30, 30);
    }
    return std::clamp(d, 0, 9);
}

// Rows whose coordinates tell the file's resolution: enough to see how it writes them.
constexpr size_t kResolutionRows = 1024;

} // namespace

const char *PcdReader::error_text() const
{
    switch (error_) {
    case Error::None: return "";
    case Error::NotAscii: return QT_TRANSLATE_NOOP("PointFileReader", "only ASCII PCD data is supported");
    case Error::InvalidHeader: return QT_TRANSLATE_NOOP("PointFileReader", "invalid PCD header");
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
    shift_decided_ = false;
    shift_ = PointShift();
    decimals_ = -1;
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
    // Far from the origin (or before that is known) the coordinates are read as doubles.
    const bool wide = !shift_decided_ || !shift_.isZero();
    const bool resolution = rows_ < kResolutionRows;
    double at[3] = {0.0, 0.0, 0.0};
    std::string_view written[3];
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
        } else if (wide && c != kOther) {
            ok = parse_number(t, &d, true);
            if (ok && std::isnan(d))
                placed = false;
            at[c] = d;
            written[c] = t;
        } else {
            ok = parse_number(t, &f, true);
            if (ok && c != kOther && std::isnan(f))
                placed = false;
            if (resolution && c != kOther)
                written[c] = t;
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
    if (ok && placed && wide) {
        if (!shift_decided_) {
            shift_ = point_shift_for(at[0], at[1], at[2], -1);
            shift_decided_ = true;
        }
        if (shift_.isZero()) {
            // Near the origin: the float the text gives, as every such file was read (a number
            // beyond a float's range is a line that does not parse).
            for (int c = 0; c < 3 && ok; ++c) {
                float f = 0.0f;
                if (!written[c].empty())
                    ok = parse_number(written[c], &f, true);
                (c == kX ? p.x : c == kY ? p.y : p.z) = f;
            }
        } else {
            p.x = float(at[0] - shift_.x);
            p.y = float(at[1] - shift_.y);
            p.z = float(at[2] - shift_.z);
            // A number a double holds and a float does not, even beside the shift, is a line
            // that does not parse, as it is near the origin.
            ok = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
    }
    if (!ok) {
        ++bad_lines_;
        if (on_bad_line)
            on_bad_line(std::string(line));
        return;
    }
    if (placed && resolution)
        for (const std::string_view &t : written)
            if (!t.empty())
                decimals_ = std::max(decimals_, written_decimals(t));
    // Rows read, with a position or without: what the POINTS count is counted against.
    ++rows_;
    if (!placed)
        ++no_position_;
    else
        batch_->put(p);
    if (rows_ >= promised_)
        stage_ = Stage::Done;
}

PointShift PcdReader::shift() const
{
    PointShift s = shift_;
    s.decimals = std::min(decimals_, POINT_SHIFT_MAX_DECIMALS);
    return s;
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
