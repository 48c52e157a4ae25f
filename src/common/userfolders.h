#pragma once
// Where the program keeps its own files, the way Linux keeps a user's files: the settings in the
// user's configuration folder, the box history in the user's data folder (both after the XDG
// base directories), and the files moved to and from a sensor in a folder no other account can
// enter. Earlier versions kept all of them in the temporary folder, which on Linux every account
// shares and the system empties at boot; what they left there is carried over once
// (carry_over_file).

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// The name of the program's folder in each of the user's folders.
constexpr const char *kProgramFolderName = "QuorvelView3D";
// The box configurator's history file, in the user's data folder.
constexpr const char *kHistoryFileName = "QuorvelViewLog.txt";

// The user's home: $HOME when it is an absolute path, else the user's entry in the password
// database; empty when neither gives one.
std::string home_folder();

// $XDG_CONFIG_HOME/QuorvelView3D, or <home>/.config/QuorvelView3D when XDG_CONFIG_HOME is unset
// or not an absolute path (a relative one is to be ignored). Empty when neither gives a folder
// (no home): a relative one would lie below whatever folder the program was started in, which
// another account may share and may have prepared.
std::string settings_folder();

// $XDG_DATA_HOME/QuorvelView3D, or <home>/.local/share/QuorvelView3D, likewise.
std::string data_folder();

// $XDG_RUNTIME_DIR/QuorvelView3D when XDG_RUNTIME_DIR is an absolute path, else
// <temporary folder>/QuorvelView3D-<uid> (temp_folder() in dirhelpers.h).
std::string scratch_folder();

// Makes `path` and every missing folder above it with mode 0700 (what exists is left as it is),
// each only inside a folder that passes check_trusted_folder for this process's account, made
// relative to that folder held open (open_trusted_folder). 0 when the folder exists afterwards,
// else the errno of what failed: EACCES where a folder on the way is not trusted (nothing is made
// there: not in a folder others may write, nor by root in another account's home), ENOTDIR when
// something other than a folder stands on the way.
int make_private_dirs(const std::string &path);

// What keeps a folder from holding files that only its user may see.
enum class PrivateFolderFault {
    None,         // usable
    CannotMake,   // missing and could not be made: `error` says why
    NotAFolder,   // something else stands at its path
    Link,         // a symbolic link stands at its path (whatever it points to)
    NotOwned,     // it belongs to another user
    OpenToOthers, // its group or other users have permissions on it: `mode` says which
};

struct PrivateFolderCheck {
    PrivateFolderFault fault = PrivateFolderFault::None;
    int error = 0;     // with CannotMake: an errno value
    unsigned mode = 0; // the folder's permission bits, where it was found
    bool usable() const { return fault == PrivateFolderFault::None; }
};

// Makes `folder` (make_private_dirs) when it is missing, then checks that it is a real folder,
// not a link, owned by this process's user, with no permission for anyone else.
PrivateFolderCheck prepare_private_folder(const std::string &folder);

// The folder the files exchanged with a sensor go to, made and checked.
struct ScratchFolder {
    std::string folder;       // may be used when check.usable()
    PrivateFolderCheck check; // of `folder`
    // When a folder of the user's own took the place of scratch_folder(): that one, and why it
    // was refused.
    std::string refused;
    PrivateFolderCheck refusal;
};

// scratch_folder() when prepare_private_folder accepts it. Without XDG_RUNTIME_DIR it lies in the
// temporary folder that every account shares, where another account may have put a folder, a
// link or a file at its name first: it stays refused, and a fresh folder of the user's, made
// beside it with mkdtemp ("QuorvelView3D-<uid>-XXXXXX") and checked the same way, takes its place;
// the same one for the rest of the run while it stands and passes. Safe on any thread.
ScratchFolder prepare_scratch_folder();

// What carry_over_file did.
enum class CarryOver {
    Nothing, // `to` exists already, or no file of this user's stands at `from`
    Copied,  // `from`'s bytes are now in `to` (made with mode 0600); `from` is left as it was
    Failed,  // `from` is the user's, but it could not be read or `to` could not be written
};

// Carries a file that an earlier version kept at `from` over to `to`, once: only while `to` does
// not exist, and only when `from` is a regular file owned by this process's user that no one else
// may write, by its permission bits or its access control list (opened without following a link;
// any other file is neither read nor changed: in a shared folder, a file its group or everyone may
// write could hold anyone's settings). `to`'s folder must exist, and is written only where it is
// trusted (open_trusted_folder): the copy is made relative to it held open. On Failed, `error`
// (when given) receives the errno (EACCES where `to`'s folder is not trusted).
CarryOver carry_over_file(const std::string &from, const std::string &to, int *error = nullptr);

