#include "reservedports.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's range for ports bound to 0, read once.
std::pair<int, int> automatic_port_range()
{
    int low = 32768, high = 60999;
    std::ifstream f("/proc/sys/net/ipv4/ip_local_port_range");
    f >> low >> high;
    return {low, high};
}

bool udp_port_bindable(const char *ip, int port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
    ::close(s);
    return ok;
}

// The file whose bytes are the ports' locks, opened before main: tests that count their
// process's open files count it among those that were there before.
int openLockFile()
{
    const int fd = ::open("/tmp/qv-test-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::fchmod(fd, 0666); // shared by every user's test runs
    return fd;
}

const int lockFd = openLockFile();

} // namespace

// A port taken from the kernel's automatic range and closed again may be handed to any socket
// bound to 0 before the test binds it, in this process or another one of the suite. The ports
// given out here lie outside that range, and each is claimed with a lock on its byte of one file
// shared by every test process: the claim lasts until the process ends, so no other test process
// is given it meanwhile, and this one never gives it out twice.
int reserve_udp_port(const char *ip)
{
    static std::mutex mutex;
    static std::set<int> mine;
    static int next = -1;
    std::lock_guard<std::mutex> guard(mutex);

    static const std::pair<int, int> range = automatic_port_range();
    const int low = range.first, high = range.second;
    // Below the automatic range when there is room, above it otherwise; clear of the fixed
    // ports the program and the tests use (6000-7000).
    const int first = low > 12000 ? 10000 : high + 1;
    const int last = low > 12000 ? low - 1 : 65535;
    const int count = last - first + 1;
    if (next < 0)
        next = int(::getpid() * 7919L % count);
    for (int tries = 0; tries < count; ++tries) {
        const int port = first + (next++ % count);
        if (mine.count(port) != 0)
            continue;
        if (lockFd >= 0) {
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_start = port;
            l.l_len = 1;
            if (::fcntl(lockFd, F_SETLK, &l) != 0)
                continue; // another test process holds it
        }
        mine.insert(port);
        if (udp_port_bindable(ip, port) && udp_port_bindable("0.0.0.0", port))
            return port;
    }
    std::abort(); // every port of the range is taken: nothing a test could do
}
