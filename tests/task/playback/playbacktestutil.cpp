/*
 * Helpers for the playback tests. PlaybackRecorder captures what a PlaybackProc emits: frames,
 * messages and the end of the run, plus one shared `order` log across all three.
 * run_on_playback_thread drives a proc on a worker thread and feeds such a recorder, and
 * expect_same_through_the_cache replays a file through a FrameCache and compares the result with a
 * plain run. The remaining functions build inputs in memory: LAS files, pcap captures and raxo
 * packets, with the values the decoder should yield. They also read outputs back, such as written
 * LAS files and PCD data lines.
 */
#include "playbacktestutil.h"

#include "lhframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "testsupport.h"

#include <QCoreApplication>
#include <QList>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#ifndef QV_TEST_DATA_DIR
#error "QV_TEST_DATA_DIR must point at tests/data"
#endif

// Connects at once, so nothing the proc emits after construction is missed.
PlaybackRecorder::PlaybackRecorder(PlaybackProc &proc, QObject *context)
{
    attach(proc, context);
}

// Each slot appends to `order` as well as to its own list: "F" for a frame, "M" plus the type for
// a message, "finished" for the end. Tests can then check how the three interleave. Slots run in
// the context object's thread. With no context given, holder_ is used, and the connections end
// when the recorder and its holder_ are destroyed.
void PlaybackRecorder::attach(PlaybackProc &proc, QObject *context)
{
    QObject *ctx = context != nullptr ? context : &holder_;
    QObject::connect(&proc, &PlaybackProc::sig_CacheData, ctx,
                     [this](const std::vector<UserPointData> &f, float progress) {
                         frames.push_back({f, progress});
                         order.push_back("F");
                     });
    QObject::connect(&proc, &PlaybackProc::sig_data, ctx, [this](int type, QByteArray text) {
        messages.push_back({type, text});
        order.push_back("M" + std::to_string(type));
    });
    QObject::connect(&proc, &PlaybackProc::finished, ctx, [this]() {
        ++finished;
        order.push_back("finished");
    });
}

// Destroying holder_ here drops every connection made with it, whose lambdas capture this.
PlaybackRecorder::~PlaybackRecorder() = default;

// Keeps emission order, so back() is the latest message of that type.
std::vector<QByteArray> PlaybackRecorder::texts(int type) const
{
    std::vector<QByteArray> out;
    for (const Posted &m : messages)
        if (m.type == type)
            out.push_back(m.text);
    return out;
}

// The latest lidar type report, or an empty array when none was posted.
QByteArray PlaybackRecorder::lidar_type_report() const
{
    const auto t = texts(MSG_LIDAR_TYPE);
    return t.empty() ? QByteArray() : t.back();
}

// Walks backwards, so when several cache-end logs were posted the newest wins. Returns an empty
// array when there is none.
QByteArray PlaybackRecorder::cache_end_report() const
{
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->type == MSG_LOG && it->text.startsWith("playback cache end"))
            return it->text;
    return QByteArray();
}

// Counts frames whose progress is exactly 100.0f. Frames posted at 50.0f and 99.9f do not count.
int PlaybackRecorder::final_frames() const
{
    int n = 0;
    for (const CachedFrame &f : frames)
        n += f.progress == 100.0f ? 1 : 0;
    return n;
}

// Resets the finished counter too, so a second run can be waited on through it.
void PlaybackRecorder::clear()
{
    frames.clear();
    messages.clear();
    order.clear();
    finished = 0;
}

