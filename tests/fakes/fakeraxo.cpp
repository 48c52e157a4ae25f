/*
 * Builds the byte images of the Raxo's point, IMU and zone-monitor packets and plays the device on
 * two FakePeers. data_ only sends, to the host given by set_host(), and is never started. cmd_
 * runs on_command() on its thread for every datagram. on_command() remembers the sender as the
 * host's command socket and parses the sum frame. It passes transfer frames (type 3) to
 * on_transfer(), which tries the shared upload logic first and the download ops after, and other
 * frame types go to the command log. mutex_ guards the host command address and the download state
 * that the test thread reads.
 */
#include "fakeraxo.h"

#include "checksum.h"
#include "lhframe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

std::vector<uint8_t> raxo_point_packet(uint8_t type, uint16_t column, uint16_t row,
                                       const std::vector<RaxoPoint> &points, uint8_t frame_flag, int count_a,
                                       int count_b)
{
    RaxoPacketFields f;
    f.type = type;
    f.column = column;
    f.row = row;
    f.count_a = count_a;
    // A count B below zero means the default of 1; count A is passed on as given.
    f.count_b = uint8_t(count_b >= 0 ? count_b : 1);
    f.frame_flag = frame_flag;
    return make_raxo_packet(f, points);
}

std::vector<uint8_t> raxo_imu_packet(uint8_t kind, int64_t time_us, const std::vector<float> &floats)
{
    // 22 header bytes, then four per float: nine floats make 58 bytes.
    std::vector<uint8_t> b(22 + 4 * floats.size(), 0);
    b[0] = 0x5A;
    b[1] = 0xA5;
    // Byte 3 holds the packet type, 4 for IMU.
    b[3] = 4;
    b[8] = kind;
    wr_u64(&b[12], uint64_t(time_us));
    for (size_t i = 0; i < floats.size(); ++i)
        wr_f32(&b[22 + 4 * i], floats[i]);
    return b;
}

std::vector<uint8_t> raxo_imu_level_packet(float ax, float ay, float az, int64_t time_us)
{
    // Six zero rates come first, then the acceleration as floats seven to nine.
    return raxo_imu_packet(3, time_us, {0, 0, 0, 0, 0, 0, ax, ay, az});
}

std::vector<uint8_t> raxo_zone_monitor_packet(uint16_t selector, const std::vector<uint8_t> &record)
{
    std::vector<uint8_t> b(20 + record.size(), 0);
    b[0] = 'A';
    b[1] = 'M';
    wr_u16(&b[12], selector);
    // Guarded because &b[20] is one past the end when the record is empty.
    if (!record.empty())
        std::memcpy(&b[20], record.data(), record.size());
    return b;
}

FakeRaxo::FakeRaxo(const std::string &ip) : data_(ip), cmd_(ip)
{
    cmd_.set_handler([this](FakePeer &peer, const Datagram &d) { on_command(peer, d); });
    // Only the command peer is started; data_ has no receive loop.
    cmd_.start();
}

FakeRaxo::~FakeRaxo()
{
    cmd_.stop();
}

void FakeRaxo::set_host(const std::string &ip, int data_port)
{
    data_.set_host(ip, data_port);
}

int FakeRaxo::send_data(const std::vector<uint8_t> &datagram)
{
    return data_.send_to_host(datagram);
}

int FakeRaxo::send_to_command_socket(const std::vector<uint8_t> &datagram)
{
    std::string ip;
    int port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ip = host_cmd_ip_;
        // Before any command has arrived, the fallback is the device's own listen port and the
        // data host's IP.
        port = host_cmd_port_ != 0 ? host_cmd_port_ : cmd_.port();
    }
    return cmd_.send_to(ip.empty() ? data_.host_ip() : ip, port, datagram);
}

void FakeRaxo::serve_file(const std::string &name, const std::vector<uint8_t> &content)
{
    // The CRC is crc32_reflected seeded with 0 over the content; serve_file_with_crc() lets a test
    // announce a different CRC.
    serve_file_with_crc(name, content, crc32_reflected(0, content.data(), content.size()));
}

void FakeRaxo::serve_file_with_crc(const std::string &name, const std::vector<uint8_t> &content, uint32_t crc)
{
    std::lock_guard<std::mutex> lock(mutex_);
    served_[name] = Served{content, crc};
}

