#include "userfolders.h"

#include "dirhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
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
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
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
    // The runtime folder is the user's own (0700): no one else can have put anything in it.
    if (usual.check.usable() || !absolute_env("XDG_RUNTIME_DIR").empty())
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
    return make_folders(path, 0700);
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
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0 || errno != ENOENT)
        return CarryOver::Nothing;
    // Not waiting on a pipe planted in its place, never through a link; whose it is, is asked of
    // the file opened, not of a name another account could change meanwhile.
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return CarryOver::Nothing;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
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
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return failed(errno);
    bool written = write_all_fd(out, bytes.data(), bytes.size());
    int err = written ? 0 : errno;
    if (::close(out) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(to.c_str()); // a half-written copy would count as carried over next time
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
