#include "playbackproc.h"

#include "capturereader.h"
#include "devicemodels.h"
#include "dirhelpers.h"
#include "framecache.h"
#include "lasreader.h"
#include "laswriter.h"
#include "memoryhints.h"
#include "pcdreader.h"
#include "pcdwriter.h"
#include "playbackparsers.h"
#include "playbackscans.h"
#include "tracelog.h"
#include "viewrange.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PacketViews views_of(const QList<QByteArray> &list)
{
    PacketViews views;
    views.reserve(size_t(list.size()));
    for (const QByteArray &b : list)
        views.push_back({reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())});
    return views;
}

QList<QByteArray> copies_of(const PacketViews &views)
{
    QList<QByteArray> list;
    list.reserve(int(views.size()));
    for (const PacketView &v : views)
        list.append(QByteArray(reinterpret_cast<const char *>(v.data), int(v.size)));
    return list;
}

} // namespace

// Turns what the parsers find into the worker's signals and texts. With a frame cache the
// frame under way is assembled in the cache itself.
class PlaybackProc::Sink : public PlaybackSink {
public:
    explicit Sink(PlaybackProc *owner)
        : owner_(owner), cache_(owner->cache_.load()),
          generation_(cache_ != nullptr ? cache_->begin_write() : 0)
    {
    }
    ~Sink() override
    {
        if (cache_ != nullptr)
            cache_->end_write();
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    UserPointData *grow(size_t n) override
    {
        return cache_ != nullptr ? cache_->grow(n) : PlaybackSink::grow(n);
    }
    void reserve(size_t n) override
    {
        if (cache_ != nullptr)
            cache_->reserve(n);
        else
            PlaybackSink::reserve(n);
    }
    void shrink(size_t n) override
    {
        if (cache_ != nullptr)
            cache_->shrink(n);
        else
            PlaybackSink::shrink(n);
    }
    size_t pending() const override
    {
        return cache_ != nullptr ? cache_->pending() : PlaybackSink::pending();
    }
    void end_frame(float progress) override
    {
        if (deferring_ && !stopped()) {
            if (progress != 100.0f) {
                Deferred d;
                d.packet = packet_;
                d.frame = true;
                cache_->commit(generation_);
                deferred_.push_back(std::move(d));
                return;
            }
            release();
        }
        if (stopped()) {
            // Nobody waits for this frame any more: forget its points, post nothing.
            if (cache_ == nullptr)
                buffer_.clear();
            else
                cache_->commit(~uint64_t(0)); // a generation no fill has: the space is reused
            return;
        }
        if (cache_ == nullptr) {
            PlaybackSink::end_frame(progress);
            return;
        }
        cache_->commit(generation_);
        emit owner_->sig_CacheData(PointFrame(), progress);
    }
    void frame(const PointFrame &points, float progress) override
    {
        if (!stopped())
            emit owner_->sig_CacheData(points, progress);
    }
    bool stopped() const override { return owner_->abandoned(); }

    // A capture is parsed into the cache as libpcap reads it, but a frame's progress is the
    // place of its packet among all the capture's packets, known only at its end: until then
    // the frames (kept in the cache already) and everything the parsers report wait here in
    // their order, and are told with the number of packets. The final frame (progress 100)
    // tells them, before it is told itself.
    void defer() { deferring_ = true; }
    // Forgets every frame kept and everything waiting: the file is read again from its start,
    // and what comes then is told as it comes.
    void restart()
    {
        if (cache_ != nullptr)
            generation_ = cache_->restart(generation_);
        deferred_.clear();
        deferring_ = false;
    }
    void at_packet(size_t i) { packet_ = i; }
    void set_packet_count(size_t n) { packet_count_ = n; }

    void index_gap(int last, int now, uint64_t stamp, uint64_t last_stamp) override
    {
        say(MSG_ERROR, tr("drop package last index: %1 now index:%2").arg(last).arg(now));
        QV_TRACE() << QStringLiteral("drop package last index: %1 now index:%2 timestamp:%3 %4")
                            .arg(last)
                            .arg(now)
                            .arg(stamp)
                            .arg(last_stamp);
    }
    void packet_length_error(size_t length, size_t expected) override
    {
        say(MSG_ERROR, tr("pointcloud packet length error:  %1 %2").arg(qulonglong(length)).arg(qulonglong(expected)));
    }
    void mirror_fault(unsigned value) override { say(MSG_ERROR, tr(" mirror :%1").arg(value)); }
    void motor_fault(unsigned tenths) override
    {
        say(MSG_ERROR, tr(" main motor:%1 ").arg(tenths / 10.0, 0, 'g', 6));
    }
    void plane_completed(int type) override { say(MSG_DATA_TYPE, QByteArray::number(type)); }
    void command_reply(const uint8_t *data, size_t size) override
    {
        say(MSG_CMD_INFO, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    }

private:
    struct Deferred {
        size_t packet = 0; // the packet that closed the frame
        bool frame = false;
        int type = 0; // a report
        QByteArray text;
    };
    void release()
    {
        deferring_ = false;
        for (Deferred &d : deferred_) {
            if (stopped())
                break;
            if (!d.frame)
                emit owner_->sig_data(d.type, d.text);
            else
                emit owner_->sig_CacheData(PointFrame(), playback_progress(d.packet, packet_count_));
        }
        deferred_.clear();
    }
    void say(int type, const QString &text) { say(type, text.toLocal8Bit()); }
    void say(int type, const QByteArray &bytes)
    {
        if (!deferring_) {
            emit owner_->sig_data(type, bytes);
            return;
        }
        Deferred d;
        d.type = type;
        d.text = bytes;
        deferred_.push_back(std::move(d));
    }

    PlaybackProc *owner_;
    FrameCache *cache_;
    uint64_t generation_;
    bool deferring_ = false;
    size_t packet_ = 0;
    size_t packet_count_ = 0;
    std::vector<Deferred> deferred_;
};

PlaybackProc::PlaybackProc() : QObject(nullptr) {}

// A whole file in memory of its own, backed by huge pages where the kernel has them. The
// pages behind what a reader is done with go back as it goes (release_before), and the rest
// when the reader ends: a file played is not kept in memory beside its frames.
struct PlaybackProc::FileBytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::unique_ptr<HugeMapping> memory;
    size_t released = 0; // bytes from the start already given back
    const uint8_t *bytes() const { return data; }
    // Gives back the pages that lie wholly before `p`, a few megabytes at a time.
    void release_before(const uint8_t *p)
    {
        constexpr size_t kStep = size_t(8) << 20;
        uint8_t *const map = memory != nullptr ? memory->data() : nullptr;
        if (map == nullptr || p < map || p > map + memory->size())
            return;
        // Whole huge pages only: a part of one would be split into small pages first.
        const size_t upto = size_t(p - map) & ~((size_t(2) << 20) - 1);
        if (upto < released + kStep)
            return;
        ::madvise(map + released, upto - released, MADV_DONTNEED);
        released = upto;
    }
};

// False when the file cannot be opened or read, is not a regular file, or is beyond the
// playback bound (the request refuses those before any reader runs).
bool PlaybackProc::read_whole_file(const char *path, FileBytes &out)
{
    uint64_t size = 0;
    const int fd = open_regular_file(path, &size);
    if (fd < 0)
        return false;
    if (size >= uint64_t(PlaybackProc::kMaxBytes)) {
        ::close(fd);
        return false;
    }
    const size_t want = size_t(size);
    out.memory.reset(new HugeMapping(want));
    uint8_t *const map = out.memory->data();
    if (map == nullptr) {
        ::close(fd);
        return false;
    }
    size_t got = 0;
    while (got < want) {
        const ssize_t r = ::read(fd, map + got, want - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            ::close(fd);
            return false;
        }
        if (r == 0)
            break; // the file shrank since fstat: keep what is there
        got += size_t(r);
    }
    ::close(fd);
    out.data = map;
    out.size = got;
    return true;
}

void PlaybackProc::setFrameCache(FrameCache *cache)
{
    cache_.store(cache);
}


void PlaybackProc::abandon()
{
    abandonMarks_.fetch_add(1, std::memory_order_acq_rel);
    // The mark passes in the worker's own thread, behind every request queued before it.
    QMetaObject::invokeMethod(this, [this] { passAbandonMark(); }, Qt::QueuedConnection);
}

void PlaybackProc::passAbandonMark()
{
    abandonMarks_.fetch_sub(1, std::memory_order_acq_rel);
    emit sig_abandonPassed();
}

void PlaybackProc::post(int type, const QString &text)
{
    emit sig_data(type, text.toLocal8Bit());
}

void PlaybackProc::note_damage(const QString &text)
{
    if (!abandoned())
        post(MSG_WARM, text);
}

// Only a regular file: the chooser runs on the GUI thread, which a pipe would hold.
int PlaybackProc::openForPlayback(const QString &path, int type)
{
    const int fd = open_regular_file(QFile::encodeName(path).constData());
    if (fd < 0 && errno == ENODEV)
        post(type, tr("The playback file is not a regular file: %1").arg(path));
    else if (fd < 0)
        post(type, tr("The playback file is open failed!"));
    return fd;
}

int PlaybackProc::DetectLogType(QString path)
{
    const int fd = openForPlayback(path, MSG_LOG);
    if (fd < 0)
        return LOG_NONE;
    QByteArray head(6, '\0');
    const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
    ::close(fd);
    head.resize(got > 0 ? int(got) : 0);
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("las"))
        return LOG_LAS;
    if (suffix == QLatin1String("pcd"))
        return LOG_PCD;
    if (suffix == QLatin1String("pcap"))
        return LOG_PCAP;
    if (suffix == QLatin1String("pcapng"))
        return LOG_PCAPNG;
    if (suffix == QLatin1String("vimo"))
        return LOG_UDPP;
    return head == QByteArray("LHLOGH") ? LOG_DUMP : LOG_RAW;
}

