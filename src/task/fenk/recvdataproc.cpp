/*
 * Runs the Fenk-U session inside the DatagramReceiver loop. Each datagram goes through
 * ParsePacket, which finds an "LH" reply or an "LP" sub-package. Sub-packages are reassembled into
 * the per-type stores of store_, and a completed frame of the wanted type or above is emitted,
 * combined with the newest data of the other types. The GUI thread hands over upload requests and
 * the data-type mask under mutex_, and between() picks them up. store_, uploadSock_ and nextSync_
 * belong to the loop thread. init() must run before the loop starts, and starting() clears any
 * half-built frame.
 */
#include "recvdataproc.h"

#include "checksum.h"
#include "lhframe.h"
#include "logmanager.h"
#include "ownerthreadtimer.h"
#include "receivernotices.h"
#include "sockethelpers.h"
#include "timehelpers.h"
#include "tracelog.h"
#include "viewrange.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sequence numbers of the transfer frames: one counter for the process, as only one Fenk-U
// receiver exists at a time.
std::atomic<uint16_t> g_frameSequence{0};

} // namespace

// transfer_ gets a send callback and a socket getter. Both read uploadSock_ when they are called,
// so the transfer uses whichever socket updateFile or SendFileInfo/SendFileData has just stored.
RecvDataProc::RecvDataProc(QObject *parent)
    : DatagramReceiver(parent), transfer_(
                                    FileTransferConfig::fenku(),
                                    [this](int type, const void *payload, unsigned length) {
                                        return SendFrame(uploadSock_, type, payload, length);
                                    },
                                    [this] { return uploadSock_; })
{
    // This tag goes with every emitted frame and every logged datagram.
    lidartype = LIDAR_FENK_U;
}

RecvDataProc::~RecvDataProc()
{
    endRun();
}

void RecvDataProc::init(QString ip, int port, int localPort)
{
    ipText_ = ip.toLocal8Bit();
    port_ = port;
    // If the text is not canonical IPv4, device stays 0 and the transfer gets no peer.
    uint32_t device = 0;
    if (ipv4_from_canonical_text(ipText_.constData(), &device))
        transfer_.set_peer(device);
    localPort_ = localPort;
    loop().setDevice(ip, port);
}

bool RecvDataProc::FileUpdate(QString path, int code)
{
    QV_TRACE() << path << code;
    std::lock_guard<std::mutex> lock(mutex_);
    uploadRequested_ = true;
    uploadPath_ = path;
    uploadCode_ = code;
    // A quiet sensor leaves the loop in its idle wait: the upload starts now, not at its end.
    loop().wake();
    return true;
}

void RecvDataProc::SetDataType(int mask)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dataTypeMask_ = uint16_t(mask);
    // Scans from bit 5 downwards. For example, mask 20 (bits 2 and 4) gives wanted type 4. Bits
    // above 5 are kept in dataTypeMask_ but never chosen.
    for (int bit = 5; bit >= 0; --bit) {
        if (mask & (1 << bit)) {
            wantedDataType_ = uint8_t(bit);
            break;
        }
    }
}

int RecvDataProc::dataTypeMask() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dataTypeMask_;
}

int RecvDataProc::wantedDataType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return wantedDataType_;
}

void RecvDataProc::clearReceptionFlags()
{
    // Zeroing lets the exchange(1) == 0 tests in processDatagram post both reception notices
    // again.
    dataOk_.store(0);
    cmdOk_.store(0);
    post(MSG_REBOOT, QByteArray(""));
}

// ---------------------------------------------------------------------------------------------
// Reassembly

void RecvDataProc::note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Messages longer than parseMessage_ are cut off by vsnprintf, which still ends them with a
    // zero.
    std::vsnprintf(parseMessage_, sizeof(parseMessage_), format, args);
    va_end(args);
}