// The proc has no parent and lives on the worker thread; deleteLater removes it once that thread
// finishes. receiver lives on the calling thread, so the recorder's slots are queued here and only
// run while this thread processes events. The queued invokeMethod makes recv_playback run on the
// worker thread. Returns whether finished came within wait_ms, even if the recorder then lags.
bool run_on_playback_thread(PlaybackRecorder &rec, const std::string &path, int log_type, int lidar_type, int wait_ms,
                            FrameCache *cache)
{
    QThread thread;
    auto *proc = new PlaybackProc;
    proc->setFrameCache(cache);
    proc->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, proc, &QObject::deleteLater);
    QObject receiver;
    rec.attach(*proc, &receiver);
    QSignalSpy done(proc, &PlaybackProc::finished);
    thread.start();
    QMetaObject::invokeMethod(proc, "recv_playback", Qt::QueuedConnection, Q_ARG(QString, QString::fromStdString(path)),
                              Q_ARG(int, log_type), Q_ARG(int, lidar_type));
    // finished may come before the wait starts: the spy has it then.
    const bool ended = done.count() > 0 || done.wait(wait_ms);
    // The recorder's slots are queued behind the finished signal: let them run.
    for (int k = 0; k < 100 && rec.finished == 0; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The stack QThread must have stopped before it is destroyed, and proc's deleteLater hangs on
    // its finished signal.
    thread.quit();
    thread.wait();
    return ended;
}

// With a cache attached, every frame signal must carry no points but the same progress. Each
// non-empty plain frame must match the next cache entry byte for byte. Example: plain frame sizes
// 0, 5, 0, 7 give two cache entries, and k ends at 2.
void expect_same_through_the_cache(const std::string &path, int log_type, int lidar_type, const PlaybackRecorder &plain)
{
    SCOPED_TRACE("through the frame cache");
    FrameCache cache;
    PlaybackRecorder cached;
    ASSERT_TRUE(run_on_playback_thread(cached, path, log_type, lidar_type, 20000, &cache));
    ASSERT_EQ(cached.frames.size(), plain.frames.size());
    size_t k = 0;
    for (size_t i = 0; i < plain.frames.size(); ++i) {
        EXPECT_TRUE(cached.frames[i].points.empty()) << "frame " << i;
        EXPECT_EQ(cached.frames[i].progress, plain.frames[i].progress) << "frame " << i;
        const PointFrame &want = plain.frames[i].points;
        // Empty plain frames take no cache slot, so k advances only here.
        if (want.empty())
            continue;
        ASSERT_LT(k, cache.size()) << "frame " << i;
        const FrameRef got = cache.frame(k++);
        ASSERT_EQ(got.size(), want.size()) << "frame " << i;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(UserPointData)), 0) << "frame " << i;
    }
    // The cache may hold no entries beyond those matched.
    EXPECT_EQ(cache.size(), k);
    ASSERT_EQ(cached.messages.size(), plain.messages.size());
    for (size_t i = 0; i < plain.messages.size(); ++i) {
        EXPECT_EQ(cached.messages[i].type, plain.messages[i].type) << i;
        EXPECT_EQ(cached.messages[i].text, plain.messages[i].text) << i;
    }
}

// Returns the lines after the first "DATA ascii" line, without that line. `data` is set only after
// the push, which is why the marker is skipped. A file without the marker gives an empty list.
std::vector<std::string> pcd_data_lines(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> out;
    bool data = false;
    while (std::getline(in, line)) {
        if (data)
            out.push_back(line);
        data = data || line == "DATA ascii";
    }
    return out;
}

// A SurveyLas with no records, for tests that add their own.
SurveyLas empty_las(Point3 scale, Point3 offset)
{
    SurveyLas las;
    for (int k = 0; k < 3; ++k) {
        las.scale[k] = scale[k];
        las.offset[k] = offset[k];
    }
    return las;
}

// Runs the reader synchronously on this thread. A successful open must emit exactly one point
// shift and exactly one frame. When no frame came, the result keeps default-constructed points.
OpenedPointFile open_point_file(const std::string &path, bool las)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    OpenedPointFile out;
    int shifts = 0;
    QObject::connect(&proc, &PlaybackProc::sig_pointShift, [&](PointShift s) {
        out.shift = s;
        ++shifts;
    });
    EXPECT_TRUE(las ? proc.LASReader(path.c_str()) : proc.PCDReader(path.c_str())) << path;
    EXPECT_EQ(shifts, 1) << path;
    EXPECT_EQ(rec.frames.size(), 1u) << path;
    if (!rec.frames.empty())
        out.points = rec.frames[0].points;
    out.logged = rec.texts(MSG_LOG);
    return out;
}

