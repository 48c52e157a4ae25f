/*
 * Loads a firmware image file, checks its header and word CRC, and drives a device through the
 * upgrade over UDP. iap_upgrade opens the socket and hands it to iap_run_exchange. That function
 * loads the image and sends the erase message. It then answers each accepted reply with the next
 * 512-byte chunk, sends the write message once no full chunk remains, and sends the end message
 * last. Every message that expects an answer goes through fw_send_chunk with an IapResendState, so
 * the loop can send it again when its deadline passes. The fw_upgrade_box forms log progress to
 * the console, and those without options take the process-wide defaults kept under a mutex.
 */
#include "firmware.h"

#include "checksum.h"
#include "lhframe.h"
#include "logmanager.h"
#include "sockethelpers.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Resend deadlines run on the monotonic clock: a wall-clock step during an upgrade must neither
// fire every resend at once nor hold them off.
int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Header checks that need only the first bytes and the file's total length.
FwImageError check_header(const uint8_t *data, size_t available, uint64_t file_length, FirmwareImageInfo *info)
{
    FirmwareImageInfo h;
    // Fewer than 4 bytes hold no magic, so this is reported as BadMagic with an all-zero info.
    if (available < 4) {
        if (info != nullptr)
            *info = h;
        return FwImageError::BadMagic;
    }
    h.magic = rd_u32(data);
    // Fields are read only as far as bytes are available, so a short buffer still reports the
    // magic and whatever else it holds.
    if (available >= 8)
        h.payload_size = rd_u32(data + 4);
    if (available >= 16)
        h.crc = rd_u32(data + 12);
    if (info != nullptr)
        *info = h;
    if (h.magic != FW_MAGIC)
        return FwImageError::BadMagic;
    // Example: a 1024-byte payload needs a file of exactly 1676 bytes (1024 + 652); a payload size
    // of 1000 fails because it is not a multiple of 512.
    if (available < FW_HEADER_SIZE || h.payload_size % FW_CHUNK_SIZE != 0
        || file_length != uint64_t(h.payload_size) + FW_HEADER_SIZE)
        return FwImageError::BadSize;
    return FwImageError::Ok;
}

// Loops until len bytes have arrived, retrying after EINTR; returns false on an error or on end of
// file before len bytes, so a truncated file counts as unreadable.
bool read_all(int fd, uint8_t *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::read(fd, buf + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::mutex g_options_mutex;
IapOptions g_options;

} // namespace

FwImageError fw_check_image(const uint8_t *data, size_t length, FirmwareImageInfo *info)
{
    // A null buffer is treated as empty, so the header check reports BadMagic instead of reading
    // through it.
    if (data == nullptr)
        length = 0;
    FirmwareImageInfo h;
    // An image in memory is its own file, so the bytes available and the file length are the same
    // value.
    const FwImageError e = check_header(data, length, length, &h);
    if (info != nullptr)
        *info = h;
    if (e != FwImageError::Ok)
        return e;
    // The payload size is a multiple of 512 by now, so dividing by 4 covers every payload byte as
    // whole words.
    if (crc32_words(data + FW_HEADER_SIZE, h.payload_size / 4) != h.crc)
        return FwImageError::BadCrc;
    return FwImageError::Ok;
}

std::vector<uint8_t> fw_load_image(const std::string &path, FwImageError *error)
{
    FwImageError dummy;
    // Errors go to a local when the caller passes no pointer, so every path can set err
    // unconditionally.
    FwImageError &err = error != nullptr ? *error : dummy;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        std::printf("open error\n");
        err = FwImageError::Unreadable;
        return {};
    }
    const uint64_t file_length = uint64_t(st.st_size);

    uint8_t header[FW_HEADER_SIZE];
    // A file shorter than the header gives only what it has; check_header then fails it on magic
    // or size.
    const size_t head = size_t(std::min<uint64_t>(file_length, FW_HEADER_SIZE));
    if (!read_all(fd, header, head)) {
        ::close(fd);
        err = FwImageError::Unreadable;
        return {};
    }
    err = check_header(header, head, file_length, nullptr);
    if (err != FwImageError::Ok) {
        ::close(fd);
        return {};
    }

    // The length now agrees with the header (at most 4 GiB + 652), so the buffer is bounded by
    // what a valid image can be.
    std::vector<uint8_t> image(file_length);
    std::memcpy(image.data(), header, FW_HEADER_SIZE);
    const bool ok = read_all(fd, image.data() + FW_HEADER_SIZE, image.size() - FW_HEADER_SIZE);
    ::close(fd);
    if (!ok) {
        err = FwImageError::Unreadable;
        return {};
    }
    // The header already passed, so the only failure left here is a CRC mismatch over the payload.
    err = fw_check_image(image.data(), image.size(), nullptr);
    if (err != FwImageError::Ok)
        return {};
    return image;
}

