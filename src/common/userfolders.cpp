#include "userfolders.h"

#include "dirhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The value of an environment variable naming a folder, when it is an absolute path.
std::string absolute_env(const char *name)
{
    const char *v = std::getenv(name);
    return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
}

// $<variable>/QuorvelView3D, or <home>/<fallback>/QuorvelView3D; empty with neither.
std::string xdg_folder(const char *variable, const char *fallback)
{
    std::string base = absolute_env(variable);
    if (base.empty()) {
        const std::string home = home_folder();
        if (home.empty())
            return std::string();
        base = join_path(home, fallback);
    }
    return join_path(base, kProgramFolderName);
}

// The paths of the entries of `folder` named `prefix` and `tail` more characters, sorted.
std::vector<std::string> entries_named(const std::string &folder, const std::string &prefix, size_t tail)
{
    std::vector<std::string> found;
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + tail && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(join_path(folder, name));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// The folder that took the usual scratch folder's place in this run, and the temporary folder it
// was made in: another TMPDIR asks for one of its own.
std::mutex fallbackMutex;
std::string fallbackBase;
std::string fallbackFolder;

// No settings or history file the program writes comes near this: a larger one is not carried
// over (EFBIG), rather than read into memory whole.
constexpr size_t kCarryOverLimit = 64u << 20;

} // namespace

