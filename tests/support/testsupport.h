#pragma once
// Helpers shared by the tests.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Makes a fresh folder under $TMPDIR (or /tmp) and points TMPDIR at it, HOME at the folder "home"
// in it, and XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at the folders
// "config", "data", "cache" and "runtime" (all 0700) in it; returns it. No test process reads or
// writes the home of whoever runs the suite (Qt's and Mesa's caches go below HOME).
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

// Gives the folder `path` the default access control list `entries` ("setfacl -d"): what is made
// in it afterwards takes them.
bool set_default_acl(const std::string &path, const std::vector<AclEntry> &entries);

// Whether `gid` is the private group of the account `uid` (named as the account, its primary
// group, with no other member and no other account's primary group), as the files /etc/passwd and
// /etc/group say, read here on their own: what a test expects does not come from the code under
// test.
bool group_is_private_to(uid_t uid, gid_t gid);

// Accounts of this machine made for a test with useradd (each with a private group of its name,
// no home, no login), removed with userdel when the object goes. Root alone can make them: a test
// run as root that needs them fails where they cannot be made.
class SystemAccounts {
public:
    SystemAccounts() = default;
    SystemAccounts(const SystemAccounts &) = delete;
    SystemAccounts &operator=(const SystemAccounts &) = delete;
    ~SystemAccounts();
    // A new account; false with `why` where it cannot be made. `groups` are added as its
    // supplementary groups (by name); with `primary`, that group is its primary group instead of
    // a private group of its own.
    bool add(std::string &name, uid_t &uid, gid_t &gid, const std::vector<std::string> &groups = {},
             const std::string &primary = std::string());
    // A new group with no member; false where it cannot be made.
    bool add_group(std::string &name, gid_t &gid);
    // Makes `name` a member of `group` as well, or no longer.
    bool join(const std::string &name, const std::string &group);
    bool leave(const std::string &name, const std::string &group);
    std::string why;

private:
    std::vector<std::string> users_, groups_;
};

// Runs `work` in a child process as the account `uid` (primary group `gid`, supplementary groups
// `groups`) and gives back what it returned; "<failed>" where the child could not become it.
std::string run_as(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<std::string()> &work);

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
