#include "playbackproc.h"

#include "devicemodels.h"
#include "dirhelpers.h"
#include "framecache.h"
#include "lasreader.h"
#include "laswriter.h"
#include "pointshift.h"
#include "pointfileprobe.h"
#include "pointfilereaders.h"
#include "pcdwriter.h"
#include "playbackformats.h"
#include "playbackparsers.h"
#include "tracelog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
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

QByteArray bytes_of(const std::vector<uint8_t> &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size()));
}

// The packets of a file counted on a thread of its own while the worker parses them, the file
// read a second time the same way (a dump's records read at some gigabytes a second, a capture
// at libpcap's pace): a frame's progress is the place of its packet among all the file's
// packets, and the worker tells its frames as soon as the count is in instead of at the file's
// end. A count that cannot be had (the file unreadable a second time, or left) is no count: the
// worker then counts to the end itself.
class PacketCount {
public:
    PacketCount(const char *path, PacketFile::Kind kind, int lidartype)
        : path_(path), file_(kind, lidartype), in_(kPartBytes)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~PacketCount()
    {
        stop_.store(true, std::memory_order_relaxed);
        in_.cancel();
        thread_.join();
    }
    PacketCount(const PacketCount &) = delete;
    PacketCount &operator=(const PacketCount &) = delete;

    // True once the count is in; then packets() and file() (what the count's read found) hold.
    bool done() const { return done_.load(std::memory_order_acquire); }
    size_t packets() const { return packets_; }
    const PacketFile &file() const { return file_; }

private:
    // The count only cuts: smaller parts than the worker's are enough.
    static constexpr size_t kPartBytes = size_t(512) << 10;

    void run()
    {
        size_t n = 0;
        try {
            const bool read = file_.read(path_.c_str(), in_, [&](const uint8_t *, size_t) {
                ++n;
                return !stop_.load(std::memory_order_relaxed);
            });
            if (!read || stop_.load(std::memory_order_relaxed))
                return;
        } catch (const std::bad_alloc &) {
            return; // a file whose noise had to be kept whole, on a machine out of memory
        }
        packets_ = n;
        done_.store(true, std::memory_order_release);
    }

    const std::string path_;
    PacketFile file_;
    FileChunks in_;
    size_t packets_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

PlaybackProc::WaitingFrameHook waiting_frame_hook;

// The point-file readers keep the bound of their own; it is playback's for every file.
static_assert(uint64_t(PlaybackProc::kMaxBytes) == POINT_FILE_MAX_BYTES,
              "point files are bounded as every played file is");

// The point files: one reader per format, each giving one frame with every point of its file,
// and the probe that tells from the file's head whether that reader plays it.
} // namespace

void PlaybackProc::setWaitingFrameHook(WaitingFrameHook hook)
{
    waiting_frame_hook = std::move(hook);
}

// Turns what the parsers find into the worker's signals and texts, and decides where a frame
// goes (CacheSink, ValueSink). A packet file is told once its packets are counted: until then
// its frames and the reports of its parser wait here in their order (deferred), and each frame's
// progress is the place of the packet that ended it among all the file's packets. A request left
// tells no frame, and of what waited only its log lines, read before the leave.
class PlaybackProc::Sink : public PlaybackSink {
public:
    explicit Sink(PlaybackProc *owner) : owner_(owner) {}

    void end_frame(float progress) final
    {
        if (stopped()) {
            drop();
            return;
        }
        if (pending() > 0)
            ++withPoints_;
        if (progress != 100.0f && deferring_) {
            Deferred d;
            d.packet = packet_;
            d.frame = true;
            hold(d.points);
            deferred_.push_back(std::move(d));
            waitingFrame_ = true;
            return;
        }
        if (progress != 100.0f && counted_)
            progress = playback_progress(packet_, count_);
        tell(progress);
    }
    bool stopped() const final { return owner_->left(); }

