#pragma once
// Shared by the playback tests: a recorder of everything a PlaybackProc emits, and files.

#include "capturefiles.h"
#include "filevalues.h"
#include "framecache.h"
#include "lasreader.h"
#include "playbackproc.h"
#include "pointshift.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <string>
#include <vector>

struct CachedFrame {
    PointFrame points;
    float progress = 0;
};

struct Posted {
    int type = 0;
    QByteArray text;
};

// Records the worker's signals in order. Direct connections: the worker runs in the test's
// thread unless a test moves it.
class PlaybackRecorder {
public:
    PlaybackRecorder() = default;
    explicit PlaybackRecorder(PlaybackProc &proc, QObject *context = nullptr);
    ~PlaybackRecorder();
    // Records `proc` from now on; the connections go with `context` (or with the recorder).
    void attach(PlaybackProc &proc, QObject *context = nullptr);

    std::vector<CachedFrame> frames;
    std::vector<Posted> messages;
    std::vector<std::string> order; // "F" per frame, "M<type>" per message, "finished"
    int finished = 0;

    std::vector<QByteArray> texts(int type) const;
    // The end report's two messages, or empty texts when they did not come.
    QByteArray lidar_type_report() const;
    QByteArray cache_end_report() const;
    // Frames at 100 (there must be exactly one per parser run).
    int final_frames() const;
    void clear();

private:
    QObject holder_;
};

// Runs one request as the main window does: recv_playback queued to a worker that lives on a
// playback thread of its own, what the worker emits recorded into `rec` on this thread, its
// frames decoded into `cache` when one is given (the signals then carry empty frames). True
// when finished came within `wait_ms`; the worker and its thread are gone on return.
bool run_on_playback_thread(PlaybackRecorder &rec, const std::string &path, int log_type, int lidar_type, int wait_ms,
                            FrameCache *cache = nullptr);

// Plays `path` through a frame cache as the playback session does and checks it against `plain`,
// the same file played without one: the same signals at the same progress, the same messages,
// and the cache holding, in order, the frames that have points.
void expect_same_through_the_cache(const std::string &path, int log_type, int lidar_type,
                                   const PlaybackRecorder &plain);

// The data lines of an ASCII PCD file (after its "DATA ascii" line).
std::vector<std::string> pcd_data_lines(const std::string &path);

// A point file opened as playback opens it: its one frame, its shift, what it logged.
struct OpenedPointFile {
    PointFrame points;
    PointShift shift;
    std::vector<QByteArray> logged;
};
OpenedPointFile open_point_file(const std::string &path, bool las);
// The three coordinates of point p as the point table shows them.
std::string shown_values(const PointValues &values, const UserPointData &p);
// A LAS file as written: its header, its records' integers, its variable-length records.
struct WrittenLas {
    LasHeader header;
    std::vector<LasPoint> points;
    std::vector<LasRecord> records;
};
WrittenLas read_written_las(const std::string &path);

// Path of a file in the project's test data.
std::string data_path(const std::string &relative);

// Writes `bytes` to a fresh file `name` in a private folder; returns its path.
std::string temp_file(const std::string &name, const Bytes &bytes);

// Pads a packet file with records or bytes that no parser takes, up to `size` bytes, so it
// passes the playback size floor.
Bytes pad_to(Bytes bytes, size_t size, uint8_t filler = 0xEE);

std::string end_text(size_t packets, int frames);

QList<QByteArray> to_list(const std::vector<Bytes> &packets);

// A Raxo scan: packets with indices first.., `per_frame` packets per frame (flag 2 on the
// last of each), `points` points each, derived from the packet number.
std::vector<Bytes> raxo_packets(int count, int per_frame, int points, uint16_t first_index = 1);
// Point j of packet k of raxo_packets() as the parser must build it.
UserPointData expected_raxo_point(int k, int j);
// Every field of the two points equal.
void expect_same_point(const UserPointData &a, const UserPointData &b);

// ---- captures of other traffic ----

// Ethernet captures a site engineer may pick by mistake, none holding a sensor's packet: an
// office network's address requests, 12 ARP frames among 42 DHCP requests and replies (54
// packets, 42 of them IPv4); and a router's 19 OSPF hellos and link-state updates (IPv4, not
// UDP). Each is larger than the playback floor of 4096 bytes.
Bytes arp_and_dhcp_capture();
Bytes ospf_capture();

// ---- survey files in map coordinates ----

using Point3 = std::array<double, 3>;

// A LAS 1.2 file of point format 1 (28-byte records), as survey tools write them: the points'
// scaled integers, the header's scale, offset and bounding box.
struct SurveyLas {
    double scale[3];
    double offset[3];
    std::vector<std::array<int32_t, 3>> records;
    // LAS 1.4 (a 375-byte header) where set, its global encoding, and the records it carries:
    // in the header's variable-length records, and after the points (1.4 only).
    int version_minor = 2;
    uint16_t global_encoding = 0;
    std::vector<LasRecord> vlrs;
    std::vector<LasRecord> evlrs;

    // The coordinate of record i, in double.
    Point3 coordinate(size_t i) const
    {
        return {records[i][0] * scale[0] + offset[0], records[i][1] * scale[1] + offset[1],
                records[i][2] * scale[2] + offset[2]};
    }
    Bytes bytes() const;
};

// A LAS file of no record yet on `scale` against `offset`.
SurveyLas empty_las(Point3 scale, Point3 offset);

// ---- the smallest point files ----

// A point as a small LAS file holds it: X, Y, Z in centimetres (the file's scale 0.01, offset
// 0) and the intensity.
struct SmallLasPoint {
    int32_t X, Y, Z;
    uint16_t intensity;
};

// A LAS 1.2 file of point format 0 (20-byte records, the shortest) holding `points` behind `vlrs`
// variable-length records of `vlr_bytes` bytes each, its header counting them all: one point and
// no record is 247 bytes. The last record's user id is `last_vlr_user` when given ("laszip
// encoded" marks a LAZ file).
Bytes small_las(const std::vector<SmallLasPoint> &points, int vlrs = 0, size_t vlr_bytes = 0,
                const char *last_vlr_user = nullptr);

// `n` points around `centre` (x, y), `spread` metres each way, `up` from and to in z, quantized
// to `scale` against `offset`.
SurveyLas survey_las(Point3 centre, double spread, std::array<double, 2> up, double scale, Point3 offset, int n = 3000);