// The buffer holds three values. The string stops one character short of e, so the last character
// written is left out.
std::string shown_values(const PointValues &values, const UserPointData &p)
{
    char text[3 * DECIMAL_TEXT_MAX];
    char *e = values.texts(text, p, ' ');
    return std::string(text, size_t(e - 1 - text));
}

// Reads points by index until read_point fails. An open that fails is reported, and an empty
// result comes back.
WrittenLas read_written_las(const std::string &path)
{
    const Bytes bytes = testsupport::read_file(path);
    LasReader reader;
    WrittenLas w;
    EXPECT_TRUE(reader.open(bytes.data(), bytes.size())) << reader.error_text();
    w.header = reader.header();
    w.records = reader.records();
    LasPoint p;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i)
        w.points.push_back(p);
    return w;
}

std::string data_path(const std::string &relative)
{
    return std::string(QV_TEST_DATA_DIR) + "/" + relative;
}

std::string temp_file(const std::string &name, const Bytes &bytes)
{
    const std::string path = testsupport::make_temp_subdir("pb") + "/" + name;
    EXPECT_TRUE(write_bytes(path, bytes));
    return path;
}

// Only grows. Bytes already at or past `size` are returned unchanged. Example: 3 bytes padded to 5
// gain two filler bytes.
Bytes pad_to(Bytes bytes, size_t size, uint8_t filler)
{
    if (bytes.size() < size)
        bytes.insert(bytes.end(), size - bytes.size(), filler);
    return bytes;
}

// The exact log text, trailing space included. end_text(12, 3) gives "playback cache end, package
// num:12 framenum:3 ".
std::string end_text(size_t packets, int frames)
{
    return "playback cache end, package num:" + std::to_string(packets) + " framenum:" + std::to_string(frames) + " ";
}

QList<QByteArray> to_list(const std::vector<Bytes> &packets)
{
    QList<QByteArray> list;
    for (const Bytes &p : packets)
        list.append(QByteArray(reinterpret_cast<const char *>(p.data()), int(p.size())));
    return list;
}

// Packet k holds `points` points, and packet k carries index first_index + k and timestamp 1000 +
// k. Point j's fields are derived from k and j as expected_raxo_point expects. Each per_frame-th
// packet is flagged 2 to end a frame. Example: count 4, per_frame 2 ends frames at k = 1 and k =
// 3.
std::vector<Bytes> raxo_packets(int count, int per_frame, int points, uint16_t first_index)
{
    std::vector<Bytes> out;
    for (int k = 0; k < count; ++k) {
        std::vector<RaxoPoint> pts;
        for (int j = 0; j < points; ++j)
            pts.push_back(
                raxo_point(uint16_t(100 * k + j), int16_t(k * 10 + j), int16_t(-j), int16_t(k - j), uint8_t(k + j)));
        const bool last = (k + 1) % per_frame == 0;
        out.push_back(make_raxo_packet(1, uint16_t(first_index + k), pts, last ? 2 : 0, 1000 + uint64_t(k)));
    }
    return out;
}

