#include "inisettings.h"

#include "dirhelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A settings file is a few kilobytes; one this large is no settings file of ours.
constexpr size_t kMaxSettingsBytes = 16u << 20;

// As many links as the kernel follows in one path: a longer chain is taken for a loop.
constexpr int kMaxLinks = 40;

// Where the settings file at `path` is: `path` itself, or, when the user keeps it as a link (a
// dotfile manager keeps the file in a folder of its own and links it into ~/.config), the file
// the links lead to, which need not exist. `linked` says which. 0, or an errno value: ELOOP for
// a chain that does not end, EACCES for a link that neither the user nor the administrator made
// (another account's, planted where it could write): it is not followed.
int resolve_settings_links(const std::string &path, std::string &target, bool &linked)
{
    std::string p = path;
    linked = false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        const bool exists = ::lstat(p.c_str(), &st) == 0;
        if (!exists && errno != ENOENT)
            return errno;
        if (!exists || !S_ISLNK(st.st_mode)) {
            target = p;
            return 0;
        }
        if (hops == kMaxLinks)
            return ELOOP;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return EACCES;
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0)
            return errno;
        if (size_t(n) >= buf.size() || n == 0)
            return size_t(n) >= buf.size() ? EAGAIN : ENOENT; // changed while read, or empty
        const std::string to(buf.data(), size_t(n));
        // A relative link leads from the folder it stands in. Joined, not normalised: ".." is
        // the kernel's to take from the folder itself, whatever links led to it.
        const size_t slash = p.find_last_of('/');
        if (to[0] == '/' || slash == std::string::npos)
            p = to;
        else
            p = p.substr(0, slash + 1) + to;
        linked = true;
    }
}

// The folder of `path` ("." for a bare name).
std::string folder_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The user's private group (Debian's default: a group of the user's name, the user's primary
// one, with no one else in it). Group-write on it is the user's own: a umask of 002 gives it.
bool is_private_group(gid_t gid)
{
    struct passwd pw {};
    struct passwd *pwFound = nullptr;
    std::vector<char> pwBuf(16384);
    if (::getpwuid_r(::geteuid(), &pw, pwBuf.data(), pwBuf.size(), &pwFound) != 0 || pwFound == nullptr
        || pw.pw_gid != gid)
        return false;
    struct group gr {};
    struct group *grFound = nullptr;
    std::vector<char> grBuf(65536);
    if (::getgrgid_r(gid, &gr, grBuf.data(), grBuf.size(), &grFound) != 0 || grFound == nullptr
        || std::strcmp(gr.gr_name, pw.pw_name) != 0)
        return false;
    for (char **member = gr.gr_mem; *member != nullptr; ++member)
        if (std::strcmp(*member, pw.pw_name) != 0)
            return false;
    return true;
}

// Someone other than the user may change what stands at a path of this status: everyone may
// write it, or a group that is not the user's own. A folder that may be written this way lets
// them put another file in the settings' place, unless it is sticky (as /tmp is).
bool others_may_change(const struct stat &st)
{
    if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0)
        return false;
    if ((st.st_mode & S_IWOTH) != 0)
        return true;
    return (st.st_mode & S_IWGRP) != 0 && !is_private_group(st.st_gid);
}

// Why a save may not go where the user's link leads (an errno value), or 0. The link is the
// user's, but the file it leads to may not be: a save replaces it with a fresh file of the
// user's, so it must already be the user's own, and one that someone else may change (or whose
// folder lets them put another file in its place) would hold whatever they wrote as the user's
// settings. Such a file is read, never replaced, as a read-only one.
int linked_target_refusal(const std::string &target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && (st.st_uid != ::geteuid() || others_may_change(st)))
            return EACCES;
    } else if (errno != ENOENT) {
        return errno;
    }
    struct stat folder {};
    if (::stat(folder_of(target).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && others_may_change(folder))
        return EACCES;
    return 0;
}

