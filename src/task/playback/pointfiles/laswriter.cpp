#include "laswriter.h"

#include "dirhelpers.h"
#include "lhframe.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kVlrHeader = 54;
constexpr __int128 kInt32Max = INT32_MAX;
constexpr __int128 kInt32Min = INT32_MIN;

double scale_of(int decimals)
{
    return decimals >= 0 ? 1.0 / std::pow(10.0, double(decimals)) : std::pow(10.0, double(-decimals));
}

// The value of a point on an axis in units of 10^-decimals: the file's own, exactly, where the
// point carries it; else its float beside the shift. False where it is no number (or beyond any
// count of units).
bool units_of(const DecimalValue *exact, double position, int decimals, __int128 *out)
{
    if (exact != nullptr) {
        if (decimals >= 0) {
            DecimalValue r;
            if (!rescale_decimal(*exact, decimals, &r))
                return false;
            *out = r.units;
        } else {
            *out = divide_by_pow10(exact->units, exact->decimals - decimals);
        }
        return true;
    }
    const double x = decimals >= 0 ? position * std::pow(10.0, double(decimals))
                                   : position / std::pow(10.0, double(-decimals));
    if (!(std::fabs(x) < 1.0e37))
        return false;
    *out = __int128(x + std::copysign(0.5, x));
    return true;
}

// How each point's integers are made on a layout.
class Integers {
public:
    Integers(const PointShift &shift, const LasWriter::Layout &layout) : values_(shift), layout_(layout)
    {
        const double at[3] = {shift.x, shift.y, shift.z};
        for (int k = 0; k < 3; ++k)
            base_[k] = at[k] - layout.offset[k];
        sensor_ = !values_.fromFile();
    }

    // False when one of them does not fit in 32 bits (or is not a number).
    bool operator()(const UserPointData &p, int32_t out[3]) const
    {
        if (sensor_)
            return quantized(p, out);
        if (layout_.ownGrid) {
            int64_t r[3];
            if (!values_.records(p, r))
                return quantized(p, out);
            for (int k = 0; k < 3; ++k) {
                if (r[k] < INT32_MIN || r[k] > INT32_MAX)
                    return false;
                out[k] = int32_t(r[k]);
            }
            return true;
        }
        DecimalValue v[3];
        if (!values_.values(p, v))
            return quantized(p, out);
        for (int k = 0; k < 3; ++k) {
            __int128 u;
            if (!units_of(&v[k], 0.0, layout_.decimals[k], &u))
                return false;
            u -= layout_.offsetUnits[k];
            if (u < kInt32Min || u > kInt32Max)
                return false;
            out[k] = int32_t(u);
        }
        return true;
    }

private:
    // A point without its file's values: its float beside the shift, in double.
    bool quantized(const UserPointData &p, int32_t out[3]) const
    {
        const float local[3] = {p.x, p.y, p.z};
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = LasWriter::quantize(double(local[k]) + base_[k], layout_.scale[k], &out[k]) && ok;
        return ok;
    }

    PointValues values_;
    const LasWriter::Layout &layout_;
    double base_[3];
    bool sensor_ = true;
};

// The box of the integers of every point on `layout`; false when one does not fit.
bool box_of(const PointFrame &frame, const PointShift &shift, const LasWriter::Layout &layout, LasWriter::Box *box)
{
    *box = LasWriter::Box();
    const Integers integers(shift, layout);
    for (const UserPointData &p : frame) {
        int32_t q[3];
        if (!integers(p, q))
            return false;
        for (int c = 0; c < 3; ++c) {
            box->lo[c] = std::min(box->lo[c], q[c]);
            box->hi[c] = std::max(box->hi[c], q[c]);
        }
    }
    return true;
}

// The digits a frame's points are written with on each axis: a file's resolution, a micrometre
// for a sensor's points, a millimetre for others beside a shift.
void resolution_of(const PointShift &shift, int out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = shift.file != nullptr ? shift.file->axis[k].decimals : shift.isZero() ? 6 : 3;
}