int RecvDataProc::ParsePacket(const uint8_t *buf, size_t len)
{
    size_t at = 0;
    // Bytes before the tag are skipped. An "LH" frame counts as a reply only once the datagram
    // reaches the end offset that lp_sum_frame_end reads from its header.
    switch (lp_find_tag(buf, len, &at)) {
    case LpTag::Lh:
        return uint64_t(len) >= lp_sum_frame_end(buf, at) ? PARSE_REPLY : PARSE_NEED_MORE;
    case LpTag::Lp:
        return parseSubPackage(buf + at, len - at);
    case LpTag::None:
        break;
    }
    return PARSE_NOTHING;
}

int RecvDataProc::parseSubPackage(const uint8_t *p, size_t n)
{
    LpSubPackage sp;
    if (!lp_parse_subpackage(p, n, &sp))
        return PARSE_NEED_MORE;
    FenkFrameStore &s = store_;
    // The sub-package's end offset within the frame. It becomes expected, the offset at which the
    // next sub-package must start.
    const uint64_t end = uint64_t(sp.offset) + sp.length;

    if (sp.offset == 0) {
        // A header whose own CRC fails would set the type, size and CRC of the frame from
        // damaged bytes (a flipped data type files a good plane under the wrong type): no frame
        // starts from it. Nor from one too short to hold the fields read.
        const bool whole = lp_parse_frame_header(sp.data, sp.length, &s.header);
        s.count = 0;
        s.expected = end;
        if (!whole || !lp_subpackage_crc_ok(p, sp)) {
            s.header.data_type = -1;
            note("frame header refused");
            return PARSE_REFUSED;
        }
        return PARSE_ACCEPTED;
    }
    if (s.header.data_type == -1) {
        note("dat.data_type == -1");
        return PARSE_REFUSED;
    }
    // After a gap, expected moves past the refused sub-package, so one that continues straight
    // after it is taken again.
    if (uint64_t(sp.offset) != s.expected) {
        note("last end offset:%llu now start offset:%u  idx:%u", (unsigned long long)s.expected, sp.offset,
             s.header.frame_index);
        s.expected = end;
        return PARSE_REFUSED;
    }

    const int type = s.header.data_type;
    bool complete = false;
    size_t stored = 0; // bytes of this frame's data in its store, once complete
    const uint8_t *store = nullptr;
    // Only types 1 to 5 have stores. Any other type just advances expected after its own CRC
    // check.
    if (type >= 1 && type <= 5) {
        // A point takes 12 bytes and a plane value 2. For example, a 1200-byte point sub-package
        // adds 100 points, and the same bytes in a plane add 600 values.
        const size_t unit = type == 1 ? FenkFrameStore::kPointSize : 2;
        const uint64_t add = sp.length / unit;
        if (uint64_t(s.count) + add > FenkFrameStore::kMaxValues) {
            // More values than the stores hold: the frame cannot be checked or shown whole.
            note("frame too large: %u + %llu values", s.count, (unsigned long long)add);
            s.header.data_type = -1;
            s.count = 0;
            return PARSE_REFUSED;
        }
        // Plane types 2 to 5 map to planes[0] to planes[3].
        uint8_t *base = type == 1 ? s.points.data() : s.planes[size_t(type - 2)].data();
        if (add > 0)
            std::memcpy(base + size_t(s.count) * unit, sp.data, size_t(add) * unit);
        s.count += uint32_t(add);
        // Points complete when the sub-package ends at the frame's total length. A plane completes
        // when it holds width × height values, for example 1200 for 40 × 30.
        complete = type == 1 ? end == uint64_t(sp.total)
                             : uint64_t(s.count) == uint64_t(s.header.width) * s.header.height;
        stored = size_t(s.count) * unit;
        store = base;
    }

    if (complete) {
        // The whole frame's CRC covers every byte stored, so the last sub-package's own CRC is not
        // checked on its own.
        if (crc32_reflected(0, store, stored) != s.header.frame_crc) {
            note("whole package  crc error");
            return PARSE_REFUSED;
        }
        // Zero makes the next frame start with an offset-0 header.
        s.expected = 0;
        return type;
    }
    s.expected = end;
    if (!lp_subpackage_crc_ok(p, sp)) {
        note("sub package  crc error");
        return PARSE_REFUSED;
    }
    return PARSE_ACCEPTED;
}

