#include "pcdreader.h"

#include "viewrange.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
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

// The float a coordinate's text gives, from the double read of it: the same as reading the text
// as a float, except where rounding twice can differ from rounding once (a double half-way
// between two floats) and near the ends of a float's range, where the text is read again as a
// float. False where a float cannot hold it (a line that does not parse, as it always was).
bool float_of(std::string_view t, double d, float *out)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const double a = std::fabs(d);
    // The 29 bits a float drops: exactly one half of its last digit is a tie.
    if ((a >= 0x1p-125 && a < 0x1p127 && (bits & 0x1FFFFFFFu) != 0x10000000u) || d == 0.0) {
        *out = float(d);
        return true;
    }
    return parse_number(t, out);
}

// What a point's floats leave out of its doubles waits, until the file's shift is known, in the
// nine bytes of the point that no file fills (distance, depth, deep field, selected): 24 bits an
// axis, in 2^-23 of the float's last digit (0.06 micrometres at a northing of 5,000 km). Beside a
// shift far from the float, float and rest give the double back to far below any file's
// resolution: the float nearest it, or, where it lies that close to half-way between two floats,
// the other one. The file takes no memory beyond its frame.
constexpr size_t kRestAt = offsetof(UserPointData, distance);
static_assert(sizeof(UserPointData) - kRestAt == 9, "three 24-bit rests fill the point's spare bytes");

// 2^e as a double, for e within a double's normal exponents.
inline double power_of_two(int e)
{
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The float's biased exponent: 1 to 254 for a normal float.
inline int biased_exponent_of(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return int((bits >> 23) & 0xFF);
}

inline int exponent_of(float f)
{
    return biased_exponent_of(f) - 127;
}

// d - f in 2^-23 of f's last digit (2^(e-23)), cut towards zero: within +-2^22 for the float
// nearest d. Millions of points a file: no call into the maths library.
inline int32_t rest_of(double d, float f)
{
    const int e = biased_exponent_of(f);
    if (e == 0 || e == 255)
        return 0; // zero or below a float's normal range: nothing any file resolves
    const double q = (d - double(f)) * power_of_two(46 - (e - 127));
    return int32_t(std::clamp(q, -8388607.0, 8388607.0));
}

inline double rest_value(float f, int32_t q)
{
    return q == 0 ? 0.0 : double(q) * power_of_two(exponent_of(f) - 46);
}

inline void put_rests(UserPointData &p, const int32_t q[3])
{
    const uint64_t low = (uint64_t(uint32_t(q[0])) & 0xFFFFFF) | (uint64_t(uint32_t(q[1])) & 0xFFFFFF) << 24
                         | uint64_t(uint32_t(q[2])) << 48;
    const uint8_t high = uint8_t(uint32_t(q[2]) >> 16);
    uint8_t *b = reinterpret_cast<uint8_t *>(&p) + kRestAt;
    std::memcpy(b, &low, 8);
    b[8] = high;
}

// 24 bits with their sign.
inline int32_t signed24(uint32_t u)
{
    const int32_t v = int32_t(u & 0xFFFFFF);
    return v >= 0x800000 ? v - 0x1000000 : v;
}

// Takes the rests out of the point, leaving its spare bytes as every point has them (zero).
inline void take_rests(UserPointData &p, int32_t q[3])
{
    uint8_t *b = reinterpret_cast<uint8_t *>(&p) + kRestAt;
    uint64_t low;
    std::memcpy(&low, b, 8);
    q[0] = signed24(uint32_t(low));
    q[1] = signed24(uint32_t(low >> 24));
    q[2] = signed24(uint32_t(low >> 48) | uint32_t(b[8]) << 16);
    std::memset(b, 0, 9);
}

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
    UserPointData *pending_points() override { return out_.data(); }

private:
    PointFrame &out_;
};

} // namespace

bool PcdReader::read(const char *data, size_t size, PointFrame &out)
{
    FrameOut frame(out);
    return read(data, size, frame);
}

// Points are written into room taken a batch at a time; the room left unfilled is given back at
// the end.
class PcdReader::Batch {
public:
    explicit Batch(PlaybackSink &sink) : sink_(sink) {}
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
        sink_.shrink(taken_ - filled_);
        taken_ = filled_ = 0;
    }

private:
    static constexpr size_t kBatch = 16384;
    PlaybackSink &sink_;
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
    left_out_ = 0;
    first_ = out.pending();
    extent_ = CloudExtent();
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
        batch_.reset(new Batch(*sink_));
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
    const bool resolution = rows_ < kResolutionRows;
    double at[3] = {0.0, 0.0, 0.0};
    float near[3] = {0.0f, 0.0f, 0.0f};
    std::string_view written[3];
    for (const int c : columns_) {
        std::string_view t;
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
        } else if (c == kOther) {
            float f = 0.0f;
            ok = parse_number(t, &f, true);
        } else {
            ok = parse_number(t, &d, true);
            if (ok && std::isnan(d)) {
                placed = false;
                near[c] = float(d);
            } else if (ok) {
                ok = float_of(t, d, &near[c]);
            }
            at[c] = d;
            written[c] = t;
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
    if (placed && resolution)
        for (const std::string_view &t : written)
            if (!t.empty())
                decimals_ = std::max(decimals_, written_decimals(t));
    // Rows read, with a position or without: what the POINTS count is counted against.
    ++rows_;
    if (!placed) {
        ++no_position_;
    } else {
        p.x = near[0];
        p.y = near[1];
        p.z = near[2];
        int32_t rests[3];
        for (int k = 0; k < 3; ++k) {
            rests[k] = rest_of(at[k], near[k]);
            extent_.add(k, at[k]);
        }
        put_rests(p, rests);
        batch_->put(p);
    }
    if (rows_ >= promised_)
        stage_ = Stage::Done;
}

void PcdReader::finish_points()
{
    const size_t n = sink_->pending() - first_;
    UserPointData *points = sink_->pending_points() + first_;
    const auto at = [points](size_t i, int k) {
        const UserPointData &p = points[i];
        return double(k == 0 ? p.x : k == 1 ? p.y : p.z);
    };
    shift_ = point_shift_for(cloud_extent(n, at, extent_), -1);
    if (shift_.isZero()) {
        // Near the origin the floats are the text's, as every such file was read.
        int32_t rests[3];
        for (size_t i = 0; i < n; ++i)
            take_rests(points[i], rests);
    } else {
        const double s[3] = {shift_.x, shift_.y, shift_.z};
        for (size_t i = 0; i < n; ++i) {
            UserPointData &p = points[i];
            int32_t rests[3];
            take_rests(p, rests);
            const float f[3] = {p.x, p.y, p.z};
            float local[3];
            for (int k = 0; k < 3; ++k)
                local[k] = float((double(f[k]) - s[k]) + rest_value(f[k], rests[k]));
            p.x = local[0];
            p.y = local[1];
            p.z = local[2];
        }
    }
    if (view_limit_ > 0.0f) {
        const size_t kept = keep_points_in_view(points, n, view_limit_);
        left_out_ = n - kept;
        sink_->shrink(left_out_);
    }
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
    if (stage_ == Stage::Failed)
        return false;
    finish_points();
    return true;
}