// Builds 42 DHCP frames: 28 requests and 14 replies, since i % 3 == 2 gives a reply. Two ARP
// frames go before each i with i % 7 == 3 (3, 10, 17, 24, 31, 38), which makes 54 frames in all.
Bytes arp_and_dhcp_capture()
{
    std::vector<Bytes> frames;
    for (int i = 0; i < 42; ++i) {
        if (i % 7 == 3)
            for (int k = 0; k < 2; ++k)
                frames.push_back(make_arp_frame());
        // BOOTP: a request (op 1) from the client's port, or a reply (op 2) from the server's,
        // with a transaction id, the magic cookie and the message-type option.
        const bool request = i % 3 != 2;
        // Bytes 1 and 2 are the Ethernet hardware type and address length. Offset 4 holds the
        // transaction id, varied per frame, and offset 28 is the client hardware address.
        Bytes dhcp(300, 0);
        dhcp[0] = request ? 1 : 2;
        dhcp[1] = 1;
        dhcp[2] = 6;
        for (int k = 0; k < 4; ++k)
            dhcp[size_t(4 + k)] = uint8_t(0x3d + 17 * i + 5 * k);
        dhcp[28] = 0x02;
        dhcp[33] = uint8_t(i);
        // The magic cookie, then option 53 with one byte (1 for a request, 2 for a reply), then
        // the end option 0xff.
        const uint8_t cookie[] = {0x63, 0x82, 0x53, 0x63, 53, 1, uint8_t(request ? 1 : 2), 0xff};
        std::memcpy(&dhcp[236], cookie, sizeof cookie);
        UdpFrameOptions o;
        o.src_port = request ? 68 : 67;
        o.dst_port = request ? 67 : 68;
        frames.push_back(make_udp_frame(LINK_ETHERNET, dhcp, o));
    }
    return write_pcap(LINK_ETHERNET, frames);
}

// 19 OSPF packets sent as IP protocol 89. i % 3 == 0 gives 7 hellos (i = 0, 3, …, 18) and 12
// link-state updates.
Bytes ospf_capture()
{
    std::vector<Bytes> frames;
    for (int i = 0; i < 19; ++i) {
        // OSPFv2 of the backbone area: hellos (header, mask, intervals, priority, routers)
        // between link-state updates that carry router LSAs.
        const bool hello = i % 3 == 0;
        // Update sizes vary with i. Example: i = 1 gives 280 + 12 = 292 bytes.
        Bytes ospf(hello ? 44 : 280 + 12 * size_t(i % 5), 0);
        ospf[0] = 2;
        ospf[1] = hello ? 1 : 4;
        // The packet length is big-endian in bytes 2–3. Router id 10.0.0.(1 + i % 3) is in bytes
        // 4–7, and the area bytes stay zero for the backbone.
        ospf[2] = uint8_t(ospf.size() >> 8);
        ospf[3] = uint8_t(ospf.size());
        ospf[4] = 10;
        ospf[7] = uint8_t(1 + i % 3);
        ospf[12] = uint8_t(0x9a + i);
        ospf[13] = uint8_t(0x31 + 7 * i);
        if (hello) {
            ospf[24] = 255;
            ospf[25] = 255;
            ospf[26] = 255;
            ospf[29] = 10;
            ospf[31] = 1;
            ospf[35] = 40;
            ospf[36] = 10;
            ospf[39] = 1;
        } else {
            ospf[27] = 1 + uint8_t(i % 4); // LSAs
            // Update bodies past the LSA count are filler derived from the offset and i.
            for (size_t k = 28; k < ospf.size(); ++k)
                ospf[k] = uint8_t(k * 13 + size_t(i));
        }
        frames.push_back(make_ipv4_frame(89, ospf));
    }
    return write_pcap(LINK_ETHERNET, frames);
}

// The point raxo_packets puts at packet k, index j, as it should decode. Coordinates are divided
// by 1000 and then doubled, and distance is divided by 100. Example: k = 1, j = 2 gives x 0.024, y
// −0.004, z −0.002, intensity 3 and distance 1.02.
UserPointData expected_raxo_point(int k, int j)
{
    UserPointData p;
    p.x = float(int16_t(k * 10 + j)) / 1000.0f * 2.0f;
    p.y = float(int16_t(-j)) / 1000.0f * 2.0f;
    p.z = float(int16_t(k - j)) / 1000.0f * 2.0f;
    p.intensity = uint16_t(uint8_t(k + j));
    p.distance = float(uint16_t(100 * k + j)) / 100.0f;
    return p;
}

