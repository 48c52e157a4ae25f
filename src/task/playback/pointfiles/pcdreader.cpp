#include "pcdreader.h"

#include "viewrange.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cfloat>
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

// A coordinate read: its number to its own digits, and the double nearest it (where the cloud
// lies is judged from those).
struct Coordinate {
    TextNumber n;
    double value = 0.0;
};

// Reads a coordinate's text: false for a line that does not parse, and for a number beyond any
// float (as it always was). A nan is a coordinate without a position. A number of 10^18 m or more
// that a float holds is read: it is left out with the points no view places.
inline bool read_coordinate(std::string_view t, Coordinate *c, bool *nan)
{
    switch (read_text_number(t, &c->n)) {
    case TextNumberKind::Number:
        c->value = text_number_double(t, c->n);
        return !c->n.huge || std::fabs(c->value) <= double(FLT_MAX);
    case TextNumberKind::NaN:
        *nan = true;
        return true;
    case TextNumberKind::Bad:
        break;
    }
    return false;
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
    case Error::AxisCount:
        return QT_TRANSLATE_NOOP("PointFileReader", "its x, y or z field spans more than one column (COUNT)");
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
    guessed_ = false;
    std::fill(guess_, guess_ + 3, 0.0);
    near_.reset();
    held_.clear();
    stage_ = Stage::Header;
    fields_.clear();
    counts_.clear();
    countsBad_ = false;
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

// The columns of a row: each field as many times as its COUNT says (a normal of three, a
// histogram of 33), so that the fields after it are read from their own columns.
bool PcdReader::columns()
{
    columns_.clear();
    if (countsBad_ || (!counts_.empty() && counts_.size() != fields_.size())) {
        error_ = Error::InvalidHeader;
        return false;
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int count = counts_.empty() ? 1 : counts_[i];
        int field = fields_[i];
        if (count != 1 && (field == kX || field == kY || field == kZ)) {
            error_ = Error::AxisCount;
            return false;
        }
        if (count != 1)
            field = kOther; // an intensity of several values is none the program shows
        columns_.insert(columns_.end(), size_t(count), field);
    }
    return true;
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
        if (!columns()) {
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
        fields_.clear();
        std::string_view name;
        while (tokens.next(&name))
            fields_.push_back(name == "x"           ? kX
                              : name == "y"         ? kY
                              : name == "z"         ? kZ
                              : name == "intensity" ? kIntensity
                                                    : kOther);
    } else if (key == "COUNT") {
        counts_.clear();
        countsBad_ = false;
        std::string_view count;
        int n = 0;
        // A row of a million columns is no PCD file: a count that large is damage.
        constexpr int kLargestCount = 1 << 16;
        while (tokens.next(&count))
            if (parse_int(count, &n) && n >= 1 && n <= kLargestCount)
                counts_.push_back(n);
            else
                countsBad_ = true;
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
            TextNumber unused; // a column not kept is only checked to be a number (or nan)
            ok = read_text_number(t, &unused) != TextNumberKind::Bad;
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
    } else if (at[0].n.huge || at[1].n.huge || at[2].n.huge) {
        // Farther than any view places a point: left out in finish(), with those beyond the view.
        p.x = p.y = p.z = HUGE_VALF;
        batch_->put(p);
    } else {
        // Every row tells the file's resolution: the most digits any of its numbers was written
        // with on the axis (a row of whole numbers has none to take away).
        for (int k = 0; k < 3; ++k) {
            decimals_[k] = std::max(decimals_[k], at[k].n.written);
            extent_.add(k, at[k].value);
        }
        if (!guessed_) {
            // Where the first point lies is where most files' clouds lie: beside that guess their
            // points carry their numbers in themselves, and a file near the origin is read once.
            const PointShift guess = point_shift_for(at[0].value, at[1].value, at[2].value);
            guess_[0] = guess.x;
            guess_[1] = guess.y;
            guess_[2] = guess.z;
            FilePoints numbers;
            numbers.kind = FilePoints::Kind::Decimal;
            near_.reset(new FileValueCodec(numbers, guess_));
            guessed_ = true;
        }
        float f[3];
        int64_t units[3];
        int decimals[3];
        uint8_t minusZero = 0;
        for (int k = 0; k < 3; ++k) {
            const TextNumber &n = at[k].n;
            f[k] = text_number_float(n, at[k].value, guess_[k]);
            units[k] = n.units;
            decimals[k] = n.decimals;
            minusZero |= uint8_t(n.minus && n.units == 0 ? 1 << k : 0);
        }
        if (minusZero == 0 && near_->decimal_point_near(f, decimals))
            near_->put_decimal_near(p, f, units, decimals);
        else
            near_->put_decimal(p, f, units, decimals, held_, minusZero);
        batch_->put(p);
    }
    if (rows_ >= promised_)
        stage_ = Stage::Done;
}

// Every point with a position carries its numbers beside the guessed shift: where the shift is
// another, each is put again beside it.
void PcdReader::finish_points()
{
    const size_t n = sink_->pending() - first_;
    UserPointData *points = sink_->pending_points() + first_;
    const auto number = [this](const UserPointData &p, DecimalValue v[3]) {
        int64_t units[3];
        int decimals[3];
        uint8_t minusZero = 0;
        if (near_ == nullptr || !near_->get(p, held_, units, decimals, &minusZero))
            return false;
        for (int k = 0; k < 3; ++k) {
            v[k].units = units[k];
            v[k].decimals = decimals[k];
            v[k].minus = (minusZero >> k & 1) != 0;
        }
        return true;
    };
    // Where the cloud lies is judged in cells kilometres wide: the floats beside the guess do.
    const double *guess = guess_;
    const auto at = [points, guess](size_t i, int k) {
        const UserPointData &p = points[i];
        return double(k == 0 ? p.x : k == 1 ? p.y : p.z) + guess[k];
    };
    shift_ = point_shift_for(cloud_extent(n, at, extent_));
    auto file = std::make_shared<FilePoints>();
    file->kind = FilePoints::Kind::Decimal;
    for (int k = 0; k < 3; ++k)
        file->axis[k].decimals = std::max(0, decimals_[k]);
    const double s[3] = {shift_.x, shift_.y, shift_.z};
    if (s[0] == guess_[0] && s[1] == guess_[1] && s[2] == guess_[2]) {
        file->held = std::move(held_); // every point is where it stays
    } else {
        const FileValueCodec codec(*file, s);
        for (size_t i = 0; i < n; ++i) {
            UserPointData &p = points[i];
            DecimalValue v[3];
            if (!number(p, v))
                continue; // one no view places: left out below
            float f[3];
            int64_t units[3];
            int decimals[3];
            uint8_t minusZero = 0;
            for (int k = 0; k < 3; ++k) {
                f[k] = decimal_to_float(v[k], decimal_to_double(v[k]), s[k]);
                units[k] = int64_t(v[k].units);
                decimals[k] = v[k].decimals;
                minusZero |= uint8_t(v[k].minus ? 1 << k : 0);
            }
            if (minusZero == 0 && codec.decimal_point_near(f, decimals))
                codec.put_decimal_near(p, f, units, decimals);
            else
                codec.put_decimal(p, f, units, decimals, file->held, minusZero);
        }
    }
    held_ = std::vector<HeldValues>();
    near_.reset();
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
