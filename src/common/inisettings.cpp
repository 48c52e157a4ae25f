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

// How often the way to the file is walked again when what stands at a name changed between the
// walk and the open (a link put at the file's name, a folder on the way exchanged by the user's
// own tool) before the name counts as a loop.
constexpr int kOpenTries = 10;

// How often a save starts again when the way led elsewhere between its lock and its rename.
constexpr int kSaveTries = 20;

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Hands the descriptor over: it is no longer closed here.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the settings file lies: the folder holding the file the user's links lead to, held open
// once the way there passed (follow_trusted_path) and the folder itself passed as held
// (check_trusted_folder_fd), and the file's name in it. What is read, locked, made, renamed or
// removed for the settings is done relative to that folder: whatever is done to the names above
// it meanwhile, it stays the folder that was judged.
struct SettingsPlace {
    Fd folder;
    std::string folderPath; // where it was found, for what is said of it
    std::string name;
    std::string target; // the file's path, every link followed
};

// Finds the place of the settings at `path`. 0; EACCES with `distrust` set where the place is not
// trusted; another errno where the way leads nowhere (ELOOP also where a name changed between
// the walk and the open: walked again by the caller).
int locate(const std::string &path, SettingsPlace &place, PlaceCheck &distrust)
{
    place.folder.reset();
    int error = follow_trusted_path(path, place.target, distrust);
    if (error != 0)
        return error;
    const size_t slash = place.target.find_last_of('/');
    place.folderPath = slash == 0 ? std::string("/") : place.target.substr(0, slash);
    place.name = place.target.substr(slash + 1);
    // Every link above it followed: a link at a folder's name now was put there since the walk.
    int fd = ::open(place.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(place.folderPath.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR ? ELOOP : errno;
    place.folder.reset(fd);
    PlaceCheck held;
    error = check_trusted_folder_fd(fd, place.folderPath, held);
    if (error != 0) {
        if (!held.trusted())
            distrust = held;
        place.folder.reset();
    }
    return error;
}

// Whether the settings file opened as `fd` (status `st`, at `target`) may be taken: a regular
// file (a pipe in its place would hold the window until someone wrote to it, a device is no
// settings file of ours) that only the user (and root) may change (check_private_file: the user's
// or root's, writable by no one else, as OpenSSH's StrictModes takes its users' files). Asked of
// the file opened, never of its name: in a sticky folder (as /tmp is) another account may put a
// file of its own at a name that was free when the walk looked at it, and a file others may write
// holds whatever they wrote. A save needs the user's own: the administrator's is read, never
// replaced, as a read-only one. 0, or EISDIR, ENODEV or EACCES (`distrust` set where the file is
// one that others control).
int judge_opened(int fd, const struct stat &st, const std::string &target, bool forSave, PlaceCheck &distrust)
{
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    PlaceCheck file;
    if (check_private_file(fd, st, target, file) != 0) {
        distrust = file;
        return EACCES;
    }
    return forSave && st.st_uid != ::geteuid() ? EACCES : 0;
}

// Why the file `st` (named `name` in the folder `folder`) may not be replaced by the user: a
// read-only file keeps its content (replacing it through the folder would undo the protection),
// and a folder that takes no new file takes none. Read-only counts for root too, who could
// write there anyway: the program keeps to what its user sees. 0 when it may.
int replace_error_at(int folder, const char *name, const struct stat *st)
{
    if (st != nullptr) {
        if ((st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
        if (::faccessat(folder, name, W_OK, 0) != 0)
            return errno;
    }
    struct stat dir {};
    if (::fstat(folder, &dir) != 0)
        return errno;
    if ((dir.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    if (::faccessat(folder, ".", W_OK | X_OK, 0) != 0)
        return errno;
    return 0;
}

// Opens the settings file at `path` for reading, where the user's links lead, once its place is
// trusted (locate) and the file opened passes judge_opened. The file is opened relative to its
// folder held open, without following a link: one put at its name since the walk is followed (or
// refused) by the next walk. 0 with `fd` open and `st` its status, or an errno value (EACCES with
// `distrust` set where the place is not trusted; ENOENT with `absent` set where the way is trusted
// but no file stands at its end).
int open_settings_file(const std::string &path, bool forSave, SettingsPlace &place, struct stat &st,
                       PlaceCheck &distrust, Fd &fd, bool *absent = nullptr)
{
    fd.reset();
    if (absent != nullptr)
        *absent = false;
    for (int tries = 0; tries < kOpenTries; ++tries) {
        int error = locate(path, place, distrust);
        if (error == ELOOP)
            continue;
        if (error != 0)
            return error;
        fd.reset(::openat(place.folder.get(), place.name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.open() && errno == ELOOP)
            continue;
        if (!fd.open() && errno == ENOENT && absent != nullptr)
            *absent = true;
        if (!fd.open())
            return errno;
        error = ::fstat(fd.get(), &st) == 0 ? judge_opened(fd.get(), st, place.target, forSave, distrust) : errno;
        if (error != 0)
            fd.reset();
        return error;
    }
    return ELOOP;
}

// Why a save of the settings file at `path` would fail now (an errno value), or 0: said the way a
// save would fail: a place that is not trusted (`distrust` says why), a folder in the file's
// place, a file not the user's, a read-only file or folder, a chain of links that leads nowhere.
int settings_save_error(const std::string &path, PlaceCheck &distrust)
{
    SettingsPlace place;
    struct stat st {};
    Fd fd;
    bool absent = false;
    const int error = open_settings_file(path, true, place, st, distrust, fd, &absent);
    // No file at the end of the way yet: the save makes one, if its folder takes it.
    if (error != 0 && !absent)
        return error;
    return replace_error_at(place.folder.get(), place.name.c_str(), absent ? nullptr : &st);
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
    // SimpleIni reads a text up to its first NUL and drops the rest without a word: a save would
    // then write back a file without every key after it. No settings file of ours holds one.
    if (text.find('\0') != std::string::npos) {
        error = EINVAL;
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
    // with `distrust` set where the place is not trusted). `place` receives the file's folder,
    // held open, and its name there; `held` the locked file's status. `vanished` is set when there
    // was no file there: an empty one was made to hold the lock.
    int take(const std::string &path, SettingsPlace &place, struct stat &held, bool &vanished, PlaceCheck &distrust)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            release();
            vanished = false;
            int error = locate(path, place, distrust);
            if (error == ELOOP && attempt < kOpenTries)
                continue;
            if (error != 0)
                return error;
            // The walk followed the links, name by name, through trusted folders; the file itself
            // is opened in the folder held open, never through a link (one put at its name since
            // is followed, or refused, by the next walk), never waiting on a pipe planted in its
            // place. Opened for writing where it may be: NFS takes an exclusive lock only on such
            // a descriptor.
            const int dir = place.folder.get();
            const char *name = place.name.c_str();
            fd_.reset(open_for_lock(dir, name, 0));
            if (!fd_.open() && errno == ENOENT) {
                fd_.reset(open_for_lock(dir, name, O_CREAT | O_EXCL));
                if (!fd_.open() && errno == EEXIST)
                    continue; // another window made it first
                vanished = fd_.open();
            }
            if (!fd_.open() && errno == ELOOP && attempt < kOpenTries)
                continue;
            if (!fd_.open())
                return errno;
            if (::fstat(fd_.get(), &held) != 0)
                return errno;
            error = judge_opened(fd_.get(), held, place.target, true, distrust);
            if (error != 0) {
                forget_placeholder(place, vanished, held);
                vanished = false;
                return error;
            }
            const int r = lock_bounded(fd_.get());
            if (r != 0 && !lock_unsupported(r)) {
                forget_placeholder(place, vanished, held);
                vanished = false;
                return r;
            }
            // Walked again once the lock is held: a window that waited while the link was led
            // elsewhere (another window's save does not move it, the user's dotfile manager does)
            // would write the file the link no longer leads to and say it saved, and every window
            // would read on without the value. A file replaced or removed meanwhile is the same:
            // the lock is on a file no longer there. (A file system without locks takes none: there
            // the save goes on, merged as well as it can be.)
            if (leads_here(path, place, held, distrust, error))
                return 0;
            forget_placeholder(place, vanished, held);
            vanished = false;
            if (error != 0)
                return error;
        }
        return EAGAIN;
    }
    int fd() const { return fd_.get(); }

    // Whether the way `path` leads to the file `held` in the folder of `place` now (the folder
    // the path names is the one held open, and the file at its name the one held). False with
    // `error` set where the place is no longer trusted (EACCES, `distrust` set) or the way leads
    // nowhere; with `error` 0 where it leads elsewhere.
    static bool leads_here(const std::string &path, const SettingsPlace &place, const struct stat &held,
                           PlaceCheck &distrust, int &error)
    {
        error = 0;
        SettingsPlace now;
        PlaceCheck again;
        const int found = locate(path, now, again);
        if (!again.trusted()) {
            distrust = again;
            error = found;
            return false;
        }
        if (found == ELOOP || found == ENOENT)
            return false; // changed while it was walked: walked again
        if (found != 0) {
            error = found;
            return false;
        }
        struct stat was {
        }, is{}, at{};
        return now.name == place.name && ::fstat(place.folder.get(), &was) == 0 && ::fstat(now.folder.get(), &is) == 0
               && same_file(was, is) && ::fstatat(place.folder.get(), place.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0
               && same_file(at, held);
    }

    // The empty file this window made to hold the lock, where the save did not put the settings
    // in its place: it would read as no settings to anyone who found it, so it goes while it is
    // still the one made.
    static void forget_placeholder(const SettingsPlace &place, bool made, const struct stat &held)
    {
        struct stat at {};
        if (made && place.folder.open()
            && ::fstatat(place.folder.get(), place.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && same_file(at, held)
            && at.st_size == 0)
            ::unlinkat(place.folder.get(), place.name.c_str(), 0);
    }

private:
    static int open_for_lock(int dir, const char *name, int create)
    {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create;
        int fd = ::openat(dir, name, O_RDWR | flags, 0600);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::openat(dir, name, O_RDONLY | flags, 0600);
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
    // Closing the last descriptor of the file lets the lock go.
    void release() { fd_.reset(); }
    Fd fd_;
};

// Writes `bytes` to a fresh file of the user's beside the file `name` in `dir` (its name and a
// random tail), with the permissions `mode`, and renames it over `name` while the file there is
// still `held` (the one locked, read and merged). 0 with `written` the fresh file's status as it
// was put in place; an errno value (EAGAIN where another file stands at the name now) with
// nothing left behind.
int replace_at(int dir, const std::string &name, const std::string &bytes, mode_t mode, const struct stat &held,
               struct stat &written)
{
    static const char kTail[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string fresh;
    Fd fd;
    for (int tries = 0; tries < 100 && !fd.open(); ++tries) {
        unsigned char random[6];
        if (::getentropy(random, sizeof random) != 0)
            return errno;
        fresh = name + ".";
        for (const unsigned char r : random)
            fresh += kTail[r % (sizeof kTail - 1)];
        fd.reset(::openat(dir, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.open() && errno != EEXIST)
            return errno;
    }
    if (!fd.open())
        return EEXIST;
    // The file replaced keeps the permissions its owner gave it (a settings file shared read-only
    // with the group, say), but no one else's write. Where the fresh file cannot take them, it
    // stays its owner's alone: nothing written is lost for it.
    (void)::fchmod(fd.get(), mode & 0755);
    int error = 0;
    if (!write_all_fd(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0
        || ::fstat(fd.get(), &written) != 0)
        error = errno != 0 ? errno : EIO;
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    // The user's own tool may have moved the locked file away since it was read: the fresh file
    // holds what that one held, and goes where it is.
    struct stat at {};
    if (error == 0 && (::fstatat(dir, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(at, held)))
        error = EAGAIN;
    if (error == 0 && ::renameat(dir, fresh.c_str(), dir, name.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlinkat(dir, fresh.c_str(), 0);
    return error;
}

// Reads the settings file at `path` (through the user's links, once the way there is trusted:
// open_settings_file), at most one byte more than a settings file may hold, and its status (`st`)
// as it was opened. 0, or why it could not be read (an errno value; EACCES with `distrust` set
// where the place is not trusted).
int read_settings_file(const std::string &path, std::string &text, struct stat &st, PlaceCheck &distrust)
{
    SettingsPlace place;
    Fd fd;
    const int error = open_settings_file(path, false, place, st, distrust, fd);
    if (error != 0)
        return error;
    if (!read_fd_bounded(fd.get(), kMaxSettingsBytes + 1, text))
        return errno != 0 ? errno : EIO;
    return 0;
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
    int error = EAGAIN;
    for (int attempt = 0; attempt < kSaveTries; ++attempt) {
        SettingsFileLock lock;
        SettingsPlace place;
        struct stat held {};
        bool vanished = false;
        PlaceCheck distrust;
        error = lock.take(d.path, place, held, vanished, distrust);
        if (!distrust.trusted())
            d.distrust = distrust;
        if (error != 0)
            return error;
        // The empty file made to hold the lock would read as no settings to every window: it goes
        // again unless a save replaced it.
        struct Placeholder {
            const SettingsPlace &place;
            const struct stat &held;
            bool armed;
            ~Placeholder() { SettingsFileLock::forget_placeholder(place, armed, held); }
        } placeholder{place, held, vanished};
        error = replace_error_at(place.folder.get(), place.name.c_str(), vanished ? nullptr : &held);
        if (error != 0)
            return error;
        std::unique_ptr<CSimpleIniA> merged;
        std::string text;
        if (vanished) {
            // Removed since it was read: what this window knows of it is all there is to keep.
            if (d.ini->Save(text, false) < 0)
                return ENOMEM;
        } else if (!read_fd_bounded(lock.fd(), kMaxSettingsBytes + 1, text)) {
            return errno != 0 ? errno : EIO;
        }
        // One that cannot be read as settings now is not replaced by what nobody has read.
        merged = parse(text, error);
        if (!merged)
            return error;
        apply_changes(*merged, d.unsaved);
        std::string out;
        if (merged->Save(out, true) < 0)
            return ENOMEM;
        // Made beside the file the links lead to, in its folder held open, and renamed over it:
        // the user's links stay as they are and lead to what was saved.
        struct stat written {};
        error = replace_at(place.folder.get(), place.name, out, held.st_mode, held, written);
        if (error == EAGAIN)
            continue; // the locked file moved away before it was replaced: found again
        if (error != 0)
            return error;
        placeholder.armed = false;
        // Saved is what the next read reads: where the way leads once the file is in place. The
        // user's own tool may have led it elsewhere meanwhile (exchanged two folders on the way):
        // the value then goes there as well, with the next attempt.
        int moved = 0;
        if (!SettingsFileLock::leads_here(d.path, place, written, distrust, moved)) {
            if (!distrust.trusted())
                d.distrust = distrust;
            if (moved != 0)
                return moved;
            error = EAGAIN;
            continue;
        }
        // The file now holds every window's keys: this window reads them from here on. Its status
        // is the fresh file's own, taken before the rename: another window may put its file there
        // the moment this one is in place.
        d.ini = std::move(merged);
        d.unsaved.clear();
        d.seen = stamp_of(written);
        return 0;
    }
    return error;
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
    PlaceCheck distrust;
    const int refused = settings_save_error(d.path, distrust);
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