// Every field is compared with exact equality, the floats included, so decoding must be bit-exact.
void expect_same_point(const UserPointData &a, const UserPointData &b)
{
    const float ax = a.x, bx = b.x, ay = a.y, by = b.y, az = a.z, bz = b.z;
    const float ad = a.distance, bd = b.distance;
    const uint16_t ai = a.intensity, bi = b.intensity, adp = a.depth, bdp = b.depth;
    const uint16_t af = a.deep_field, bf = b.deep_field;
    const uint8_t as = a.selected, bs = b.selected;
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(az, bz);
    EXPECT_EQ(ai, bi);
    EXPECT_EQ(ad, bd);
    EXPECT_EQ(adp, bdp);
    EXPECT_EQ(af, bf);
    EXPECT_EQ(as, bs);
}

// Writes a LAS 1.minor file with point format 1 and 28-byte records. The header is 375 bytes from
// minor 4 up, 227 below. VLRs with 54-byte headers follow the header, and the points follow the
// VLRs. The stored bounds come from coordinate(i), and each record's intensity is i * 37.
Bytes SurveyLas::bytes() const
{
    const size_t kHeader = version_minor >= 4 ? 375 : 227, kRecord = 28;
    Bytes head;
    for (const LasRecord &r : vlrs) {
        uint8_t h[54] = {};
        std::memcpy(h + 2, r.user.data(), std::min<size_t>(16, r.user.size()));
        wr_u16(h + 18, r.id);
        wr_u16(h + 20, uint16_t(r.data.size()));
        std::memcpy(h + 22, r.description.data(), std::min<size_t>(32, r.description.size()));
        head.insert(head.end(), h, h + 54);
        head.insert(head.end(), r.data.begin(), r.data.end());
    }
    const size_t pointsAt = kHeader + head.size();
    Bytes b(pointsAt + records.size() * kRecord, 0);
    // The VLR block goes in before the header fields are written; the two regions do not overlap.
    std::copy(head.begin(), head.end(), b.begin() + long(kHeader));
    std::memcpy(b.data(), "LASF", 4);
    wr_u16(&b[6], global_encoding);
    b[24] = 1;
    b[25] = uint8_t(version_minor);
    wr_u16(&b[94], uint16_t(kHeader));
    wr_u32(&b[96], uint32_t(pointsAt));
    wr_u32(&b[100], uint32_t(vlrs.size()));
    b[104] = 1;
    wr_u16(&b[105], kRecord);
    wr_u32(&b[107], uint32_t(records.size()));
    // With no records these extremes are written as they stand, with low above high.
    Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (size_t i = 0; i < records.size(); ++i) {
        const Point3 c = coordinate(i);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
        uint8_t *r = &b[pointsAt + i * kRecord];
        for (int k = 0; k < 3; ++k)
            wr_u32(r + 4 * k, uint32_t(records[i][k]));
        wr_u16(r + 12, uint16_t(i * 37));
    }
    for (int k = 0; k < 3; ++k) {
        wr_f64(&b[131 + 8 * k], scale[k]);
        wr_f64(&b[155 + 8 * k], offset[k]);
        wr_f64(&b[179 + 16 * k], hi[k]);
        wr_f64(&b[187 + 16 * k], lo[k]);
    }
    if (version_minor >= 4) {
        // Version 1.4 also stores the 64-bit point count.
        wr_u64(&b[247], uint64_t(records.size()));
        if (!evlrs.empty()) {
            // The EVLRs start where b ends at this point, just past the last point record. EVLRs
            // have 60-byte headers and 64-bit lengths.
            wr_u64(&b[235], uint64_t(b.size()));
            wr_u32(&b[243], uint32_t(evlrs.size()));
        }
        for (const LasRecord &r : evlrs) {
            uint8_t h[60] = {};
            std::memcpy(h + 2, r.user.data(), std::min<size_t>(16, r.user.size()));
            wr_u16(h + 18, r.id);
            wr_u64(h + 20, uint64_t(r.data.size()));
            std::memcpy(h + 28, r.description.data(), std::min<size_t>(32, r.description.size()));
            b.insert(b.end(), h, h + 60);
            b.insert(b.end(), r.data.begin(), r.data.end());
        }
    }
    return b;
}

