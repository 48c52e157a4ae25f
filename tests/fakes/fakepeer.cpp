/*
 * Runs a UDP endpoint for tests. The constructor binds the main socket and a second socket on the
 * same address. start() runs a thread that polls the main socket, records each datagram and passes
 * it to the handler. The second socket sends sync() markers and stamp_arrivals() probes to the
 * main one, and the loop tells these apart by source port and leaves them out of the record. The
 * record, handler, host address and sync counters are shared between the thread and callers under
 * mutex_, and cv_ wakes wait_for() and sync(). stamp_arrivals() must run before start(), because
 * both read the main socket.
 */
#include "fakepeer.h"

#include "reservedports.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

sockaddr_in address(const std::string &ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

int64_t now_us()
{
    // Wall-clock time rather than steady_clock, because it is compared with SO_TIMESTAMP stamps,
    // which also count from 1970.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Receives one datagram with the kernel's stamp of its arrival (0 when it carries none).
ssize_t receive(int sock, std::vector<uint8_t> &buf, sockaddr_in *from, int64_t *stamp_us)
{
    iovec io{buf.data(), buf.size()};
    // Room for exactly one timeval control message, the SO_TIMESTAMP one; the alignment lets
    // CMSG_FIRSTHDR read a cmsghdr from it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
    msghdr m{};
    m.msg_name = from;
    m.msg_namelen = sizeof(*from);
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof(control);
    const ssize_t n = ::recvmsg(sock, &m, 0);
    *stamp_us = 0;
    if (n < 0)
        return n;
    for (cmsghdr *c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        // A stamp of 2 s and 5 us becomes 2000005 us; if several stamps came, the last one wins.
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_TIMESTAMP) {
            timeval tv{};
            std::memcpy(&tv, CMSG_DATA(c), sizeof(tv));
            *stamp_us = int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
        }
    }
    return n;
}

} // namespace

