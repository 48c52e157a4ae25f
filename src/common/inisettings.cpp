#include "inisettings.h"

#include "dirhelpers.h"
#include "userfolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A settings file is a few kilobytes; one this large is no settings file of ours.
constexpr size_t kMaxSettingsBytes = 16u << 20;

// How often a link found at the file's name between the walk and the open is followed again
// before the name counts as a loop.
constexpr int kOpenTries = 10;

// Whether the settings file opened at `target` may be taken: a regular file (a pipe in its place
// would hold the window until someone wrote to it, a device is no settings file of ours) that is
// the user's own or the administrator's. Whose it is, is asked of the file opened, never of its
// name: in a sticky folder (as /tmp is) another account may put a file of its own at a name that
// was free when the walk looked at it, and in any folder of the user's a file of another account
// holds whatever they wrote. A save needs the user's own: the administrator's is read, never
// replaced, as a read-only one. 0, or EISDIR, ENODEV or EACCES (`distrust` set for another
// account's file).
int judge_opened(const struct stat &st, const std::string &target, bool forSave, PlaceCheck &distrust)
{
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        distrust.fault = PlaceFault::OwnedByAnother;
        distrust.where = target;
        return EACCES;
    }
    return forSave && st.st_uid != ::geteuid() ? EACCES : 0;
}

// Opens the settings file at `path` for reading, where the user's links lead, once the way there
// is trusted (follow_trusted_path: the user keeps the file as a link into a dotfile folder, and
// that folder, and every one above it, must be the user's alone) and the file opened passes
// judge_opened. `target` receives the file's path, `st` its status. The last name is opened
// without following a link: one put there since the walk looked at it is followed (or refused)
// by the next walk. 0 with `fd` open, or an errno value (EACCES with `distrust` set where the
// place is not trusted; ENOENT with `absent` set where the way is trusted but no file stands at
// its end).
int open_settings_file(const std::string &path, bool forSave, std::string &target, struct stat &st,
                       PlaceCheck &distrust, int &fd, bool *absent = nullptr)
{
    fd = -1;
    if (absent != nullptr)
        *absent = false;
    for (int tries = 0; tries < kOpenTries; ++tries) {
        int error = follow_trusted_path(path, target, distrust);
        if (error != 0)
            return error;
        fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ELOOP)
            continue;
        if (fd < 0 && errno == ENOENT && absent != nullptr)
            *absent = true;
        if (fd < 0)
            return errno;
        error = ::fstat(fd, &st) == 0 ? judge_opened(st, target, forSave, distrust) : errno;
        if (error != 0) {
            ::close(fd);
            fd = -1;
        }
        return error;
    }
    return ELOOP;
}

// Why a save of the settings file at `path` would fail now (an errno value), or 0 with `target`
// set to the file the save writes: `path` itself, or where the user's links lead. Said the way a
// save would fail: a place that is not trusted (`distrust` says why), a folder in the file's
// place, a file not the user's, a read-only file or folder (the target's, the folder the fresh
// file is made in), a chain of links that leads nowhere.
int settings_save_target(const std::string &path, std::string &target, PlaceCheck &distrust)
{
    struct stat st {};
    int fd = -1;
    bool absent = false;
    int error = open_settings_file(path, true, target, st, distrust, fd, &absent);
    if (fd >= 0)
        ::close(fd);
    // No file at the end of the way yet: the save makes one, if its folder takes it.
    if (absent)
        error = 0;
    if (error == 0)
        error = replace_write_error(target);
    return error;
}

std::unique_ptr<CSimpleIniA> empty_ini()
{
    auto ini = std::make_unique<CSimpleIniA>(true, false, false);
    ini->SetUnicode(true);
    ini->SetSpaces(true);
    return ini;
}