IapPayload iap_control_payload(uint32_t opcode, uint32_t word2, uint32_t word3)
{
    IapPayload p{};
    wr_u32(&p[0], opcode);
    wr_u32(&p[4], 0);
    wr_u32(&p[8], word2);
    wr_u32(&p[12], word3);
    return p;
}

IapPayload iap_chunk_payload(const uint8_t *image_payload, uint32_t offset)
{
    IapPayload p{};
    // The offset counts bytes of the payload; the chunk's 512 bytes follow its offset and CRC at
    // byte 8, filling 8 + 512 = 520 bytes.
    const uint8_t *chunk = image_payload + offset;
    wr_u32(&p[0], offset);
    wr_u32(&p[4], crc32_words(chunk, FW_CHUNK_SIZE / 4));
    std::memcpy(&p[8], chunk, FW_CHUNK_SIZE);
    return p;
}

bool iap_parse_reply(const uint8_t *data, size_t length, IapReply *out)
{
    // At least the frame header plus two 4-byte words (reply word and status) must have arrived.
    if (data == nullptr || length < LH_CRC_HEADER + 8 || data[0] != 'L' || data[1] != 'H')
        return false;
    // The payload is what the length field announces, never more than arrived.
    const size_t payload = std::min<size_t>(rd_u16(data + 6), length - LH_CRC_HEADER);
    // Example: a length field of 4 leaves a payload of 4, too short for both words, so the reply
    // is refused even if more bytes arrived.
    if (payload < 8)
        return false;
    if (out != nullptr) {
        const uint8_t *p = data + LH_CRC_HEADER;
        out->seq = rd_u16(data + 4);
        out->word = rd_u32(p);
        out->status = rd_u32(p + 4);
        // Only the first 136 payload bytes count, leaving 128 for text, further limited to 127
        // characters and cut at the first NUL.
        const size_t kept = std::min(payload, IAP_REPLY_KEEP);
        const char *text = reinterpret_cast<const char *>(p + 8);
        const size_t room = std::min(kept - 8, IAP_REPLY_TEXT_MAX);
        out->text.assign(text, ::strnlen(text, room));
    }
    return true;
}

int fw_send_chunk(int sock, const IapPayload &payload, const char *ip, int port, uint16_t seq, IapResendState *resend)
{
    // The send result is not checked: the deadline is set regardless, so a failed send is retried
    // like an unanswered one.
    const int rc = lh_send_crc_frame(sock, ip, port, IAP_CMD, seq, payload.size(), payload.data());
    if (resend != nullptr) {
        resend->last = payload;
        resend->deadline_ms = steady_ms() + resend->interval_ms;
    }
    return rc;
}

IapOptions iap_default_options()
{
    // Returned by value under the lock, so a caller never sees options half written by another
    // thread.
    std::lock_guard<std::mutex> lock(g_options_mutex);
    return g_options;
}

void iap_set_default_options(const IapOptions &options)
{
    std::lock_guard<std::mutex> lock(g_options_mutex);
    g_options = options;
}

