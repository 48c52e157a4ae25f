#include "pointfileprobe.h"

#include "dirhelpers.h"
#include "lasreader.h"
#include "pcdreader.h"
#include "playbacksink.h"
#include "pointfilereaders.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <unistd.h>
#include <vector>

namespace {

// A file the reader opens whose header promises no point, or whose rows hold none, plays as
// nothing: it is refused as the readers refuse a file they cannot read, with this reason.
const char kNoPoint[] = QT_TRANSLATE_NOOP("PointFileReader", "the file holds no point");

QString las_refusal(const std::string &reason)
{
    return QCoreApplication::translate("PointFileReader", "can not open las file: %1").arg(point_file_reason(reason));
}

QString pcd_refusal(const std::string &reason)
{
    return QCoreApplication::translate("PointFileReader", "can not open pcd file: %1").arg(point_file_reason(reason));
}

// The first `size` bytes of a regular file (fewer when it is shorter), and its size. False when
// it cannot be opened: the worker says so when it tries.
bool read_head(const char *path, size_t size, std::vector<uint8_t> &head, uint64_t &file_size)
{
    const int fd = open_regular_file(path, &file_size);
    if (fd < 0)
        return false;
    head.resize(size_t(std::min<uint64_t>(size, file_size)));
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t r = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (r <= 0)
            break;
        got += size_t(r);
    }
    ::close(fd);
    head.resize(got);
    return true;
}

// The reader's rows go nowhere: the probe only needs to know that one was read. It takes no
// room ahead for the POINTS count, which the reader would reserve for the whole file.
class Discard : public PlaybackSink {
public:
    void reserve(size_t) override {}
};

} // namespace

QString probe_las_head(const unsigned char *head, size_t size, unsigned long long file_size)
{
    LasReader las;
    if (!las.open(head, size, file_size))
        return las_refusal(las.error_text());
    // The header's count cut to the whole records the file holds: none is nothing to play.
    if (las.available_points() == 0)
        return las_refusal(kNoPoint);
    return QString();
}

QString probe_las_file(const char *path)
{
    // The public header first (375 bytes hold every version's), then up to its point data: the
    // records there tell a LAZ file.
    constexpr size_t kHeader = 375;
    std::vector<uint8_t> head;
    uint64_t file_size = 0;
    if (!read_head(path, kHeader, head, file_size))
        return QString();
    const uint64_t wanted = std::min<uint64_t>(LasReader::head_bytes(head.data(), head.size()), file_size);
    if (wanted > head.size()
        && !read_head(path, size_t(std::min<uint64_t>(wanted, POINT_FILE_PROBE_BYTES)), head, file_size))
        return QString();
    return probe_las_head(head.data(), head.size(), file_size);
}

namespace {

enum class Verdict { Plays, Refused, Unsettled };

// What the head of a PCD file settles: refused (with `why`), played, or left to the reader (a
// header, or blank and broken lines, that run on past the head).
Verdict probe_pcd(const char *head, size_t size, unsigned long long file_size, QString *why)
{
    Discard rows; // outlives the reader, which gives its unused room back to it at the end
    PcdReader pcd;
    pcd.begin(rows, 0.0f, file_size);
    const bool whole = size >= file_size;
    // A part at a time, so that a file's first point is found without parsing the whole head;
    // a line longer than the part is given a part twice as long.
    size_t at = 0;
    size_t part = 16384;
    bool seen_all = false;
    while (!pcd.done()) {
        const size_t n = std::min(part, size - at);
        const bool last = whole && at + n == size;
        const size_t used = pcd.feed(head + at, n, last);
        at += used;
        if (last) {
            seen_all = true;
            break;
        }
        if (pcd.points_promised() > 0 && pcd.rows() > 0)
            break;
        if (used == 0) {
            if (at + n >= size)
                break; // the head ends inside a line: the reader goes on from there
            part *= 2;
        }
    }
    if (pcd.error() != PcdReader::Error::None) {
        *why = pcd_refusal(pcd.error_text());
        return Verdict::Refused;
    }
    if (pcd.points_promised() == 0) {
        if (!seen_all)
            return Verdict::Unsettled;
        pcd.finish(); // the file ended before its DATA line
        *why = pcd_refusal(pcd.error_text());
        return Verdict::Refused;
    }
    if (pcd.rows() > 0)
        return Verdict::Plays;
    if (!seen_all)
        return Verdict::Unsettled;
    *why = pcd_refusal(kNoPoint);
    return Verdict::Refused;
}

} // namespace

QString probe_pcd_head(const char *head, size_t size, unsigned long long file_size)
{
    QString why;
    probe_pcd(head, size, file_size, &why);
    return why;
}

QString probe_pcd_file(const char *path)
{
    // A header and its first point lie in the first few kilobytes of every file but a few: those
    // are given the longer head.
    QString why;
    for (const size_t bytes : {size_t(65536), POINT_FILE_PROBE_BYTES}) {
        std::vector<uint8_t> head;
        uint64_t file_size = 0;
        if (!read_head(path, bytes, head, file_size))
            return QString();
        const Verdict v = probe_pcd(reinterpret_cast<const char *>(head.data()), head.size(), file_size, &why);
        if (v != Verdict::Unsettled || head.size() >= file_size)
            break;
    }
    return why;
}