std::string home_folder()
{
    const std::string home = absolute_env("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(size > 0 ? size : 16384));
    passwd pw{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

std::string settings_folder()
{
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::string data_folder()
{
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::string scratch_folder()
{
    const std::string runtime = absolute_env("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return join_path(runtime, kProgramFolderName);
    return join_path(temp_folder(), std::string(kProgramFolderName) + "-" + std::to_string(::geteuid()));
}

ScratchFolder prepare_scratch_folder()
{
    ScratchFolder usual;
    usual.folder = scratch_folder();
    usual.check = prepare_private_folder(usual.folder);
    // The runtime folder is the user's own (0700): no one else can have put anything in it. One
    // that is not this account's (root started with another account's environment) takes no
    // folder of root's: the temporary folder serves, as it does without one.
    const std::string runtime = absolute_env("XDG_RUNTIME_DIR");
    PlaceCheck runtimePlace;
    if (usual.check.usable() || (!runtime.empty() && check_trusted_folder(runtime, runtimePlace) != EACCES))
        return usual;
    const std::string base = temp_folder();
    ScratchFolder own;
    own.refused = usual.folder;
    own.refusal = usual.check;
    std::lock_guard<std::mutex> lock(fallbackMutex);
    if (fallbackBase == base && !fallbackFolder.empty()) {
        // Made again should it have gone; refused should anyone have taken its name meanwhile.
        own.check = prepare_private_folder(fallbackFolder);
        if (own.check.usable()) {
            own.folder = fallbackFolder;
            return own;
        }
    }
    const std::string prefix = std::string(kProgramFolderName) + "-" + std::to_string(::geteuid()) + "-";
    // One an earlier run made while the usual name was taken serves again, so that runs do not
    // leave a folder each; it passes the same check as a fresh one.
    for (const std::string &earlier : entries_named(base, prefix, 6)) {
        own.check = prepare_private_folder(earlier);
        if (own.check.usable()) {
            fallbackBase = base;
            fallbackFolder = earlier;
            own.folder = earlier;
            return own;
        }
    }
    std::string made = join_path(base, prefix + "XXXXXX");
    if (::mkdtemp(made.data()) == nullptr)
        return usual; // the temporary folder takes nothing: the usual folder's refusal says it
    own.check = prepare_private_folder(made);
    if (!own.check.usable()) {
        ::rmdir(made.c_str()); // empty and the user's own: nothing is left behind for nothing
        return usual;
    }
    fallbackBase = base;
    fallbackFolder = made;
    own.folder = made;
    return own;
}

int make_private_dirs(const std::string &path)
{
    if (path.empty())
        return ENOENT;
    int fd = -1;
    PlaceCheck check;
    const int error = open_trusted_folder(path, true, fd, check);
    if (fd >= 0)
        ::close(fd);
    return error;
}

PrivateFolderCheck prepare_private_folder(const std::string &folder)
{
    PrivateFolderCheck check;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            check.fault = PrivateFolderFault::CannotMake;
            check.error = errno;
            return check;
        }
        check.error = make_private_dirs(folder);
        if (check.error != 0) {
            check.fault = PrivateFolderFault::CannotMake;
            return check;
        }
        if (::lstat(folder.c_str(), &st) != 0) {
            check.fault = PrivateFolderFault::CannotMake;
            check.error = errno;
            return check;
        }
    }
    check.mode = unsigned(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode))
        check.fault = PrivateFolderFault::Link;
    else if (!S_ISDIR(st.st_mode))
        check.fault = PrivateFolderFault::NotAFolder;
    else if (st.st_uid != ::geteuid())
        check.fault = PrivateFolderFault::NotOwned;
    else if ((st.st_mode & 077) != 0)
        check.fault = PrivateFolderFault::OpenToOthers;
    return check;
}

CarryOver carry_over_file(const std::string &from, const std::string &to, int *error)
{
    auto failed = [error](int err) {
        if (error != nullptr)
            *error = err;
        return CarryOver::Failed;
    };
    const size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : to.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    // Written only where the user's files are safe, relative to the folder that was judged.
    int dir = -1;
    PlaceCheck place;
    const int refused = open_trusted_folder(folder, false, dir, place);
    if (refused != 0)
        return failed(refused);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeDir{dir};
    struct stat target {};
    if (::fstatat(dir, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return CarryOver::Nothing;
    // Not waiting on a pipe planted in its place, never through a link; whose it is, is asked of
    // the file opened, not of a name another account could change meanwhile.
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return CarryOver::Nothing;
    struct stat st {};
    PlaceCheck own;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0
        || check_private_file(fd, st, from, own) != 0) {
        ::close(fd);
        return CarryOver::Nothing;
    }
    if (uint64_t(st.st_size) > kCarryOverLimit) {
        ::close(fd);
        return failed(EFBIG);
    }
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return failed(err);
        }
        if (n == 0)
            break; // it shrank meanwhile: what is there
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    const int out = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return failed(errno);
    bool written = write_all_fd(out, bytes.data(), bytes.size());
    int err = written ? 0 : errno;
    if (::close(out) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlinkat(dir, name.c_str(), 0); // a half-written copy would count as carried over next time
        return failed(err);
    }
    return CarryOver::Copied;
}

CarriedOver carry_over_earlier(const std::string &name, const std::string &to)
{
    CarriedOver carried;
    const std::string from = join_path(temp_folder(), name);
    carried.result = carry_over_file(from, to, &carried.error);
    if (carried.result != CarryOver::Nothing)
        carried.from = from;
    return carried;
}

namespace {

// As many links as the kernel follows in one path: a longer chain is taken for a loop.
constexpr int kMaxLinks = 40;

// What a folder's or file's POSIX access control list lets others do, as Linux keeps it in the
// extended attribute "system.posix_acl_access" (read without libacl: a version word, then entries
// of a tag, the permissions and an id, all little-endian).
struct AclWrites {
    bool present = false;    // entries beyond the permission bits: the group bits are the mask
    bool ownerGroup = false; // the owning group may write (masked)
    bool unreadable = false; // there is one, but it cannot be read or understood
    // The first named account other than the user and root, or named group other than the user's
    // private group, that may write (masked).
    PlaceWriter other = PlaceWriter::None;
    unsigned otherId = 0;
};

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr const char *kAclAttribute = "system.posix_acl_access";

// `get(buffer, size)` reads the list as getxattr does (a null buffer asks its size).
template <class Get> AclWrites acl_writes(Get get)
{
    AclWrites w;
    std::vector<unsigned char> buf(256);
    ssize_t n = -1;
    for (int tries = 0; tries < 4; ++tries) {
        n = get(buf.data(), buf.size());
        if (n >= 0 || errno != ERANGE)
            break;
        const ssize_t need = get(nullptr, 0);
        if (need < 0)
            break;
        buf.resize(size_t(need) + 64);
    }
    if (n < 0) {
        // No list (or a file system that keeps none): the permission bits say it all.
        if (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP)
            return w;
        w.present = w.unreadable = true;
        return w;
    }
    constexpr uint16_t kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10;
    constexpr uint16_t kWrite = 0x02;
    w.present = true;
    if (n < 4 || (size_t(n) - 4) % 8 != 0 || le32(buf.data()) != 2) {
        w.unreadable = true;
        return w;
    }
    // A named entry's and the owning group's permissions count only as far as the mask lets
    // them; without a mask (a list of the three basic entries) nothing is masked.
    uint16_t mask = 0x07;
    for (size_t at = 4; at + 8 <= size_t(n); at += 8)
        if (le16(&buf[at]) == kMask)
            mask = le16(&buf[at + 2]);
    for (size_t at = 4; at + 8 <= size_t(n); at += 8) {
        const uint16_t tag = le16(&buf[at]);
        const bool writes = (le16(&buf[at + 2]) & mask & kWrite) != 0;
        const uint32_t id = le32(&buf[at + 4]);
        if (!writes)
            continue;
        if (tag == kGroupObj) {
            w.ownerGroup = true;
        } else if (w.other == PlaceWriter::None) {
            // Root may change anything: an entry of root's gives root nothing it lacks, as a folder
            // of root's does not.
            if (tag == kUser && id != ::geteuid() && id != 0) {
                w.other = PlaceWriter::Account;
                w.otherId = id;
            } else if (tag == kGroup && !is_private_group(gid_t(id))) {
                w.other = PlaceWriter::Group;
                w.otherId = id;
            }
        }
    }
    return w;
}

AclWrites acl_writes_at(const std::string &path)
{
    return acl_writes([&path](void *buf, size_t size) { return ::lgetxattr(path.c_str(), kAclAttribute, buf, size); });
}

AclWrites acl_writes_fd(int fd)
{
    return acl_writes([fd](void *buf, size_t size) {
        const ssize_t n = ::fgetxattr(fd, kAclAttribute, buf, size);
        if (n >= 0 || errno != EBADF)
            return n;
        // A folder only passed through (O_PATH) keeps its attributes from the descriptor: asked of
        // the same folder through the process's own view of it.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::getxattr(self.c_str(), kAclAttribute, buf, size);
    });
}

// Whether only the user (and root) may change the folder or file of status `st`, its list `acl`,
// found at `where`; a sticky folder counts as the user's while the user or root owns it.
int judge_place(const struct stat &st, const AclWrites &acl, const std::string &where, bool file, PlaceCheck &check)
{
    check = PlaceCheck();
    auto fails = [&](PlaceFault fault, PlaceWriter writer, unsigned id) {
        check.fault = fault;
        check.where = where;
        check.writer = writer;
        check.id = id;
        check.file = file;
        return EACCES;
    };
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return fails(PlaceFault::OwnedByAnother, PlaceWriter::Account, unsigned(st.st_uid));
    // Whoever may write a sticky folder adds names of their own; the user's stay the user's. What
    // they add is judged where it is met: a link by whose it is, a folder here, a file when it
    // is opened.
    if (!file && (st.st_mode & S_ISVTX) != 0)
        return 0;
    if ((st.st_mode & S_IWOTH) != 0)
        return fails(PlaceFault::WritableByOthers, PlaceWriter::Everyone, 0);
    // With a list, the group bits are its mask, not the owning group's own permissions: a folder
    // that looks the user's private group's may let another account write through an entry of
    // its own.
    if (acl.unreadable)
        return fails(PlaceFault::AclWritableByOthers, PlaceWriter::None, 0);
    if (acl.other != PlaceWriter::None)
        return fails(PlaceFault::AclWritableByOthers, acl.other, acl.otherId);
    const bool groupWrites = acl.present ? acl.ownerGroup : (st.st_mode & S_IWGRP) != 0;
    // A umask of 002 gives the user's own folders group write: harmless only where the group is
    // the user alone.
    if (groupWrites && !is_private_group(st.st_gid))
        return fails(PlaceFault::WritableByOthers, PlaceWriter::Group, unsigned(st.st_gid));
    return 0;
}

// The names of `path` ("a/b//c" gives c, b, a: the next one last).
void push_names(std::vector<std::string> &rest, const std::string &path)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    rest.insert(rest.end(), names.rbegin(), names.rend());
}

std::string parent_of(const std::string &folder)
{
    const size_t slash = folder.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

std::string child_of(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Serialises the walk through the password database, whose position is the process's.
std::mutex passwdMutex;

} // namespace

bool is_private_group(gid_t gid)
{
    const uid_t me = ::geteuid();
    struct passwd pw {};
    struct passwd *pwFound = nullptr;
    std::vector<char> pwBuf(16384);
    if (::getpwuid_r(me, &pw, pwBuf.data(), pwBuf.size(), &pwFound) != 0 || pwFound == nullptr || pw.pw_gid != gid)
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
    // The group's members are also the accounts whose primary group it is: a second one shares
    // whatever the group may write. A database that cannot be read through counts as shared.
    std::lock_guard<std::mutex> lock(passwdMutex);
    ::setpwent();
    bool alone = true;
    for (;;) {
        struct passwd other {};
        struct passwd *found = nullptr;
        std::vector<char> buf(16384);
        const int r = ::getpwent_r(&other, buf.data(), buf.size(), &found);
        if (r == ENOENT || (r == 0 && found == nullptr))
            break;
        if (r != 0) {
            alone = false;
            break;
        }
        if (other.pw_gid == gid && other.pw_uid != me) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

int check_trusted_folder(const std::string &folder, PlaceCheck &check)
{
    check = PlaceCheck();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return judge_place(st, acl_writes_at(folder), folder, false, check);
}

int check_trusted_folder_fd(int fd, const std::string &where, PlaceCheck &check)
{
    check = PlaceCheck();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return judge_place(st, acl_writes_fd(fd), where, false, check);
}

int check_private_file(int fd, const struct stat &st, const std::string &where, PlaceCheck &check)
{
    return judge_place(st, acl_writes_fd(fd), where, true, check);
}

namespace {

// Opens the folder `name` in `at` (AT_FDCWD: a path) without following a link at its name. Read
// access where there is some; a folder that may only be passed through is held as such.
int open_folder_at(int at, const char *name)
{
    int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

// How often a folder's way is walked again when what stands at a name changed between the walk
// and the open (a link put there, a folder made by another window).
constexpr int kWalkTries = 10;

} // namespace

int open_trusted_folder(const std::string &folder, bool make, int &fd, PlaceCheck &check, std::string *real)
{
    fd = -1;
    check = PlaceCheck();
    if (folder.empty())
        return ENOENT;
    int error = ELOOP;
    for (int tries = 0; tries < kWalkTries; ++tries) {
        std::string at;
        error = follow_trusted_path(folder, at, check);
        if (error == ENOENT && make) {
            // A folder above it is missing: that one first, made the same way, beneath its own
            // folder once that passes.
            std::string above = folder;
            while (above.size() > 1 && above.back() == '/')
                above.pop_back();
            const size_t slash = above.find_last_of('/');
            if (slash == std::string::npos)
                return ENOENT;
            above = slash == 0 ? std::string("/") : above.substr(0, slash);
            if (above == folder)
                return ENOENT;
            int up = -1;
            error = open_trusted_folder(above, true, up, check);
            if (error != 0)
                return error;
            ::close(up);
            continue;
        }
        if (error != 0)
            return error;
        if (at == "/") {
            fd = open_folder_at(AT_FDCWD, "/");
            if (fd < 0)
                return errno;
        } else {
            const std::string parent = parent_of(at);
            const std::string name = at.substr(at.find_last_of('/') + 1);
            // The folder the last name is looked up (or made) in, judged again as held open: the
            // walk judged it by its name.
            const int up = open_folder_at(AT_FDCWD, parent.c_str());
            if (up < 0) {
                error = errno;
                if (error == ELOOP || error == ENOENT)
                    continue; // changed since the walk: walked again
                return error;
            }
            error = check_trusted_folder_fd(up, parent, check);
            if (error == 0) {
                fd = open_folder_at(up, name.c_str());
                if (fd < 0 && errno == ENOENT && make) {
                    // Made for this account alone; one another window made meanwhile serves as well.
                    if (::mkdirat(up, name.c_str(), 0700) == 0 || errno == EEXIST)
                        fd = open_folder_at(up, name.c_str());
                }
                if (fd < 0)
                    error = errno;
            }
            ::close(up);
            if (error == ELOOP)
                continue; // a link put at its name since: followed, or refused, by the next walk
            if (error != 0)
                return error;
        }
        error = check_trusted_folder_fd(fd, at, check);
        if (error != 0) {
            ::close(fd);
            fd = -1;
            return error;
        }
        if (real != nullptr)
            *real = at;
        return 0;
    }
    return error;
}

int follow_trusted_path(const std::string &path, std::string &real, PlaceCheck &check, bool *linked)
{
    check = PlaceCheck();
    if (linked != nullptr)
        *linked = false;
    std::string folder = "/";
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size()) == nullptr)
            return errno;
        folder = cwd.data();
    }
    std::vector<std::string> rest;
    push_names(rest, path);
    std::vector<std::string> trusted; // the folders of this walk that passed
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.back();
        rest.pop_back();
        if (name == ".")
            continue;
        // `folder` has every link followed: its parent is the one its name says.
        if (name == "..") {
            folder = parent_of(folder);
            continue;
        }
        if (std::find(trusted.begin(), trusted.end(), folder) == trusted.end()) {
            const int error = check_trusted_folder(folder, check);
            if (error != 0)
                return error;
            trusted.push_back(folder);
        }
        const std::string at = child_of(folder, name);
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT && rest.empty()) {
                real = at;
                return 0;
            }
            return errno;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return ELOOP;
            // Whoever made a link could not have changed it since (a link is never rewritten,
            // only replaced through its folder, which is judged above): its maker chose the way.
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                check.fault = PlaceFault::LinkOfAnother;
                check.where = at;
                return EACCES;
            }
            std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
            const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
            if (n < 0)
                return errno;
            if (n == 0)
                return ENOENT;
            if (size_t(n) >= buf.size())
                return EAGAIN; // changed while it was read
            const std::string to(buf.data(), size_t(n));
            // A relative link leads from the folder it stands in, an absolute one from the root.
            if (to[0] == '/')
                folder = "/";
            push_names(rest, to);
            if (linked != nullptr)
                *linked = true;
            continue;
        }
        if (rest.empty()) {
            real = at;
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        folder = at;
    }
    real = folder;
    return 0;
}
