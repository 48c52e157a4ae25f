#include "heartbeatproc.h"

#include "heartbeat.h"
#include "userpointdata.h"

namespace {
// Pause after a pass over what was waiting: the listener wakes about ten times a second
// however busy the group is, and what arrives meanwhile waits in the socket's buffer. The pass
// itself empties the buffer, so junk on the group cannot push a sensor's heartbeat back by a
// pause per datagram, nor out of the buffer.
constexpr unsigned long kPauseMs = 100;
// A pass ends after this many datagrams even if more keep coming, so that a sender faster than
// the listener cannot keep it busy without a pause; the kernel drops the excess.
constexpr int kMaxPerPass = 20000;
// Receive buffer: anything longer is no heartbeat (cut to this, it is none either).
constexpr size_t kMaxDatagram = 4096;
} // namespace

HeartBeatProc::HeartBeatProc(int port, QObject *parent) : QThread(parent), port_(port)
{
    // Every device on the group is heard: the heartbeats are how the program learns of them.
    loop_.hearEverySender();
}

HeartBeatProc::~HeartBeatProc()
{
    stop();
    wait();
}

void HeartBeatProc::stop()
{
    loop_.stop();
}

void HeartBeatProc::run()
{
    DatagramLoop::Listen group(port_, QString(), kMaxDatagram);
    group.group = HEARTBEAT_GROUP;
    group.refusedAs = [](DatagramLoop::OpenStep step, int error) {
        switch (step) {
        case DatagramLoop::OpenStep::Socket:
            return tr("Reusing ADDR failed!");
        case DatagramLoop::OpenStep::Bind:
            return tr("bind failed with error %1").arg(error);
        case DatagramLoop::OpenStep::Group:
            break;
        }
        return tr("setsockopt:%1,set multicast error").arg(error);
    };
    const QStringList refused = loop_.open(QString(), {group});
    if (!refused.isEmpty()) {
        emit sig_data(MSG_ERROR, refused.first().toLocal8Bit());
        return;
    }
    paced_ = false;
    taken_ = 0;
    // No time-out: a quiet group leaves the thread asleep (an idle program costs nothing), and
    // stop() wakes it through the loop's wake event.
    loop_.run(*this, -1);
    loop_.close();
}

void HeartBeatProc::datagram(int, const uint8_t *data, size_t size, uint32_t)
{
    ++taken_;
    switch (heartbeat_classify(data, size)) {
    case HeartbeatKind::Sensor104:
    case HeartbeatKind::Sensor112:
        emit sig_data(MSG_HEARTBEAT, QByteArray(reinterpret_cast<const char *>(data), int(size)));
        break;
    case HeartbeatKind::Box:
        emit sig_data(MSG_BOX_HEARTBEAT, QByteArray(reinterpret_cast<const char *>(data), int(size)));
        break;
    case HeartbeatKind::BadCrc:
        return; // no pause is owed for it
    case HeartbeatKind::Other:
        break;
    }
    paced_ = true;
}

void HeartBeatProc::between()
{
    if (!loop_.drained() && taken_ < kMaxPerPass)
        return; // the pass goes on
    const bool pause = paced_;
    paced_ = false;
    taken_ = 0;
    if (pause)
        QThread::msleep(kPauseMs);
}
