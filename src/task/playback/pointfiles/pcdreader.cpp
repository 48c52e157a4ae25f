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

// A number written in decimal ([+-]digits[.digits][(e|E)[+-]digits]) as its digits and the
// power of ten they are scaled by: value = digits x 10^-decimals. False for anything else (nan,
// inf, hexadecimal), and for more significant digits than 64 bits hold: the caller takes those
// from the double, as any reader would.
bool parse_decimal(std::string_view t, int64_t *digits, int *decimals)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    uint64_t m = 0;
    int significant = 0;
    int after = 0;
    bool any = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (point)
                ++after;
            if (m == 0 && c == '0')
                continue; // a leading zero adds no digit
            if (++significant > 18)
                return false;
            m = m * 10 + uint64_t(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    int exponent = 0;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E')
            return false;
        std::string_view x = t.substr(i + 1);
        if (!x.empty() && x[0] == '+')
            x.remove_prefix(1);
        const auto r = std::from_chars(x.data(), x.data() + x.size(), exponent);
        if (x.empty() || r.ec != std::errc() || r.ptr != x.data() + x.size())
            return false;
        exponent = std::clamp(exponent, -400, 400);
    }
    *digits = negative ? -int64_t(m) : int64_t(m);
    *decimals = after - exponent;
    return true;
}

// 10^0 .. 10^22, exact as doubles.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What a row keeps of each of its coordinates until the file's shift is known. Most rows are
// kept as they will stay (filevalues.h): their floats, which are the text's, and their numbers'
// last digits beside them, as for a file without a shift. A row whose numbers lie too far from
// their floats for that (a micrometre a thousand kilometres out) keeps its numbers whole in the
// point's 167 bits beside its intensity and the marker: each number's digits (49 bits with their
// sign, fourteen digits and more) and how many of them lie after the point (6 bits), 55 bits an
// axis. A coordinate too large for that (beyond 2.8 x 10^14 m, farther than any view places a
// point) keeps a mark instead.
constexpr int kDigitBits = 49;
constexpr int kNumberBits = kDigitBits + 6;
constexpr int64_t kDigitLimit = int64_t(1) << (kDigitBits - 1);
constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
constexpr uint64_t kFarMark = uint64_t(FILE_VALUE_MAX_DECIMALS) << kDigitBits | uint64_t(kDigitLimit);

// The number to the digits a point can hold: at most FILE_VALUE_MAX_DECIMALS after the point
// (rounded half away from zero), and fewer where there are too many for 50 bits. False where
// even its whole metres are too many.
bool fit_number(int64_t *digits, int *decimals)
{
    int64_t m = *digits;
    int d = *decimals;
    for (; d < 0; ++d) {
        if (m > kDigitLimit / 10 || m < -kDigitLimit / 10)
            return false;
        m *= 10;
    }
    while (d > FILE_VALUE_MAX_DECIMALS || m >= kDigitLimit || m <= -kDigitLimit) {
        if (m == 0) {
            d = FILE_VALUE_MAX_DECIMALS; // zero to any digits: no need to take them one by one
            break;
        }
        if (d == 0)
            return false;
        const int64_t q = m / 10, r = m % 10;
        m = q + (r >= 5 ? 1 : r <= -5 ? -1 : 0);
        --d;
    }
    *digits = m;
    *decimals = d;
    return true;
}

inline uint64_t held_number(int64_t digits, int decimals)
{
    return uint64_t(decimals) << kDigitBits | (uint64_t(digits) & kDigitMask);
}

// False for the mark of a coordinate too far to place.
inline bool unheld_number(uint64_t v, int64_t *digits, int *decimals)
{
    if (v == kFarMark)
        return false;
    *decimals = int(v >> kDigitBits);
    const int64_t low = int64_t(v & kDigitMask);
    *digits = low >= kDigitLimit ? low - (int64_t(1) << kDigitBits) : low;
    return true;
}

