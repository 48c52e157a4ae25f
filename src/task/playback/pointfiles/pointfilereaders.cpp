#include "pointfilereaders.h"

#include "filechunks.h"
#include "lasreader.h"
#include "pcdreader.h"
#include "tracelog.h"
#include "userpointdata.h"
#include "viewrange.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Damage is the worker's to say only for a request still wanted.
void say_damage(const PlaybackSink &sink, const PointFileSay &say, const QString &text)
{
    if (!sink.stopped())
        say(MSG_WARM, text);
}

// Points left out of a file that was read: how many and why, once a file. A shift brings every
// point of a cloud into the view; what is left out lies absurdly far from the rest (a record of
// garbage), or has no finite position at all.
void say_left_out(const PlaybackSink &sink, const PointFileSay &say, size_t not_finite, size_t beyond, size_t points)
{
    if (sink.stopped())
        return;
    if (beyond > 0)
        say(MSG_LOG,
            QCoreApplication::translate("PointFileReader", "%1 of the file's %2 points lie more than %3 km from the "
                                                           "middle of its cloud, farther than the view can place: "
                                                           "they are not shown")
                .arg(qulonglong(beyond))
                .arg(qulonglong(points))
                .arg(QString::number(double(FILE_COORD_LIMIT_M) / 1000.0, 'f', 0)));
    if (not_finite > 0)
        say(MSG_LOG,
            QCoreApplication::translate("PointFileReader", "%1 of the file's %2 points have no finite position "
                                                           "(the LAS header's scale or offset makes them infinite "
                                                           "or not a number): they are not shown")
                .arg(qulonglong(not_finite))
                .arg(qulonglong(points)));
}

// Until the file's shift is known, a point's x, y and z hold its record's scaled integers bit
// for bit: the file is read once, and its points take no memory beyond the frame's own.
inline void stash_record(UserPointData &p, const LasPoint &r)
{
    uint8_t *b = reinterpret_cast<uint8_t *>(&p);
    std::memcpy(b, &r.X, 4);
    std::memcpy(b + 4, &r.Y, 4);
    std::memcpy(b + 8, &r.Z, 4);
}

inline int32_t stashed(const UserPointData &p, int k)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&p) + 4 * k, 4);
    return v;
}

// Extended records (LAS 1.4, after the point data) that hold the coordinate reference: WKT is
// often kept there. A record that would not fit a snapshot's header is left, as are records of
// a damaged file.
void read_extended_crs(const FileChunks &in, const LasHeader &h, std::vector<LasRecord> &crs)
{
    constexpr uint64_t kLargest = 65535; // what a record in a header can hold
    uint64_t at = h.evlr_start;
    for (uint32_t k = 0; k < h.evlr_count && at > 0 && at < in.size(); ++k) {
        uint8_t head[LasReader::kExtendedHeader];
        LasRecord r;
        uint64_t length = 0;
        if (!LasReader::extended_record_header(head, in.read_at(head, sizeof head, at), &r, &length))
            return;
        const uint64_t data = at + LasReader::kExtendedHeader;
        if (length > in.size() - std::min(in.size(), data))
            return;
        if (LasReader::is_crs_record(r) && length <= kLargest) {
            r.data.resize(size_t(length));
            if (in.read_at(r.data.data(), r.data.size(), data) != r.data.size())
                return;
            crs.push_back(std::move(r));
        }
        at = data + length;
    }
}

} // namespace

QString point_file_reason(const std::string &reason)
{
    return QCoreApplication::translate("PointFileReader", reason.c_str());
}

