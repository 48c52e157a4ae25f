#pragma once
// Directory creation, renaming and listing for the recorder's dump folders.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <string>
#include <vector>

// Creates every missing folder along `path` (absolute or relative; "/" separated) with `mode`
// (less the umask); what exists is left as it is. 0 when every folder exists afterwards, else
// the errno of what failed: ENOENT for an empty path, ENOTDIR where something other than a
// folder stands on the way.
int make_folders(const std::string &path, mode_t mode);

// make_folders with mode 0755: true when every folder exists afterwards, else false with errno
// saying why.
bool make_dirs(const std::string &path);

// True when the rename succeeds.
bool rename_path(const std::string &from, const std::string &to);

// Appends the names (not paths) of the sub-folders of `directory`, without "." and "..".
void list_subdirs(const std::string &directory, std::vector<std::string> &out);

// a + "/" + b, without doubling a separator that a already ends with.
std::string join_path(const std::string &a, const std::string &b);

// Writes all `n` bytes to the descriptor, retrying short and interrupted writes.
bool write_all_fd(int fd, const void *data, size_t n);

// Opens `path` for reading when it is a regular file, without waiting: a named pipe or a device
// in its place would hold the caller in open() until someone writes to it. -1 with errno ENODEV
// for anything but a regular file, or the open's errno; `size`, when given, receives the file's
// size.
int open_regular_file(const char *path, uint64_t *size = nullptr);

// True when something (file, folder or link) stands at `path`.
bool path_exists(const std::string &path);

// Writes `size` bytes to a fresh file beside `path` and renames it into place, so a symlink
// planted at `path` in a shared folder is replaced, never followed. A file that may not be
// written (replace_write_error) is left as it is; a file replaced keeps its permission bits
// less the group's and others' write, a new one is its owner's alone. False on any failure, with errno saying why.
// `written`, when given, receives the fresh file's status as it was renamed into place.
bool write_file_replace(const std::string &path, const void *data, size_t size, struct stat *written = nullptr);

// Why a file cannot be created in `folder` (an errno value: ENOENT, ENOTDIR, EACCES, EROFS...),
// or 0 when it can. A folder without any write permission bit counts as read-only for root
// too, who could write there anyway: the program keeps to what its user sees, whoever runs it.
int folder_write_error(const std::string &folder);

// Why write_file_replace would not replace `path` (an errno value), or 0: a folder stands there
// (EISDIR), the file is read-only (as above: no write permission for its user, or no write bit
// at all) or its folder takes no new file.
int replace_write_error(const std::string &path);

// The folder for the program's own files ("QuorvelView3D.ini", "zone_cfg.bin", "alg_model.bin",
// the box's history file): TMPDIR when it names an existing folder (resolved to its real path),
// otherwise "/tmp". A TMPDIR that names nothing counts as unset, so nothing lands at the root of
// the file system.
std::string temp_folder();

// Appends `size` bytes to `path`, creating it (mode 0644) when missing. A symlink planted at
// `path` in a shared folder is refused, never followed. False on any failure.
bool append_file_nofollow(const std::string &path, const void *data, size_t size);

// Creates `path` empty unless something (file, folder or link) already stands there; never
// follows a symlink. True when a regular file exists at `path` afterwards.
bool create_empty_file(const std::string &path);

// Creates `path` holding the `size` bytes, only when nothing stands there yet; never follows a
// symlink. True when this call created and wrote it.
bool create_new_file(const std::string &path, const void *data, size_t size);

// Reads the whole regular file, at most `limit` bytes of it (the rest is left unread). False,
// with errno set, when it cannot be opened or read.
bool read_file_bounded(const std::string &path, size_t limit, std::string &out);