bool PlaybackProc::refuseBySize(qint64 size)
{
    if (size >= kMaxBytes) {
        post(MSG_ERROR, tr("The playback file is  too large,maximum 100M"));
        return true;
    }
    if (size <= kMinBytes) {
        post(MSG_ERROR, tr("The playback file is  too small,minmum 4K"));
        return true;
    }
    return false;
}

void PlaybackProc::recv_playback(QString filename, int logtype, int lidartype)
{
    if (abandoned()) {
        QV_TRACE() << "request abandoned before it started:" << filename;
        return;
    }
    // Checked again here: the file may have been replaced since it was chosen.
    const int fd = openForPlayback(filename, MSG_ERROR);
    if (fd < 0)
        return;
    ::close(fd);
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        post(MSG_ERROR, tr("The playback file is open failed!"));
        return;
    }
    // The size comes from the open file, before anything is read: a file of several GB is
    // refused without being loaded.
    const qint64 size = file.size();
    file.close();
    if (refuseBySize(size))
        return;
    QV_TRACE() << "log type:" << logtype;
    const QByteArray path = QFile::encodeName(filename);
    bool result = false;
    switch (logtype) {
    case LOG_LAS: result = LASReader(path.constData()); break;
    case LOG_PCD: result = PCDReader(path.constData()); break;
    case LOG_PCAP: result = WiressharkReader(path.constData(), false, lidartype); break;
    case LOG_PCAPNG: result = WiressharkReader(path.constData(), true, lidartype); break;
    case LOG_DUMP: result = LogReader(path.constData()); break;
    case LOG_UDPP: result = MarivexReader(path.constData(), lidartype); break;
    default: result = RawReader(path.constData(), lidartype); break;
    }
    QV_TRACE() << "reader result:" << result;
    emit finished();
}

