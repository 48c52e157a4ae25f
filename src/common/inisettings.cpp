#include "inisettings.h"

#include "dirhelpers.h"

#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file is a few kilobytes; one this large is no settings file of ours.
constexpr size_t kMaxSettingsBytes = 16u << 20;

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

// An exclusive advisory lock on the file now at `path`, held until the object goes. Every window
// of the account takes it before it reads the file to write it back, so no two of them merge at
// once. A save puts a fresh file in place: one that waited on the file replaced meanwhile takes
// the lock again on the new one.
class SettingsFileLock {
public:
    // 0 once the lock is held, else an errno value. `vanished` is set when there was no file
    // at `path`: an empty one was made to hold the lock.
    int take(const std::string &path, bool &vanished)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            release();
            vanished = false;
            // Never through a link, never waiting on a pipe planted in the file's place. Opened
            // for writing where it may be: NFS takes an exclusive lock only on such a descriptor.
            fd_ = open_for_lock(path, 0);
            if (fd_ < 0 && errno == ENOENT) {
                fd_ = open_for_lock(path, O_CREAT | O_EXCL);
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
            if (r != 0)
                return 0; // a file system without locks: merged as well as it can be, unlocked
            if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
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
    const bool stamped = ::stat(d->path.c_str(), &st) == 0;
    if (!read_file_bounded(d->path, kMaxSettingsBytes + 1, text)) {
        d->readError = errno != 0 ? errno : EIO;
    } else if (auto ini = parse(text, d->readError)) {
        d->ini = std::move(ini);
        d->read = true;
        if (stamped)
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
    if (!read_file_bounded(d.path, kMaxSettingsBytes + 1, text))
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
    bool vanished = false;
    int error = lock.take(d.path, vanished);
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
    } placeholder{d.path, vanished};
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
    else if (!write_file_replace(d.path, out.data(), out.size(), &written))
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
    // Said the way a save would fail: a folder in the file's place, a read-only file or folder;
    // a file that is simply unreadable says why it could not be read.
    const int refused = replace_write_error(d.path);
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