    // A packet file's frames and reports wait until set_count().
    void defer() { deferring_ = true; }
    bool counted() const { return counted_; }
    // A frame is decoded and waits for the count.
    bool waitingFrame() const { return waitingFrame_; }
    // Frames ended with points in them (since the last restart): the parsers' own count leaves
    // out the last frame, which the end of the file closes.
    size_t framesWithPoints() const { return withPoints_; }
    // The file holds `packets` packets: what waited is told, `replies` (what the scan of the
    // file found between its packets) first, and from now on everything as it comes.
    void set_count(size_t packets, const std::vector<std::vector<uint8_t>> &replies)
    {
        deferring_ = false;
        counted_ = true;
        count_ = packets;
        if (!stopped())
            for (const std::vector<uint8_t> &r : replies)
                emit owner_->sig_data(MSG_CMD_INFO, bytes_of(r));
        for (Deferred &d : deferred_) {
            if (stopped()) {
                // Left: its log lines are still true; its frames and all else belong to nobody.
                if (!d.frame && msg_is_log_line(d.type))
                    emit owner_->sig_data(d.type, d.text);
            } else if (d.frame) {
                emit owner_->sig_CacheData(d.points, playback_progress(d.packet, count_));
            } else {
                emit owner_->sig_data(d.type, d.text);
            }
        }
        deferred_.clear();
        waitingFrame_ = false;
    }
    // Forgets every frame kept and everything waiting: the file is read again from its start.
    virtual void restart()
    {
        deferred_.clear();
        waitingFrame_ = false;
        withPoints_ = 0;
    }
    void at_packet(size_t i) { packet_ = i; }

    void report(int type, const QString &text) override { say(type, text.toLocal8Bit()); }
    void command_reply(const uint8_t *data, size_t size) override
    {
        say(MSG_CMD_INFO, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    }

protected:
    // The frame under way ends and is told at `progress`.
    virtual void tell(float progress) = 0;
    // The frame under way ends and waits to be told: its points are kept where they go, or in
    // `points` when they go with the signal.
    virtual void hold(PointFrame &points) = 0;
    // The frame under way ends untold.
    virtual void drop() = 0;

    PlaybackProc *owner_;

private:
    struct Deferred {
        size_t packet = 0; // the packet that closed the frame
        bool frame = false;
        PointFrame points; // a frame carried in the signal
        int type = 0;      // a report
        QByteArray text;
    };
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

    bool deferring_ = false;
    bool waitingFrame_ = false;
    size_t withPoints_ = 0;
    bool counted_ = false;
    size_t count_ = 0;
    size_t packet_ = 0;
    std::vector<Deferred> deferred_;
};

// Every frame decoded into the frame cache, through a writer of the request's own; the signal
// carries an empty frame. Whether a frame is kept is the cache's to say: a frame a request left
// commits after the window has emptied the cache belongs to a generation gone, and is dropped.
class PlaybackProc::CacheSink final : public PlaybackProc::Sink {
public:
    CacheSink(PlaybackProc *owner, FrameCache &cache) : Sink(owner), writer_(cache) {}

    UserPointData *grow(size_t n) override { return writer_.grow(n); }
    void reserve(size_t n) override { writer_.reserve(n); }
    void shrink(size_t n) override { writer_.shrink(n); }
    size_t pending() const override { return writer_.pending(); }
    UserPointData *pending_points() override { return writer_.pending_points(); }
    void restart() override
    {
        writer_.restart();
        Sink::restart();
    }

private:
    void tell(float progress) override
    {
        writer_.commit();
        emit owner_->sig_CacheData(PointFrame(), progress);
    }
    void hold(PointFrame &) override { writer_.commit(); }
    void drop() override { writer_.commit(); }