namespace {

// The header and its variable-length records, read into `las` from the file's head. False, with
// the reason in the message log, for a file that is no LAS file the reader takes.
bool open_las_header(const char *path, FileChunks &in, const PointFileSay &say, std::vector<uint8_t> &head,
                     LasReader &las)
{
    if (!in.open(path) || in.size() >= POINT_FILE_MAX_BYTES) {
        QV_TRACE() << "can not open las file: " << path;
        in.close();
        return false;
    }
    const uint64_t size = in.size();
    // The header, then all of it up to the point data (its variable-length records).
    head.resize(size_t(std::min<uint64_t>(size, 375)));
    head.resize(in.read_at(head.data(), head.size(), 0));
    const uint64_t wanted = std::min<uint64_t>(LasReader::head_bytes(head.data(), head.size()), size);
    if (wanted > head.size()) {
        head.resize(size_t(wanted));
        head.resize(in.read_at(head.data(), head.size(), 0));
    }
    if (las.open(head.data(), head.size(), size))
        return true;
    in.close();
    QV_TRACE() << "can not open las file: " << path << "-" << QString::fromStdString(las.error_text());
    // Said in the message log as well: a LAZ file or a broken header would otherwise leave the
    // user with a cache that never fills and no reason why.
    say(MSG_ERROR, QCoreApplication::translate("PointFileReader", "can not open las file: %1")
                       .arg(point_file_reason(las.error_text())));
    return false;
}

// The grid every axis's values lie on, and whether the points can carry them (a scale of 0, or
// a scale or offset that is no number, makes no grid).
std::shared_ptr<FilePoints> las_grid_of(const LasHeader &h, bool *grid)
{
    auto file = std::make_shared<FilePoints>();
    file->kind = FilePoints::Kind::Las;
    *grid = true;
    for (int k = 0; k < 3; ++k) {
        file->axis[k] = FilePoints::las_axis(h.scale[k], h.offset[k]);
        *grid = *grid && FilePoints::las_grid(h.scale[k], h.offset[k]);
    }
    return file;
}

// The records read into the sink's frame, a batch at a time.
struct LasRecords {
    size_t first = 0;  // points the sink's frame held before this file's
    uint64_t read = 0; // records read
    size_t kept = 0;   // records kept as integers (below)
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    int32_t hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
};

// Each record is put as it will stay where the file turns out to need no shift (every sensor's,
// any file near the origin): its floats and its integers' last bits beside them. A batch whose
// records lie too far from their grid for that, or any record of a header whose scale or offset
// is no number, is kept as its integers until the shift is known.
LasRecords read_las_records(FileChunks &in, const LasHeader &h, uint64_t available, bool grid,
                            const FileValueCodec &atOrigin, PlaybackSink &sink)
{
    LasRecords r;
    sink.reserve(size_t(available));
    r.first = sink.pending();
    uint64_t skip = h.point_offset; // the header and its records, read already
    size_t done = 0;
    LasPoint p;
    while (r.read < available && !sink.stopped()) {
        if (!in.next(done))
            break;
        done = size_t(std::min<uint64_t>(skip, in.length()));
        skip -= done;
        const size_t n = size_t(std::min<uint64_t>((in.length() - done) / h.record_length, available - r.read));
        UserPointData *out = sink.grow(n);
        const uint8_t *record = in.data() + done;
        // The batch's records as integers first, and their extent: where the extent lies near
        // the grid beside no shift (one check a batch), every record of it is put as it will stay.
        int32_t blo[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
        int32_t bhi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        for (size_t j = 0; j < n; ++j, record += h.record_length) {
            LasReader::decode_point(record, &p);
            stash_record(out[j], p);
            out[j].intensity = p.intensity;
            const int32_t xyz[3] = {p.X, p.Y, p.Z};
            for (int k = 0; k < 3; ++k) {
                blo[k] = std::min(blo[k], xyz[k]);
                bhi[k] = std::max(bhi[k], xyz[k]);
            }
        }
        const int64_t blo64[3] = {blo[0], blo[1], blo[2]}, bhi64[3] = {bhi[0], bhi[1], bhi[2]};
        if (grid && n > 0 && atOrigin.las_near(blo64, bhi64)) {
            for (size_t j = 0; j < n; ++j) {
                const int64_t xyz[3] = {stashed(out[j], 0), stashed(out[j], 1), stashed(out[j], 2)};
                atOrigin.put_record_near(out[j], xyz);
            }
        } else {
            r.kept += n;
        }
        for (int k = 0; k < 3; ++k) {
            r.lo[k] = std::min(r.lo[k], blo[k]);
            r.hi[k] = std::max(r.hi[k], bhi[k]);
        }
        r.read += n;
        done += n * h.record_length;
        if (in.last())
            break;
    }
    return r;
}

// The coordinate reference goes with the points: a snapshot of them says where on Earth they lie
// as the file did. A reference in WKT is what LAS 1.4 and its encoding bit are for, whatever
// version the file that carried it claims: a snapshot carrying it is written so.
void read_las_crs(const LasReader &las, const FileChunks &in, FilePoints &file)
{
    for (const LasRecord &r : las.records())
        if (LasReader::is_crs_record(r))
            file.crs.push_back(r);
    read_extended_crs(in, las.header(), file.crs);
    file.crsWkt = std::any_of(file.crs.begin(), file.crs.end(), LasReader::is_wkt_record);
}

// Where the cloud lies decides the shift: zero near the origin, where every point comes out as it
// always did. Then each point is put relative to it, in double until the point is a float,
// carrying its record's integers beside it. Points no view can place even then are rare: counted
// here, and only then taken out in a pass of their own; the message log says how many.
void finish_las_points(const LasHeader &h, const LasRecords &r, bool grid, const FileValueCodec &atOrigin,
                       FilePoints &file, PlaybackSink &sink, const PointFileSay &say, PointShift &shift)
{
    const size_t n = sink.pending() - r.first;
    UserPointData *points = sink.pending_points() + r.first;
    // A record's integers, as put or as kept.
    const std::vector<HeldValues> none;
    const auto record_of = [&atOrigin, &none](const UserPointData &pt, int64_t xyz[3]) {
        int decimals[3];
        if (carries_file_values(pt) && atOrigin.get(pt, none, xyz, decimals))
            return;
        for (int k = 0; k < 3; ++k)
            xyz[k] = stashed(pt, k);
    };
    // The coordinates run straight from the lowest integer to the highest: the cloud's extent is
    // that of its two ends.
    CloudExtent full;
    for (int k = 0; k < 3 && n > 0; ++k)
        for (const int32_t v : {r.lo[k], r.hi[k]})
            full.add(k, double(v) * h.scale[k] + h.offset[k]);
    const auto at = [points, &h, &record_of](size_t j, int k) {
        int64_t xyz[3];
        record_of(points[j], xyz);
        return double(xyz[k]) * h.scale[k] + h.offset[k];
    };
    shift = point_shift_for(cloud_extent(n, at, full));

    const double s[3] = {shift.x, shift.y, shift.z};
    const FileValueCodec codec(file, s);
    const double base[3] = {h.offset[0] - shift.x, h.offset[1] - shift.y, h.offset[2] - shift.z};
    const bool originShift = shift.isZero();
    size_t notFinite = 0;
    // Records put beside no shift lie where a view places them when the whole cloud does.
    bool beyond = false;
    for (int k = 0; k < 3 && originShift && n > 0; ++k)
        beyond = beyond
                 || !(std::fabs(full.lo[k]) <= FILE_COORD_LIMIT_M && std::fabs(full.hi[k]) <= FILE_COORD_LIMIT_M);
    size_t unfit = beyond ? 1 : 0;
    // Every record of a file whose floats lie near its values keeps them in its point: known
    // from the records' extent, once, rather than point by point.
    const int64_t first64[3] = {r.lo[0], r.lo[1], r.lo[2]}, last64[3] = {r.hi[0], r.hi[1], r.hi[2]};
    const bool near = grid && n > 0 && codec.las_near(first64, last64);
    // Beside no shift the records put as they will stay are done: such a file is read once.
    for (size_t j = 0; j < n && (!originShift || r.kept > 0); ++j) {
        UserPointData &pt = points[j];
        if (originShift && carries_file_values(pt))
            continue;
        int64_t record[3];
        record_of(pt, record);
        if (near) {
            codec.put_record_near(pt, record);
        } else if (grid) {
            codec.put_record(pt, record, file.held);
        } else {
            // A header whose scale or offset is no number gives the records no values to carry.
            pt.x = float(double(record[0]) * h.scale[0] + base[0]);
            pt.y = float(double(record[1]) * h.scale[1] + base[1]);
            pt.z = float(double(record[2]) * h.scale[2] + base[2]);
        }
        const float f[3] = {pt.x, pt.y, pt.z};
        if (!coordinate_ok(f[0], FILE_COORD_LIMIT_M) || !coordinate_ok(f[1], FILE_COORD_LIMIT_M)
            || !coordinate_ok(f[2], FILE_COORD_LIMIT_M)) {
            ++unfit;
            // Only a header whose scale or offset is no finite number (or is beyond any) gives
            // such points.
            notFinite += std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]) ? 0 : 1;
        }
    }
    const size_t shown = unfit > 0 ? keep_points_in_view(points, n, FILE_COORD_LIMIT_M) : n;
    sink.shrink(n - shown);
    say_left_out(sink, say, notFinite, n - shown - notFinite, n);
}

} // namespace

