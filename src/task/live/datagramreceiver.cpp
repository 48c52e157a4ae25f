#include "datagramreceiver.h"

#include "lhframe.h"
#include "logmanager.h"
#include "receivernotices.h"
#include "tracelog.h"

// The loop's handler: the family's hooks, and the paced notices after every turn.
class DatagramReceiver::Hooks final : public DatagramLoop::Handler {
public:
    explicit Hooks(DatagramReceiver &r) : r_(r) {}
    void datagram(int socket, const uint8_t *data, size_t size, uint32_t) override { r_.datagram(socket, data, size); }
    void between() override
    {
        r_.notices_.flush();
        r_.between();
    }

private:
    DatagramReceiver &r_;
};

DatagramReceiver::DatagramReceiver(QObject *parent)
    : SensorReceiver(parent), notices_([this](int type, const QString &text) { postText(type, text); })
{
}

void DatagramReceiver::setBindAddress(const QString &ip)
{
    bind_ = ip;
}

void DatagramReceiver::stop()
{
    loop_.stop();
}

void DatagramReceiver::endRun()
{
    if (QThread::currentThread() == this)
        return;
    // The loop's own stop: a family's stop may say something, and nothing is said of a
    // receiver that goes away.
    loop_.stop();
    wait();
}

bool DatagramReceiver::SendCmd(const char *cmd, int len)
{
    const CommandRule rule = commandRule();
    if (len < rule.shortest || len <= 0 || !lh_command_allowed(cmd, size_t(len)))
        return false;
    int sent = -1;
    if (!loop_.sendTo(rule.socket, cmd, size_t(len), &sent))
        return rule.acceptedWhenClosed;
    QV_TRACE() << metaObject()->className() << loop_.deviceText() << "sendto:" << sent << len;
    return true;
}

void DatagramReceiver::postText(int type, const QString &text)
{
    post(type, text.toLocal8Bit());
}

void DatagramReceiver::postReply(int type, const QByteArray &reply)
{
    if (!post(type, reply, kRepliesWaiting))
        notices_.offer(kRepliesLeftOut, MSG_WARM, replies_left_out_notice);
}

void DatagramReceiver::run()
{
    if (rearmsOnRun())
        loop_.resume();
    const QStringList refusals = loop_.open(bind_, sockets());
    if (!refusals.isEmpty()) {
        // Nothing else is said of a session that never ran.
        refused_.store(true);
        postBindFailures(refusals);
        return;
    }
    starting();
    if (postsRunState())
        post(MSG_RECV_STARTED, QByteArray(""));
    const QString notice = recv_buffer_notice(udp_recv_buffer_granted(loop_.socket(0)), UDP_RECV_BUFFER,
                                              largestRecvBuffer());
    if (!notice.isEmpty())
        postText(MSG_WARM, notice);

    Hooks hooks(*this);
    loop_.run(hooks, idleWaitMs_);

    finish(); // every frame is posted before the disconnection
    notices_.flush(true);
    loop_.close();
    if (postsRunState())
        postText(MSG_RUN_STATE, disconnect_notice());
}