// The first grid tried: a LAS file's own; else the points' resolution with the shift as the
// offset (the middle of the file's cloud in whole kilometres, or 0).
LasWriter::Layout first_layout(const PointShift &shift, const int decimals[3])
{
    LasWriter::Layout l;
    const FilePoints *file = shift.file.get();
    if (file != nullptr && file->kind == FilePoints::Kind::Las) {
        bool grid = true;
        for (int k = 0; k < 3; ++k)
            grid = grid && FilePoints::las_grid(file->axis[k].scale, file->axis[k].offset);
        if (grid) {
            l.ownGrid = true;
            for (int k = 0; k < 3; ++k) {
                l.scale[k] = file->axis[k].scale;
                l.offset[k] = file->axis[k].offset;
                l.decimals[k] = -1;
            }
            return l;
        }
    }
    const double at[3] = {shift.x, shift.y, shift.z};
    for (int k = 0; k < 3; ++k) {
        l.decimals[k] = decimals[k];
        l.scale[k] = scale_of(decimals[k]);
        // The shift is whole kilometres: exact in units of any resolution of a metre or finer.
        // (A resolution finer than 128 bits count from it leaves the offset at the shift's units
        // unknown: no point fits, and the grid is taken from where they lie.)
        DecimalValue o;
        o.units = __int128(int64_t(at[k]));
        if (!rescale_decimal(o, std::max(0, decimals[k]), &o))
            o.units = 0;
        l.offsetUnits[k] = o.units;
        l.offset[k] = at[k];
    }
    return l;
}

// A grid on which every point fits, from where the points lie: the offset the middle of the
// cloud (in whole kilometres or metres where that still holds every point), and a scale ten times
// coarser on an axis as often as its spread takes. False where a point is no number.
bool spread_layout(const PointFrame &frame, const PointShift &shift, const int decimals[3], LasWriter::Layout *out,
                   bool coarser[3])
{
    const PointValues values(shift);
    // The ends of each axis: the file's values where the points carry them, else the floats
    // beside the shift.
    DecimalValue least[3], most[3];
    bool exact[3] = {false, false, false};
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const UserPointData &p : frame) {
        DecimalValue v[3];
        const bool carried = values.values(p, v);
        for (int k = 0; k < 3; ++k) {
            if (carried) {
                if (!exact[k] || compare_decimals(v[k], least[k]) < 0)
                    least[k] = v[k];
                if (!exact[k] || compare_decimals(v[k], most[k]) > 0)
                    most[k] = v[k];
                exact[k] = true;
            }
            const double d = carried ? decimal_to_double(v[k]) : values.position(p, k);
            if (!std::isfinite(d))
                return false;
            lo[k] = std::min(lo[k], d);
            hi[k] = std::max(hi[k], d);
        }
    }
    LasWriter::Layout l;
    for (int k = 0; k < 3; ++k) {
        // Two steps of room: a value rounded once at the coarser scale may lie a step beyond the
        // ends rounded from the finer one. And no more digits than 128 bits count.
        constexpr double kRoom = 4294967292.0;
        const double magnitude = std::max(std::fabs(lo[k]), std::fabs(hi[k]));
        int d = std::min(decimals[k], 36);
        while ((hi[k] - lo[k]) * std::pow(10.0, double(d)) > kRoom || magnitude * std::pow(10.0, double(d)) > 1.0e36) {
            --d;
            coarser[k] = coarser[k] || (hi[k] - lo[k]) * std::pow(10.0, double(d + 1)) > kRoom;
        }
        __int128 a = 0, b = 0;
        const bool fromExact = exact[k];
        if (!units_of(fromExact ? &least[k] : nullptr, lo[k], d, &a)
            || !units_of(fromExact ? &most[k] : nullptr, hi[k], d, &b))
            return false;
        // Points without the file's values beside exact ones: their floats decide the ends too.
        __int128 fa, fb;
        if (units_of(nullptr, lo[k], d, &fa) && units_of(nullptr, hi[k], d, &fb)) {
            a = std::min(a, fa);
            b = std::max(b, fb);
        }
        const __int128 middle = a + (b - a) / 2;
        __int128 offset = middle;
        for (const int round : {3, 0}) {
            const int e = d + round;
            if (e < 0 || e > 37)
                continue;
            const __int128 o = divide_by_pow10(middle, e) * pow10_128(e);
            if (b - o <= kInt32Max - 2 && a - o >= kInt32Min + 2) {
                offset = o;
                break;
            }
        }
        l.decimals[k] = d;
        l.scale[k] = scale_of(d);
        l.offsetUnits[k] = offset;
        DecimalValue o;
        o.units = d >= 0 ? offset : offset * pow10_128(-d);
        o.decimals = std::max(0, d);
        l.offset[k] = decimal_to_double(o);
    }
    *out = l;
    return true;
}