std::vector<UserPointData> RecvDataProc::buildPoints(uint32_t count) const
{
    const FenkFrameStore &s = store_;
    // Clamped to the store's size. Point i is paired with value i of each plane, and a plane not
    // refreshed this time keeps its older values.
    const size_t n = std::min<size_t>(count, FenkFrameStore::kMaxValues);
    std::vector<UserPointData> out(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *pt = s.points.data() + i * FenkFrameStore::kPointSize;
        out[i] = lp_make_point(rd_f32(pt), rd_f32(pt + 4), rd_f32(pt + 8), rd_u16(s.planes[0].data() + i * 2),
                               rd_u16(s.planes[1].data() + i * 2), rd_u16(s.planes[2].data() + i * 2),
                               rd_u16(s.planes[3].data() + i * 2));
    }
    // The camera's coordinates are floats as sent: drop those no view can place.
    out.resize(keep_points_in_view(out.data(), n));
    return out;
}

void RecvDataProc::processDatagram(const uint8_t *buf, size_t len)
{
    const int r = ParsePacket(buf, len);
    // With wanted type 4, completed types 4 and 5 emit a frame. Types 1 to 3 only refresh their
    // stores for the next one.
    if (r >= 1 && r <= 5) {
        if (r >= wantedDataType()) {
            emit sig_framedata(buildPoints(store_.count), lidartype);
            if (dataOk_.exchange(1) == 0)
                postText(MSG_RUN_STATE, data_reception_notice());
        }
        // Only the frame state is reset. The stores keep their bytes, so later frames can combine
        // them.
        store_.header.data_type = -1;
        store_.count = 0;
    } else if (r == PARSE_REPLY) {
        // The whole datagram is posted, including any bytes before the "LH" tag.
        postReply(MSG_CMD_INFO, QByteArray(reinterpret_cast<const char *>(buf), int(len)));
        if (cmdOk_.exchange(1) == 0)
            postText(MSG_RUN_STATE, cmd_reception_notice());
    }
}

// ---------------------------------------------------------------------------------------------
// Time sync and file transfer

std::array<uint8_t, RecvDataProc::kTimeSyncPayload> RecvDataProc::timeSyncPayload(uint32_t sec, uint32_t usec)
{
    // All 24 bytes start at zero. Seconds go at offset 0 and microseconds at offset 4, so the last
    // 16 bytes stay zero.
    std::array<uint8_t, kTimeSyncPayload> p{};
    wr_u32(p.data(), sec);
    wr_u32(p.data() + 4, usec);
    return p;
}

void RecvDataProc::sendTimeSync()
{
    TimeSecUs now{};
    time_now_timeval(nullptr, &now);
    const auto payload = timeSyncPayload(now.sec, now.usec);
    // Goes out on the session socket (socket 0) with a random 15-bit sequence number, not the
    // shared counter.
    lh_send_sum_frame(loop().socket(0), ipText_.constData(), port_, 0, uint16_t(std::rand() & 0x7FFF),
                      kTimeSyncFrameType, payload.size(), payload.data());
}

int RecvDataProc::SendFrame(int sock, int type, const void *payload, unsigned length)
{
    // The counter wraps from 65535 to 0. The frame type is cut to 15 bits.
    const uint16_t seq = g_frameSequence.fetch_add(1);
    const std::vector<uint8_t> frame = lh_make_sum_frame(0, seq, uint16_t(type & 0x7FFF), payload, length);
    // A frame that lh_make_sum_frame returns empty is reported as a failed send (-1).
    const int sent = frame.empty() ? -1 : udp_send_to(sock, ipText_.constData(), port_, frame.data(), frame.size());
    if (sent == -1)
        std::perror("Send Error");
    return sent;
}

int RecvDataProc::SendFileInfo(int sock, QString path)
{
    // Stored so that the transfer's send callback goes through this socket.
    uploadSock_ = sock;
    return transfer_.SendFileInfo(path.toLocal8Bit().toStdString());
}

int RecvDataProc::SendFileData(int sock, QString path)
{
    uploadSock_ = sock;
    return transfer_.SendFileData(path.toLocal8Bit().toStdString());
}

