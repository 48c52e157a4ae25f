#pragma once
// The playback worker: turns one recorded or imported file per request into frames for the
// main window. It lives on the window's playback thread; the file classification and the LAS
// and PCD writers are called directly from the GUI thread and touch no member.

#include "filechunks.h"
#include "packetfile.h"
#include "playbackformats.h"
#include "playbacksink.h"
#include "pointfilereaders.h"
#include "pointshift.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FrameCache;
struct LpPlaneBuffer;

class PlaybackProc : public QObject {
    Q_OBJECT
public:
    // Log types: what DetectLogType finds and which reader recv_playback runs (the kinds of
    // playbackformats.h, whose rows say how each is named).
    enum LogType : int {
        LOG_NONE = playback_kind::kNone,     // the file cannot be opened, or is refused
        LOG_DUMP = playback_kind::kDump,     // starts with "LHLOGH"
        LOG_PCAP = playback_kind::kPcap,     // suffix "pcap"
        LOG_PCAPNG = playback_kind::kPcapng, // suffix "pcapng"
        LOG_LAS = playback_kind::kLas,       // suffix "las"
        LOG_PCD = playback_kind::kPcd,       // suffix "pcd"
        LOG_RAW = playback_kind::kRaw,       // anything else: a raw device capture
        LOG_UDPP = playback_kind::kUdpp,     // suffix "vimo": "udpp" records
    };

    // A file plays when it holds fewer than kMaxBytes bytes, and a packet file more than
    // kMinBytes: a point file of a few points is smaller (a snapshot of three points), and its
    // reader tells from its header whether it holds one (refusePointFile).
    static constexpr qint64 kMinBytes = 4096;
    static constexpr qint64 kMaxBytes = 100 * 1024 * 1024;

    PlaybackProc();

    // Where the frames of the following requests are kept. With a cache, every frame is
    // decoded straight into it (each point written once, into the memory that keeps it, through
    // a writer of the request's own) and sig_CacheData carries an empty frame: its points are the
    // cache's newest frame. Frames without points are not kept. A cache cleared while a request
    // runs receives none of that request's later frames. Null (the default) sends every frame in
    // sig_CacheData. Any thread; takes effect at the next request. The cache must outlive the
    // requests that fill it.
    //
    // Every file is read one way, a part at a time (FileChunks), whichever of the two receives
    // its frames. A frame's progress is the place of its packet among all the file's packets: a
    // second reading thread counts them meanwhile, and until the count is in, the frames (kept
    // in the cache already) and everything the parsers report wait in their order.
    void setFrameCache(FrameCache *cache);

    // Test seam: while a decoded frame waits for the count of its file's packets, called on the
    // worker's thread after each packet with whether the count is in. A test holds the worker
    // there to see what a count that wins the race does, whatever the machine's load. Unset in
    // the program.
    using WaitingFrameHook = std::function<void(const std::function<bool()> &counted)>;
    static void setWaitingFrameHook(WaitingFrameHook hook);

    // Leaves the request under way and every request sent before this call: any thread. The
    // worker stops reading such a request at its next packet, posts none of its later frames
    // and no end report, and skips the requests left still queued; the log lines it has read
    // up to there are still posted. Once the worker has passed the mark, it emits
    // sig_leavePassed; everything the requests left posted reaches a receiver in the worker's
    // thread order before that signal, so a receiver can drop what arrives until then.
    void leave();
    // True in the worker while a mark is not yet passed: the request running now is left.
    bool left() const { return leaveMarks_.load(std::memory_order_acquire) > 0; }

    // Classifies a file by its suffix (in any case), else by its first six bytes. A LAZ file is
    // LOG_NONE, its refusal posted (sig_data 3).
    int DetectLogType(QString path);
    // Whether the file name's suffix (after its last dot) is `suffix`, in any case: a file copied
    // from a system that writes names in capitals (VEG.LAS, X.PCD) is the same kind of file.
    static bool suffixIs(const QString &path, const char *suffix);
    // True, with the refusal posted (sig_data 3), when a file of `size` bytes and `logtype` is
    // outside the playback bounds. Touches no member: the window checks the chosen file before
    // it asks anything about it, and the request checks it again.
    bool refuseBySize(qint64 size, int logtype);
    // True, with the reader's refusal posted (sig_data 3), when `path` is a point file its
    // reader would not play (pointfileprobe.h): no LAS or PCD header it reads, or no point.
    // False for a packet file. Reads only the file's head and touches no member: the window
    // asks before it stops anything for the file, and the request asks again.
    bool refusePointFile(const QString &path, int logtype);
    // Whether a file of `logtype` is a point file (LAS, PCD) rather than a packet file.
    static bool isPointFile(int logtype);

    // Readers of packet files: each reads the file, cuts it into packets as it comes (packetfile.h),
    // runs the parser of the lidar type and sends the end report (sig_data 18, then 22).
    bool LogReader(const char *path);
    bool RawReader(const char *path, int lidartype);
    bool WiressharkReader(const char *path, bool pcapng, int lidartype);
    bool MarivexReader(const char *path, int lidartype);

