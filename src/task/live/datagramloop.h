#pragma once
// The receive loop of a live session, written once for every device family (and under the
// algorithm box's command channel and the heartbeat listener): it binds the session's UDP
// sockets (one, or two for the Raxo family) and says why a bind failed, reads them a batch at a
// time, drops whatever does not come from the device's address before anything looks at it (a
// listener that hears every sender takes all), and hands each of the device's datagrams to the
// family's interpreter.
// Between batches (and after each wait) the interpreter does its other work; the loop waits only
// once a read has found the sockets drained, so a flood cannot hide the device's datagrams behind
// a pause per datagram. Another thread can wake the wait, stop the loop, and send to the device
// on the loop's sockets under the loop's lock, so that a send never reaches a socket the loop
// has just closed.

#include "udpbatch.h"
#include "wakeevent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DatagramLoop {
public:
    // The step of opening a socket that failed.
    enum class OpenStep {
        Socket, // the socket itself, or (for a group socket) its address reuse
        Bind,
        Group, // the multicast membership
    };

    // One socket of the session.
    struct Listen {
        Listen() = default;
        Listen(int port_, QString refusal_, size_t bytes_) : port(port_), refusal(std::move(refusal_)), bytes(bytes_) {}

        int port = 0;     // the local port
        QString refusal;  // the words a failed bind is said with (bind_failed_notice)
        size_t bytes = 0; // the longest datagram read; a longer one is cut to this
        // A multicast group (dotted text) the socket joins on every interface; it then shares
        // its port with other listeners (SO_REUSEADDR). Empty: a plain socket of its own.
        QByteArray group;
        // When set, what a failed step is said with instead (the step and its errno value).
        std::function<QString(OpenStep step, int error)> refusedAs;
    };

    // What the loop hands the device's datagrams to.
    class Handler {
    public:
        // One datagram from the device's address, received on socket `socket` (its place among
        // the Listens); it may be empty. `source` is the address it came from (IPv4, network
        // order): the device's address when the loop took it, which another thread may have
        // changed by the time the datagram is handled.
        virtual void datagram(int socket, const uint8_t *data, size_t size, uint32_t source) = 0;
        // After each turn: a batch read, a wait that timed out or was woken.
        virtual void between() = 0;

    protected:
        ~Handler() = default;
    };

    // Datagrams read per socket and call.
    static constexpr int kBatch = 16;
    // The longest wait while nothing comes: a turn at least this often.
    static constexpr int kIdleWaitMs = 1000;

    DatagramLoop() = default;
    ~DatagramLoop();
    DatagramLoop(const DatagramLoop &) = delete;
    DatagramLoop &operator=(const DatagramLoop &) = delete;

    // The device: datagrams are taken only from this address (its canonical dotted text; any
    // other text takes nothing), and sendTo() sends to it and `port`. Any thread, also while
    // run() reads: the datagrams read after the call are those of the new address.
    void setDevice(const QString &ip, int port);
    // Takes datagrams from every sender instead (a listener on a group that all devices share).
    void hearEverySender();

    // Binds one socket per Listen, in their order, on `bind_ip` (any address when empty): a
    // plain one without address reuse, a group one sharing its port. Every one is tried; the
    // lines of those that could not be bound (the Listen's refusedAs, else bind_failed_notice,
    // in order) are returned, and then none is left open. Empty: all open.
    QStringList open(const QString &bind_ip, const std::vector<Listen> &listens);
    // Reads and hands over until stop(), until a socket is closed (closeSocket()) or until one
    // breaks. The first turn, and every turn after a batch came back full, reads a batch from
    // every socket at once; any other turn first waits for a socket, the wake event or
    // `idle_ms` (-1: no time-out) and reads the sockets that have something. The handler's
    // between() ends every turn. open(), run() and close() follow each other, on the session's
    // thread (or on threads that hand over to each other in turn).
    void run(Handler &handler, int idle_ms = kIdleWaitMs);
    // Closes every socket (under the lock) and gives the read buffers back.
    void close();

    // Ends run() at its next turn (any thread); a stop before run() holds until arm() or
    // resume().
    void stop();
    // Lets run() go on again after any stop.
    void arm();
    // Lets run() go on again after the stops that an earlier run() has ended on; a stop that no
    // run() has seen yet still holds. An owner that stops a session just as its thread starts
    // (or deletes it then) is heard, and a run after a finished one is not ended by the stop
    // that finished that one.
    void resume();
    // Makes the current or next wait of run() end at once (any thread).
    void wake();

    // Sends one datagram on socket `index` to the device (any thread). False, sending nothing,
    // when that socket is not open; `sent` receives what sendto returned.
    bool sendTo(int index, const void *data, size_t size, int *sent = nullptr);
    // The device's address text as setDevice() was given it (any thread).
    QByteArray deviceText() const;
    // The descriptor of socket `index`, -1 when it is not open. Only the loop's own thread may
    // use it beyond the call: it is the one that closes it.
    int socket(int index) const;
    // Closes socket `index` under the lock, so that nothing is sent on it any more; run() ends
    // at its next turn. On the loop's own thread (run() reads the descriptors without the lock).
    void closeSocket(int index);

    // How the loop fared (any thread; final once run() has returned): the longest it spent
    // handing over one read's datagrams before it could read again, and the page faults its
    // thread took while it ran (-1 before it has run).
    int64_t longestBatchNs() const { return longestBatchNs_.load(std::memory_order_relaxed); }
    long pageFaults() const { return pageFaults_.load(std::memory_order_relaxed); }
    // The waits run() has begun so far.
    uint64_t waits() const { return waits_.load(std::memory_order_relaxed); }
    // From the handler's between(), on the loop's thread: the turn read what was waiting to the
    // end, and the next one waits (no batch came back full).
    bool drained() const { return drained_; }

private:
    bool readBatch(size_t index, Handler &handler, bool *full);

    // Where sendTo() sends (under the lock).
    QByteArray deviceText_;
    int devicePort_ = 0;
    // Whose datagrams the loop takes: kKnownDevice with the device's address (network order)
    // in the low 32 bits, kEverySender, or 0 for no one. One word, so that the loop reads the
    // address and whether it holds in one step while another thread changes it.
    static constexpr uint64_t kKnownDevice = uint64_t(1) << 32;
    static constexpr uint64_t kEverySender = uint64_t(1) << 33;
    std::atomic<uint64_t> device_{0};

    // stop() counts; run() goes on while the count is what it was when the loop was last
    // armed, and notes at its end the count it has seen.
    std::atomic<uint64_t> stops_{0};
    std::atomic<uint64_t> armedAt_{0};
    std::atomic<uint64_t> seen_{0};
    std::atomic<bool> socketClosed_{false};

    // Guards the descriptors and the wake event against their closing.
    mutable std::mutex mutex_;
    std::vector<int> socks_;
    std::unique_ptr<WakeEvent> wake_; // while the sockets are open
    std::vector<UdpBatch> batches_;   // loop thread only
    bool drained_ = false;            // loop thread only

    std::atomic<int64_t> longestBatchNs_{0};
    std::atomic<long> pageFaults_{-1};
    std::atomic<uint64_t> waits_{0};
};