// The header, then the records a batch at a time, the coordinate reference, and the points
// finished once all of them are in.
bool read_las_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say, PointShift &shift)
{
    std::vector<uint8_t> head;
    LasReader las;
    if (!open_las_header(path, in, say, head, las))
        return false;
    const LasHeader &h = las.header();
    QV_TRACE() << "point num:" << h.point_count;
    QV_TRACE() << "geometry X: [minx:" << h.min[0] << ", maxx:" << h.max[0] << "]";
    const uint64_t available = las.available_points();
    if (available < h.point_count)
        QV_TRACE() << "the file holds" << available << "points only";

    bool grid = false;
    const std::shared_ptr<FilePoints> file = las_grid_of(h, &grid);
    const double origin[3] = {0.0, 0.0, 0.0};
    const FileValueCodec atOrigin(*file, origin);
    const LasRecords records = read_las_records(in, h, available, grid, atOrigin, sink);
    read_las_crs(las, in, *file);
    in.close();

    finish_las_points(h, records, grid, atOrigin, *file, sink, say, shift);
    if (grid)
        shift.file = file;

    // A file that has shrunk, or cannot be read on: what came is played.
    const uint64_t read = std::min(available, records.read);
    if (read < h.point_count)
        say_damage(sink, say,
                   QCoreApplication::translate("PointFileReader",
                                               "The LAS file holds fewer points than its header says: "
                                               "%1 of %2 points read")
                       .arg(qulonglong(read))
                       .arg(qulonglong(h.point_count)));
    return true;
}