bool iap_run_exchange(int sock, const char *ip, int port, const std::string &path, const IapReporter &report,
                      const IapOptions &options)
{
    auto emit = [&](IapStep step) {
        if (report) {
            IapEvent e;
            e.step = step;
            e.port = port;
            report(e);
        }
    };

    // The device's address is what replies are matched against; without one there is no
    // exchange to run.
    in_addr device{};
    if (sock == INVALID_SOCK || ip == nullptr || inet_pton(AF_INET, ip, &device) != 1)
        return false;

    // One sequence number for the whole upgrade; the devices take 15-bit values.
    const uint16_t seq = uint16_t(std::rand() & 0x7FFF);

    FwImageError image_error = FwImageError::Ok;
    const std::vector<uint8_t> image = fw_load_image(path, &image_error);
    // An empty vector stands for any load failure; a valid image is never empty because its header
    // alone is 652 bytes.
    if (image.empty()) {
        if (report) {
            IapEvent e;
            e.step = IapStep::LoadFailed;
            e.image_error = image_error;
            report(e);
        }
        return false;
    }
    emit(IapStep::ImageGood);

    FirmwareImageInfo info;
    // Run again only to fill info; the load already proved the image passes.
    fw_check_image(image.data(), image.size(), &info);
    const uint8_t *payload = image.data() + FW_HEADER_SIZE;
    const uint64_t size = info.payload_size;

    IapResendState resend;
    resend.interval_ms = options.resend_ms;
    // The erase message carries the payload size and CRC and is the first message awaiting an
    // answer, so its resend deadline starts here.
    fw_send_chunk(sock, iap_control_payload(OP_FLASH_ERASE, info.payload_size, info.crc), ip, port, seq, &resend);
    emit(IapStep::SentErase);

    uint8_t buf[IAP_REPLY_MAX_READ];
    for (;;) {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(sock, &rd);
        timeval tv{};
        // Example: wait_ms 1500 gives 1 s and 500000 µs.
        tv.tv_sec = options.wait_ms / 1000;
        tv.tv_usec = (options.wait_ms % 1000) * 1000;
        // A timeout (0) or an interrupted wait (-1 with EINTR) falls through to the resend check;
        // any other select error ends the exchange.
        const int ready = ::select(sock + 1, &rd, nullptr, nullptr, &tv);
        if (ready < 0 && errno != EINTR)
            return false;

        // Checked on every pass, answer or not: an unanswered message goes out again.
        if (steady_ms() > resend.deadline_ms) {
            fw_send_chunk(sock, resend.last, ip, port, seq, &resend);
            // The message is sent before the count is tested, so with max_resends 3 a fourth
            // resend still goes out, and only then does the upgrade stop.
            if (++resend.resends > options.max_resends) {
                emit(IapStep::NoAnswer);
                return false;
            }
        }
        if (ready <= 0)
            continue;

        sockaddr_in from{};
        socklen_t from_len = sizeof(from);
        const ssize_t n = ::recvfrom(sock, buf, sizeof(buf), 0, reinterpret_cast<sockaddr *>(&from), &from_len);
        if (n < 0)
            continue;
        // Only the device may steer the upgrade: anything else on this port (another host,
        // a stale exchange, a short datagram) is ignored and does not count as an answer.
        IapReply reply;
        // A datagram longer than the 1024-byte buffer arrives truncated; the parser only needs its
        // first bytes.
        if (from.sin_addr.s_addr != device.s_addr || !iap_parse_reply(buf, size_t(n), &reply) || reply.seq != seq)
            continue;

        // A non-zero status ends the upgrade at once; the reply goes to the reporter so that its
        // word and text can be shown.
        if (reply.status != 0) {
            if (report) {
                IapEvent e;
                e.step = IapStep::Refused;
                e.reply = reply;
                report(e);
            }
            return false;
        }
        // Any accepted reply resets the count, so max_resends bounds consecutive unanswered
        // resends, not the total.
        resend.resends = 0;

        uint64_t next = 0;
        // A reply to the write message ends the exchange. The end message has no resend state, so
        // it is sent once and no answer is awaited.
        if (reply.word == OP_WRITE_IAP) {
            emit(IapStep::ReceivedWrite);
            fw_send_chunk(sock, iap_control_payload(OP_UPGRADE_END, IAP_END_MARK, 0), ip, port, seq, nullptr);
            emit(IapStep::Success);
            return true;
        }
        // The erase confirmation starts the chunks at offset 0; any other word is taken as the
        // offset of the chunk just accepted.
        if (reply.word == OP_FLASH_ERASE) {
            emit(IapStep::ReceivedErase);
            next = 0;
        } else {
            // 64 bits: an offset near 2^32 must not wrap round into a chunk past the image.
            next = uint64_t(reply.word) + FW_CHUNK_SIZE;
        }

        // Example with a 1024-byte payload: after offset 0 is accepted, 512 + 512 is not above
        // 1024, so chunk 512 is sent. After 512 is accepted, 1024 + 512 is above 1024, so the
        // write message follows.
        if (next + FW_CHUNK_SIZE > size) {
            emit(IapStep::SentWrite);
            fw_send_chunk(sock, iap_control_payload(OP_WRITE_IAP, info.payload_size, info.crc), ip, port, seq, &resend);
        } else {
            // The cast keeps every bit: next + 512 is at most the payload size, a 32-bit value.
            fw_send_chunk(sock, iap_chunk_payload(payload, uint32_t(next)), ip, port, seq, &resend);
        }
    }
}

