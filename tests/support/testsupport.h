#pragma once
// Helpers shared by the tests.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Makes a fresh folder under $TMPDIR (or /tmp) and points TMPDIR at it, and XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR at the folders "config", "data" and "runtime" (0700) in it;
// returns it.
std::string setup_private_tmpdir();

// Removes that folder unless QV_KEEP_TMP is set.
void cleanup_private_tmpdir(const std::string &dir);

// This test process's private temporary folder (also its TMPDIR).
std::string temp_dir();

// A fresh empty folder inside temp_dir().
std::string make_temp_subdir(const std::string &prefix);

std::vector<uint8_t> read_file(const std::string &path);
void write_file(const std::string &path, const std::vector<uint8_t> &bytes);

// Folder of the running test binary.
std::string binary_dir();

// One entry of a POSIX access control list, as the kernel keeps it: the tag (kAclUserObj ...
// kAclOther), the permissions (4 read, 2 write, 1 search) and, for a named account or group, its id.
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
};
constexpr uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08, kAclMask = 0x10,
                   kAclOther = 0x20;

// Gives `path` the access control list `entries`, as setfacl would (the extended attribute
// "system.posix_acl_access"; the permission bits follow it). False, with errno set, where the
// file system keeps none.
bool set_access_acl(const std::string &path, const std::vector<AclEntry> &entries);

// Runs the test thread's events until `done` holds or `timeout_ms` has passed.
template <class Pred> bool wait_until(Pred done, int timeout_ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(timeout_ms))
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

// Lets queued signals already on their way arrive: the thread under test has been stopped and
// joined, so everything it posted is in the queue.
inline void drain_events()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

// A UDP port that is free on `ip` and stays this process's own: no other test process is given
// it, and no socket bound to port 0 gets it.
int free_udp_port(const char *ip = "127.0.0.1");

// Holds every thread that waits at it until it is opened: a disk that takes nothing for as long
// as a test likes.
class Gate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace testsupport
