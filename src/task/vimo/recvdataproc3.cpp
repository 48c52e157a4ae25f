/*
 * Receives the Vimo-E's datagrams on the receiver loop's thread and sorts them by their first
 * bytes into point packets, parameter and text replies, and counted 0xFA 0x88 blocks. Point
 * packets fill frame_ until it holds VIMO_FRAME_POINTS points; handoff_ then passes the frame to
 * postFrame, which emits it. A firmware request stored by FileUpdate from another thread is run by
 * between() on the loop's thread. starting() prepares tables and buffers for each run, datagram()
 * handles each arrival, and finish() stops the handoff.
 */
#include "recvdataproc3.h"

#include "checksum.h"
#include "firmware.h"
#include "lhframe.h"
#include "logmanager.h"
#include "ownerthreadtimer.h"
#include "receivernotices.h"
#include "sockethelpers.h"
#include "tracelog.h"
#include "timehelpers.h"
#include "vimopacket.h"
#include "vimoprotocol.h"

namespace {

constexpr unsigned kFirstFrame = 1; // the session's first frame: reception is ok

} // namespace

RecvDataProc3::RecvDataProc3(QObject *parent)
    : DatagramReceiver(parent), handoff_([this](FrameHandoff::Batch &b) { postFrame(b); }, kFrameCapacity, 0, 0)
{
    // Emitted frames and dump records are tagged with this type.
    lidartype = LIDAR_VIMO_E;
}

RecvDataProc3::~RecvDataProc3()
{
    // Run in the destructor body, before any member is destroyed.
    endRun();
}

void RecvDataProc3::init(int localPort, QString ip, int port)
{
    local_port_ = localPort;
    ip_ = ip;
    port_ = port;
    // The loop's device is kept in step with ip_ and port_.
    loop().setDevice(ip, port);
}

void RecvDataProc3::setReportAgainDelay(int ms)
{
    report_again_ms_ = ms;
}

bool RecvDataProc3::FileUpdate(QString path, int type)
{
    {
        std::lock_guard<std::mutex> lock(request_mutex_);
        // Path and type are written under the lock before the flag is raised, so
        // runFirmwareRequest reads a whole request.
        update_path_ = path;
        update_type_ = uint8_t(type);
    }
    update_request_.store(1);
    // Wakes the loop so between() sees the flag.
    loop().wake();
    return true;
}

void RecvDataProc3::IgnoreErr(int seconds)
{
    // Fault notices are held back until then: 5 seconds at 1000000 ms gives 1005000 ms.
    ignore_until_ms_.store(time_now_sec_ms(nullptr, true) + int64_t(seconds) * 1000);
}

void RecvDataProc3::ParseDatagram(const uint8_t *data, size_t length)
{
    if (data == nullptr || length == 0)
        return;
    // First bytes 0, 1 and 2 mean point packets; anything matching no branch is dropped.
    if (data[0] < 3) {
        handlePointPacket(data, length);
    } else if (length >= 2 && data[0] == 0xFA && data[1] == 0x88) {
        fa88_packets_.fetch_add(1, std::memory_order_relaxed);
    } else if (length >= 2 && data[0] == 'L' && data[1] == 'H') {
        handleReply(data, length);
    }
}