int PlaybackProc::run_parser(int lidartype, const PacketViews &packets, Sink &sink, FileBytes &file)
{
    const DeviceModel &model = device_model(lidartype);
    if (model.makeParser == nullptr)
        return -1;
    QV_TRACE() << "model" << lidartype << "packets:" << packets.size();
    const std::unique_ptr<PacketParser> parser = model.makeParser(sink, &highest_plane_type_);
    const size_t n = packets.size();
    for (size_t i = 0; i < n && !sink.stopped(); ++i) {
        parser->packet(packets[i].data, packets[i].size, playback_progress(i, n));
        file.release_before(packets[i].data);
    }
    return parser->finish();
}

void PlaybackProc::end_report(int lidartype, size_t packets, int frames)
{
    // An abandoned request tells nothing: its type would become the model of whatever the
    // window runs now.
    if (abandoned())
        return;
    emit sig_data(MSG_LIDAR_TYPE, QByteArray::number(lidartype));
    post(MSG_LOG, tr("playback cache end, package num:%1 framenum:%2 ")
                      .arg(qulonglong(packets))
                      .arg(frames));
}

// What the end of a dump holds instead of records (a record cut off, zeros a power cut left
// behind, stray bytes) is told by its size: the frames cannot show it. A last record that runs
// into zeros is played as it is, but its zero tail may be blocks the disk never got.
void PlaybackProc::dumpEnd(uint64_t file_size, size_t records, uint64_t cut, uint64_t loose, uint64_t zeroed)
{
    if (loose > 0) {
        QV_TRACE() << "the last" << loose << "bytes hold no whole record; a record cut off after" << cut << "bytes";
        if (records == 0)
            note_damage(tr("The dump file holds no whole record: none of its %1 bytes is played")
                            .arg(qulonglong(file_size)));
        else if (cut > 0)
            note_damage(tr("The dump file ends inside a record: %1 whole records read, the last "
                           "record is cut off (the last %2 bytes hold no whole record)")
                            .arg(qulonglong(records))
                            .arg(qulonglong(loose)));
        else
            note_damage(tr("The dump file ends in bytes that hold no record: %1 whole records "
                           "read (the last %2 bytes hold no whole record)")
                            .arg(qulonglong(records))
                            .arg(qulonglong(loose)));
    }
    if (zeroed > 0)
        note_damage(tr("The last record of the dump file may be incomplete: its last %1 bytes are zeros, as a "
                       "power cut can leave them; it is played as it is")
                        .arg(qulonglong(zeroed)));
}