// The point's bytes other than its intensity and the marker's bit: x, y and z (96 bits), the
// eight of distance, depth and deep field without their top bit (63), selected (8).
constexpr size_t kIntensityAt = offsetof(UserPointData, intensity);
static_assert(kIntensityAt == 12 && sizeof(UserPointData) == 23, "x, y, z, the intensity, then 9 bytes");
constexpr size_t kSelectedAt = offsetof(UserPointData, selected);
constexpr uint64_t kBelowMarker = ~file_value_bits::kMarker;

inline void hold_numbers(UserPointData &p, const uint64_t v[3])
{
    using u128 = unsigned __int128;
    const u128 low = u128(v[0]) | u128(v[1]) << kNumberBits | u128(v[2]) << (2 * kNumberBits); // bits 0..127
    const u128 high = u128(v[2]) >> (128 - 2 * kNumberBits);                                   // bits 128..164
    uint8_t *r = reinterpret_cast<uint8_t *>(&p);
    std::memcpy(r, &low, 12);
    const uint64_t word = uint64_t(low >> 96) | uint64_t(high) << 32;
    const uint64_t carried = word & kBelowMarker;
    std::memcpy(r + file_value_bits::kCarryAt, &carried, 8);
    r[kSelectedAt] = uint8_t(uint64_t(high) >> 31);
}

inline void held_numbers(const UserPointData &p, uint64_t v[3])
{
    using u128 = unsigned __int128;
    const uint8_t *r = reinterpret_cast<const uint8_t *>(&p);
    u128 low = 0;
    std::memcpy(&low, r, 12);
    uint64_t word;
    std::memcpy(&word, r + file_value_bits::kCarryAt, 8);
    word &= kBelowMarker;
    low |= u128(uint32_t(word)) << 96;
    const u128 high = u128(word >> 32) | u128(r[kSelectedAt]) << 31;
    const uint64_t mask = (uint64_t(1) << kNumberBits) - 1;
    v[0] = uint64_t(low) & mask;
    v[1] = uint64_t(low >> kNumberBits) & mask;
    v[2] = uint64_t((low >> (2 * kNumberBits)) | high << (128 - 2 * kNumberBits)) & mask;
}

// The nearest double to a number kept so.
inline double number_value(int64_t digits, int decimals)
{
    if (decimals <= 22)
        return double(digits) / kExactPow10[decimals]; // digits below 2^53: rounded once
    DecimalValue v;
    v.units = digits;
    v.decimals = decimals;
    return decimal_to_double(v);
}

// The float nearest a number whose double lies exactly half-way between two floats (or near a
// float's ends): its own digits decide, as reading its text as a float does.
__attribute__((noinline)) float float_of_digits(int64_t digits, int decimals, double d)
{
    DecimalValue v;
    v.units = digits;
    v.decimals = decimals;
    char text[DECIMAL_TEXT_MAX];
    char *e = format_decimal(text, v, decimals);
    float f = float(d);
    std::from_chars(text, e, f);
    return f;
}

// The float nearest the number, as reading its text as a float gives it: that of its double,
// but where the double is a tie between two floats.
inline float nearest_float(int64_t digits, int decimals, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const double a = std::fabs(d);
    if ((a >= 0x1p-125 && a < 0x1p127 && (bits & 0x1FFFFFFFu) != 0x10000000u) || d == 0.0)
        return float(d);
    return float_of_digits(digits, decimals, d);
}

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

// A coordinate read: its double, the float a view gives it, and its number kept (a mark for one
// too far to place).
struct Coordinate {
    double value = 0.0;
    float near = 0.0f; // the float the text gives
    uint64_t held = kFarMark;
    int64_t digits = 0;
    int decimals = -1; // of the number kept; -1 for the mark
};

