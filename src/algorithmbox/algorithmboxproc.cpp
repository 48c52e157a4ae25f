#include "algorithmboxproc.h"

#include "firmware.h"
#include "lhframe.h"
#include "sockethelpers.h"
#include "tracelog.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <vector>

namespace {

// First six characters of a reply and its class, compared in this order.
struct ReplyClass {
    const char *prefix;
    int type;
};

constexpr ReplyClass kReplyClasses[] = {
    {"REBOOT", 1}, {"LSADD:", 2}, {"LSDEL:", 3}, {"LSGETS", 4},  {"LSNET:", 5},  {"LSNETS", 6},
    {"LVERSH", 7}, {"LSMAC:", 8}, {"LQMACH", 9}, {"LUUIDH", 10}, {"LQUUID", 11},
};

std::mutex g_bind_mutex;
QString g_bind_ip;
std::atomic<qint64> g_answer_clock_offset{0};

} // namespace

AlgorithmBoxProc::AlgorithmBoxProc() : QThread(nullptr) {}

AlgorithmBoxProc::~AlgorithmBoxProc()
{
    loop_.stop();
    wait();
}

void AlgorithmBoxProc::setBindAddress(const QString &ip)
{
    std::lock_guard<std::mutex> lock(g_bind_mutex);
    g_bind_ip = ip;
}

QString AlgorithmBoxProc::bindAddress()
{
    std::lock_guard<std::mutex> lock(g_bind_mutex);
    return g_bind_ip;
}

qint64 AlgorithmBoxProc::answerClockMs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) + g_answer_clock_offset.load();
}

void AlgorithmBoxProc::setAnswerClockOffset(qint64 offset)
{
    g_answer_clock_offset = offset;
}

void AlgorithmBoxProc::sendCmd(int mode, QString text)
{
    if (mode != kTextCommand || loop_.socket(0) == INVALID_SOCK)
        return;
    const QByteArray bytes = text.toLocal8Bit();
    const std::vector<uint8_t> frame = lh_make_crc_frame(kTextCommand, uint16_t(std::rand() & 0x7FFF),
                                                         bytes.constData(), size_t(bytes.size()));
    if (!frame.empty())
        loop_.sendTo(0, frame.data(), frame.size());
}

void AlgorithmBoxProc::setBoxAddr(QString ip, int port)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        box_addr_ = ip;
        box_port_ = port;
    }
    // The configurator talks to one box at a time, the one it chose from the heartbeats: only
    // that box's replies are answers to its commands. Anyone else on the network could
    // otherwise answer in the box's name (and, were the destination the last sender, take the
    // commands over).
    loop_.setDevice(ip, kBoxPort);
}

void AlgorithmBoxProc::setUpgradeFile(QString ip, QString path)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        upgrade_addr_ = ip;
        firmware_path_ = path;
        upgrade_pending_ = true;
    }
    loop_.wake();
}

bool AlgorithmBoxProc::upgradePending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_pending_;
}

void AlgorithmBoxProc::stop()
{
    loop_.stop();
}

QString AlgorithmBoxProc::boxAddr() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return box_addr_;
}

int AlgorithmBoxProc::parseBoxMsg(int length, const uint8_t *data, char *text)
{
    text[0] = '\0';
    if (data == nullptr || length < 16 || data[0] != 'L' || data[1] != 'H')
        return -1;
    if (rd_u16(data + 2) != kTextReply)
        return -1;
    // A length field claiming more than the datagram carries, or more than the buffer holds,
    // is cut: the text is whatever both allow.
    size_t n = rd_u16(data + 6);
    const size_t carried = size_t(length) - LH_CRC_HEADER;
    if (n > carried)
        n = carried;
    if (n > kTextBufferSize - 1)
        n = kTextBufferSize - 1;
    std::memcpy(text, data + LH_CRC_HEADER, n);
    text[n] = '\0';
    return replyClass(text);
}

int AlgorithmBoxProc::replyClass(const char *text)
{
    for (const ReplyClass &c : kReplyClasses)
        if (std::strncmp(text, c.prefix, 6) == 0)
            return c.type;
    return -1;
}

void AlgorithmBoxProc::run()
{
    // Without address reuse: a second copy of the program that bound this port too would take
    // every other reply of the box, and neither copy would know. The second copy is refused
    // and says which port another program holds.
    const QStringList refused = loop_.open(bindAddress(), {{kBoxPort, tr("open BOXPORT failed!"), kReceiveBufferSize}});
    if (!refused.isEmpty()) {
        emit sig_BoxMSG(boxAddr(), kSocketFailure, refused.first(), answerClockMs());
        return;
    }
    loop_.run(*this);
    QV_TRACE() << "thread end";
    loop_.close();
}

void AlgorithmBoxProc::datagram(int, const uint8_t *data, size_t size, uint32_t source)
{
    // Stamped here, in the loop that took it: the window may get to it much later.
    const qint64 arrived = answerClockMs();
    if (size == 0)
        return;
    char text[kTextBufferSize];
    const int type = parseBoxMsg(int(size), data, text);
    if (type < 1 || type > 11)
        return;
    // Named by the box that sent it: the configurator may have chosen another box since the
    // loop took it, and the box address of this moment would name that one.
    char from[INET_ADDRSTRLEN];
    ipv4_to_text(source, from, sizeof from);
    emit sig_BoxMSG(QString::fromLatin1(from), type, QString::fromLocal8Bit(text), arrived);
}

void AlgorithmBoxProc::between()
{
    if (upgradePending())
        runUpgrade();
}

void AlgorithmBoxProc::runUpgrade()
{
    QString ip;
    int port;
    QString path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ip = upgrade_addr_;
        port = box_port_;
        path = firmware_path_;
    }
    QV_TRACE() << ip << port << path;
    const bool ok = fw_upgrade_box(0, ip.toLocal8Bit().constData(), port, path.toLocal8Bit().constData());
    emit sig_BoxMSG(ip, kFirmwareResult, ok ? tr("firmware upgrade OK!") : tr("firmware upgrade NG!"), answerClockMs());
    std::lock_guard<std::mutex> lock(mutex_);
    upgrade_pending_ = false;
}