bool PlaybackProc::LogReader(const char *path)
{
    if (cache_.load() != nullptr) {
        const Streamed streamed = streamDump(path);
        if (streamed != Streamed::Mixed)
            return streamed == Streamed::Done;
        QV_TRACE() << "the dump's records name more than one model: read whole";
    }
    return readWholeDump(path);
}

// The records go to the parser of the first record's model as the file is read, a part at a
// time, into the cache; their frames are told at the end, when their progress is known. Nearly
// every dump holds one model's records; one that holds more is played by its last record's
// model, known only at its end: then what was kept is forgotten and the file is read whole.
PlaybackProc::Streamed PlaybackProc::streamDump(const char *path)
{
    Sink sink(this);
    FileChunks &in = chunks_;
    if (!in.open(path)) {
        post(MSG_LOG, tr("The playback file is open failed!"));
        return Streamed::Failed;
    }
    DumpScanner scanner(in.size(), in.trailing_zeros_start());
    sink.defer();
    std::unique_ptr<PacketParser> parser;
    bool parserChosen = false;
    size_t records = 0;
    PacketViews views;
    views.reserve(FileChunks::kPartBytes / 256 + 16);
    size_t done = 0;
    bool failed = false;
    while (!scanner.done() && !sink.stopped()) {
        if (!in.next(done)) {
            failed = true;
            break;
        }
        views.clear();
        const bool last = in.last();
        done = scanner.scan(in.data(), in.length(), in.at(), last, views);
        if (!scanner.one_type())
            break;
        if (!parserChosen && !views.empty()) {
            parserChosen = true;
            const DeviceModel &model = device_model(scanner.last_type());
            if (model.makeParser != nullptr)
                parser = model.makeParser(sink, &highest_plane_type_);
        }
        for (const PacketView &v : views) {
            if (parser == nullptr || sink.stopped())
                break;
            sink.at_packet(records++);
            parser->packet(v.data, v.size, 0.0f);
        }
        if (parser == nullptr)
            records += views.size();
        if (last)
            break;
    }
    const uint64_t size = in.size();
    in.close();
    if (failed) {
        sink.restart();
        post(MSG_LOG, tr("The playback file is open failed!"));
        return Streamed::Failed;
    }
    if (!scanner.one_type()) {
        sink.restart();
        return Streamed::Mixed;
    }
    int type = scanner.last_type();
    if (!parserChosen) {
        const DeviceModel &model = device_model(type);
        if (model.makeParser != nullptr)
            parser = model.makeParser(sink, &highest_plane_type_);
    }
    sink.set_packet_count(records);
    int frames = parser != nullptr ? parser->finish() : -1;
    if (frames < 0) {
        // No parser for the records' type (or no record at all).
        type = LIDAR_UNKNOWN;
        frames = 0;
    }
    dumpEnd(size, records, scanner.cut_tail(), scanner.loose_tail(), scanner.zeroed_tail());
    end_report(type, records, frames);
    return Streamed::Done;
}