// Reads a coordinate's text: false for a line that does not parse. A nan is a coordinate
// without a position.
bool read_coordinate(std::string_view t, Coordinate *c, bool *nan)
{
    int64_t digits = 0;
    int decimals = 0;
    if (parse_decimal(t, &digits, &decimals)) {
        if (decimals >= 0 && decimals <= 22 && digits < (int64_t(1) << 53) && digits > -(int64_t(1) << 53)) {
            c->value = double(digits) / kExactPow10[decimals];
        } else if (!parse_number(t, &c->value)) {
            return false;
        }
    } else {
        // Not plain decimal digits: nan (a point without a position), or digits beyond 64 bits.
        if (!parse_number(t, &c->value, true))
            return false;
        if (std::isnan(c->value)) {
            *nan = true;
            return true;
        }
        DecimalValue v;
        // Beyond 18 significant digits: its double, to as many digits as it was written with.
        const size_t dot = t.find('.');
        const size_t e = t.find_first_of("eE");
        int written = dot == std::string_view::npos ? 0 : int(std::min(e, t.size()) - dot - 1);
        if (e != std::string_view::npos) {
            int exponent = 0;
            std::from_chars(t.data() + e + 1 + (t.size() > e + 1 && t[e + 1] == '+'), t.data() + t.size(), exponent);
            written -= std::clamp(exponent, -400, 400);
        }
        decimals = -1; // too large to keep: the mark below
        if (decimal_of_double(c->value, std::clamp(written, 0, FILE_VALUE_MAX_DECIMALS), &v)) {
            // Its digits beyond 51 bits rounded off.
            __int128 u = v.units;
            int d = v.decimals;
            while ((u >= kDigitLimit || u <= -kDigitLimit) && d > 0) {
                const __int128 q = u / 10, r = u % 10;
                u = q + (r >= 5 ? 1 : r <= -5 ? -1 : 0);
                --d;
            }
            if (u < kDigitLimit && u > -kDigitLimit) {
                digits = int64_t(u);
                decimals = d;
            }
        }
    }
    float &near = c->near;
    if (!float_of(t, c->value, &near))
        return false; // beyond any float: a line that does not parse, as it always was
    const int64_t written = digits;
    const int writtenDecimals = decimals;
    if (decimals >= 0 && fit_number(&digits, &decimals)) {
        // A number of more digits than a point keeps (a double printed whole) keeps its first
        // fifteen; where that moves it across the middle between two floats, the last kept
        // digit goes a step back, so that the float drawn is still the text's. (A step of the
        // fifteenth digit is far below a float's.)
        if ((digits != written || decimals != writtenDecimals) && !std::isnan(near)
            && (digits >= kDigitLimit / 100 || digits <= -kDigitLimit / 100)) {
            for (int step = 0; step < 2; ++step) {
                const float kept = nearest_float(digits, decimals, number_value(digits, decimals));
                if (kept == near)
                    break;
                digits += kept < near ? 1 : -1;
            }
        }
        c->held = held_number(digits, decimals);
        c->digits = digits;
        c->decimals = decimals;
    } else {
        c->held = kFarMark;
        c->decimals = -1;
    }
    return true;
}

} // namespace

