#include "datagramloop.h"

#include "bindnotice.h"
#include "framehandoff.h" // thread_page_faults
#include "sockethelpers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket on `port` that shares it with the group's other listeners and joins `group` on every
// interface; INVALID_SOCK with the step that failed and errno set to why.
int open_group_socket(int port, const char *bind_ip, const QByteArray &group, DatagramLoop::OpenStep *step)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const int on = 1;
    int error = 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq membership{};
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    // A socket that could not be made fails its first option like any other.
    if (s < 0 || setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        error = errno;
        *step = DatagramLoop::OpenStep::Socket;
    } else if ((bind_ip != nullptr && inet_pton(AF_INET, bind_ip, &addr.sin_addr) != 1)
               || ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        error = errno != 0 ? errno : EINVAL;
        *step = DatagramLoop::OpenStep::Bind;
    } else if (inet_pton(AF_INET, group.constData(), &membership.imr_multiaddr) != 1
               || setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) != 0) {
        error = errno != 0 ? errno : EINVAL;
        *step = DatagramLoop::OpenStep::Group;
    }
    if (error != 0) {
        if (s >= 0)
            ::close(s);
        errno = error;
        return INVALID_SOCK;
    }
    // A busy group's datagrams wait here while the listener is paced; the kernel may grant less.
    udp_set_recv_buffer(s, UDP_RECV_BUFFER);
    return s;
}

} // namespace

DatagramLoop::~DatagramLoop()
{
    close();
}

void DatagramLoop::setDevice(const QString &ip, int port)
{
    const QByteArray text = ip.toLatin1();
    uint32_t addr = 0;
    const bool ok = ipv4_from_canonical_text(text.constData(), &addr);
    std::lock_guard<std::mutex> lock(mutex_);
    deviceText_ = text;
    devicePort_ = port;
    device_.store(ok ? kKnownDevice | addr : 0);
}

void DatagramLoop::hearEverySender()
{
    device_.store(kEverySender);
}

QStringList DatagramLoop::open(const QString &bind_ip, const std::vector<Listen> &listens)
{
    close();
    const QByteArray bind = bind_ip.toLatin1();
    std::vector<int> socks;
    QStringList refused;
    for (const Listen &l : listens) {
        const char *ip = bind.isEmpty() ? nullptr : bind.constData();
        OpenStep step = OpenStep::Bind;
        errno = 0;
        const int s = l.group.isEmpty() ? udp_open(l.port, false, ip) : open_group_socket(l.port, ip, l.group, &step);
        const int error = errno; // before any other call can change it
        if (s == INVALID_SOCK)
            refused << (l.refusedAs ? l.refusedAs(step, error) : bind_failed_notice(l.refusal, l.port, error));
        socks.push_back(s);
    }
    if (!refused.isEmpty()) {
        // The session cannot run without all of them.
        for (int s : socks)
            udp_close(s);
        return refused;
    }
    // Zero-filled when made, so that the first reads fault nothing in.
    std::vector<UdpBatch> batches;
    batches.reserve(listens.size());
    for (const Listen &l : listens)
        batches.emplace_back(kBatch, l.bytes);
    auto wake = std::make_unique<WakeEvent>();
    std::lock_guard<std::mutex> lock(mutex_);
    socks_ = std::move(socks);
    batches_ = std::move(batches);
    wake_ = std::move(wake);
    socketClosed_.store(false);
    return refused;
}

void DatagramLoop::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int s : socks_)
        udp_close(s);
    socks_.clear();
    batches_.clear();
    wake_.reset();
}

void DatagramLoop::stop()
{
    stops_.fetch_add(1);
    wake();
}

void DatagramLoop::arm()
{
    armedAt_.store(stops_.load());
}

void DatagramLoop::resume()
{
    armedAt_.store(seen_.load());
}

void DatagramLoop::wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (wake_)
        wake_->notify();
}

bool DatagramLoop::sendTo(int index, const void *data, size_t size, int *sent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A closed socket's number may already belong to another file: nothing is sent then.
    if (index < 0 || size_t(index) >= socks_.size() || socks_[size_t(index)] == INVALID_SOCK)
        return false;
    const int n = udp_send_to(socks_[size_t(index)], deviceText_.constData(), devicePort_, data, size);
    if (sent != nullptr)
        *sent = n;
    return true;
}

QByteArray DatagramLoop::deviceText() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceText_;
}

int DatagramLoop::socket(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && size_t(index) < socks_.size() ? socks_[size_t(index)] : INVALID_SOCK;
}

void DatagramLoop::closeSocket(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || size_t(index) >= socks_.size() || socks_[size_t(index)] == INVALID_SOCK)
        return;
    udp_close(socks_[size_t(index)]);
    socks_[size_t(index)] = INVALID_SOCK;
    socketClosed_.store(true);
}

void DatagramLoop::run(Handler &handler, int idle_ms)
{
    if (!wake_)
        return; // nothing open
    const long faultsBefore = thread_page_faults();
    const size_t n = socks_.size();
    // The sockets, then the wake event.
    std::vector<pollfd> fds(n + 1);
    std::vector<bool> ready(n, true);
    bool wait = false;
    const uint64_t armedAt = armedAt_.load();
    while (stops_.load(std::memory_order_relaxed) == armedAt && !socketClosed_.load(std::memory_order_relaxed)) {
        if (wait) {
            waits_.fetch_add(1, std::memory_order_relaxed);
            for (size_t i = 0; i < n; ++i)
                fds[i] = {socks_[i], POLLIN, 0};
            fds[n] = {wake_->fd(), POLLIN, 0};
            const int rc = ::poll(fds.data(), nfds_t(wake_->fd() >= 0 ? n + 1 : n), idle_ms);
            if (rc < 0 && errno != EINTR)
                break;
            for (size_t i = 0; i < n; ++i)
                ready[i] = rc > 0 && fds[i].revents != 0;
            if (rc > 0 && (fds[n].revents & POLLIN))
                wake_->clear();
        }
        // A batch that came back full may have left more waiting: the next turn reads again at
        // once. Every socket is read then, so one busy socket cannot keep the other unread.
        bool full = false;
        bool broken = false;
        for (size_t i = 0; i < n && !broken; ++i)
            if (!wait || ready[i])
                broken = !readBatch(i, handler, &full);
        if (broken)
            break; // a broken socket would otherwise spin here until stopped
        wait = !full;
        drained_ = wait;
        handler.between();
    }
    // Every stop asked so far ends this run at the latest here: none of them holds for the next.
    seen_.store(stops_.load());
    pageFaults_.store(thread_page_faults() - faultsBefore, std::memory_order_relaxed);
}

bool DatagramLoop::readBatch(size_t index, Handler &handler, bool *full)
{
    UdpBatch &batch = batches_[index];
    const int n = batch.receive(socks_[index]);
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    const auto read = std::chrono::steady_clock::now();
    const uint64_t device = device_.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i) {
        // Anyone on the network can send to these ports: what is not the device's is dropped
        // before anything reads it (nor is it recorded).
        if (device != kEverySender && (kKnownDevice | batch.source(i)) != device)
            continue;
        handler.datagram(int(index), batch.data(i), batch.size(i), batch.source(i));
    }
    const int64_t took =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - read).count();
    if (took > longestBatchNs_.load(std::memory_order_relaxed))
        longestBatchNs_.store(took, std::memory_order_relaxed);
    *full = *full || batch.full();
    return true;
}