IniFileStamp stamp_of(const struct stat &st)
{
    IniFileStamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

// The settings in `text`, or null with `error` saying why they cannot be taken.
std::unique_ptr<CSimpleIniA> parse(const std::string &text, int &error)
{
    if (text.size() > kMaxSettingsBytes) {
        error = EFBIG;
        return nullptr;
    }
    auto ini = empty_ini();
    if (ini->LoadData(text.data(), text.size()) < 0) {
        error = EINVAL;
        return nullptr;
    }
    return ini;
}

// Reads the open file from its start, at most `limit` bytes; false with errno on failure.
bool read_fd_bounded(int fd, size_t limit, std::string &out)
{
    out.clear();
    char buf[16384];
    for (off_t at = 0; out.size() < limit;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(buf, size_t(n));
        at += n;
    }
    if (out.size() > limit)
        out.resize(limit);
    return true;
}

// An exclusive advisory lock on the settings file, held until the object goes. Every window of
// the account takes it before it reads the file to write it back, so no two of them merge at
// once. A save puts a fresh file in place: one that waited on the file replaced meanwhile takes
// the lock again on the new one. Where the user keeps the file as a link, the lock is on the
// file the link leads to, which every window reaches, through the link or not.
class SettingsFileLock {
public:
    // 0 once the lock is held on the file of the settings at `path`, else an errno value (EACCES
    // with `distrust` set where the place is not trusted). `target` receives that file's path
    // (where the links lead). `vanished` is set when there was no file there: an empty one was
    // made to hold the lock.
    int take(const std::string &path, std::string &target, bool &vanished, PlaceCheck &distrust)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            release();
            vanished = false;
            int error = follow_trusted_path(path, target, distrust);
            if (error != 0)
                return error;
            // The walk above followed the links, name by name, through trusted folders; the file
            // itself is opened never through a link (one put at its name since is followed, or
            // refused, by the next walk), never waiting on a pipe planted in its place. Opened for
            // writing where it may be: NFS takes an exclusive lock only on such a descriptor.
            fd_ = open_for_lock(target, 0);
            if (fd_ < 0 && errno == ENOENT) {
                fd_ = open_for_lock(target, O_CREAT | O_EXCL);
                if (fd_ < 0 && errno == EEXIST)
                    continue; // another window made it first
                vanished = fd_ >= 0;
            }
            if (fd_ < 0 && errno == ELOOP)
                continue;
            if (fd_ < 0)
                return errno;
            struct stat held {};
            if (::fstat(fd_, &held) != 0)
                return errno;
            error = judge_opened(held, target, true, distrust);
            if (error != 0)
                return error;
            const int r = lock_bounded(fd_);
            if (r != 0 && !lock_unsupported(r))
                return r;
            // Followed again once the lock is held: a window that waited while the link was led
            // elsewhere (another window's save does not move it, the user's dotfile manager does)
            // would write the file the link no longer leads to and say it saved, and every window
            // would read on without the value. A file replaced or removed meanwhile is the same:
            // the lock is on a file no longer there. (A file system without locks takes none: there
            // the save goes on, merged as well as it can be.)
            std::string now;
            PlaceCheck again;
            error = follow_trusted_path(path, now, again);
            if (error != 0) {
                distrust = again;
                forget_placeholder(target, vanished, held);
                vanished = false;
                return error;
            }
            struct stat at {};
            if (now == target && ::lstat(now.c_str(), &at) == 0 && at.st_dev == held.st_dev && at.st_ino == held.st_ino)
                return 0;
            forget_placeholder(target, vanished, held);
        }
        return EAGAIN;
    }
    int fd() const { return fd_; }
    ~SettingsFileLock() { release(); }

private:
    static int open_for_lock(const std::string &path, int create)
    {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create;
        int fd = ::open(path.c_str(), O_RDWR | flags, 0600);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | flags, 0600);
        return fd;
    }
    // Another window holds the lock for as long as one merge and one write take; one that is
    // stopped (a debugger, a hung file system) must not freeze this window for good: after about
    // two seconds the save fails and the value stays unsaved in this window, as any failed save.
    static int lock_bounded(int fd)
    {
        for (int i = 0; i < 200; ++i) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return 0;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return errno;
            ::usleep(10000);
        }
        return EAGAIN;
    }
    // NFS turns flock into a byte-range lock that a read-only descriptor cannot take exclusively,
    // and some mounts take no lock at all: there the save goes on without one rather than never.
    static bool lock_unsupported(int error)
    {
        return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
    }
    // The empty file this window made to hold the lock, where the way no longer leads to it: it
    // would read as no settings to anyone who found it, so it goes while it is still the one made.
    static void forget_placeholder(const std::string &target, bool made, const struct stat &held)
    {
        struct stat at {};
        if (made && ::lstat(target.c_str(), &at) == 0 && at.st_dev == held.st_dev && at.st_ino == held.st_ino
            && at.st_size == 0)
            ::unlink(target.c_str());
    }
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing the last descriptor of the file lets the lock go
        fd_ = -1;
    }
    int fd_ = -1;
};

