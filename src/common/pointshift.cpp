#include "pointshift.h"

#include "numberformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

PointShift point_shift_for(const CloudExtent &extent)
{
    PointShift s;
    bool far = false;
    for (int k = 0; k < 3; ++k) {
        if (extent.empty(k))
            return s; // no point with a position: nothing to keep near
        far = far || std::max(std::fabs(extent.lo[k]), std::fabs(extent.hi[k])) > POINT_SHIFT_BEYOND_M;
    }
    if (!far)
        return s;
    double *const axes[3] = {&s.x, &s.y, &s.z};
    for (int k = 0; k < 3; ++k) {
        // Halved before they are added: two ends near the largest double would overflow.
        const double middle = extent.lo[k] / 2 + extent.hi[k] / 2;
        // (+ 0.0: a middle just below zero rounds to -0, which is no shift either.)
        *axes[k] = std::round(middle / POINT_SHIFT_STEP_M) * POINT_SHIFT_STEP_M + 0.0;
    }
    return s;
}

PointShift point_shift_for(double x, double y, double z)
{
    CloudExtent at;
    at.add(0, x);
    at.add(1, y);
    at.add(2, z);
    return point_shift_for(at);
}

// ---- the groups of a cloud ----

namespace {

struct CellKey {
    int64_t c[3];
    bool operator==(const CellKey &o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

struct CellHash {
    size_t operator()(const CellKey &k) const
    {
        uint64_t h = uint64_t(k.c[0]) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.c[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(k.c[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h ^ (h >> 29));
    }
};

// The cells kept before they grow: a survey takes a handful, garbage spread wide as many as it
// has records. A few megabytes at most.
constexpr size_t kMaxCells = 32768;
// A cell's coordinate is kept within this: a value too large for any cell is in the outermost.
constexpr double kCellLimit = 1.0e18;

struct Cell {
    uint64_t count = 0;
    int group = -1;
};

} // namespace

struct CloudGroups::Cells {
    double size = POINT_SHIFT_STRAY_M;
    double inverse = 1.0 / POINT_SHIFT_STRAY_M;
    std::unordered_map<CellKey, Cell, CellHash> cells;
    uint64_t points = 0;
    // The last cell a point went to: a survey's points come in runs of the same cell.
    CellKey last{{0, 0, 0}};
    Cell *lastCell = nullptr;
    std::vector<bool> bulk; // by group

    CellKey key(const double v[3]) const
    {
        CellKey k;
        for (int a = 0; a < 3; ++a)
            k.c[a] = int64_t(std::floor(std::clamp(v[a] * inverse, -kCellLimit, kCellLimit)));
        return k;
    }

    // Cells twice as large: a cell's coordinate halves (rounding down, as floor does).
    void grow()
    {
        size *= 2.0;
        inverse *= 0.5;
        std::unordered_map<CellKey, Cell, CellHash> larger;
        larger.reserve(cells.size());
        for (const auto &c : cells) {
            CellKey k = c.first;
            for (int64_t &v : k.c)
                v = v >= 0 ? v / 2 : -((-v + 1) / 2);
            larger[k].count += c.second.count;
        }
        cells.swap(larger);
        lastCell = nullptr;
    }
};

CloudGroups::CloudGroups() : cells_(new Cells) {}

CloudGroups::~CloudGroups() = default;

void CloudGroups::add(const double v[3])
{
    Cells &c = *cells_;
    const CellKey k = c.key(v);
    ++c.points;
    if (c.lastCell != nullptr && k == c.last) {
        ++c.lastCell->count;
        return;
    }
    Cell &cell = c.cells[k];
    ++cell.count;
    c.last = k;
    c.lastCell = &cell;
    if (c.cells.size() > kMaxCells) {
        c.grow();
        while (c.cells.size() > kMaxCells / 2)
            c.grow();
    }
}

void CloudGroups::settle()
{
    Cells &c = *cells_;
    // Groups: cells that touch (on a side, an edge or a corner), found one group at a time.
    struct Group {
        uint64_t count = 0;
        int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
        int64_t hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    };
    std::vector<Group> groups;
    std::vector<std::pair<const CellKey, Cell> *> stack;
    for (auto &start : c.cells) {
        if (start.second.group >= 0)
            continue;
        const int id = int(groups.size());
        groups.emplace_back();
        Group &g = groups.back();
        start.second.group = id;
        stack.push_back(&start);
        while (!stack.empty()) {
            auto *at = stack.back();
            stack.pop_back();
            g.count += at->second.count;
            for (int a = 0; a < 3; ++a) {
                g.lo[a] = std::min(g.lo[a], at->first.c[a]);
                g.hi[a] = std::max(g.hi[a], at->first.c[a]);
            }
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const CellKey n{{at->first.c[0] + dx, at->first.c[1] + dy, at->first.c[2] + dz}};
                        const auto it = c.cells.find(n);
                        if (it != c.cells.end() && it->second.group < 0) {
                            it->second.group = id;
                            stack.push_back(&*it);
                        }
                    }
        }
    }
    c.bulk.assign(groups.size(), false);
    if (groups.empty())
        return;
    std::vector<int> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The largest first; among equals, the one nearest the origin's cells, so that the choice
    // does not depend on the order the cells were met in.
    std::stable_sort(order.begin(), order.end(), [&groups](int a, int b) {
        if (groups[size_t(a)].count != groups[size_t(b)].count)
            return groups[size_t(a)].count > groups[size_t(b)].count;
        for (int k = 0; k < 3; ++k)
            if (groups[size_t(a)].lo[k] != groups[size_t(b)].lo[k])
                return groups[size_t(a)].lo[k] < groups[size_t(b)].lo[k];
        return false;
    });
    Group bulk = groups[size_t(order[0])];
    c.bulk[size_t(order[0])] = true;
    const double share = POINT_SHIFT_JOIN_SHARE * double(c.points);
    for (size_t i = 1; i < order.size(); ++i) {
        const Group &g = groups[size_t(order[i])];
        if (double(g.count) < share)
            break;
        // The gap between the two, in whole cells: a lower bound of the distance between them.
        double gap = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double apart = std::max(double(g.lo[a]) - double(bulk.hi[a]), double(bulk.lo[a]) - double(g.hi[a]))
                                 - 1.0;
            gap = std::max(gap, apart * c.size);
        }
        if (gap > POINT_SHIFT_JOIN_M)
            continue;
        c.bulk[size_t(order[i])] = true;
        for (int a = 0; a < 3; ++a) {
            bulk.lo[a] = std::min(bulk.lo[a], g.lo[a]);
            bulk.hi[a] = std::max(bulk.hi[a], g.hi[a]);
        }
    }
}

bool CloudGroups::in_bulk(const double v[3]) const
{
    const Cells &c = *cells_;
    const auto it = c.cells.find(c.key(v));
    return it != c.cells.end() && it->second.group >= 0 && size_t(it->second.group) < c.bulk.size()
           && c.bulk[size_t(it->second.group)];
}

// ---- what points give back ----

PointValues::PointValues(const PointShift &shift) : file_(shift.file), shift_{shift.x, shift.y, shift.z}
{
    for (int k = 0; k < 3; ++k)
        decimals_[k] = file_ != nullptr ? file_->axis[k].decimals : shift.isZero() ? -1 : 3;
    if (file_ != nullptr)
        codec_.reset(new FileValueCodec(*file_, shift_));
    for (int k = 0; k < 3 && file_ != nullptr; ++k) {
        const FileAxis &a = file_->axis[k];
        if (!a.decimal)
            continue;
        // Both brought to the value's digits once: a value is then one product and a sum.
        scale_[k] = a.scaleUnits;
        for (int i = a.scaleDecimals; i < a.decimals; ++i)
            scale_[k] *= 10;
        offset_[k] = a.offsetUnits;
        for (int i = a.offsetDecimals; i < a.decimals; ++i)
            offset_[k] *= 10;
    }
}

bool PointValues::records(const UserPointData &p, int64_t out[3]) const
{
    if (file_ == nullptr || file_->kind != FilePoints::Kind::Las)
        return false;
    int decimals[3];
    return codec_->get(p, file_->held, out, decimals);
}

DecimalValue PointValues::las_value(int k, int64_t record) const
{
    const FileAxis &a = file_->axis[k];
    DecimalValue v;
    if (a.decimal) {
        v.decimals = a.decimals;
        v.units = __int128(record) * scale_[k] + offset_[k];
        return v;
    }
    // A grid of more digits than 128 bits count: the value in double, to its digits.
    if (!decimal_of_double(double(record) * a.scale + a.offset, std::min(a.decimals, FILE_VALUE_MAX_DECIMALS), &v))
        v = DecimalValue();
    return v;
}

bool PointValues::values(const UserPointData &p, DecimalValue out[3]) const
{
    if (file_ == nullptr)
        return false;
    int64_t units[3];
    int decimals[3];
    uint8_t minusZero = 0;
    if (!codec_->get(p, file_->held, units, decimals, &minusZero))
        return false;
    for (int k = 0; k < 3; ++k) {
        if (file_->kind == FilePoints::Kind::Las) {
            out[k] = las_value(k, units[k]);
        } else {
            out[k].units = units[k];
            out[k].decimals = decimals[k];
            out[k].minus = (minusZero >> k & 1) != 0;
        }
    }
    return true;
}

char *PointValues::text(char *out, const UserPointData &p, int k) const
{
    DecimalValue v[3];
    if (values(p, v))
        return format_decimal(out, v[k], decimals_[k]);
    const float f[3] = {p.x, p.y, p.z};
    if (decimals_[k] < 0)
        return format_g6(out, f[k]);
    return format_fixed(out, double(f[k]) + shift_[k], decimals_[k]);
}

char *PointValues::texts(char *out, const UserPointData &p, char separator, int digits) const
{
    DecimalValue v[3];
    const bool exact = values(p, v);
    const float f[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        if (exact)
            out = digits > 0 ? format_decimal_digits(out, v[k], decimals_[k], digits)
                             : format_decimal(out, v[k], decimals_[k]);
        else if (decimals_[k] < 0)
            out = format_g6(out, f[k]);
        else
            out = format_fixed(out, double(f[k]) + shift_[k], decimals_[k]);
        *out++ = separator;
    }
    return out;
}

double PointValues::position(const UserPointData &p, int k) const
{
    DecimalValue v[3];
    if (values(p, v))
        return decimal_to_double(v[k]);
    const float f[3] = {p.x, p.y, p.z};
    return double(f[k]) + shift_[k];
}

void register_point_shift_meta_type()
{
    qRegisterMetaType<PointShift>("PointShift");
}