    FrameCache::Writer writer_;
};

// Every frame assembled here and carried in the signal, for a receiver without a cache.
class PlaybackProc::ValueSink final : public PlaybackProc::Sink {
public:
    using Sink::Sink;
    void restart() override
    {
        buffer_.clear();
        Sink::restart();
    }

private:
    void tell(float progress) override
    {
        emit owner_->sig_CacheData(buffer_, progress);
        buffer_.clear(); // the capacity stays: the next frame is assembled in the same memory
    }
    void hold(PointFrame &points) override
    {
        points.swap(buffer_);
        buffer_.clear();
    }
    void drop() override { buffer_.clear(); }
};

PlaybackProc::PlaybackProc() : QObject(nullptr)
{
    register_point_shift_meta_type();
}

std::unique_ptr<PlaybackProc::Sink> PlaybackProc::makeSink()
{
    FrameCache *cache = cache_.load();
    if (cache != nullptr)
        return std::make_unique<CacheSink>(this, *cache);
    return std::make_unique<ValueSink>(this);
}

void PlaybackProc::setFrameCache(FrameCache *cache)
{
    cache_.store(cache);
}

void PlaybackProc::leave()
{
    leaveMarks_.fetch_add(1, std::memory_order_acq_rel);
    // The mark passes in the worker's own thread, behind every request queued before it.
    QMetaObject::invokeMethod(
        this, [this] { passLeaveMark(); }, Qt::QueuedConnection);
}

void PlaybackProc::passLeaveMark()
{
    leaveMarks_.fetch_sub(1, std::memory_order_acq_rel);
    emit sig_leavePassed();
}

void PlaybackProc::post(int type, const QString &text)
{
    emit sig_data(type, text.toLocal8Bit());
}

void PlaybackProc::note_damage(const QString &text)
{
    if (!left())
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
    // A compressed LAS file is refused in the LAS reader's words before anything is asked: read
    // as raw packets it would play as nothing, whichever model were chosen.
    if (suffixIs(path, "laz")) {
        post(MSG_ERROR,
             tr("can not open las file: %1").arg(point_file_reason(LasReader::error_text(LasError::Compressed))));
        return LOG_NONE;
    }
    const PlaybackFormat *named = playback_format_named(path);
    if (named != nullptr && named->bySuffix)
        return named->logtype;
    return head == QByteArray("LHLOGH") ? LOG_DUMP : LOG_RAW;
}

bool PlaybackProc::suffixIs(const QString &path, const char *suffix)
{
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool PlaybackProc::isPointFile(int logtype)
{
    const PlaybackFormat *format = playback_format(logtype);
    return format != nullptr && format->read != nullptr;
}

bool PlaybackProc::refuseBySize(qint64 size, int logtype)
{
    if (size >= kMaxBytes) {
        post(MSG_ERROR, tr("The playback file is  too large,maximum 100M"));
        return true;
    }
    // The floor is the packet files': a point file's header says whether it holds a point.
    if (size <= kMinBytes && !isPointFile(logtype)) {
        post(MSG_ERROR, tr("The playback file is  too small,minmum 4K"));
        return true;
    }
    return false;
}

bool PlaybackProc::refusePointFile(const QString &path, int logtype)
{
    const PlaybackFormat *format = playback_format(logtype);
    if (format == nullptr || format->probe == nullptr)
        return false;
    const QString refusal = format->probe(QFile::encodeName(path).constData());
    if (refusal.isEmpty())
        return false;
    QV_TRACE() << "point file refused:" << path << refusal;
    post(MSG_ERROR, refusal);
    return true;
}

void PlaybackProc::recv_playback(QString filename, int logtype, int lidartype)
{
    if (left()) {
        QV_TRACE() << "request left before it started:" << filename;
        return;
    }
    // Checked again here: the file may have been replaced since it was chosen.
    // A refusal here ends the request without a file read (no finished): it says so, or a
    // session waiting for the file would wait for good.
    const int fd = openForPlayback(filename, MSG_ERROR);
    if (fd < 0) {
        emit refused();
        return;
    }
    ::close(fd);
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        post(MSG_ERROR, tr("The playback file is open failed!"));
        emit refused();
        return;
    }
    // The size comes from the open file, before anything is read: a file of several GB is
    // refused without being loaded.
    const qint64 size = file.size();
    file.close();
    if (refuseBySize(size, logtype)) {
        emit refused();
        return;
    }
    QV_TRACE() << "log type:" << logtype;
    const QByteArray path = QFile::encodeName(filename);
    bool result = false;
    const PlaybackFormat *points = playback_format(logtype);
    if (points != nullptr && points->read != nullptr) {
        // The window asked the same before it stopped anything; the file may have changed
        // since. A refusal is the reader's: the request ends as a reader's failure does.
        if (!refusePointFile(filename, logtype))
            result = readPoints(path.constData(), points->read);
    } else {
        switch (logtype) {
        case LOG_PCAP:
            result = WiressharkReader(path.constData(), false, lidartype);
            break;
        case LOG_PCAPNG:
            result = WiressharkReader(path.constData(), true, lidartype);
            break;
        case LOG_DUMP:
            result = LogReader(path.constData());
            break;
        case LOG_UDPP:
            result = MarivexReader(path.constData(), lidartype);
            break;
        default:
            result = RawReader(path.constData(), lidartype);
            break;
        }
    }
    QV_TRACE() << "reader result:" << result;
    emit finished();
}

void PlaybackProc::end_report(int lidartype, const Played &played, uint64_t bytes, size_t read)
{
    const size_t packets = played.packets;
    const int frames = played.frames;
    // A request left tells nothing: its type would become the model of whatever the window
    // runs now.
    if (left())
        return;
    emit sig_data(MSG_LIDAR_TYPE, QByteArray::number(lidartype));
    post(MSG_LOG,
         tr("playback cache end, package num:%1 framenum:%2 ").arg(qulonglong(packets)).arg(std::max(frames, 0)));
    if (frames >= 0 && !played.shown && packets > 0)
        post(MSG_WARM, tr("Nothing to play: %1 packets (%2 bytes) were read, and none of them holds %3 points")
                           .arg(qulonglong(read))
                           .arg(qulonglong(bytes))
                           .arg(lidar_type_name(lidartype)));
}

// What the end of a dump holds instead of records (a record cut off, zeros a power cut left
// behind, stray bytes) is told by its size: the frames cannot show it. A last record that runs
// into zeros is played as it is, but its zero tail may be blocks the disk never got.
void PlaybackProc::dumpEnd(uint64_t file_size, size_t records, uint64_t cut, uint64_t loose, uint64_t zeroed)
{
    if (loose > 0) {
        QV_TRACE() << "the last" << loose << "bytes hold no whole record; a record cut off after" << cut << "bytes";
        if (records == 0)
            note_damage(
                tr("The dump file holds no whole record: none of its %1 bytes is played").arg(qulonglong(file_size)));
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

// One way for every packet file: read a part at a time, each packet parsed as it is cut. The
// count of the file's packets comes from a second reading thread (PacketCount); until it is in,
// what the parser gives waits in the sink. A dump's parser is its first record's model; a dump
// whose records name more than one model plays by its last record's model, known only at its
// end: then what was kept is forgotten and the file is read again with that model's parser.
PlaybackProc::Played PlaybackProc::playPackets(const char *path, PacketFile &file, Sink &sink)
{
    Played played;
    PacketCount count(path, file.kind(), file.lidartype());
    sink.defer();
    std::unique_ptr<PacketParser> parser;
    bool chosen = false;
    bool mixed = false;
    size_t n = 0;
    const auto choose = [&](int model) {
        chosen = true;
        played.model = model;
        const DeviceModel &m = device_model(model);
        if (m.makeParser != nullptr)
            parser = m.makeParser(sink);
    };
    played.read = file.read(path, chunks_, [&](const uint8_t *data, size_t size) {
        if (sink.stopped())
            return false;
        if (!chosen)
            choose(file.model());
        // A second model: nothing more is parsed, the file is only counted to its end. The count
        // is looked at once: one that came between two looks would have the waiting frames told
        // without its finding that the file is mixed, the first model's frames shown and then
        // cleared by the second reading.
        const bool counted = count.done();
        mixed = mixed || file.mixed() || (counted && count.file().mixed());
        if (!mixed && !sink.counted() && counted)
            sink.set_count(count.packets(), count.file().replies());
        sink.at_packet(n++);
        if (parser != nullptr && !mixed)
            parser->packet(data, size, 0.0f);
        if (waiting_frame_hook && sink.waitingFrame())
            waiting_frame_hook([&count] { return count.done(); });
        return true;
    });
    if (!played.read)
        return played;
    if (mixed && !sink.stopped()) {
        QV_TRACE() << "the dump's records name more than one model: read again";
        sink.restart();
        sink.set_count(n, {});
        parser.reset();
        choose(file.model());
        n = 0;
        played.read = file.read(path, chunks_, [&](const uint8_t *data, size_t size) {
            if (sink.stopped())
                return false;
            sink.at_packet(n++);
            if (parser != nullptr)
                parser->packet(data, size, 0.0f);
            return true;
        });
        if (!played.read)
            return played;
    }
    // No packet at all: the parser of what the file names all the same (a dump's cut-off record).
    if (!chosen)
        choose(file.model());
    if (!sink.counted())
        sink.set_count(n, file.replies());
    played.packets = n;
    played.frames = parser != nullptr ? parser->finish() : -1;
    played.shown = sink.framesWithPoints() > 0;
    return played;
}

bool PlaybackProc::LogReader(const char *path)
{
    const std::unique_ptr<Sink> sink = makeSink();
    PacketFile file(PacketFile::Kind::Dump, LIDAR_UNKNOWN);
    const Played played = playPackets(path, file, *sink);
    if (!played.read) {
        post(MSG_LOG, tr("The playback file is open failed!"));
        return false;
    }
    // No parser for the records' type (or no record at all).
    const int type = played.frames < 0 ? int(LIDAR_UNKNOWN) : played.model;
    dumpEnd(file.size(), played.packets, file.cutTail(), file.looseTail(), file.zeroedTail());
    end_report(type, played, file.size(), played.packets);
    return true;
}

bool PlaybackProc::RawReader(const char *path, int lidartype)
{
    const std::unique_ptr<Sink> sink = makeSink();
    PacketFile file(PacketFile::Kind::Raw, lidartype);
    const Played played = playPackets(path, file, *sink);
    if (!played.read) {
        post(MSG_LOG, tr("The playback file is open failed!:%1").arg(QString::fromLocal8Bit(path)));
        return false;
    }
    // Nothing to play is said, not left to the end report's zero: a file of zeros (what a power
    // cut can leave of a recording) holds nothing whatever the model; other bytes may hold
    // packets of another model.
    if (played.packets == 0) {
        if (file.onlyZeros())
            note_damage(tr("The file holds no records, only zeros: none of its %1 bytes is played")
                            .arg(qulonglong(file.size())));
        else if (device_model(lidartype).rawScanner != nullptr)
            note_damage(tr("The file holds no %1 packets: none of its %2 bytes is played")
                            .arg(lidar_type_name(lidartype))
                            .arg(qulonglong(file.size())));
    }
    end_report(lidartype, played, file.size(), played.packets);
    return true;
}

bool PlaybackProc::WiressharkReader(const char *path, bool pcapng, int lidartype)
{
    // libpcap tells pcap from pcapng by the file's content; the suffix only chose the log type.
    const std::unique_ptr<Sink> sink = makeSink();
    PacketFile file(PacketFile::Kind::Capture, lidartype);
    const Played played = playPackets(path, file, *sink);
    const CaptureReader &capture = file.capture();
    if (!played.read) {
        QV_TRACE() << "can not open capture file:" << path << (pcapng ? "pcapng" : "pcap")
                   << QString::fromStdString(capture.error());
        // Not a capture that happens to hold nothing: no frame and no end report, so that the
        // window does not take it for a finished file.
        if (!left())
            post(MSG_ERROR, tr("The capture file could not be read: %1").arg(QString::fromStdString(capture.error())));
        return false;
    }
    QV_TRACE() << "lidar type:" << lidartype << "packets:" << capture.packets_read() << "ipv4:" << played.packets;
    if (capture.interface_mix() != CaptureReader::Mix::None && !left()) {
        // A sound capture libpcap reads only in part: not damage, a limit said as such.
        QV_TRACE() << "capture mixes interfaces:" << QString::fromStdString(capture.error());
        const qulonglong read = capture.packets_read();
        if (capture.interface_mix() == CaptureReader::Mix::LinkType)
            post(MSG_WARM, tr("The capture mixes interface types (%1, then %2), which the capture "
                              "library cannot read: the %3 packets before the second are played")
                               .arg(QString::fromStdString(CaptureReader::link_type_name(capture.mix_first())))
                               .arg(QString::fromStdString(CaptureReader::link_type_name(capture.mix_other())))
                               .arg(read));
        else
            post(MSG_WARM, tr("The capture mixes interface snapshot lengths (%1, then %2 bytes), which "
                              "the capture library cannot read: the %3 packets before the second are "
                              "played")
                               .arg(capture.mix_first())
                               .arg(capture.mix_other())
                               .arg(read));
    }
    if (capture.broken_at() > 0) {
        QV_TRACE() << "capture broken at packet" << capture.broken_at() << QString::fromStdString(capture.error());
        note_damage(tr("The capture file breaks at packet %1 (%2): the packets before it are "
                       "played")
                        .arg(qulonglong(capture.broken_at()))
                        .arg(QString::fromStdString(capture.error())));
    }
    // Every packet of the capture is counted, those of no IPv4 (ARP, say) too: the file holds
    // them all.
    end_report(lidartype, played, file.size(), capture.packets_read());
    // Packets read and not one of them handed on: the end report's zeros alone leave the user
    // guessing, and another model would play no more, so why is said whatever the model.
    if (played.packets == 0 && capture.packets_read() > 0 && !left()) {
        const QString link = QString::fromStdString(CaptureReader::link_type_name(unsigned(capture.link_type())));
        if (!CaptureReader::reads_link_type(capture.link_type()))
            post(MSG_WARM, tr("Nothing to play: the capture's %1 packets are of link type %2, which is not "
                              "read: only captures on Ethernet, Linux cooked, raw IP and BSD loopback "
                              "links are played")
                               .arg(qulonglong(capture.packets_read()))
                               .arg(link));
        else
            post(MSG_WARM, tr("Nothing to play: none of the capture's %1 packets (link type %2) is an IPv4 "
                              "packet")
                               .arg(qulonglong(capture.packets_read()))
                               .arg(link));
    }
    return played.frames > 0;
}

bool PlaybackProc::MarivexReader(const char *path, int lidartype)
{
    const std::unique_ptr<Sink> sink = makeSink();
    PacketFile file(PacketFile::Kind::Udpp, lidartype);
    const Played played = playPackets(path, file, *sink);
    if (!played.read) {
        post(MSG_LOG, tr("The playback file is open failed!:%1").arg(QString::fromLocal8Bit(path)));
        return false;
    }
    QV_TRACE() << "udpp records:" << played.packets;
    end_report(lidartype, played, file.size(), played.packets);
    return true;
}

bool PlaybackProc::readPoints(const char *path, PointFileReader read)
{
    const std::unique_ptr<Sink> sink = makeSink();
    PointShift shift;
    if (!read(
            path, chunks_, *sink, [this](int type, const QString &text) { post(type, text); }, shift))
        return false;
    if (!left())
        emit sig_pointShift(shift);
    sink->end_frame(100.0f);
    return true;
}

bool PlaybackProc::LASReader(const char *path)
{
    return readPoints(path, read_las_points);
}

bool PlaybackProc::PCDReader(const char *path)
{
    return readPoints(path, read_pcd_points);
}

bool PlaybackProc::LASWriter(const char *path, const std::vector<UserPointData> &frame, const PointShift &shift)
{
    LasWriter writer;
    if (!writer.write(path, frame, shift)) {
        QV_TRACE() << "can not write las file:" << path << writer.error_text();
        if (writer.error() == LasWriteError::OutOfRange)
            post(MSG_LOG, tr("The LAS file was not written: a point has no finite position, or the points are "
                             "more than a LAS file counts"));
        return false;
    }
    // Said, since the file then holds its points less finely than they were.
    const char axes[3] = {'x', 'y', 'z'};
    for (int k = 0; k < 3; ++k)
        if (writer.coarser(k))
            post(MSG_LOG, tr("The LAS file holds %1 at a scale of %2: the points spread too far for the "
                             "32-bit integers of LAS at their own resolution (%3)")
                              .arg(QChar(axes[k]))
                              .arg(writer.layout().scale[k], 0, 'g', 3)
                              .arg(std::pow(10.0, -double(writer.wanted_decimals(k))), 0, 'g', 3));
    return true;
}

bool PlaybackProc::PCDWriter(const char *path, const std::vector<UserPointData> &frame, const PointShift &shift)
{
    PcdWriter writer;
    if (!writer.write(path, frame, shift)) {
        QV_TRACE() << "can not write pcd file:" << path << QString::fromStdString(writer.error());
        return false;
    }
    return true;
}

int PlaybackProc::parsePackets(const QList<QByteArray> &packets, PacketParse parse)
{
    const PacketViews views = views_of(packets);
    return parse(views.data(), views.size(), *makeSink());
}

QList<QByteArray> PlaybackProc::cutPackets(const char *data, int size, PacketCut cut)
{
    PacketViews views;
    if (data != nullptr && size > 0)
        cut(reinterpret_cast<const uint8_t *>(data), size_t(size), views, *makeSink());
    return copiesOf(views);
}

QList<QByteArray> PlaybackProc::copiesOf(const PacketViews &views)
{
    QList<QByteArray> list;
    list.reserve(int(views.size()));
    for (const PacketView &v : views)
        list.append(QByteArray(reinterpret_cast<const char *>(v.data), int(v.size)));
    return list;
}
