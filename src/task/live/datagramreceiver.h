#pragma once
// The receiver of a live device session: a SensorReceiver whose thread runs one DatagramLoop.
// Its run() is the session's life, written once for every family: bind the sockets (or say
// which ports could not be had, and end), get ready, say that the session has started and what
// receive buffer it was granted, run the loop, let the family finish, close, say that it has
// ended. A family says which sockets it listens on and what it does with the device's
// datagrams, between the loop's turns and at the end (the hooks below), and nothing else of the
// loop; what differs between the families' sessions is one hook each, here.

#include "datagramloop.h"
#include "noticepacer.h"
#include "sensorreceiver.h"
#include "sockethelpers.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class DatagramReceiver : public SensorReceiver {
    Q_OBJECT

public:
    explicit DatagramReceiver(QObject *parent = nullptr);

    // Local address the sockets bind to; empty means any. Set before start().
    void setBindAddress(const QString &ip) override;
    // Ends the loop at its next turn, at once if it waits (any thread, any number of times).
    void stop() override;

    // The longest the loop waits while the device sends nothing, in ms (-1: until it is woken).
    // Before start(). Tests make it endless, so that work handed to a quiet session shows that
    // it woke the loop rather than waited for the wait's end.
    void setIdleWait(int ms) { idleWaitMs_ = ms; }
    // The waits the loop has begun so far (any thread).
    uint64_t loopWaits() const { return loop_.waits(); }

public slots:
    // Sends one complete command frame unchanged to the device, on the family's command socket
    // (commandRule()), from any thread. Refused (false) when neither byte 0 is "L" nor byte 1 is
    // "H" (see lh_command_allowed) or when it is shorter than the family's shortest command;
    // false when that socket is not open, unless the family counts such a command as accepted
    // (nothing is sent then).
    bool SendCmd(const char *cmd, int len) override;

protected:
    using Listen = DatagramLoop::Listen;

    void run() final;

    // The sockets of the session, in order: a datagram names its socket by its place here.
    virtual std::vector<Listen> sockets() const = 0;
    // After the sockets are bound, before the session says it has started: what must be ready
    // before the first read (tables, frame buffers, a greeting). Datagrams wait in the sockets'
    // buffers meanwhile.
    virtual void starting() {}
    // One datagram from the device's address (it may be empty).
    virtual void datagram(int socket, const uint8_t *data, size_t size) = 0;
    // After each turn of the loop (a batch read, or a wait that timed out or was woken), once
    // the paced notices are out: the work other threads handed over.
    virtual void between() {}
    // Once the loop has ended, before the sockets close: the frames still on their way.
    virtual void finish() {}

    // The session posts its start ("started") and end ("lidar disconnect ok"). The box's does
    // not: its stop says the disconnection itself.
    virtual bool postsRunState() const { return true; }
    // run() lets the loop go on again after a stop that an earlier run ended on (a receiver
    // started again); a stop that no run has seen yet holds either way. The box's run never
    // does: once stopped, a box receiver stays stopped.
    virtual bool rearmsOnRun() const { return true; }
    // The largest receive buffer the session asks for, which the buffer notice names.
    virtual int largestRecvBuffer() const { return UDP_RECV_BUFFER; }

    // How SendCmd sends the family's commands.
    struct CommandRule {
        int socket = 0;                  // the socket they go out on (its place in sockets())
        int shortest = 1;                // bytes; a shorter command is refused
        bool acceptedWhenClosed = false; // true: a command while that socket is closed counts as sent
    };
    virtual CommandRule commandRule() const { return {}; }

    // Stops the loop and waits for the thread to end (unless called on that thread). The first
    // thing every family's destructor does, so that whoever owns a receiver may delete it at
    // any time: the loop calls the family's hooks, which must not run on a family's part that
    // is being taken apart, and by the time this class's own destructor could wait, that part
    // is gone.
    void endRun();

    DatagramLoop &loop() { return loop_; }
    const DatagramLoop &loop() const { return loop_; }
    QString bindAddress() const { return bind_; }
    // run() could not bind the session's ports: the session never ran.
    bool refused() const { return refused_.load(); }

    void postText(int type, const QString &text);
    // Posts a reply of the device; one the window has not room for is counted in the log
    // instead (kRepliesLeftOut).
    void postReply(int type, const QByteArray &reply);
    // The lines a datagram can raise, each kind paced on its own (noticepacer.h); loop thread
    // only. Flushed after every turn and when the loop ends. The families number their kinds
    // from 0.
    NoticePacer &notices() { return notices_; }
    static constexpr int kRepliesLeftOut = 0x10000;

private:
    class Hooks;

    DatagramLoop loop_;
    int idleWaitMs_ = DatagramLoop::kIdleWaitMs;
    QString bind_;
    std::atomic<bool> refused_{false};
    NoticePacer notices_;
};