// The whole file is read before its records are parsed (the last record's type chooses the
// parser); the pages of the records parsed go back as the parser moves on, so the file and its
// frames are not in memory together.
bool PlaybackProc::readWholeDump(const char *path)
{
    Sink sink(this);
    FileBytes file;
    if (!read_whole_file(path, file)) {
        post(MSG_LOG, tr("The playback file is open failed!"));
        return false;
    }
    PacketViews packets;
    size_t cut = 0;
    size_t loose = 0;
    size_t zeroed = 0;
    int type = scan_dump_records(file.bytes(), file.size, packets, &cut, &loose, &zeroed);
    int frames = run_parser(type, packets, sink, file);
    if (frames < 0) {
        // No parser for the records' type (or no record at all).
        type = LIDAR_UNKNOWN;
        frames = 0;
    }
    dumpEnd(file.size, packets.size(), cut, loose, zeroed);
    end_report(type, packets.size(), frames);
    return true;
}

bool PlaybackProc::RawReader(const char *path, int lidartype)
{
    Sink sink(this);
    FileBytes file;
    if (!read_whole_file(path, file)) {
        post(MSG_LOG, tr("The playback file is open failed!:%1").arg(QString::fromLocal8Bit(path)));
        return false;
    }
    PacketViews packets;
    const DeviceModel &model = device_model(lidartype);
    if (model.scanRaw != nullptr)
        model.scanRaw(file.bytes(), file.size, packets, sink);
    // Nothing to play is said, not left to the end report's zero: a file of zeros (what a power
    // cut can leave of a recording) holds nothing whatever the model; other bytes may hold
    // packets of another model. Looked at before the parser gives the file's memory back.
    const bool zeros = packets.empty()
                       && std::all_of(file.bytes(), file.bytes() + file.size, [](uint8_t b) { return b == 0; });
    const int frames = run_parser(lidartype, packets, sink, file);
    if (packets.empty()) {
        if (zeros)
            note_damage(tr("The file holds no records, only zeros: none of its %1 bytes is played")
                            .arg(qulonglong(file.size)));
        else if (model.scanRaw != nullptr)
            note_damage(tr("The file holds no %1 packets: none of its %2 bytes is played")
                            .arg(lidar_type_name(lidartype))
                            .arg(qulonglong(file.size)));
    }
    end_report(lidartype, packets.size(), frames < 0 ? 0 : frames);
    return true;
}