void RecvDataProc3::handlePointPacket(const uint8_t *data, size_t length)
{
    VimoPacketHeader h;
    if (!vimo_read_header(data, length, &h))
        return; // shorter than its header: nothing in it can be trusted
    point_packets_.fetch_add(1, std::memory_order_relaxed);

    const uint64_t expected = vimo_packet_length(h.count);
    // A length mismatch is reported, but the packet's points are still appended.
    if (length != expected)
        notices().offer(kLengthError, MSG_ERROR, [length, expected] {
            return tr("pointcloud packet length error:%1 %2").arg(qulonglong(length)).arg(qulonglong(expected));
        });

    // Only type 1 packets are checked for faults. After one motor fault, no mirror or motor fault
    // is offered again until starting() resets the flag.
    if (h.type == 1 && !motor_fault_reported_ && time_now_sec_ms(nullptr, true) > ignore_until_ms_.load()) {
        if (h.status & VIMO_STATUS_MIRROR) {
            const uint16_t mirror = h.mirror;
            notices().offer(kMirror, MSG_ERROR, [mirror] { return tr(" mirror :%1").arg(mirror); });
        }
        if (h.status & VIMO_STATUS_MOTOR) {
            // The field is in tenths: 253 reads as 25.3.
            const double motor = h.motor / 10.0;
            notices().offer(kMotor, MSG_ERROR, [motor] { return tr(" main motor:%1 ").arg(QString::number(motor)); });
            motor_fault_reported_ = true;
        }
    }

    vimo_append_points(data, length, frame_.frames[0]);
    if (frame_.frames[0].size() >= VIMO_FRAME_POINTS) {
        // data_ok_ stays set until clearReceptionFlags runs, so only the first full frame after
        // that is marked.
        if (data_ok_.load() == 0) {
            data_ok_.store(1);
            frame_.flags = kFirstFrame;
        }
        handoff_.hand_over(frame_); // leaves an emptied buffer of the same capacity behind
    }
}

// Called through handoff_'s callback with each handed-over frame.
void RecvDataProc3::postFrame(FrameHandoff::Batch &b)
{
    emit sig_framedata(b.frames[0], lidartype);
    if (b.flags & kFirstFrame)
        postText(MSG_RUN_STATE, data_reception_notice());
}

void RecvDataProc3::handleReply(const uint8_t *data, size_t length)
{
    // A datagram shorter than the CRC header cannot hold the command and length fields.
    if (length < LH_CRC_HEADER)
        return;
    const uint16_t cmd = rd_u16(data + 2);
    const uint64_t payload = rd_u16(data + 6);
    if (cmd == LH_PARAM_REPLY) {
        // The CRC sits right after the payload; a length field that points past the datagram
        // means a broken frame, dropped before anything is read from there.
        if (payload + LH_CRC_OVERHEAD > length)
            return;
        // The CRC covers the datagram as 32-bit words, all but the last: a 100-byte datagram gives
        // 24 words.
        const uint32_t crc = crc32_words(data, length / 4 - 1);
        if (crc != rd_u32(data + LH_CRC_HEADER + payload))
            return;
        postReply(MSG_VIMO_PARAM, QByteArray(reinterpret_cast<const char *>(data + LH_CRC_HEADER), int(payload)));
        // Only a CRC-checked parameter reply sets cmd_ok_; text replies never do.
        if (cmd_ok_.load() == 0) {
            cmd_ok_.store(1);
            postText(MSG_RUN_STATE, cmd_reception_notice());
        }
    } else if (cmd == LH_TEXT_REPLY || cmd == LH_TEXT_REPLY2) {
        // Text replies get no CRC check, only the test that the payload fits after the header.
        if (payload + LH_CRC_HEADER > length)
            return;
        postReply(MSG_CMD_INFO, QByteArray(reinterpret_cast<const char *>(data + LH_CRC_HEADER), int(payload)));
    }
}

void RecvDataProc3::clearReceptionFlags()
{
    data_ok_.store(0);
    cmd_ok_.store(0);
}

void RecvDataProc3::runFirmwareRequest()
{
    QString path;
    int type;
    {
        std::lock_guard<std::mutex> lock(request_mutex_);
        path = update_path_;
        type = update_type_;
    }
    if (UpdateFirmware(ip_, port_, path)) {
        postText(type, tr("update OK"));
        // Only motor and MCU updates do this. After report_again_ms_ both flags are cleared, so
        // the next frame and parameter reply announce reception again.
        if (type == MSG_FW_MOTOR || type == MSG_FW_MCU) {
            // After the sensor restarts, reception is reported again.
            start_timer_on_owner_thread(this, report_again_ms_, [this] { clearReceptionFlags(); });
        }
    } else {
        postText(MSG_FW_MOTOR, tr("update NG:%1").arg(QString()));
    }
    update_request_.store(0);
}