// Reads the settings file at `path` (through the user's links, once the way there is trusted:
// open_settings_file), at most one byte more than a settings file may hold, and its status (`st`)
// as it was opened. 0, or why it could not be read (an errno value; EACCES with `distrust` set
// where the place is not trusted).
int read_settings_file(const std::string &path, std::string &text, struct stat &st, PlaceCheck &distrust)
{
    std::string target;
    int fd = -1;
    const int error = open_settings_file(path, false, target, st, distrust, fd);
    if (error != 0)
        return error;
    const bool read = read_fd_bounded(fd, kMaxSettingsBytes + 1, text);
    const int readError = read ? 0 : (errno != 0 ? errno : EIO);
    ::close(fd);
    return readError;
}

void apply_changes(CSimpleIniA &ini, const std::vector<IniDocument::Change> &changes)
{
    for (const auto &c : changes)
        ini.SetValue(c.section.c_str(), c.key.c_str(), c.value.c_str());
}

} // namespace

IniSettings *IniSettings::instance()
{
    static IniSettings *store = new IniSettings;
    return store;
}

bool IniSettings::load(const std::string &directory, const std::string &file, const std::string &doc)
{
    if (docs_.count(doc) != 0)
        return false;
    auto d = std::make_unique<IniDocument>();
    d->ini = empty_ini();
    if (directory.empty()) {
        // No folder to keep the settings in: joined, the name alone would be a file at the root
        // or below whatever folder the program was started in.
        d->readError = ENOENT;
        docs_.emplace(doc, std::move(d));
        return false;
    }
    d->path = directory + "/" + file;
    std::string text;
    struct stat st {};
    // A place that is not trusted is not read: the window starts with its defaults, and the
    // document is never written either (see refresh and save_error).
    d->readError = read_settings_file(d->path, text, st, d->distrust);
    if (d->readError == 0 && d->distrust.trusted()) {
        if (auto ini = parse(text, d->readError)) {
            d->ini = std::move(ini);
            d->read = true;
            d->seen = stamp_of(st);
        }
    }
    const bool read = d->read;
    docs_.emplace(doc, std::move(d));
    return read;
}

void IniSettings::unload(const std::string &doc)
{
    docs_.erase(doc);
}

void IniSettings::refresh(IniDocument &d) const
{
    // A document that was not read at its load is never written either: it stays as it is. So
    // does one whose place has failed since: what was read before stands.
    if (!d.read || !d.distrust.trusted())
        return;
    // Only a sign that another file stands there now: what is read is found as a read finds it.
    struct stat st {};
    if (::stat(d.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || stamp_of(st) == d.seen)
        return;
    std::string text;
    PlaceCheck distrust;
    int error = read_settings_file(d.path, text, st, distrust);
    if (!distrust.trusted())
        d.distrust = distrust;
    if (error != 0)
        return; // what was read before stands
    std::unique_ptr<CSimpleIniA> ini = parse(text, error);
    if (!ini)
        return;
    apply_changes(*ini, d.unsaved);
    d.ini = std::move(ini);
    d.seen = stamp_of(st);
}

std::string IniSettings::get_value(const std::string &section, const std::string &key, const std::string &def,
                                   const std::string &doc) const
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return def;
    refresh(*it->second);
    const char *v = it->second->ini->GetValue(section.c_str(), key.c_str(), nullptr);
    return v != nullptr ? std::string(v) : def;
}