bool PlaybackProc::WiressharkReader(const char *path, bool pcapng, int lidartype)
{
    // libpcap tells pcap from pcapng by the file's content; the suffix only chose the log type.
    Sink sink(this);
    CaptureReader &capture = capture_;
    const DeviceModel &model = device_model(lidartype);
    bool read = false;
    size_t packets = 0;
    int frames = -1;
    if (cache_.load() != nullptr) {
        // Each payload goes to the parser as libpcap reads it, into the cache: nothing of the
        // capture is kept. The frames are told at its end, when their progress is known.
        const std::unique_ptr<PacketParser> parser =
            model.makeParser != nullptr ? model.makeParser(sink, &highest_plane_type_) : nullptr;
        sink.defer();
        size_t index = 0;
        read = capture.read_file(
            path,
            [&](const uint8_t *data, size_t size) {
                if (sink.stopped())
                    return false;
                sink.at_packet(index++);
                if (parser != nullptr)
                    parser->packet(data, size, 0.0f);
                return true;
            },
            &chunks_);
        packets = capture.payloads_read();
        sink.set_packet_count(packets);
        if (read && parser != nullptr)
            frames = parser->finish();
    } else {
        // Frames handed on by value: the capture is read whole first, so that each frame goes
        // out as it is parsed.
        read = capture.read_file(path);
        if (read) {
            const PacketViews payloads = capture.payloads();
            packets = payloads.size();
            FileBytes none;
            frames = run_parser(lidartype, payloads, sink, none);
            capture.release_payloads();
        }
    }
    if (!read) {
        QV_TRACE() << "can not open capture file:" << path << (pcapng ? "pcapng" : "pcap")
                     << QString::fromStdString(capture.error());
        // Not a capture that happens to hold nothing: no frame and no end report, so that the
        // window does not take it for a finished file.
        if (!abandoned())
            post(MSG_ERROR, tr("The capture file could not be read: %1")
                                .arg(QString::fromStdString(capture.error())));
        return false;
    }
    QV_TRACE() << "lidar type:" << lidartype << "packets:" << capture.packets_read() << "ipv4:" << packets;
    if (capture.interface_mix() != CaptureReader::Mix::None && !abandoned()) {
        // A sound capture libpcap reads only in part: not damage, a limit said as such.
        QV_TRACE() << "capture mixes interfaces:" << QString::fromStdString(capture.error());
        const qulonglong played = capture.packets_read();
        if (capture.interface_mix() == CaptureReader::Mix::LinkType)
            post(MSG_WARM, tr("The capture mixes interface types (%1, then %2), which the capture "
                              "library cannot read: the %3 packets before the second are played")
                               .arg(QString::fromStdString(CaptureReader::link_type_name(capture.mix_first())))
                               .arg(QString::fromStdString(CaptureReader::link_type_name(capture.mix_other())))
                               .arg(played));
        else
            post(MSG_WARM, tr("The capture mixes interface snapshot lengths (%1, then %2 bytes), which "
                              "the capture library cannot read: the %3 packets before the second are "
                              "played")
                               .arg(capture.mix_first())
                               .arg(capture.mix_other())
                               .arg(played));
    }
    if (capture.broken_at() > 0) {
        QV_TRACE() << "capture broken at packet" << capture.broken_at()
                     << QString::fromStdString(capture.error());
        note_damage(tr("The capture file breaks at packet %1 (%2): the packets before it are "
                       "played")
                        .arg(qulonglong(capture.broken_at()))
                        .arg(QString::fromStdString(capture.error())));
    }
    end_report(lidartype, packets, frames < 0 ? 0 : frames);
    return frames > 0;
}

bool PlaybackProc::MarivexReader(const char *path, int lidartype)
{
    Sink sink(this);
    FileBytes file;
    if (!read_whole_file(path, file)) {
        post(MSG_LOG, tr("The playback file is open failed!:%1").arg(QString::fromLocal8Bit(path)));
        return false;
    }
    PacketViews packets;
    int frames = 0;
    if (device_model(lidartype).udppRecords) {
        scan_udpp_records(file.bytes(), file.size, packets);
        QV_TRACE() << "udpp records:" << packets.size();
        frames = run_parser(lidartype, packets, sink, file);
    }
    end_report(lidartype, packets.size(), frames);
    return true;
}