bool iap_upgrade(const char *ip, int port, const std::string &path, const IapReporter &report,
                 const IapOptions &options)
{
    if (report) {
        IapEvent e;
        e.step = IapStep::Start;
        e.port = port;
        report(e);
    }
    const int sock = udp_open(port, true, options.bind_ip.c_str());
    if (sock == INVALID_SOCK) {
        if (report) {
            IapEvent e;
            e.step = IapStep::OpenFailed;
            e.port = port;
            report(e);
        }
        return false;
    }
    const bool ok = iap_run_exchange(sock, ip, port, path, report, options);
    // Closed whatever the outcome, since iap_run_exchange leaves the socket to its caller.
    udp_close(sock);
    return ok;
}

bool fw_upgrade_box(const char *ip, int port, const char *path, const IapOptions &options)
{
    const auto console = LogManager::instance()->console();
    // Only failures and the erase and write steps are logged; every other step falls to default
    // and says nothing.
    auto report = [&console](const IapEvent &e) {
        switch (e.step) {
        case IapStep::LoadFailed:
            console->error("Failed to load firmware upgrade file");
            break;
        case IapStep::NoAnswer:
            console->error("Send data more than three times without answering");
            break;
        case IapStep::Refused: {
            char line[IAP_REPLY_TEXT_MAX + 32];
            // The refused opcode or offset is printed in hex before the device's text; the buffer
            // holds the 127-character text with room for the word and separators.
            std::snprintf(line, sizeof(line), "%x %s \n", e.reply.word, e.reply.text.c_str());
            console->error("{}", line);
            break;
        }
        case IapStep::ReceivedErase:
            console->info("receive OP_FLASH_ERASE");
            break;
        case IapStep::SentWrite:
            console->info("send OP_WRITE_IAP");
            break;
        default:
            break;
        }
    };
    // A null path becomes empty, which open cannot open, so the upgrade ends as LoadFailed.
    return iap_upgrade(ip, port, path != nullptr ? path : "", report, options);
}

bool fw_upgrade_box(const char *ip, int port, const char *path)
{
    return fw_upgrade_box(ip, port, path, iap_default_options());
}

// Same as the three-argument form with the process-wide defaults; the integer is ignored.
bool fw_upgrade_box(int /*unused*/, const char *ip, int port, const char *path)
{
    return fw_upgrade_box(ip, port, path, iap_default_options());
}