// A LAS file's records: the 54-byte header and the data.
void put_record(std::vector<uint8_t> &out, const LasRecord &r)
{
    uint8_t head[kVlrHeader] = {};
    std::memcpy(head + 2, r.user.data(), std::min<size_t>(16, r.user.size()));
    wr_u16(head + 18, r.id);
    wr_u16(head + 20, uint16_t(r.data.size()));
    std::memcpy(head + 22, r.description.data(), std::min<size_t>(32, r.description.size()));
    out.insert(out.end(), head, head + kVlrHeader);
    out.insert(out.end(), r.data.begin(), r.data.end());
}

} // namespace

const char *LasWriter::error_text() const
{
    switch (error_) {
    case LasWriteError::None:
        return "";
    case LasWriteError::Empty:
        return "no points to write";
    case LasWriteError::OutOfRange:
        return "a coordinate is not a number, or the points are more than a LAS file counts";
    case LasWriteError::Open:
        return "cannot create the file";
    case LasWriteError::Write:
        return "cannot write the file";
    }
    return "";
}

void LasWriter::make_header(const PointFrame &frame, const PointShift &shift, uint8_t *out)
{
    int decimals[3];
    resolution_of(shift, decimals);
    Layout layout = first_layout(shift, decimals);
    Box box;
    bool coarser[3] = {false, false, false};
    if (!box_of(frame, shift, layout, &box) && spread_layout(frame, shift, decimals, &layout, coarser))
        box_of(frame, shift, layout, &box);
    make_header(frame.size(), layout, box, out);
}

void LasWriter::make_header(size_t points, const Layout &layout, const Box &box, uint8_t *out, int version_minor,
                            uint32_t records, uint32_t record_bytes, uint16_t global_encoding)
{
    const size_t size = version_minor >= 4 ? kHeaderSize14 : kHeaderSize;
    std::memset(out, 0, size);
    std::memcpy(out, "LASF", 4);
    wr_u16(out + 6, global_encoding);
    out[24] = 1;
    out[25] = uint8_t(version_minor);
    wr_u16(out + 94, uint16_t(size));
    wr_u32(out + 96, uint32_t(size + record_bytes));
    wr_u32(out + 100, records);
    out[104] = 3;
    wr_u16(out + 105, uint16_t(kRecordLength));
    wr_u32(out + 107, uint32_t(points));
    for (int c = 0; c < 3; ++c) {
        wr_f64(out + 131 + 8 * c, layout.scale[c]);
        wr_f64(out + 155 + 8 * c, layout.offset[c]);
    }
    // A box rounded apart from the points leaves the outermost ones outside it: it is the
    // integers', as a reader gets them back.
    // On a grid that runs the other way (a negative scale) the lowest integer is the largest value.
    for (int c = 0; c < 3; ++c) {
        const bool any = box.lo[c] <= box.hi[c];
        const double a = double(box.lo[c]) * layout.scale[c] + layout.offset[c];
        const double b = double(box.hi[c]) * layout.scale[c] + layout.offset[c];
        wr_f64(out + 179 + 16 * c, any ? std::max(a, b) : 0.0);
        wr_f64(out + 187 + 16 * c, any ? std::min(a, b) : 0.0);
    }
    if (version_minor >= 4)
        wr_u64(out + 247, uint64_t(points)); // the 64-bit count beside the legacy one
}