    // Point files (pointfilereaders.h): one frame with every point at progress 100, its shift
    // posted before it. A file that cannot be read, or holds fewer points than its header says,
    // is said in the message log.
    bool LASReader(const char *path);
    bool PCDReader(const char *path);

    // Snapshot writers (GUI thread). False when the file cannot be written, or, for LAS, when
    // the frame is empty or a coordinate does not fit the file's scaled integers. They read the
    // caller's frame where it lies: a snapshot can hold millions of points.
    // The points lie relative to `shift` (their file's, pointshift.h): it is added back in the
    // file written, to the file's resolution.
    bool LASWriter(const char *path, const std::vector<UserPointData> &frame, const PointShift &shift = PointShift());
    bool PCDWriter(const char *path, const std::vector<UserPointData> &frame, const PointShift &shift = PointShift());

    // Parsers: each emits its frames and one final frame at 100 and returns the frame count
    // before that final one. Each family's entries are defined in its own folder (playbackproc_*.cpp).
    int parse_data_raxo_e(QList<QByteArray> packets);
    int parse_data_vimo_e(QList<QByteArray> packets);
    int parse_data_box(QList<QByteArray> packets);
    int parse_data_fenk_u(QList<QByteArray> packets);

    // Packet lists cut from raw bytes (copies, independent of `data`).
    QList<QByteArray> parse_data_vimo_e_marivex(const char *data, int size);
    QList<QByteArray> split_lp_stream(const char *data, int size);
    static int decode_lp_packet(int n, const char *data, LpPlaneBuffer *plane, int *consumed, char *message);

public slots:
    void recv_playback(QString filename, int logtype, int lidartype);

signals:
    // The frame goes by reference: a direct connection sees the worker's own assembly buffer,
    // a queued one gets the one copy Qt makes for the receiving thread. Empty for every frame
    // while a frame cache is attached (setFrameCache).
    void sig_CacheData(const std::vector<UserPointData> &framedata, float progress);
    void sig_data(int type, QByteArray data);
    // The shift of a point file's points (pointshift.h), posted before its frame; a packet file
    // posts none: its points have no shift.
    void sig_pointShift(PointShift shift);
    // The file was read to its end (or its reader failed on it): its end report is out.
    void finished();
    // The request was refused before anything was read: its file gone, unreadable, or out of
    // the size bounds since it was chosen. Sent after the refusal's message.
    void refused();
    // The worker has passed the mark of one leave() call.
    void sig_leavePassed();

private:
    // Opens a regular file for reading (see open_regular); anything else, or a failed open, is
    // posted as `type` and gives -1.
    int openForPlayback(const QString &path, int type);
    // Where the frames of a request go: into the cache, or carried in the signal.
    class Sink;
    class CacheSink;
    class ValueSink;
    friend class Sink;
    std::unique_ptr<Sink> makeSink();

    void post(int type, const QString &text);
    // A file that plays only in part (cut off, or holding less than its header says): said in
    // the message log, as its frames do not show it. Nothing for a request left.
    void note_damage(const QString &text);

    void passLeaveMark();

    // What the family entries above run: a family's parse over the packets of a list, its frames
    // sent as every request's are; a family's cut of raw bytes into packets, what it finds beside
    // them sent the same way; the copies of the packets cut.
    using PacketParse = int (*)(const PacketView *packets, size_t n, PlaybackSink &sink);
    int parsePackets(const QList<QByteArray> &packets, PacketParse parse);
    using PacketCut = void (*)(const uint8_t *data, size_t size, PacketViews &out, PlaybackSink &sink);
    QList<QByteArray> cutPackets(const char *data, int size, PacketCut cut);
    static QList<QByteArray> copiesOf(const PacketViews &views);

    // A point file read by the reader of its format into one frame.
    bool readPoints(const char *path, PointFileReader read);

    // A packet file played: read a part at a time, its packets counted meanwhile on a thread of
    // their own, each packet parsed as it is cut.
    struct Played {
        bool read = false; // false: the file could not be opened or read on (nothing more is said)
        size_t packets = 0;
        int frames = -1; // -1: no parser for its packets
        int model = LIDAR_UNKNOWN;
        bool shown = false; // a frame with points was told
    };
    Played playPackets(const char *path, PacketFile &file, Sink &sink);
    // The model and the "playback cache end" line of a packet file read to its end. Packets
    // that gave no frame with points are said besides, with the `bytes` read and the packets
    // (`read`: every packet of the file, those its reader hands on no parser among them): the
    // zero frames alone leave a user waiting for a cache that never fills.
    void end_report(int lidartype, const Played &played, uint64_t bytes, size_t read);
    // What a dump's end holds instead of whole records, said in the message log.
    void dumpEnd(uint64_t file_size, size_t records, uint64_t cut, uint64_t loose, uint64_t zeroed);

    std::atomic<int> leaveMarks_{0};
    std::atomic<FrameCache *> cache_{nullptr};

    // Every file is read through it a part at a time; its memory is taken and given back with
    // each file.
    FileChunks chunks_;
};