const char *PcdReader::error_text() const
{
    switch (error_) {
    case Error::None:
        return "";
    case Error::NotAscii:
        return QT_TRANSLATE_NOOP("PointFileReader", "only ASCII PCD data is supported");
    case Error::InvalidHeader:
        return QT_TRANSLATE_NOOP("PointFileReader", "invalid PCD header");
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
    for (int &d : decimals_)
        d = -1;
    whole_ = 0;
    {
        // What a point keeps beside no shift, before the file's shift is known.
        FilePoints numbers;
        numbers.kind = FilePoints::Kind::Decimal;
        const double origin[3] = {0.0, 0.0, 0.0};
        near_.reset(new FileValueCodec(numbers, origin));
    }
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
    // A file without a column of an axis has its points at 0 on it.
    Coordinate at[3];
    for (Coordinate &c : at) {
        c.held = held_number(0, 0);
        c.decimals = 0;
    }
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
            bool nan = false;
            ok = read_coordinate(t, &at[c], &nan);
            placed = placed && !nan;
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
    if (!placed) {
        ++no_position_;
    } else {
        // Every row tells the file's resolution: the most digits any of its numbers has on the
        // axis (a row of whole numbers has none to take away).
        const bool placeable = at[0].decimals >= 0 && at[1].decimals >= 0 && at[2].decimals >= 0;
        for (int k = 0; k < 3 && placeable; ++k) {
            decimals_[k] = std::max(decimals_[k], at[k].decimals);
            extent_.add(k, at[k].value);
        }
        const float f[3] = {at[0].near, at[1].near, at[2].near};
        const int64_t digits[3] = {at[0].digits, at[1].digits, at[2].digits};
        const int decimals[3] = {at[0].decimals, at[1].decimals, at[2].decimals};
        if (placeable && near_->decimal_point_near(f, decimals)) {
            near_->put_decimal_near(p, f, digits, decimals);
        } else {
            const uint64_t held[3] = {at[0].held, at[1].held, at[2].held};
            hold_numbers(p, held);
            ++whole_;
        }
        batch_->put(p);
    }
    if (rows_ >= promised_)
        stage_ = Stage::Done;
}

// A point kept as it will stay (filevalues.h, beside no shift) carries its marker; any other
// keeps its numbers whole.
void PcdReader::finish_points()
{
    const size_t n = sink_->pending() - first_;
    UserPointData *points = sink_->pending_points() + first_;
    const std::vector<HeldValues> none;
    // A number of the point, exact, and its digits: false for the mark of one too far to place.
    const auto number = [this, &none](const UserPointData &p, int64_t digits[3], int decimals[3]) {
        if (carries_file_values(p))
            return near_->get(p, none, digits, decimals);
        uint64_t held[3];
        held_numbers(p, held);
        bool placeable = true;
        for (int k = 0; k < 3; ++k)
            placeable = unheld_number(held[k], &digits[k], &decimals[k]) && placeable;
        return placeable;
    };
    // Where the cloud lies is judged in cells kilometres wide: the floats beside no shift do.
    const auto at = [points, &number](size_t i, int k) {
        const UserPointData &p = points[i];
        if (carries_file_values(p))
            return double(k == 0 ? p.x : k == 1 ? p.y : p.z);
        int64_t digits[3];
        int decimals[3];
        return number(p, digits, decimals) ? number_value(digits[k], decimals[k]) : HUGE_VAL;
    };
    shift_ = point_shift_for(cloud_extent(n, at, extent_));
    auto file = std::make_shared<FilePoints>();
    file->kind = FilePoints::Kind::Decimal;
    for (int k = 0; k < 3; ++k)
        file->axis[k].decimals = std::max(0, decimals_[k]);
    const double s[3] = {shift_.x, shift_.y, shift_.z};
    const FileValueCodec codec(*file, s);
    const bool origin = shift_.isZero();
    // Beside no shift, the points kept as they will stay are done: a file near the origin is
    // read once.
    for (size_t i = 0; i < n && (!origin || whole_ > 0); ++i) {
        UserPointData &p = points[i];
        if (origin && carries_file_values(p))
            continue;
        int64_t digits[3];
        int decimals[3];
        const bool placeable = number(p, digits, decimals);
        float f[3];
        for (int k = 0; k < 3 && placeable; ++k) {
            const double v = number_value(digits[k], decimals[k]);
            // Near the origin the floats are the text's, as every such file was read.
            f[k] = origin ? nearest_float(digits[k], decimals[k], v) : float(v - s[k]);
        }
        p.selected = 0;
        if (placeable && codec.decimal_point_near(f, decimals)) {
            codec.put_decimal_near(p, f, digits, decimals);
        } else if (placeable) {
            codec.put_decimal(p, f, digits, decimals, file->held);
        } else {
            // Farther than any view places a point: left out below, with those beyond the view.
            p.x = HUGE_VALF;
            p.y = HUGE_VALF;
            p.z = HUGE_VALF;
            p.distance = 0.0f;
            p.depth = 0;
            p.deep_field = 0;
        }
    }
    if (view_limit_ > 0.0f) {
        const size_t kept = keep_points_in_view(points, n, view_limit_);
        left_out_ = n - kept;
        sink_->shrink(left_out_);
    }
    shift_.file = std::move(file);
}

PointShift PcdReader::shift() const
{
    return shift_;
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