int IniSettings::save_locked(IniDocument &d)
{
    SettingsFileLock lock;
    std::string target;
    bool vanished = false;
    PlaceCheck distrust;
    int error = lock.take(d.path, target, vanished, distrust);
    if (!distrust.trusted())
        d.distrust = distrust;
    if (error != 0)
        return error;
    // The empty file made to hold the lock would read as no settings to every window: it goes
    // again unless a save replaced it.
    struct Placeholder {
        const std::string &path;
        bool armed;
        ~Placeholder()
        {
            if (armed)
                ::unlink(path.c_str());
        }
    } placeholder{target, vanished};
    std::unique_ptr<CSimpleIniA> merged;
    if (vanished) {
        // Removed since it was read: what this window knows of it is all there is to keep.
        std::string text;
        if (d.ini->Save(text, false) < 0)
            return ENOMEM;
        merged = parse(text, error);
    } else {
        std::string text;
        if (!read_fd_bounded(lock.fd(), kMaxSettingsBytes + 1, text))
            return errno != 0 ? errno : EIO;
        // One that cannot be read as settings now is not replaced by what nobody has read.
        merged = parse(text, error);
    }
    if (!merged)
        return error;
    apply_changes(*merged, d.unsaved);
    std::string out;
    struct stat written {};
    if (merged->Save(out, true) < 0)
        error = ENOMEM;
    // Made beside the file the links lead to and renamed over it: the user's links stay as they
    // are and lead to what was saved.
    else if (!write_file_replace(target, out.data(), out.size(), &written))
        error = errno != 0 ? errno : EIO;
    if (error != 0)
        return error;
    placeholder.armed = false;
    // The file now holds every window's keys: this window reads them from here on. Its status
    // is the fresh file's own, taken before the rename: another window may put its file there
    // the moment this one is in place.
    d.ini = std::move(merged);
    d.unsaved.clear();
    d.seen = stamp_of(written);
    return 0;
}

bool IniSettings::set_value(const std::string &section, const std::string &key, const std::string &value,
                            const std::string &doc)
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return false;
    IniDocument &d = *it->second;
    d.ini->SetValue(section.c_str(), key.c_str(), value.c_str());
    for (auto c = d.unsaved.begin(); c != d.unsaved.end();) {
        if (::strcasecmp(c->section.c_str(), section.c_str()) == 0 && ::strcasecmp(c->key.c_str(), key.c_str()) == 0)
            c = d.unsaved.erase(c);
        else
            ++c;
    }
    d.unsaved.push_back({section, key, value});
    // A document whose file was not read is never written (save_error says why), nor one whose
    // place failed since. Any other save makes its checks itself, on the file it holds locked:
    // a check made before the lock is taken is no longer true once it is.
    int error = d.read && d.distrust.trusted() ? save_locked(d) : save_error(doc);
    if (error == 0 && !d.read)
        error = d.readError != 0 ? d.readError : EIO;
    if (error == 0)
        return true;
    if (onFailure_)
        onFailure_(d.path, error);
    return false;
}

std::string IniSettings::path(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    return it == docs_.end() ? std::string() : it->second->path;
}

int IniSettings::save_error(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return ENOENT;
    IniDocument &d = *it->second;
    if (d.path.empty())
        return d.readError;
    // A place found untrusted once is not written for the rest of the run, whatever it looks
    // like now: what was set meanwhile holds in memory, as the start (or the first failure) said.
    if (!d.distrust.trusted())
        return EACCES;
    // Said the way a save would fail; a file that is simply unreadable says why it could not be
    // read.
    std::string target;
    PlaceCheck distrust;
    const int refused = settings_save_target(d.path, target, distrust);
    if (!distrust.trusted())
        d.distrust = distrust;
    if (refused != 0)
        return refused;
    return d.read ? 0 : d.readError;
}

PlaceCheck IniSettings::distrust(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    return it == docs_.end() ? PlaceCheck() : it->second->distrust;
}

bool IniSettings::is_read(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    return it != docs_.end() && it->second->read;
}

SettingsFailureHandler IniSettings::set_failure_handler(SettingsFailureHandler handler)
{
    SettingsFailureHandler old = std::move(onFailure_);
    onFailure_ = std::move(handler);
    return old;
}