// One socket on local_port_, with the text reported if it cannot be opened.
std::vector<DatagramReceiver::Listen> RecvDataProc3::sockets() const
{
    return {{local_port_, tr("listen port open failed"), kRecvBuffer}};
}

void RecvDataProc3::starting()
{
    // Tables and frame buffers are ready before the session says it has started: while they
    // are made, datagrams wait in the socket's buffer.
    vimo_prepare_tables();
    // Cleared each run so no points from an earlier run begin the first frame.
    frame_.frames[0].clear();
    frame_.flags = 0;
    motor_fault_reported_ = false;
    handoff_.start(frame_);
}

void RecvDataProc3::datagram(int, const uint8_t *data, size_t size)
{
    log_dump_record(0, data, size, lidartype);
    ParseDatagram(data, size);
}

void RecvDataProc3::between()
{
    // Runs between datagram batches, so the upgrade holds up reception until it returns.
    if (update_request_.load(std::memory_order_relaxed))
        runFirmwareRequest();
}

void RecvDataProc3::finish()
{
    // Paired with handoff_.start in starting(), once per run.
    handoff_.stop();
    QV_TRACE() << "point packets" << point_packets_.load() << "0xFA88 packets" << fa88_packets_.load();
    QV_TRACE() << "thread end";
}

void RecvDataProc3::setIapOptions(const IapOptions &options)
{
    iap_options_ = options;
}

bool RecvDataProc3::UpdateFirmware(QString ip, int port, QString path)
{
    auto report = [this](const IapEvent &e) {
        switch (e.step) {
        case IapStep::Start:
            postText(MSG_FW_MOTOR, tr("firmware update start"));
            break;
        case IapStep::OpenFailed:
            postText(MSG_FW_MOTOR, tr("open listen port failed:%1 ").arg(e.port));
            break;
        case IapStep::LoadFailed:
            postText(MSG_FW_MOTOR, tr("Failed to load firmware upgrade file"));
            break;
        case IapStep::ImageGood:
            postText(MSG_FW_MOTOR, tr("load firmware file ok"));
            break;
        case IapStep::SentErase:
            postText(MSG_FW_MOTOR, tr("send flash erase"));
            break;
        case IapStep::NoAnswer:
            postText(MSG_FW_MOTOR, tr("send cmd more than three times without answering"));
            break;
        // A refusal posts nothing.
        case IapStep::Refused:
            break;
        case IapStep::ReceivedWrite:
            postText(MSG_FW_MOTOR, tr("receive OP_WRITE_IAP"));
            break;
        case IapStep::Success:
            postText(MSG_FW_MOTOR, tr("firmware file update success"));
            break;
        case IapStep::ReceivedErase:
            postText(MSG_FW_MOTOR, tr("receive OP_FLASH_ERASE"));
            break;
        case IapStep::SentWrite:
            postText(MSG_FW_MOTOR, tr("send OP_WRITE_IAP"));
            break;
        }
    };
    IapOptions options = iap_options_;
    // The upgrade binds to the same local address as the receiver.
    options.bind_ip = bindAddress().toStdString();
    const QByteArray device = ip.toLatin1();
    const std::string image = path.toStdString();

    // The exchange talks from the device's port number. When that is the port this receiver
    // already holds, a second socket cannot bind it (the receive socket has no address reuse);
    // the loop is paused for the upgrade, so its own socket carries the exchange instead.
    const int own = loop().socket(0);
    // Start is reported here before the exchange runs on the loop's socket; any other case goes to
    // iap_upgrade, which opens its own socket.
    if (own != INVALID_SOCK && port == local_port_) {
        IapEvent start;
        start.step = IapStep::Start;
        start.port = port;
        report(start);
        return iap_run_exchange(own, device.constData(), port, image, report, options);
    }
    return iap_upgrade(device.constData(), port, image, report, options);
}