FakePeer::FakePeer(const std::string &ip, int port, bool reuse) : ip_(ip)
{
    sock_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // On failure sock_ stays negative, port_ and sync_port_ stay 0, and ok() reports false.
    if (sock_ < 0)
        return;
    if (reuse) {
        const int on = 1;
        setsockopt(sock_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
    // A port of its own rather than one from the kernel's automatic range: a session of an
    // earlier test (this process's or another's) may still send to a port it was given there.
    if (port == 0)
        port = reserve_udp_port(ip.c_str());
    sockaddr_in a = address(ip, port);
    // A failed bind closes the socket and sets it to -1, so ok() is false and the destructor does
    // not close it again.
    if (::bind(sock_, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        ::close(sock_);
        sock_ = -1;
        return;
    }
    socklen_t len = sizeof(a);
    // The bound port is read back so port() reports the actual number, whichever path chose it.
    getsockname(sock_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);

    sync_sock_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in s = address(ip, 0);
    // If this socket cannot be made, sync_port_ stays 0 and sync() and stamp_arrivals() return
    // false, while the main socket still works.
    if (sync_sock_ >= 0 && ::bind(sync_sock_, reinterpret_cast<sockaddr *>(&s), sizeof(s)) == 0) {
        len = sizeof(s);
        getsockname(sync_sock_, reinterpret_cast<sockaddr *>(&s), &len);
        sync_port_ = ntohs(s.sin_port);
    }
}

FakePeer::~FakePeer()
{
    // The loop is joined first so it never polls a closed descriptor.
    stop();
    if (sock_ >= 0)
        ::close(sock_);
    if (sync_sock_ >= 0)
        ::close(sync_sock_);
}

void FakePeer::set_handler(Handler h)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(h);
}

bool FakePeer::stamp_arrivals(int timeout_ms)
{
    const int on = 1;
    // Refused while the loop runs, because this method reads sock_ itself and the loop would
    // compete for the probes.
    if (sock_ < 0 || running_ || sync_port_ == 0 || setsockopt(sock_, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof(on)) != 0)
        return false;
    // Until the kernel has switched stamping on, a datagram is stamped when it is read: a probe
    // stamped no later than its send returned was stamped as it arrived.
    const sockaddr_in to = address(ip_, port_);
    // Probes are one byte long; any other datagram read here is dropped, not recorded.
    std::vector<uint8_t> buf(16);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        const uint8_t probe = 0;
        if (::sendto(sync_sock_, &probe, 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) != 1)
            return false;
        const int64_t sent = now_us();
        sockaddr_in from{};
        int64_t stamp = 0;
        if (receive(sock_, buf, &from, &stamp) < 0)
            return false;
        // Only a probe from the sync port counts. For example, one sent at 1000 us and stamped 990
        // us was stamped on arrival; one stamped 1010 us was stamped on read, so the loop tries
        // again.
        if (from.sin_port == htons(uint16_t(sync_port_)) && stamp != 0 && stamp <= sent)
            return true;
        std::this_thread::yield();
    }
    return false;
}

void FakePeer::start()
{
    // exchange makes a second start() a no-op instead of starting a second thread on the same
    // socket.
    if (running_.exchange(true))
        return;
    thread_ = std::thread([this] { loop(); });
}

void FakePeer::stop()
{
    // The loop sees this within one 20 ms poll time-out and returns, and join then waits for it.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void FakePeer::loop()
{
    // 64 KiB holds any UDP datagram, so none is cut short.
    std::vector<uint8_t> buf(65536);
    while (running_) {
        pollfd p{sock_, POLLIN, 0};
        // The 20 ms time-out bounds how long stop() waits; time-outs and poll errors simply go
        // round again.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        int64_t stamp = 0;
        const ssize_t n = receive(sock_, buf, &from, &stamp);
        if (n < 0)
            continue;
        Datagram d;
        d.bytes.assign(buf.begin(), buf.begin() + n);
        d.stamp_us = stamp;
        char text[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
        d.from_ip = text;
        d.from_port = ntohs(from.sin_port);
        // A sync marker is 8 bytes from this peer's own sync socket and address, and it is not
        // recorded. syncs_seen_ keeps the maximum, so a sync() waiting for marker 3 is also
        // released when marker 4 is seen.
        if (sync_port_ != 0 && d.from_port == sync_port_ && d.from_ip == ip_ && n == sizeof(uint64_t)) {
            uint64_t marker = 0;
            std::memcpy(&marker, buf.data(), sizeof(marker));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                syncs_seen_ = std::max(syncs_seen_, marker);
            }
            cv_.notify_all();
            continue;
        }
        Handler h;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // handling_ is set in the same lock as the push, so wait_for() cannot see the count
            // reached while the handler is still working on the datagram.
            received_.push_back(d);
            // A copy of the handler is called outside the lock, so the handler may call
            // set_handler(), send_to_host() or host_ip(), which take mutex_, without deadlocking.
            h = handler_;
            handling_ = bool(h);
        }
        if (h) {
            h(*this, d);
            std::lock_guard<std::mutex> lock(mutex_);
            handling_ = false;
        }
        cv_.notify_all();
    }
}

int FakePeer::send_to(const std::string &ip, int port, const std::vector<uint8_t> &bytes)
{
    const sockaddr_in a = address(ip, port);
    // Returns what sendto reports, or -1 on failure; sending from the main socket makes replies
    // come back to it.
    return int(::sendto(sock_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&a), sizeof(a)));
}

int FakePeer::reply(const Datagram &to, const std::vector<uint8_t> &bytes)
{
    return send_to(to.from_ip, to.from_port, bytes);
}

void FakePeer::set_host(const std::string &ip, int port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    host_ip_ = ip;
    host_port_ = port;
}

std::string FakePeer::host_ip()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return host_ip_;
}

int FakePeer::send_to_host(const std::vector<uint8_t> &bytes)
{
    std::string ip;
    int port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock and sent outside it, so set_host() from another thread never waits
        // on a send.
        ip = host_ip_;
        port = host_port_;
    }
    return send_to(ip, port, bytes);
}

std::vector<Datagram> FakePeer::received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

size_t FakePeer::received_count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

void FakePeer::clear_received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}

bool FakePeer::wait_for(size_t count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Both conditions are checked under mutex_; returns false if the time-out ends first.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [&] { return received_.size() >= count && !handling_; });
}

bool FakePeer::sync(int timeout_ms)
{
    // Without a running loop nothing would raise syncs_seen_, so the call fails at once.
    if (sync_port_ == 0 || !running_)
        return false;
    uint64_t marker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Markers count up from 1: the first sync() sends 1 and returns once the loop has seen 1.
        marker = ++syncs_sent_;
    }
    const sockaddr_in a = address(ip_, port_);
    // Sent from the sync socket to this peer's own socket, so it joins the same receive queue
    // behind whatever arrived earlier.
    if (::sendto(sync_sock_, &marker, sizeof(marker), 0, reinterpret_cast<const sockaddr *>(&a), sizeof(a))
        != ssize_t(sizeof(marker)))
        return false;
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return syncs_seen_ >= marker; });
}
