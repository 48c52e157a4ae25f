#include "dirhelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int make_folders(const std::string &path, mode_t mode)
{
    if (path.empty())
        return ENOENT;
    std::string p = path;
    if (p.back() != '/')
        p += '/';
    // From the first name on: a leading "/" is the root, which always exists.
    for (size_t pos = p.find('/', 1); pos != std::string::npos; pos = p.find('/', pos + 1)) {
        const std::string prefix = p.substr(0, pos);
        struct stat st {};
        if (::mkdir(prefix.c_str(), mode) == 0 || errno == EEXIST) {
            if (::stat(prefix.c_str(), &st) != 0)
                return errno;
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        // A folder that exists but may not be looked into answers EACCES to mkdir; it is only
        // a failure when the folder is not there.
        const int err = errno;
        if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return err;
    }
    return 0;
}

bool make_dirs(const std::string &path)
{
    const int err = make_folders(path, 0755);
    errno = err;
    return err == 0;
}

bool rename_path(const std::string &from, const std::string &to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void list_subdirs(const std::string &directory, std::vector<std::string> &out)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec))
            out.push_back(it->path().filename().string());
    }
}

std::string join_path(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + (b.empty() || b.front() != '/' ? b : b.substr(1));
    return a + (b.empty() || b.front() == '/' ? b : "/" + b);
}

int folder_write_error(const std::string &folder)
{
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
        return errno;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return 0;
}

int replace_write_error(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        // A file its user may not write keeps its content: replacing it through the folder
        // would undo the protection. A symlink is replaced, never followed.
        if (S_ISREG(st.st_mode)) {
            if (::access(path.c_str(), W_OK) != 0)
                return errno;
            if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                return EACCES;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return folder_write_error(".");
    return folder_write_error(slash == 0 ? "/" : path.substr(0, slash));
}

bool write_file_replace(const std::string &path, const void *data, size_t size, struct stat *written_stat)
{
    const int refused = replace_write_error(path);
    if (refused != 0) {
        errno = refused;
        return false;
    }
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    // The file replaced keeps the permissions its owner gave it (a settings file shared
    // read-only with the group, say), but no one else's write: what the program writes for
    // itself is its user's to change, and one that another account may write holds whatever they
    // put there. A new file, or a link planted in its place, gets the fresh file's own, readable
    // by its owner alone. Where the fresh file (the user's own) cannot take them, it stays its
    // owner's alone: nothing written is lost for it.
    struct stat replaced {};
    if (::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        (void)::fchmod(fd, replaced.st_mode & 0755);
    bool written = write_all_fd(fd, data, size) && ::fsync(fd) == 0
                   && (written_stat == nullptr || ::fstat(fd, written_stat) == 0);
    int err = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (written && std::rename(tmpl.c_str(), path.c_str()) != 0) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(tmpl.c_str());
        errno = err;
    }
    return written;
}

std::string temp_folder()
{
    const char *t = std::getenv("TMPDIR");
    if (t != nullptr && *t != '\0') {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(t, ec);
        if (!ec && std::filesystem::is_directory(real, ec))
            return real.string();
    }
    return "/tmp";
}

namespace {

// Opens `path` for writing with the flags given (never through a symlink), writes the bytes
// and closes it; true when all of that succeeded.
bool open_and_write(const std::string &path, int flags, mode_t mode, const void *data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, mode);
    if (fd < 0)
        return false;
    const bool written = write_all_fd(fd, data, size);
    return ::close(fd) == 0 && written;
}

} // namespace

bool append_file_nofollow(const std::string &path, const void *data, size_t size)
{
    return open_and_write(path, O_CREAT | O_APPEND, 0644, data, size);
}

bool create_empty_file(const std::string &path)
{
    create_new_file(path, nullptr, 0);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool create_new_file(const std::string &path, const void *data, size_t size)
{
    return open_and_write(path, O_CREAT | O_EXCL, 0600, data, size);
}

int open_regular_file(const char *path, uint64_t *size)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : ENODEV;
        ::close(fd);
        errno = err;
        return -1;
    }
    if (size != nullptr)
        *size = uint64_t(st.st_size);
    return fd;
}

bool read_file_bounded(const std::string &path, size_t limit, std::string &out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = err != 0 ? err : EINVAL;
        return false;
    }
    out.resize(std::min(limit, size_t(st.st_size)));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t r = ::read(fd, &out[got], out.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (r == 0)
            break;
        got += size_t(r);
    }
    out.resize(got);
    ::close(fd);
    return true;
}
bool write_all_fd(int fd, const void *data, size_t n)
{
    const auto *p = static_cast<const uint8_t *>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool path_exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
