#include "pointfilereaders.h"

#include "filechunks.h"
#include "lasreader.h"
#include "pcdreader.h"
#include "playbackproc.h"
#include "tracelog.h"
#include "userpointdata.h"
#include "viewrange.h"

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Damage is the worker's to say only for a request still wanted.
void say_damage(const PlaybackSink &sink, const PointFileSay &say, const QString &text)
{
    if (!sink.stopped())
        say(MSG_WARM, text);
}

} // namespace

QString point_file_reason(const std::string &reason)
{
    return QCoreApplication::translate("PointFileReader", reason.c_str());
}

// The points are read a batch of records at a time.
bool read_las_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say,
                     PointShift &shift)
{
    if (!in.open(path) || in.size() >= uint64_t(PlaybackProc::kMaxBytes)) {
        QV_TRACE() << "can not open las file: " << path;
        in.close();
        return false;
    }
    const uint64_t size = in.size();
    // The header, then all of it up to the point data (its variable-length records).
    std::vector<uint8_t> head(std::min<uint64_t>(size, 375));
    head.resize(in.read_at(head.data(), head.size(), 0));
    const uint64_t wanted = std::min<uint64_t>(LasReader::head_bytes(head.data(), head.size()), size);
    if (wanted > head.size()) {
        head.resize(size_t(wanted));
        head.resize(in.read_at(head.data(), head.size(), 0));
    }
    LasReader las;
    if (!las.open(head.data(), head.size(), size)) {
        in.close();
        QV_TRACE() << "can not open las file: " << path << "-"
                     << QString::fromStdString(las.error_text());
        // Said in the message log as well: a LAZ file or a broken header would otherwise
        // leave the user with a cache that never fills and no reason why.
        say(MSG_ERROR, PlaybackProc::tr("can not open las file: %1").arg(point_file_reason(las.error_text())));
        return false;
    }
    const LasHeader &h = las.header();
    QV_TRACE() << "point num:" << h.point_count;
    QV_TRACE() << "geometry X: [minx:" << h.min[0] << ", maxx:" << h.max[0] << "]";
    uint64_t available = las.available_points();
    if (available < h.point_count)
        QV_TRACE() << "the file holds" << available << "points only";
    // The coordinates are scaled integers as another program wrote them: those no view can
    // place go first.
    sink.reserve(size_t(available));
    uint64_t i = 0;
    bool readable = true;
    uint64_t skip = h.point_offset; // the header and its records, read already
    size_t done = 0;
    LasPoint p;
    // The file's first point decides its shift (pointshift.h): zero near the origin, where
    // every point comes out as it always did.
    shift = PointShift();
    shift.decimals = std::max({decimals_of_scale(h.scale[0]), decimals_of_scale(h.scale[1]),
                               decimals_of_scale(h.scale[2])});
    bool shiftDecided = false;
    while (readable && i < available && !sink.stopped()) {
        if (!in.next(done)) {
            readable = false;
            break;
        }
        done = size_t(std::min<uint64_t>(skip, in.length()));
        skip -= done;
        const size_t n = size_t(std::min<uint64_t>((in.length() - done) / h.record_length, available - i));
        UserPointData *out = sink.grow(n);
        const uint8_t *record = in.data() + done;
        if (!shiftDecided && n > 0) {
            LasReader::decode_point(record, &p);
            shift = point_shift_for(double(p.X) * h.scale[0] + h.offset[0], double(p.Y) * h.scale[1] + h.offset[1],
                                    double(p.Z) * h.scale[2] + h.offset[2], shift.decimals);
            shiftDecided = true;
        }
        // Relative to the shift, in double until the point is a float.
        const double base[3] = {h.offset[0] - shift.x, h.offset[1] - shift.y, h.offset[2] - shift.z};
        for (size_t j = 0; j < n; ++j, record += h.record_length) {
            LasReader::decode_point(record, &p);
            UserPointData &pt = out[j];
            pt.x = float(double(p.X) * h.scale[0] + base[0]);
            pt.y = float(double(p.Y) * h.scale[1] + base[1]);
            pt.z = float(double(p.Z) * h.scale[2] + base[2]);
            pt.intensity = p.intensity;
        }
        sink.shrink(n - keep_points_in_view(out, n, FILE_COORD_LIMIT_M));
        i += n;
        done += n * h.record_length;
        if (in.last())
            break;
    }
    in.close();
    // A file that has shrunk, or cannot be read on: what came is played.
    available = std::min(available, i);
    if (available < h.point_count)
        say_damage(sink, say,
                   PlaybackProc::tr("The LAS file holds fewer points than its header says: %1 of %2 "
                                    "points read")
                       .arg(qulonglong(available))
                       .arg(qulonglong(h.point_count)));
    return true;
}

// Each line parsed as it comes.
bool read_pcd_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say,
                     PointShift &shift)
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
    // The numbers are floats as another program wrote them: those no view can place go first.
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
        say(MSG_ERROR,
            PlaybackProc::tr("can not open pcd file: %1").arg(point_file_reason(pcd.error_text())));
        return false;
    }
    if (pcd.bad_lines() > kTracedLines)
        QV_TRACE() << "data format error in" << pcd.bad_lines() << "lines";
    // Rows without a position ("nan nan nan", as PCL writes the invalid points of a cloud that
    // is not dense) are points of the file all the same: told, but no damage.
    if (pcd.no_position() > 0 && !sink.stopped())
        say(MSG_LOG, PlaybackProc::tr("The PCD file holds %1 points without a position (nan): they "
                                      "are not shown")
                         .arg(qulonglong(pcd.no_position())));
    if (pcd.rows() < pcd.points_promised())
        say_damage(sink, say,
                   PlaybackProc::tr("The PCD file holds fewer points than its header says: %1 of %2 "
                                    "points read")
                       .arg(qulonglong(pcd.rows()))
                       .arg(qulonglong(pcd.points_promised())));
    shift = pcd.shift();
    return true;
}