struct CarriedOver {
    CarryOver result = CarryOver::Nothing;
    std::string from; // the earlier file, with Copied and Failed
    int error = 0;    // with Failed: an errno value
};

// Carries over the file `name` of an earlier version, which kept it in the temporary folder
// (temp_folder(): TMPDIR, or /tmp when TMPDIR names no folder), to `to` (carry_over_file).
CarriedOver carry_over_earlier(const std::string &name, const std::string &to);

// What makes a place on the way to one of the user's files a place that someone other than the
// user (or the administrator) controls: there they could put another file at the file's name, or
// lead the way somewhere else, or write the file itself.
enum class PlaceFault {
    None,
    OwnedByAnother,      // a folder, or the file itself, belongs to another account
    WritableByOthers,    // permission bits let another account write to a folder, or to the file
    AclWritableByOthers, // an access control list lets another account write to a folder, or the file
    LinkOfAnother,       // a link on the way was made by another account
};

// Who, besides the user and root, has a hold on the place at fault.
enum class PlaceWriter {
    None,     // not known (an access control list that cannot be read)
    Everyone, // every account: the permission bits' "others"
    Group,    // the members of the group `id`
    Account,  // the account `id`: the owner of what is at fault, or an access list's entry
};

struct PlaceCheck {
    PlaceFault fault = PlaceFault::None;
    std::string where; // the folder, link or file at fault
    PlaceWriter writer = PlaceWriter::None;
    unsigned id = 0;   // with PlaceWriter::Group a group id, with PlaceWriter::Account a user id
    bool file = false; // `where` is the file itself, not a folder or link on the way to it
    bool trusted() const { return fault == PlaceFault::None; }
};

// Whether only the user (and the administrator) may change what `folder` holds, as OpenSSH
// judges the folders above its own files: owned by the user or root, and writable by no one else,
// by its permission bits or its access control list (an entry for root counts as root's
// ownership does: trusted). A sticky folder (as /tmp is) that root or the user owns passes: others may add names to it
// but not take the user's away. Group write passes only for the user's private group (named after the user, the user's
// primary group, with no other member and no other account's primary group). 0 when it passes; EACCES with `check`
// saying why when it does not; another errno when it cannot be looked at (ENOTDIR for anything but a folder).
int check_trusted_folder(const std::string &folder, PlaceCheck &check);

// check_trusted_folder for the folder held open as `fd` (found at `where`, which `check` names):
// what is made or replaced in it relative to the descriptor lies in the folder judged.
int check_trusted_folder_fd(int fd, const std::string &where, PlaceCheck &check);

// Whether the regular file open as `fd` (status `st`, found at `where`) is one only the user (and
// root) may change, as OpenSSH's StrictModes judges its users' files: the user's or root's, and
// writable by no other account, by its permission bits or its access control list (including the
// entries a folder's default list gave it when it was made); group write only for the user's
// private group. Asked of the file opened, so a second name (a hard link) or a name changed since
// makes no difference. 0, or EACCES with `check` saying why (`check.file` set).
int check_private_file(int fd, const struct stat &st, const std::string &where, PlaceCheck &check);

// Opens the folder `folder` leads to (O_DIRECTORY; following the user's links), once the way there
// is trusted (follow_trusted_path) and the folder itself passes check_trusted_folder_fd as held
// open. With `make`, a missing folder (and every missing one above it) is made first with mode
// 0700, each only inside a folder that passed, relative to that folder held open: nothing is made
// below a folder that fails, nor by root in another account's folder. 0 with `fd` open (the
// caller closes it) and `real` (when given) the folder's path with every link followed; EACCES
// with `check` saying why; another errno where the way leads nowhere or the folder cannot be made.
int open_trusted_folder(const std::string &folder, bool make, int &fd, PlaceCheck &check, std::string *real = nullptr);

// Whether `gid` is the user's private group, as above.
bool is_private_group(gid_t gid);

// Follows `path` name by name as the kernel would, and trusts where it leads only when every
// folder a name is looked up in passes check_trusted_folder: the folders from the root down to
// the one holding the last name, and those of every link on the way, whose own folders may lie
// elsewhere. A link is followed only when the user or root made it. `real` receives the path of
// what the last name stands for, every link followed (it need not exist); `linked` (when given)
// whether a link was followed. The last name itself is not judged: its caller opens it without
// following a link and asks the opened file whose it is, since in a sticky folder another account
// may put a file of its own at a name that was free when it was looked at.
// 0; EACCES with `check` saying why a folder or link fails; another errno where the way leads
// nowhere (ENOENT for a missing folder, ENOTDIR, ELOOP for more links than the kernel follows).
int follow_trusted_path(const std::string &path, std::string &real, PlaceCheck &check, bool *linked = nullptr);