// A LAS 1.2 file with point format 0 and 20-byte records, scale 0.01 and zero offset. Every VLR
// gets the fixed user id, and only the last may take last_vlr_user instead. Payloads are letters
// cycling from 'a'. Bounds start from the first point, so an empty point list keeps them at 0.
// Example: X = 150 gives a bound of 1.5.
Bytes small_las(const std::vector<SmallLasPoint> &points, int vlrs, size_t vlr_bytes, const char *last_vlr_user)
{
    constexpr size_t kHeader = 227, kVlrHeader = 54, kRecord = 20;
    const size_t offset = kHeader + size_t(vlrs) * (kVlrHeader + vlr_bytes);
    Bytes b(offset + points.size() * kRecord, 0);
    std::memcpy(b.data(), "LASF", 4);
    b[24] = 1;
    b[25] = 2;
    wr_u16(&b[94], kHeader);
    wr_u32(&b[96], uint32_t(offset));
    wr_u32(&b[100], uint32_t(vlrs));
    b[104] = 0;
    wr_u16(&b[105], kRecord);
    wr_u32(&b[107], uint32_t(points.size()));
    for (int v = 0; v < vlrs; ++v) {
        uint8_t *r = &b[kHeader + size_t(v) * (kVlrHeader + vlr_bytes)];
        const char *user = v + 1 == vlrs && last_vlr_user != nullptr ? last_vlr_user : "QuorvelTest";
        std::memcpy(r + 2, user, std::min<size_t>(std::strlen(user), 16));
        wr_u16(r + 18, uint16_t(v));
        wr_u16(r + 20, uint16_t(vlr_bytes));
        for (size_t k = 0; k < vlr_bytes; ++k)
            r[kVlrHeader + k] = uint8_t('a' + (v + int(k)) % 26);
    }
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < points.size(); ++i) {
        const SmallLasPoint &p = points[i];
        const int32_t v[3] = {p.X, p.Y, p.Z};
        uint8_t *r = &b[offset + i * kRecord];
        for (int k = 0; k < 3; ++k) {
            wr_u32(r + 4 * k, uint32_t(v[k]));
            lo[k] = i == 0 ? v[k] * 0.01 : std::min(lo[k], v[k] * 0.01);
            hi[k] = i == 0 ? v[k] * 0.01 : std::max(hi[k], v[k] * 0.01);
        }
        wr_u16(r + 12, p.intensity);
    }
    for (int k = 0; k < 3; ++k) {
        wr_f64(&b[131 + 8 * k], 0.01);
        wr_f64(&b[179 + 16 * k], hi[k]);
        wr_f64(&b[187 + 16 * k], lo[k]);
    }
    return b;
}

// The fixed seed makes every run produce the same points. n points are spread uniformly within
// ±spread of the centre across, with heights in [up[0], up[1]). Each one is stored as llround((c −
// offset) / scale). Example: scale 0.01, offset 0, c = 1.234 gives 123.
SurveyLas survey_las(Point3 centre, double spread, std::array<double, 2> up, double scale, Point3 offset, int n)
{
    SurveyLas las;
    for (int k = 0; k < 3; ++k) {
        las.scale[k] = scale;
        las.offset[k] = offset[k];
    }
    std::mt19937 rng(58);
    std::uniform_real_distribution<double> across(-spread, spread), height(up[0], up[1]);
    for (int i = 0; i < n; ++i) {
        const Point3 c = {centre[0] + across(rng), centre[1] + across(rng), height(rng)};
        std::array<int32_t, 3> r;
        for (int k = 0; k < 3; ++k)
            r[k] = int32_t(std::llround((c[k] - offset[k]) / scale));
        las.records.push_back(r);
    }
    return las;
}