bool RecvDataProc::updateFile(QString path, QString &text)
{
    const auto start = std::chrono::steady_clock::now();
    // For example, host port 65500 gives 65600, which is refused below.
    const int port = localPort_ + kUploadPortOffset;
    uploadSock_ = INVALID_SOCK;
    QString bindFailure;
    if (port > 65535) {
        // The port number would wrap into another port (or port 0, any port) on the wire.
        std::printf("upload bind failed\n");
        QV_TRACE() << "upload port out of range" << port;
    } else {
        const QByteArray bindIp = bindAddress().toLatin1();
        // An empty bind address passes nullptr, which binds to no particular address.
        const char *bind = bindIp.isEmpty() ? nullptr : bindIp.constData();
        uploadSock_ = udp_open(port, false, bind);
        if (uploadSock_ == INVALID_SOCK) {
            const int error = errno; // before any other call can change it
            std::printf("upload bind failed\n");
            // The upload is the user's: the port it needs is named, as a session's are.
            bindFailure = bind_failed_notice(tr("upload bind failed"), port, error);
            postBindWarning(bindFailure);
        } else {
            // 0xA00000 gives a 10 MiB receive buffer for the transfer's replies.
            udp_set_recv_buffer(uploadSock_, kUploadRecvBuffer);
        }
    }

    bool ok = false;
    if (uploadSock_ == INVALID_SOCK)
        QV_TRACE() << "send fileinfo failed";
    else
        ok = transfer_.upload(path.toLocal8Bit().toStdString());

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On success, text holds the elapsed time in seconds. On a bind failure it holds the notice
    // instead.
    text = bindFailure.isEmpty() ? tr("trans time:%1").arg(seconds) : bindFailure;
    udp_close(uploadSock_);
    uploadSock_ = INVALID_SOCK;
    return ok;
}

void RecvDataProc::doUpload(const QString &path, int code)
{
    QString text;
    if (updateFile(path, text)) {
        postText(code, tr("update OK"));
        // Only firmware codes arm the 4000 ms timer, on the owner thread, that makes the reception
        // notices due again.
        if (code == MSG_FW_MOTOR || code == MSG_FW_MCU)
            start_timer_on_owner_thread(this, kReceptionResetMs, [this] { clearReceptionFlags(); });
    } else {
        postText(code, tr("update NG:%1").arg(text));
    }
}

// ---------------------------------------------------------------------------------------------
// The session's share of the loop

std::vector<DatagramReceiver::Listen> RecvDataProc::sockets() const
{
    // A single socket on the host port, with an 8192-byte receive buffer.
    return {{localPort_, open_socket_failed_notice(), size_t(kRecvBufferSize)}};
}

void RecvDataProc::starting()
{
    TimeSecMs now{};
    time_now_timeval(&now, nullptr);
    // The first time sync goes out with the first datagram after this next second has passed.
    nextSync_ = int64_t(now.sec) + 1;
    // Drops any half-built frame and stale plane data from an earlier run.
    store_ = FenkFrameStore();
}

void RecvDataProc::datagram(int, const uint8_t *data, size_t size)
{
    // Time sync only while the sensor talks: a silent sensor gets none.
    TimeSecMs now{};
    time_now_timeval(&now, nullptr);
    // The sync is checked before the size, so an empty datagram can also trigger it. For example,
    // a sync sent at second 102 sets nextSync_ to 103, and the next one goes out at second 104 or
    // later.
    if (int64_t(now.sec) > nextSync_) {
        sendTimeSync();
        nextSync_ = int64_t(now.sec) + 1;
    }
    if (size == 0)
        return;
    log_dump_record(0, data, size, lidartype);
    processDatagram(data, size);
}

void RecvDataProc::between()
{
    bool upload = false;
    QString path;
    int code = 0;
    {
        // Taken and cleared in one step, so a request made during an upload is kept.
        std::lock_guard<std::mutex> lock(mutex_);
        upload = uploadRequested_;
        uploadRequested_ = false;
        path = uploadPath_;
        code = uploadCode_;
    }
    // The upload runs on the loop thread, so no datagrams are handled until it ends.
    if (upload)
        doUpload(path, code);
}