// Each line parsed as it comes; the points are finished once all of them are in.
bool read_pcd_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say, PointShift &shift)
{
    if (!in.open(path)) {
        QV_TRACE() << "can not open pcd file:" << path;
        return false;
    }
    // A broken file can hold millions of bad lines: trace the first ones and count the rest.
    constexpr size_t kTracedLines = 20;
    PcdReader pcd;
    pcd.on_bad_line = [&pcd](const std::string &line) {
        if (pcd.bad_lines() <= kTracedLines)
            QV_TRACE() << "data format error: " << QString::fromStdString(line);
    };
    // The numbers are floats as another program wrote them: those no view can place go.
    pcd.begin(sink, FILE_COORD_LIMIT_M, in.size());
    size_t done = 0;
    while (!pcd.done() && !sink.stopped()) {
        if (!in.next(done)) {
            QV_TRACE() << "pcd file cannot be read on:" << path; // what was read is played
            break;
        }
        const bool last = in.last();
        done = pcd.feed(reinterpret_cast<const char *>(in.data()), in.length(), last);
        if (last)
            break;
    }
    in.close();
    if (!pcd.finish()) {
        QV_TRACE() << path << QString::fromStdString(pcd.error_text());
        say(MSG_ERROR, QCoreApplication::translate("PointFileReader", "can not open pcd file: %1")
                           .arg(point_file_reason(pcd.error_text())));
        return false;
    }
    if (pcd.bad_lines() > kTracedLines)
        QV_TRACE() << "data format error in" << pcd.bad_lines() << "lines";
    // Rows without a position ("nan nan nan", as PCL writes the invalid points of a cloud that
    // is not dense) are points of the file all the same: told, but no damage.
    if (pcd.no_position() > 0 && !sink.stopped())
        say(MSG_LOG,
            QCoreApplication::translate("PointFileReader", "The PCD file holds %1 points without a position (nan): "
                                                           "they are not shown")
                .arg(qulonglong(pcd.no_position())));
    say_left_out(sink, say, 0, pcd.left_out(), pcd.rows() - pcd.no_position());
    if (pcd.rows() < pcd.points_promised())
        say_damage(sink, say,
                   QCoreApplication::translate("PointFileReader",
                                               "The PCD file holds fewer points than its header says: "
                                               "%1 of %2 points read")
                       .arg(qulonglong(pcd.rows()))
                       .arg(qulonglong(pcd.points_promised())));
    shift = pcd.shift();
    return true;
}