// The points are read a batch of records at a time and decoded straight into the frame that
// keeps them: the file itself is never in memory whole beside its frame.
bool PlaybackProc::LASReader(const char *path)
{
    Sink sink(this);
    FileChunks &in = chunks_;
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
        post(MSG_ERROR, tr("can not open las file: %1")
                            .arg(QString::fromStdString(las.error_text())));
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
        for (size_t j = 0; j < n; ++j, record += h.record_length) {
            LasReader::decode_point(record, &p);
            UserPointData &pt = out[j];
            pt.x = float(double(p.X) * h.scale[0] + h.offset[0]);
            pt.y = float(double(p.Y) * h.scale[1] + h.offset[1]);
            pt.z = float(double(p.Z) * h.scale[2] + h.offset[2]);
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
        note_damage(tr("The LAS file holds fewer points than its header says: %1 of %2 points "
                       "read")
                        .arg(qulonglong(available))
                        .arg(qulonglong(h.point_count)));
    sink.end_frame(100.0f);
    return true;
}

// Read a part at a time, each line parsed straight into the frame that keeps the points: the
// file itself is never in memory whole beside its frame.
bool PlaybackProc::PCDReader(const char *path)
{
    Sink sink(this);
    FileChunks &in = chunks_;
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
        post(MSG_ERROR, tr("can not open pcd file: %1").arg(QString::fromStdString(pcd.error_text())));
        return false;
    }
    if (pcd.bad_lines() > kTracedLines)
        QV_TRACE() << "data format error in" << pcd.bad_lines() << "lines";
    // Rows without a position ("nan nan nan", as PCL writes the invalid points of a cloud that
    // is not dense) are points of the file all the same: told, but no damage.
    if (pcd.no_position() > 0 && !abandoned())
        post(MSG_LOG, tr("The PCD file holds %1 points without a position (nan): they are not shown")
                          .arg(qulonglong(pcd.no_position())));
    if (pcd.rows() < pcd.points_promised())
        note_damage(tr("The PCD file holds fewer points than its header says: %1 of %2 points "
                       "read")
                        .arg(qulonglong(pcd.rows()))
                        .arg(qulonglong(pcd.points_promised())));
    sink.end_frame(100.0f);
    return true;
}

bool PlaybackProc::LASWriter(const char *path, const std::vector<UserPointData> &frame)
{
    LasWriter writer;
    if (!writer.write(path, frame)) {
        QV_TRACE() << "can not write las file:" << path << writer.error_text();
        return false;
    }
    return true;
}

bool PlaybackProc::PCDWriter(const char *path, const std::vector<UserPointData> &frame)
{
    PcdWriter writer;
    if (!writer.write(path, frame)) {
        QV_TRACE() << "can not write pcd file:" << path << QString::fromStdString(writer.error());
        return false;
    }
    return true;
}

int PlaybackProc::parse_data_raxo_e(QList<QByteArray> packets)
{
    const PacketViews views = views_of(packets);
    Sink sink(this);
    return parse_raxo_packets(views.data(), views.size(), sink);
}

int PlaybackProc::parse_data_vimo_e(QList<QByteArray> packets)
{
    QV_TRACE() << "packets:" << packets.size();
    const PacketViews views = views_of(packets);
    Sink sink(this);
    return parse_vimo_e_packets(views.data(), views.size(), sink);
}

int PlaybackProc::parse_data_box(QList<QByteArray> packets)
{
    const PacketViews views = views_of(packets);
    Sink sink(this);
    return parse_box_packets(views.data(), views.size(), sink);
}

int PlaybackProc::parse_data_fenk_u(QList<QByteArray> packets)
{
    const PacketViews views = views_of(packets);
    Sink sink(this);
    return parse_fenk_u_packets(views.data(), views.size(), sink, &highest_plane_type_);
}

QList<QByteArray> PlaybackProc::parse_data_vimo_e_marivex(const char *data, int size)
{
    PacketViews views;
    if (data != nullptr && size > 0)
        scan_udpp_records(reinterpret_cast<const uint8_t *>(data), size_t(size), views);
    return copies_of(views);
}

QList<QByteArray> PlaybackProc::split_lp_stream(const char *data, int size)
{
    PacketViews views;
    if (data != nullptr && size > 0) {
        Sink sink(this);
        ::split_lp_stream(reinterpret_cast<const uint8_t *>(data), size_t(size), views, sink);
    }
    return copies_of(views);
}

int PlaybackProc::decode_lp_packet(int n, const char *data, LpPlaneBuffer *plane, int *consumed,
                                   char *message)
{
    return ::decode_lp_packet(n, data, plane, consumed, message);
}
