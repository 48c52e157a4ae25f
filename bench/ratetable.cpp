/*
 * Finds the highest UDP packet rate that a receiver handles without loss and compares it with a
 * bare receive loop on a socket opened the same way. For each rate, a Sender paces datagrams over
 * loopback, settle waits until the receiving count stops moving, and best repeats lossy runs.
 * table walks the rate ladder and records each side's last clean rate before its first loss. It
 * then bisects between the clean and lossy rates and prints every row with both sides next to each
 * other. The remaining helpers pick ports, wait for receivers to start, and probe the granted
 * receive buffer and idle CPU.
 */
#include "ratetable.h"

#include "sockethelpers.h"
#include "udpbatch.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ratetable {

namespace {

using Clock = std::chrono::steady_clock;

// Retries only while a run loses packets, up to kTrials runs in all, and keeps the run with the
// fewest lost. On a tie the earlier run stays.
Result best(const std::function<Result(double)> &run, double rate)
{
    Result r = run(rate);
    for (int t = 1; t < kTrials && r.got < r.sent; ++t) {
        const Result again = run(rate);
        if (again.sent - again.got < r.sent - r.got)
            r = again;
    }
    return r;
}

} // namespace

int bound_port(int sock)
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    // Reads back the port the kernel assigned after a bind to port 0, converted to host order.
    getsockname(sock, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

int free_port()
{
    const int s = udp_open(0, false, "127.0.0.1");
    const int p = bound_port(s);
    udp_close(s);
    return p;
}

Sender::Sender(int port, const Datagrams &packets) : packets_(packets)
{
    sock_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    ::bind(sock_, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ::connect(sock_, reinterpret_cast<sockaddr *>(&a), sizeof(a));
}

Sender::~Sender()
{
    ::close(sock_);
}

double Sender::run(long count, double rate)
{
    const auto start = Clock::now();
    // The schedule is absolute: packet i is due i / rate seconds after the start. For example,
    // packet 250 at 100000/s is due at 2.5 ms. A late packet is followed by a burst to catch up,
    // with no drift. `packets_` must not be empty.
    for (long i = 0; i < count; ++i) {
        const auto due = start
                         + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(i) / rate));
        while (Clock::now() < due) {
        }
        const std::vector<uint8_t> &p = packets_[size_t(i) % packets_.size()];
        ::send(sock_, p.data(), p.size(), 0);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Sender::send(const std::vector<uint8_t> &datagram)
{
    ::send(sock_, datagram.data(), datagram.size(), 0);
}

long packet_count(double rate, int per_round)
{
    // Rounds down to a whole number of rounds, but never below one round. If rate *
    // kSecondsPerRate is 200000 and per_round is 450, the result is 199800.
    return std::max<long>(per_round, long(rate * kSecondsPerRate) / per_round * per_round);
}

void settle(const std::function<long()> &value, long target, int quiet_ms)
{
    long seen = value();
    auto since = Clock::now();
    // Polls every 5 ms. The wait ends when the value reaches `target` or has not changed for
    // `quiet_ms` since its last change.
    while (value() < target) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const long now = value();
        if (now != seen) {
            seen = now;
            since = Clock::now();
        } else if (Clock::now() - since > std::chrono::milliseconds(quiet_ms)) {
            break;
        }
    }
}

Result send_and_count(int port, const Datagrams &packets, long count, double rate, const std::function<long()> &decoded,
                      const std::vector<uint8_t> &flush)
{
    Sender sender(port, packets);
    Result r;
    r.sent = count;
    // send_rate is the rate the sender actually reached, which can be less than the rate asked
    // for.
    r.send_rate = double(count) / sender.run(count, rate);
    settle(decoded, count, 300);
    // The extra datagram goes out only when the count fell short, and it is not counted in `sent`.
    if (!flush.empty() && decoded() < count) {
        sender.send(flush);
        settle(decoded, count, 200);
    }
    r.got = decoded();
    return r;
}

void bare_loop(int sock, const std::atomic<bool> &running, std::atomic<long> &received, size_t read_size)
{
    // Reads as the receivers read: what is waiting, 16 datagrams per call, then a wait.
    UdpBatch batch(16, read_size);
    // `running` is checked between batches. The 100 ms poll bounds how long the loop takes to
    // notice a stop.
    while (running) {
        const int n = batch.receive(sock);
        if (n > 0) {
            received += n;
            continue;
        }
        pollfd p{sock, POLLIN, 0};
        ::poll(&p, 1, 100);
    }
}

Result run_bare(double rate, const Datagrams &packets, int per_round, size_t read_size)
{
    const long count = packet_count(rate, per_round);
    const int sock = udp_open(0, false, "127.0.0.1"); // the receivers' socket options
    std::atomic<long> received{0};
    std::atomic<bool> running{true};
    std::thread loop([&] { bare_loop(sock, running, received, read_size); });
    const Result r = send_and_count(bound_port(sock), packets, count, rate, [&] { return received.load(); });
    // The loop is stopped and joined before the socket is closed, so the socket is never read
    // after the close.
    running = false;
    loop.join();
    udp_close(sock);
    return r;
}

namespace {

// What a row credits: the rate the sender really reached, never more than the rate asked for
// (a sender that fell short tested that much and no more).
double credited(const Result &r, double rate)
{
    return std::min(rate, r.send_rate);
}

struct Ceiling {
    double clean = 0;          // highest credited rate up to which every row lost nothing
    double lossy = 0;          // lowest rate asked for that lost something (0: none did)
    bool sender_short = false; // the sender fell short of a rate asked for below `lossy`
};

void print_row(const char *mark, double rate, const Result &a, const Result &b)
{
    // The one-character first column holds the r or b mark of refinement rows.
    std::printf("%1s%9.0f | %9ld %11.0f %9ld %9ld | %9ld %11.0f %9ld %9ld\n", mark, rate, a.sent, a.send_rate, a.got,
                a.sent - a.got, b.sent, b.send_rate, b.got, b.sent - b.got);
    std::fflush(stdout);
}

void note_row(Ceiling &c, double rate, const Result &r)
{
    if (c.lossy > 0)
        return;
    if (r.got == r.sent) {
        c.clean = std::max(c.clean, credited(r, rate));
        // A clean row whose sender reached less than 98 % of the asked rate is flagged.
        if (r.send_rate < 0.98 * rate)
            c.sender_short = true;
    } else {
        c.lossy = rate;
    }
}

// Between the highest clean rate and the lowest lossy one, halves the interval until it is
// within 5 % of the clean rate, so that a ratio anywhere between 0.75 and 1 shows.
void refine(Ceiling &c, const std::function<Result(double)> &run, const char *which,
            const std::function<Result(double)> &other, bool receiver_first)
{
    // Nothing is refined unless a clean rate and a lossy rate were both found.
    double lo = c.clean;
    double hi = c.lossy;
    while (hi > 0 && lo > 0 && hi - lo > 0.05 * lo) {
        // Rounds to the nearest 1000. Between 100000 and 125000 the midpoint 112500 becomes
        // 113000. The loop ends when the gap is within 5 % of `lo` or rounding lands on an end.
        const double mid = std::round((lo + hi) / 2 / 1000) * 1000;
        if (mid <= lo || mid >= hi)
            break;
        const Result r = best(run, mid);
        // The other side also runs at the midpoint so that the row is complete. `receiver_first`
        // keeps the receiver in the left columns.
        const Result o = best(other, mid);
        print_row(which, mid, receiver_first ? r : o, receiver_first ? o : r);
        if (r.got == r.sent) {
            lo = std::max(lo, credited(r, mid));
            if (r.send_rate < 0.98 * mid) {
                c.sender_short = true;
                break; // the sender can go no faster: nothing above this can be told apart
            }
        } else {
            hi = mid;
        }
    }
    c.clean = lo;
    c.lossy = hi;
}

} // namespace

void table(const char *name, const std::vector<double> &rates, const std::function<Result(double)> &receiver,
           const std::function<Result(double)> &bare)
{
    std::printf("%10s | %9s %11s %9s %9s | %9s %11s %9s %9s\n", "rate/s", "sent", "sent/s", "decoded", "lost", "sent",
                "sent/s", "received", "lost");
    std::printf("%10s | %41s | %41s\n", "", name, "bare receive loop");
    Ceiling rx, floor;
    for (double rate : rates) {
        const Result a = best(receiver, rate);
        const Result b = best(bare, rate);
        print_row("", rate, a, b);
        // A rate counts only when it and every lower rate lost nothing.
        note_row(rx, rate, a);
        note_row(floor, rate, b);
    }
    // The ladder's steps are coarse where it matters: look closer at each ceiling.
    refine(rx, receiver, "r", bare, true);
    refine(floor, bare, "b", receiver, false);

    auto said = [](const Ceiling &c) {
        // The "(or more)" note is added when no rate lost anything or the sender fell short.
        return c.lossy == 0 || c.sender_short ? " (or more: the sender went no faster)" : "";
    };
    std::printf("\n(rows marked r and b look closer at the receiver's and the bare loop's ceiling; "
                "rates are credited as the sender reached them)\n");
    std::printf("highest zero-loss rate: %s %.0f/s%s, bare loop %.0f/s%s\n", name, rx.clean, said(rx), floor.clean,
                said(floor));
    // The ratio shows 0 when the bare loop never ran clean. A credited 98000/s already counts as
    // zero loss at 100000/s.
    std::printf("ratio %.2f (goal 0.80); zero loss at 100000/s: %s\n\n", floor.clean > 0 ? rx.clean / floor.clean : 0.0,
                rx.clean >= 100000 * 0.98 ? "yes" : "no");
}

std::vector<double> rates_from(int argc, char **argv)
{
    std::vector<double> rates = {25000, 50000, 75000, 100000, 125000, 150000, 200000, 250000, 300000, 400000, 600000};
    // Command-line rates replace the whole default ladder. atof gives 0 for text that is not a
    // number.
    if (argc > 1) {
        rates.clear();
        for (int i = 1; i < argc; ++i)
            rates.push_back(std::atof(argv[i]));
    }
    return rates;
}

bool wait_for_start(const std::function<bool()> &up, const std::function<bool()> &failed, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Polls every 1 ms and gives up on failure or at the deadline. `failed` is checked once more
    // after `up` turns true.
    while (!up()) {
        if (failed() || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A receiver's messages (its start among them) reach the thread that made it through
        // that thread's event loop.
        QCoreApplication::processEvents();
    }
    return !failed();
}

Result run_started(const char *name, const std::function<bool(Result *)> &attempt)
{
    constexpr int kAttempts = 3;
    // Up to three attempts. If none succeeds, the process exits with status 2.
    for (int i = 1; i <= kAttempts; ++i) {
        Result r;
        if (attempt(&r))
            return r;
        std::fprintf(stderr, "%s did not start (attempt %d of %d)\n", name, i, kAttempts);
    }
    std::fprintf(stderr, "%s never started: giving up\n", name);
    std::exit(2);
}

int granted_receive_buffer()
{
    // Reports the receive buffer the kernel grants to a socket opened as the receivers open
    // theirs.
    const int probe = udp_open(0, false, "127.0.0.1");
    const int granted = udp_recv_buffer_granted(probe);
    udp_close(probe);
    return granted;
}

double idle_cpu_percent(double seconds)
{
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        // User plus system CPU time of the whole process, across all its threads, in seconds.
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // CPU time as a share of the wall time slept. For example, 0.05 s over 1 s gives 5, and the
    // result can exceed 100 with several busy threads.
    return (cpu() - before) / seconds * 100.0;
}

} // namespace ratetable