// Why a save of the settings file at `path` would fail now (an errno value), or 0 with `target`
// set to the file the save writes: `path` itself, or where the user's links lead. Said the way a
// save would fail: a folder in the file's place, a read-only file or folder (the target's, the
// folder the fresh file is made in), a chain of links that may not be followed.
int settings_save_target(const std::string &path, std::string &target, bool &linked)
{
    int error = resolve_settings_links(path, target, linked);
    if (error == 0 && linked)
        error = linked_target_refusal(target);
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
    // 0 once the lock is held on the file of the settings at `path`, else an errno value.
    // `target` receives that file's path (where the links lead). `vanished` is set when there
    // was no file there: an empty one was made to hold the lock.
    int take(const std::string &path, std::string &target, bool &vanished)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            release();
            vanished = false;
            bool linked = false;
            int error = resolve_settings_links(path, target, linked);
            if (error == 0 && linked)
                error = linked_target_refusal(target);
            if (error != 0)
                return error;
            // The links are followed above, one by one; the file itself is opened never through
            // a link, never waiting on a pipe planted in its place. Opened for writing where it
            // may be: NFS takes an exclusive lock only on such a descriptor.
            fd_ = open_for_lock(target, 0);
            if (fd_ < 0 && errno == ENOENT) {
                fd_ = open_for_lock(target, O_CREAT | O_EXCL);
                if (fd_ < 0 && errno == EEXIST)
                    continue; // another window made it first
                vanished = true;
            }
            if (fd_ < 0)
                return errno == ELOOP ? EACCES : errno;
            const int r = lock_bounded(fd_);
            if (r != 0 && !lock_unsupported(r))
                return r;
            struct stat held {}, now {};
            if (::fstat(fd_, &held) != 0)
                return errno;
            if (!S_ISREG(held.st_mode))
                return EINVAL;
            // Where a link leads, the file opened is the one checked, not one put at its name since.
            if (linked && held.st_uid != ::geteuid())
                return EACCES;
            if (r != 0)
                return 0; // a file system without locks: merged as well as it can be, unlocked
            if (::stat(target.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
                return 0;
            // Replaced (or removed) while this one waited: the lock is on a file no longer there.
        }
        return EAGAIN;
    }
    int fd() const { return fd_; }
    ~SettingsFileLock() { release(); }

private:
    static int open_for_lock(const std::string &path, int create)
    {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | create;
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
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing the last descriptor of the file lets the lock go
        fd_ = -1;
    }
    int fd_ = -1;
};

// Reads the settings file at `path` (through the user's links), at most one byte more than a
// settings file may hold, and its status (`st`) as it was opened. Anything but a regular file is
// not read (ENODEV): a pipe in its place would hold the window until someone wrote to it. False
// with errno set when it could not be read.
bool read_settings_file(const std::string &path, std::string &text, struct stat &st)
{
    std::string target;
    bool linked = false;
    const int error = resolve_settings_links(path, target, linked);
    if (error != 0) {
        errno = error;
        return false;
    }
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool read = ::fstat(fd, &st) == 0;
    if (read && !S_ISREG(st.st_mode)) {
        read = false;
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    }
    read = read && read_fd_bounded(fd, kMaxSettingsBytes + 1, text);
    const int readError = errno;
    ::close(fd);
    errno = readError;
    return read;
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
    errno = 0;
    if (!read_settings_file(d->path, text, st)) {
        d->readError = errno != 0 ? errno : EIO;
    } else if (auto ini = parse(text, d->readError)) {
        d->ini = std::move(ini);
        d->read = true;
        d->seen = stamp_of(st);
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
    // A document that was not read at its load is never written either: it stays as it is.
    if (!d.read)
        return;
    struct stat st {};
    if (::stat(d.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || stamp_of(st) == d.seen)
        return;
    std::string text;
    int error = 0;
    if (!read_settings_file(d.path, text, st))
        return; // what was read before stands
    std::unique_ptr<CSimpleIniA> ini = parse(text, error);
    if (!ini)
        return;
    apply_changes(*ini, d.unsaved);
    d.ini = std::move(ini);
    d.seen = stamp_of(st);
}

std::string IniSettings::get_value(const std::string &section, const std::string &key,
                                   const std::string &def, const std::string &doc) const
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
    int error = lock.take(d.path, target, vanished);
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

bool IniSettings::set_value(const std::string &section, const std::string &key,
                            const std::string &value, const std::string &doc)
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
    int error = save_error(doc);
    if (error == 0)
        error = save_locked(d);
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
    const IniDocument &d = *it->second;
    if (d.path.empty())
        return d.readError;
    // Said the way a save would fail; a file that is simply unreadable says why it could not be
    // read.
    std::string target;
    bool linked = false;
    const int refused = settings_save_target(d.path, target, linked);
    if (refused != 0)
        return refused;
    return d.read ? 0 : d.readError;
}

SettingsFailureHandler IniSettings::set_failure_handler(SettingsFailureHandler handler)
{
    SettingsFailureHandler old = std::move(onFailure_);
    onFailure_ = std::move(handler);
    return old;
}