bool LasWriter::write(const char *path, const PointFrame &frame, const PointShift &shift)
{
    error_ = LasWriteError::None;
    std::fill(coarser_, coarser_ + 3, false);
    if (frame.empty())
        return fail(LasWriteError::Empty);
    if (frame.size() > UINT32_MAX)
        return fail(LasWriteError::OutOfRange);
    // Every point is checked, and the box taken, before the file is touched.
    resolution_of(shift, wanted_);
    Layout layout = first_layout(shift, wanted_);
    Box box;
    if (!box_of(frame, shift, layout, &box)) {
        // Points that do not all fit there: on a grid fitted to where they lie. A rounding at the
        // edge of the room may still leave one out: a step coarser then.
        bool placed = false;
        for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
            int decimals[3] = {wanted_[0] - attempt, wanted_[1] - attempt, wanted_[2] - attempt};
            if (!spread_layout(frame, shift, decimals, &layout, coarser_))
                return fail(LasWriteError::OutOfRange);
            for (int k = 0; k < 3; ++k)
                coarser_[k] = coarser_[k] || attempt > 0;
            placed = box_of(frame, shift, layout, &box);
        }
        if (!placed)
            return fail(LasWriteError::OutOfRange);
    }
    layout_ = layout;

    // A LAS file's coordinate reference goes with its points.
    std::vector<uint8_t> records;
    uint32_t recordCount = 0;
    int version = 2;
    uint16_t encoding = 0;
    if (shift.file != nullptr && shift.file->kind == FilePoints::Kind::Las) {
        for (const LasRecord &r : shift.file->crs) {
            put_record(records, r);
            ++recordCount;
        }
        if (shift.file->crsWkt) {
            version = 4; // WKT is a LAS 1.4 reference
            encoding = 0x10;
        }
    }

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(LasWriteError::Open);
    // Records go straight into one zeroed buffer of whole records, written as it fills; only
    // X, Y, Z and the intensity are ever non-zero in them.
    constexpr size_t kRecords = 32768;
    std::vector<uint8_t> buf(kRecords * kRecordLength, 0);
    uint8_t header[kHeaderSize14];
    make_header(frame.size(), layout, box, header, version, recordCount, uint32_t(records.size()), encoding);
    bool ok = write_all_fd(fd, header, version >= 4 ? kHeaderSize14 : kHeaderSize);
    if (ok && !records.empty())
        ok = write_all_fd(fd, records.data(), records.size());
    const Integers integers(shift, layout);
    size_t used = 0;
    for (size_t i = 0; i < frame.size() && ok; ++i) {
        uint8_t *r = buf.data() + used * kRecordLength;
        const UserPointData &p = frame[i];
        int32_t q[3] = {0, 0, 0};
        integers(p, q);
        wr_u32(r, uint32_t(q[0]));
        wr_u32(r + 4, uint32_t(q[1]));
        wr_u32(r + 8, uint32_t(q[2]));
        wr_u16(r + 12, p.intensity);
        if (++used == kRecords) {
            ok = write_all_fd(fd, buf.data(), used * kRecordLength);
            used = 0;
        }
    }
    if (ok && used > 0)
        ok = write_all_fd(fd, buf.data(), used * kRecordLength);
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(path); // a half-written point file is worse than none
        return fail(LasWriteError::Write);
    }
    return true;
}