void FakeRaxo::set_download_chunk_size(size_t n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    download_chunk_ = n;
}

std::vector<uint16_t> FakeRaxo::download_next_requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return next_requests_;
}

int FakeRaxo::download_requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return download_requests_;
}

int FakeRaxo::download_finish_messages()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finish_messages_;
}

void FakeRaxo::on_command(FakePeer &peer, const Datagram &d)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before parsing, so even a frame that fails to parse changes where
        // send_to_command_socket() sends.
        host_cmd_ip_ = d.from_ip;
        host_cmd_port_ = d.from_port;
    }
    SumFrameData frame;
    if (lh_parse_sum_frame(d.bytes.data(), d.bytes.size(), &frame) != PROTOCOL_RET_OK)
        return;
    if (frame.type == 3) {
        on_transfer(peer, d, frame.data);
        return;
    }
    const std::vector<uint8_t> reply = commands_.take(d.bytes, uint16_t(frame.type));
    if (!reply.empty())
        peer.reply(d, reply);
}

void FakeRaxo::on_transfer(FakePeer &peer, const Datagram &d, const std::vector<uint8_t> &p)
{
    std::vector<uint8_t> answer;
    // The frame's sequence number is read from bytes 4 and 5 of the raw frame.
    switch (upload_.take(p, rd_u16(&d.bytes[4]), d.from_port, &answer)) {
    case FakeUploadTarget::Result::NoReply:
        return;
    case FakeUploadTarget::Result::Reply:
        break;
    case FakeUploadTarget::Result::NotAnUploadOp:
        if (!on_download(rd_u16(p.data()), p, &answer))
            return;
        break;
    }
    // Silence is checked after the message was taken, so counts and upload state still change
    // while no reply goes out. Replies use type 0x8003, the transfer type with 0x8000 set as for
    // command replies.
    if (!upload_.silent())
        peer.reply(d, lh_make_sum_frame(0, 0, 0x8003, answer.data(), answer.size()));
}

bool FakeRaxo::on_download(uint16_t op, const std::vector<uint8_t> &p, std::vector<uint8_t> *out)
{
    std::vector<uint8_t> &answer = *out;
    std::lock_guard<std::mutex> lock(mutex_);
    switch (op) {
    case 0: { // download request
        ++download_requests_;
        std::string name;
        if (p.size() >= 4) {
            // The name length is the u16 at 2, clamped to the bytes that follow.
            const size_t l = std::min<size_t>(rd_u16(&p[2]), p.size() - 4);
            name.assign(reinterpret_cast<const char *>(&p[4]), l);
        }
        auto f = served_.find(name);
        if (f == served_.end()) {
            // An unknown name gets six bytes with 1 first and no text.
            answer = {1, 0, 0, 0, 0, 0};
            return true;
        }
        downloading_ = name;
        char text[256];
        // The answer is six zero bytes, then text such as "a.bin 1000 0000ABCD" and a NUL: the
        // name, the size in decimal and the CRC as eight hex digits.
        const int tl = std::snprintf(text, sizeof(text), "%s %u %08X", name.c_str(), unsigned(f->second.content.size()),
                                     f->second.crc);
        answer.assign(6, 0);
        answer.insert(answer.end(), text, text + tl);
        answer.push_back(0);
        return true;
    }
    case 4: { // next
        if (p.size() < 4)
            return false;
        // The count is a chunk index. With 512-byte chunks and 1000 bytes of content, count 1
        // gives bytes 512 to 999, and count 2 gives an empty chunk at 1000, since both offset and
        // length are clamped to the content.
        const uint16_t count = rd_u16(&p[2]);
        next_requests_.push_back(count);
        auto f = served_.find(downloading_);
        // No reply when downloading_ names no served file.
        if (f == served_.end())
            return false;
        const std::vector<uint8_t> &c = f->second.content;
        const size_t at = std::min(c.size(), size_t(count) * download_chunk_);
        const size_t n = std::min(download_chunk_, c.size() - at);
        // An eight-byte header with the chunk length at 6, then the chunk's bytes.
        answer.assign(8, 0);
        wr_u16(&answer[6], uint16_t(n));
        answer.insert(answer.end(), c.begin() + long(at), c.begin() + long(at + n));
        return true;
    }
    case 5: // finish
        ++finish_messages_;
        answer.assign(6, 0);
        return true;
    default:
        return false;
    }
}
