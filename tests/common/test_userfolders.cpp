// Where the program keeps its own files: the user's configuration, data and private scratch
// folders after the XDG variables, the checks a scratch folder passes before a file goes into
// it, and the carry-over of what an earlier version left in the temporary folder.

#include "inisettings.h"
#include "programfiles.h"
#include "testsupport.h"
#include "userfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <optional>
#include <string>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) environment variables for the length of a scope.
class EnvScope {
public:
    explicit EnvScope(const std::map<std::string, std::optional<std::string>> &values)
    {
        for (const auto &[name, value] : values) {
            const char *old = std::getenv(name.c_str());
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~EnvScope()
    {
        for (const auto &[name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const std::string &name, const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

unsigned mode_of(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

std::string text_of(const std::string &path)
{
    const std::vector<uint8_t> bytes = testsupport::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Each folder after its variable; an unset, empty or relative one falls back to the home's
// folder of that kind, and an unusable HOME to the password database's home.
TEST(UserFolders, FoldersFollowTheXdgVariables)
{
    const std::string tmp = testsupport::temp_dir();
    const std::string uid = std::to_string(::geteuid());
    const struct {
        const char *name;
        std::optional<std::string> xdg; // each of the three variables
        std::string config, data, scratch;
    } cases[] = {
        {"set", std::string("/x/y"), "/x/y/QuorvelView3D", "/x/y/QuorvelView3D", "/x/y/QuorvelView3D"},
        {"unset", std::nullopt, "/home/u/.config/QuorvelView3D", "/home/u/.local/share/QuorvelView3D",
         tmp + "/QuorvelView3D-" + uid},
        {"empty", std::string(""), "/home/u/.config/QuorvelView3D", "/home/u/.local/share/QuorvelView3D",
         tmp + "/QuorvelView3D-" + uid},
        {"relative: ignored", std::string("rel/dir"), "/home/u/.config/QuorvelView3D",
         "/home/u/.local/share/QuorvelView3D", tmp + "/QuorvelView3D-" + uid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EnvScope env(
            {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", c.xdg}, {"XDG_DATA_HOME", c.xdg}, {"XDG_RUNTIME_DIR", c.xdg}});
        EXPECT_EQ(settings_folder(), c.config);
        EXPECT_EQ(data_folder(), c.data);
        EXPECT_EQ(scratch_folder(), c.scratch);
        EXPECT_EQ(settings_folder_text().toStdString(), c.config);
        EXPECT_EQ(history_file_path().toStdString(), c.data + "/QuorvelViewLog.txt");
    }
    {
        // A HOME that is no absolute path: the user's home from the password database.
        EnvScope env({{"HOME", std::string("relative")}, {"XDG_CONFIG_HOME", std::nullopt}});
        EXPECT_EQ(home_folder().front(), '/');
        EXPECT_EQ(settings_folder(), home_folder() + "/.config/QuorvelView3D");
    }
    {
        // TMPDIR naming no folder counts as unset for the scratch folder, as everywhere.
        EnvScope env({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp + "/no/such"}});
        EXPECT_EQ(scratch_folder(), "/tmp/QuorvelView3D-" + uid);
    }
}

// Folders made for the user's files are the user's alone; what already stands keeps its mode.
TEST(UserFolders, PrivateFoldersAreMadeForTheUserAlone)
{
    const std::string base = testsupport::make_temp_subdir("private");
    ASSERT_EQ(make_private_dirs(base + "/a/b/c"), 0);
    for (const char *made : {"/a", "/a/b", "/a/b/c"}) {
        EXPECT_EQ(mode_of(base + made), 0700u) << made;
    }
    ASSERT_EQ(::chmod((base + "/a").c_str(), 0755), 0);
    EXPECT_EQ(make_private_dirs(base + "/a/b/c"), 0) << "all there";
    EXPECT_EQ(mode_of(base + "/a"), 0755u) << "what stands is left as it is";

    testsupport::write_file(base + "/file", {1});
    EXPECT_EQ(make_private_dirs(base + "/file/sub"), ENOTDIR);
    EXPECT_EQ(make_private_dirs(base + "/file"), ENOTDIR);
    EXPECT_EQ(make_private_dirs(""), ENOENT);
}

// A scratch folder is used only when it is a real folder of the user's that no one else can
// enter; the refusal names the folder and why, in the words a warning shows.
TEST(UserFolders, ScratchFolderOthersCouldReachIsRefused)
{
    const std::string base = testsupport::make_temp_subdir("scratch");
    const std::string runtime = base + "/runtime";
    const std::string folder = runtime + "/QuorvelView3D";
    const std::string target = base + "/target";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    EnvScope env({{"XDG_RUNTIME_DIR", runtime}});
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *name;
        std::function<void()> plant;
        PrivateFolderFault fault;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"missing: made", [] {}, PrivateFolderFault::None, ""},
        {"the user's, 0700", [&] { ::mkdir(folder.c_str(), 0700); }, PrivateFolderFault::None, ""},
        {"a link to a folder of the user's", [&] { ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0); },
         PrivateFolderFault::Link, "it is a symbolic link"},
        {"a dangling link", [&] { ASSERT_EQ(::symlink((base + "/nothing").c_str(), folder.c_str()), 0); },
         PrivateFolderFault::Link, "it is a symbolic link"},
        {"open to others",
         [&] {
             ::mkdir(folder.c_str(), 0700);
             ::chmod(folder.c_str(), 0755);
         },
         PrivateFolderFault::OpenToOthers, "other users have access to it (mode 0755)"},
        {"open to its group only",
         [&] {
             ::mkdir(folder.c_str(), 0700);
             ::chmod(folder.c_str(), 0710);
         },
         PrivateFolderFault::OpenToOthers, "other users have access to it (mode 0710)"},
        {"sticky and open to all",
         [&] {
             ::mkdir(folder.c_str(), 0700);
             ::chmod(folder.c_str(), 01777);
         },
         PrivateFolderFault::OpenToOthers, "other users have access to it (mode 1777)"},
        {"a file in its place", [&] { testsupport::write_file(folder, {1}); }, PrivateFolderFault::NotAFolder,
         "something other than a folder stands there"},
        {"another user's",
         [&] {
             ::mkdir(folder.c_str(), 0700);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         PrivateFolderFault::NotOwned, "it belongs to another user"},
        {"its parent a file",
         [&] {
             fs::remove_all(runtime);
             testsupport::write_file(runtime, {1});
         },
         PrivateFolderFault::CannotMake, "it cannot be made (Not a directory)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault == PrivateFolderFault::NotOwned && !root)
            continue; // only root can give a folder away
        fs::remove_all(runtime);
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        c.plant();
        const PrivateFolderCheck check = prepare_private_folder(folder);
        EXPECT_EQ(check.fault, c.fault);
        QString refusal = "unchanged";
        const QString path = scratch_file_path("zone_cfg.bin", &refusal);
        if (c.fault == PrivateFolderFault::None) {
            EXPECT_EQ(path.toStdString(), folder + "/zone_cfg.bin");
            EXPECT_TRUE(refusal.isEmpty());
            EXPECT_EQ(mode_of(folder), 0700u);
        } else {
            EXPECT_TRUE(path.isEmpty());
            EXPECT_EQ(refusal.toStdString(),
                      "The folder " + folder + " for the files exchanged with the sensor cannot be used: " + c.why);
        }
        EXPECT_TRUE(fs::is_empty(target)) << "nothing lands where a link points";
    }
}

// What an earlier version left in the temporary folder is carried over once: only a regular
// file of the user's, never through a link, never over a file that exists.
TEST(UserFolders, CarryOverTakesOnlyTheUsersOwnFileOnce)
{
    const std::string base = testsupport::make_temp_subdir("carry");
    const std::string from = base + "/QuorvelView3D.ini", to = base + "/new/QuorvelView3D.ini";
    ASSERT_EQ(::mkdir((base + "/new").c_str(), 0700), 0);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *name;
        std::function<void()> plant;
        CarryOver result;
    };
    const std::vector<Case> cases = {
        {"nothing there", [] {}, CarryOver::Nothing},
        {"the user's file",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
         },
         CarryOver::Copied},
        {"an empty file of the user's", [&] { testsupport::write_file(from, {}); }, CarryOver::Copied},
        {"the new file exists",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             testsupport::write_file(to, {'b'});
         },
         CarryOver::Nothing},
        {"a link to a file of the user's",
         [&] {
             testsupport::write_file(base + "/real", {'a'});
             ASSERT_EQ(::symlink((base + "/real").c_str(), from.c_str()), 0);
         },
         CarryOver::Nothing},
        {"a folder", [&] { ::mkdir(from.c_str(), 0700); }, CarryOver::Nothing},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(from.c_str(), 0600), 0); }, CarryOver::Nothing},
        {"another user's file, readable by all",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             ::chmod(from.c_str(), 0644);
             ASSERT_EQ(::chown(from.c_str(), 65534, 65534), 0);
         },
         CarryOver::Nothing},
        {"the user's file, readable by all",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             ::chmod(from.c_str(), 0644);
         },
         CarryOver::Copied},
        {"the user's file, its group may write",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             ::chmod(from.c_str(), 0660);
         },
         CarryOver::Nothing},
        {"the user's file, anyone may write",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             ::chmod(from.c_str(), 0666);
         },
         CarryOver::Nothing},
        {"the user's read-only file, anyone may write it anew",
         [&] {
             testsupport::write_file(from, {'a', '=', '1'});
             ::chmod(from.c_str(), 0402);
         },
         CarryOver::Nothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name).find("another user") != std::string::npos && !root)
            continue;
        fs::remove_all(from);
        fs::remove(base + "/real");
        fs::remove(to);
        c.plant();
        const bool toBefore = fs::exists(to);
        const std::string toText = toBefore ? text_of(to) : std::string();
        const bool fromRegular = fs::is_regular_file(fs::symlink_status(from));
        const std::string fromText = fromRegular ? text_of(from) : std::string();
        struct stat fromBefore {};
        ::lstat(from.c_str(), &fromBefore);

        EXPECT_EQ(carry_over_file(from, to), c.result);
        if (c.result == CarryOver::Copied) {
            EXPECT_EQ(text_of(to), fromText);
            EXPECT_EQ(mode_of(to), 0600u);
        } else if (toBefore) {
            EXPECT_EQ(text_of(to), toText) << "an existing file is kept";
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
        }
        if (fromRegular) {
            struct stat fromAfter {};
            ASSERT_EQ(::lstat(from.c_str(), &fromAfter), 0);
            EXPECT_EQ(text_of(from), fromText) << "the earlier file is left as it was";
            EXPECT_EQ(fromAfter.st_uid, fromBefore.st_uid);
            EXPECT_EQ(fromAfter.st_mode, fromBefore.st_mode);
        }
    }
    fs::remove_all(from);
    fs::remove(to);

    // A new file that cannot be written fails, says why and leaves no part of a copy.
    testsupport::write_file(from, {'a'});
    int error = 0;
    EXPECT_EQ(carry_over_file(from, base + "/no/such/QuorvelView3D.ini", &error), CarryOver::Failed);
    EXPECT_EQ(error, ENOENT);
}

// The earlier version kept its files in the temporary folder: TMPDIR's is carried over, once.
TEST(UserFolders, CarryOverTakesTheTemporaryFoldersFile)
{
    const std::string tmp = testsupport::make_temp_subdir("earliertmp");
    const std::string to = testsupport::make_temp_subdir("newhome") + "/QuorvelViewLog.txt";
    testsupport::write_file(tmp + "/QuorvelViewLog.txt", {'M', 'A', 'C', '\n'});
    EnvScope env({{"TMPDIR", tmp}});
    const CarriedOver c = carry_over_earlier("QuorvelViewLog.txt", to);
    EXPECT_EQ(c.result, CarryOver::Copied);
    EXPECT_EQ(c.from, fs::canonical(tmp).string() + "/QuorvelViewLog.txt");
    EXPECT_EQ(text_of(to), "MAC\n");
    EXPECT_EQ(carry_over_earlier("QuorvelViewLog.txt", to).result, CarryOver::Nothing) << "once";
}

// Without XDG_RUNTIME_DIR the scratch folder's name lies in the temporary folder that every
// account shares. Whatever another account put there first (a folder of its own, one others may
// enter, a link, a file) stays refused and untouched; a fresh folder of the user's own, made
// beside it and checked the same way, takes its place for the rest of the run.
TEST(UserFolders, ScratchFolderTakenInTheTemporaryFolderGivesWayToAFreshOne)
{
    const std::string uid = std::to_string(::geteuid());
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *name;
        std::function<void(const std::string &usual, const std::string &target)> plant;
        PrivateFolderFault fault;
    };
    const std::vector<Case> cases = {
        {"a link to a folder",
         [](const std::string &usual, const std::string &target) {
             ASSERT_EQ(::symlink(target.c_str(), usual.c_str()), 0);
         },
         PrivateFolderFault::Link},
        {"a dangling link",
         [](const std::string &usual, const std::string &target) {
             ASSERT_EQ(::symlink((target + "/nothing").c_str(), usual.c_str()), 0);
         },
         PrivateFolderFault::Link},
        {"a file", [](const std::string &usual, const std::string &) { testsupport::write_file(usual, {1}); },
         PrivateFolderFault::NotAFolder},
        {"a folder others may enter",
         [](const std::string &usual, const std::string &) {
             ASSERT_EQ(::mkdir(usual.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(usual.c_str(), 0777), 0);
         },
         PrivateFolderFault::OpenToOthers},
        {"another account's folder",
         [](const std::string &usual, const std::string &) {
             ASSERT_EQ(::mkdir(usual.c_str(), 0700), 0);
             ASSERT_EQ(::chown(usual.c_str(), 65534, 65534), 0);
         },
         PrivateFolderFault::NotOwned},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault == PrivateFolderFault::NotOwned && !root)
            continue; // only root can give a folder away
        // A temporary folder of its own for each case: the folder taken in its place is kept per
        // temporary folder.
        const std::string tmp = fs::canonical(testsupport::make_temp_subdir("shared")).string();
        const std::string target = testsupport::make_temp_subdir("target");
        EnvScope env({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp}});
        const std::string usual = tmp + "/QuorvelView3D-" + uid;
        c.plant(usual, target);
        struct stat planted {};
        ASSERT_EQ(::lstat(usual.c_str(), &planted), 0);

        const ScratchFolder scratch = prepare_scratch_folder();
        EXPECT_EQ(scratch.refused, usual);
        EXPECT_EQ(scratch.refusal.fault, c.fault);
        ASSERT_TRUE(scratch.check.usable());
        const std::string own = scratch.folder;
        EXPECT_EQ(own.rfind(usual + "-", 0), 0u) << own;
        EXPECT_EQ(own.size(), usual.size() + 7) << own;
        struct stat st {};
        ASSERT_EQ(::lstat(own.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);

        QString refusal = "unchanged";
        EXPECT_EQ(scratch_file_path("zone_cfg.bin", &refusal).toStdString(), own + "/zone_cfg.bin");
        EXPECT_TRUE(refusal.isEmpty());
        EXPECT_EQ(scratch_file_path("alg_model.bin", &refusal).toStdString(), own + "/alg_model.bin")
            << "the same folder";

        // Gone meanwhile (a clean-up of the temporary folder): made again; taken over by a
        // link: another fresh one.
        ASSERT_EQ(::rmdir(own.c_str()), 0);
        EXPECT_EQ(prepare_scratch_folder().folder, own);
        EXPECT_EQ(mode_of(own), 0700u);
        ASSERT_EQ(::rmdir(own.c_str()), 0);
        ASSERT_EQ(::symlink(target.c_str(), own.c_str()), 0);
        const ScratchFolder again = prepare_scratch_folder();
        EXPECT_TRUE(again.check.usable());
        EXPECT_NE(again.folder, own);
        EXPECT_EQ(again.folder.rfind(usual + "-", 0), 0u) << again.folder;

        struct stat after {};
        ASSERT_EQ(::lstat(usual.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino) << "what stands there is left alone";
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_uid, planted.st_uid);
        EXPECT_TRUE(fs::is_empty(target)) << "nothing lands where a link points";
    }

    // The usual folder, usable: no other is made.
    const std::string tmp = fs::canonical(testsupport::make_temp_subdir("shared")).string();
    EnvScope env({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp}});
    const ScratchFolder usual = prepare_scratch_folder();
    EXPECT_EQ(usual.folder, tmp + "/QuorvelView3D-" + uid);
    EXPECT_TRUE(usual.check.usable());
    EXPECT_TRUE(usual.refused.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
}

// A run while the usual name is still taken uses the folder an earlier run made in its place,
// once it passes the same check, rather than leaving one more in the temporary folder at each
// start; a look-alike that fails the check is left alone.
TEST(UserFolders, AnEarlierRunsScratchFolderServesAgain)
{
    const std::string uid = std::to_string(::geteuid());
    const std::string tmp = fs::canonical(testsupport::make_temp_subdir("shared")).string();
    EnvScope env({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp}});
    const std::string usual = tmp + "/QuorvelView3D-" + uid;
    testsupport::write_file(usual, {1});
    const std::string open = usual + "-AAAAAA";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string earlier = usual + "-BBBBBB";
    ASSERT_EQ(::mkdir(earlier.c_str(), 0700), 0);
    const std::string longer = usual + "-CCCCCCC";
    ASSERT_EQ(::mkdir(longer.c_str(), 0700), 0);

    const ScratchFolder scratch = prepare_scratch_folder();
    EXPECT_EQ(scratch.refused, usual);
    ASSERT_TRUE(scratch.check.usable());
    EXPECT_EQ(scratch.folder, earlier);
    EXPECT_EQ(mode_of(open), 0777u) << "a look-alike open to others is neither used nor changed";
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 4) << "none made";
}

// With no home (HOME unset or relative, and no entry in the password database) and no XDG
// variable, the settings and the history have no folder: none below the working folder either.
TEST(UserFolders, NoHomeGivesNoFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can become a user the password database does not know";
    uid_t stranger = 54321;
    while (::getpwuid(stranger) != nullptr)
        ++stranger;
    for (const std::optional<std::string> &home :
         {std::optional<std::string>(), std::optional<std::string>("relative")}) {
        SCOPED_TRACE(home ? *home : std::string("unset"));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            if (::setgid(stranger) != 0 || ::setuid(stranger) != 0)
                ::_exit(2);
            if (home)
                ::setenv("HOME", home->c_str(), 1);
            else
                ::unsetenv("HOME");
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("XDG_DATA_HOME");
            const std::string seen = "home=" + home_folder() + "\nsettings=" + settings_folder() + "\ndata="
                                     + data_folder() + "\nhistory=" + history_file_path().toStdString() + "\n";
            (void)!::write(out[1], seen.data(), seen.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string seen;
        char buf[256];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0)
            seen.append(buf, size_t(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(seen, "home=\nsettings=\ndata=\nhistory=\n");
    }
    // An absolute XDG variable is a folder of its own, home or not.
    EnvScope env({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::string("/x/config")}});
    EXPECT_EQ(settings_folder(), "/x/config/QuorvelView3D");
}

namespace {

// An account and a group no one on this machine has: what another account's folder or file is
// given (root alone can give it).
constexpr uid_t kOtherAccount = 65534;
constexpr gid_t kOtherGroup = 65534;

// The access control list of a folder of mode rwx for its owner, r-x for everyone else, with one
// named entry (`tag` and `id`, permissions `perm`) and the mask `mask`.
std::vector<testsupport::AclEntry> acl_with(uint16_t tag, uint32_t id, uint16_t perm, uint16_t mask,
                                            uint16_t groupObj = 5)
{
    using namespace testsupport;
    // In the kernel's order: by tag, then id.
    std::vector<AclEntry> acl = {{kAclUserObj, 7, 0}};
    if (tag == kAclUser)
        acl.push_back({kAclUser, perm, id});
    acl.push_back({kAclGroupObj, groupObj, 0});
    if (tag == kAclGroup)
        acl.push_back({kAclGroup, perm, id});
    acl.push_back({kAclMask, mask, 0});
    acl.push_back({kAclOther, 5, 0});
    return acl;
}

} // namespace

// A folder is trusted with the user's files only when no one but the user (and root) may change
// what it holds: owned by the user or root, and writable by no one else, by its permission bits
// or through its access control list (whose mask the group bits show); a sticky folder only when
// the user or root owns it; group write only for the user's private group. Cases another account
// or a list needs are skipped where this account or file system cannot make them.
TEST(UserFolders, AFolderIsTrustedOnlyWhenNoOneElseMayChangeWhatItHolds)
{
    using namespace testsupport;
    const bool root = ::geteuid() == 0;
    // Worked out from the account files, not by the code under test.
    const bool privateGroup = group_is_private_to(::geteuid(), ::getegid());
    const struct {
        const char *name;
        std::function<bool(const std::string &)> make; // false: this account cannot make it
        PlaceFault fault;
    } cases[] = {
        {"the user's alone", [](const std::string &f) { return ::chmod(f.c_str(), 0700) == 0; }, PlaceFault::None},
        {"the user's, others may look in", [](const std::string &f) { return ::chmod(f.c_str(), 0755) == 0; },
         PlaceFault::None},
        {"everyone may write", [](const std::string &f) { return ::chmod(f.c_str(), 0777) == 0; },
         PlaceFault::WritableByOthers},
        // Others add names of their own; the user's stay the user's.
        {"sticky, everyone may write, the user's", [](const std::string &f) { return ::chmod(f.c_str(), 01777) == 0; },
         PlaceFault::None},
        // Its owner may take any name out of it.
        {"sticky, everyone may write, another account's",
         [root](const std::string &f) {
             return root && ::chmod(f.c_str(), 01777) == 0 && ::chown(f.c_str(), kOtherAccount, kOtherGroup) == 0;
         },
         PlaceFault::OwnedByAnother},
        {"another account's, no one else may write",
         [root](const std::string &f) { return root && ::chown(f.c_str(), kOtherAccount, kOtherGroup) == 0; },
         PlaceFault::OwnedByAnother},
        // What a umask of 002 makes of the user's own folder.
        {"the user's private group may write",
         [privateGroup](const std::string &f) { return privateGroup && ::chmod(f.c_str(), 0775) == 0; },
         PlaceFault::None},
        {"a group of others may write",
         [root](const std::string &f) {
             return root && ::chown(f.c_str(), ::geteuid(), kOtherGroup) == 0 && ::chmod(f.c_str(), 02775) == 0;
         },
         PlaceFault::WritableByOthers},
        // The group bits show the list's mask (rwx), as they would for the user's private group.
        {"the list lets another account write",
         [](const std::string &f) { return set_access_acl(f, acl_with(kAclUser, kOtherAccount, 7, 7)); },
         PlaceFault::AclWritableByOthers},
        {"the list lets another group write",
         [](const std::string &f) { return set_access_acl(f, acl_with(kAclGroup, kOtherGroup, 7, 7)); },
         PlaceFault::AclWritableByOthers},
        {"the list's mask takes another account's write away",
         [](const std::string &f) { return set_access_acl(f, acl_with(kAclUser, kOtherAccount, 7, 5)); },
         PlaceFault::None},
        // Group bits rwx (the mask), yet neither the owning group nor the named account writes.
        {"the list lets another account only read",
         [](const std::string &f) { return set_access_acl(f, acl_with(kAclUser, kOtherAccount, 5, 7)); },
         PlaceFault::None},
        // Root may change anything: its entry is as its ownership.
        {"the list lets root write",
         [](const std::string &f) { return set_access_acl(f, acl_with(kAclUser, 0, 7, 7)); }, PlaceFault::None},
        {"the list lets the owning group of others write",
         [root](const std::string &f) {
             return root && ::chown(f.c_str(), ::geteuid(), kOtherGroup) == 0
                    && set_access_acl(f, acl_with(kAclUser, kOtherAccount, 5, 7, 7));
         },
         PlaceFault::WritableByOthers},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testsupport::make_temp_subdir("trust");
        if (!c.make(folder)) {
            ASSERT_FALSE(root) << "root makes every case";
            std::printf("skipped \"%s\": this account or file system cannot make it\n", c.name);
            continue;
        }
        PlaceCheck check;
        EXPECT_EQ(check_trusted_folder(folder, check), c.fault == PlaceFault::None ? 0 : EACCES);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.where, c.fault == PlaceFault::None ? std::string() : folder);
    }
    const std::string file = testsupport::make_temp_subdir("trust") + "/file";
    testsupport::write_file(file, {1});
    PlaceCheck check;
    EXPECT_EQ(check_trusted_folder(file, check), ENOTDIR);
    EXPECT_EQ(check_trusted_folder(file + "-missing", check), ENOENT);
}

// The way to a file is trusted only when every folder a name is looked up in is: those from the
// root down to the file, and those of the links on the way, wherever they lead. A link is
// followed as the kernel follows it (a relative one from its own folder, ".." from the folder it
// led to) and only when the user or root made it.
TEST(UserFolders, AWayIsTrustedOnlyThroughFoldersNoOneElseMayChange)
{
    const bool root = ::geteuid() == 0;
    const std::string base = testsupport::make_temp_subdir("way");
    ASSERT_EQ(::mkdir((base + "/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/a/b").c_str(), 0700), 0);
    testsupport::write_file(base + "/a/b/file", {1});
    fs::create_symlink("a/b", base + "/tob");
    fs::create_symlink(base + "/a/b/file", base + "/a/tofile");
    // A folder others may write, holding a link into the user's good folders: the folders it
    // leads through are fine, but anyone could have put the link there.
    ASSERT_EQ(::mkdir((base + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((base + "/shared").c_str(), 0777), 0);
    fs::create_symlink("../a/b", base + "/shared/tob");
    fs::create_symlink(base + "/shared/tob/file", base + "/a/viashared");
    fs::create_symlink("loop2", base + "/a/loop1");
    fs::create_symlink("loop1", base + "/a/loop2");
    const struct {
        const char *name;
        std::string path;
        int error;
        std::string real;
        bool linked;
        PlaceFault fault;
        std::string where;
    } cases[] = {
        {"no link", base + "/a/b/file", 0, base + "/a/b/file", false, PlaceFault::None, ""},
        {"doubled and trailing separators, \".\"", base + "//a/./b/file", 0, base + "/a/b/file", false,
         PlaceFault::None, ""},
        {"a relative link to a folder", base + "/tob/file", 0, base + "/a/b/file", true, PlaceFault::None, ""},
        {"a link to the file", base + "/a/tofile", 0, base + "/a/b/file", true, PlaceFault::None, ""},
        // ".." after a link is the parent of where the link led, as the kernel takes it.
        {"\"..\" after a link", base + "/tob/../b/file", 0, base + "/a/b/file", true, PlaceFault::None, ""},
        {"a name not there yet", base + "/tob/new", 0, base + "/a/b/new", true, PlaceFault::None, ""},
        // Refused before the link in it is looked at.
        {"a link in a folder everyone may write", base + "/shared/tob/file", EACCES, "", false,
         PlaceFault::WritableByOthers, base + "/shared"},
        {"a link that leads through such a folder", base + "/a/viashared", EACCES, "", true,
         PlaceFault::WritableByOthers, base + "/shared"},
        {"a folder missing on the way", base + "/a/none/file", ENOENT, "", false, PlaceFault::None, ""},
        {"a file on the way", base + "/a/b/file/more", ENOTDIR, "", false, PlaceFault::None, ""},
        {"a loop of links", base + "/a/loop1", ELOOP, "", true, PlaceFault::None, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string real;
        PlaceCheck check;
        bool linked = false;
        EXPECT_EQ(follow_trusted_path(c.path, real, check, &linked), c.error);
        if (c.error == 0) {
            EXPECT_EQ(real, c.real);
        }
        if (c.error == 0 || c.fault != PlaceFault::None) {
            EXPECT_EQ(linked, c.linked);
        }
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.where, c.where);
    }

    // What root alone can give another account: a link of its making in the user's folder, and a
    // group-writable team folder above the user's own (a shared /srv/team at 2775): a member may
    // put another folder, or a link to the user's ~/.ssh, in place of the user's.
    if (!root) {
        std::printf("skipped the other account's link and the team folder: only root can make them\n");
        return;
    }
    fs::create_symlink(base + "/a/b/file", base + "/a/planted");
    ASSERT_EQ(::lchown((base + "/a/planted").c_str(), kOtherAccount, kOtherGroup), 0);
    ASSERT_EQ(::mkdir((base + "/team").c_str(), 0775), 0);
    ASSERT_EQ(::chown((base + "/team").c_str(), 0, kOtherGroup), 0);
    ASSERT_EQ(::chmod((base + "/team").c_str(), 02775), 0);
    ASSERT_EQ(::mkdir((base + "/team/dots").c_str(), 0700), 0);
    testsupport::write_file(base + "/team/dots/qv.ini", {1});
    for (const auto &[path, fault, where] :
         {std::make_tuple(base + "/a/planted", PlaceFault::LinkOfAnother, base + "/a/planted"),
          std::make_tuple(base + "/team/dots/qv.ini", PlaceFault::WritableByOthers, base + "/team")}) {
        SCOPED_TRACE(path);
        std::string real;
        PlaceCheck check;
        EXPECT_EQ(follow_trusted_path(path, real, check), EACCES);
        EXPECT_EQ(check.fault, fault);
        EXPECT_EQ(check.where, where);
    }
}

// A chain of links is followed as far as the kernel's open() follows one, and no further: the
// same length passes here and there, the next one is ELOOP in both, whether the links lead from
// one to the next by name, lead through folders, or stand as the settings file itself.
TEST(UserFolders, AChainOfLinksIsFollowedAsFarAsTheKernelFollowsIt)
{
    const std::string base = testsupport::make_temp_subdir("chain");
    testsupport::write_file(base + "/target", {'[', ']', '\n'});
    ASSERT_EQ(::mkdir((base + "/dir").c_str(), 0700), 0);
    testsupport::write_file(base + "/dir/target", {'[', ']', '\n'});
    bool kernelFollowed = false, kernelRefused = false;
    for (const int length : {1, 2, 39, 40, 41, 42, 60}) {
        for (const bool throughFolders : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (throughFolders ? " links to folders" : " links to the file"));
            const std::string folder = base + "/c" + std::to_string(length) + (throughFolders ? "d" : "f");
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            // l0 -> l1 -> ... -> l<length-1> -> the target (its folder, with the file's name after).
            for (int i = 0; i < length; ++i) {
                const std::string to = i + 1 < length
                                           ? "l" + std::to_string(i + 1)
                                           : (throughFolders ? std::string("../dir") : std::string("../target"));
                ASSERT_EQ(::symlink(to.c_str(), (folder + "/l" + std::to_string(i)).c_str()), 0);
            }
            const std::string path = folder + "/l0" + (throughFolders ? "/target" : "");
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const int kernel = fd >= 0 ? 0 : errno;
            if (fd >= 0)
                ::close(fd);
            ASSERT_TRUE(kernel == 0 || kernel == ELOOP) << std::strerror(kernel);
            (kernel == 0 ? kernelFollowed : kernelRefused) = true;

            std::string real;
            PlaceCheck check;
            EXPECT_EQ(follow_trusted_path(path, real, check), kernel);
            if (kernel == 0) {
                EXPECT_EQ(real, base + (throughFolders ? "/dir/target" : "/target"));
            }
            // The settings file at the chain's start: read as far as the kernel reads it.
            if (!throughFolders) {
                IniSettings store;
                EXPECT_EQ(store.load(folder, "/l0", "main_ini"), kernel == 0);
            }
        }
    }
    EXPECT_TRUE(kernelFollowed && kernelRefused) << "the lengths span what the kernel follows";
}

namespace {

// What check_trusted_folder says of `folder` to the account `uid`, as "<errno>|<fault>|<where>".
std::string trust_as(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::string &folder)
{
    return testsupport::run_as(uid, gid, groups, [&folder] {
        PlaceCheck check;
        const int error = check_trusted_folder(folder, check);
        return std::to_string(error) + "|" + std::to_string(int(check.fault)) + "|" + check.where;
    });
}

} // namespace

// Real accounts of this machine, each with the group of its name (useradd's private group): a
// folder of the user's that the group may write (what a umask of 002 makes of a home, 0775) is
// the user's own while the group is the user's alone, and refused once another account is a
// member of it or has it as its primary group. Whether the group is private is worked out here
// from the account files, and the folder judged as the user, in a process of the user's.
TEST(UserFolders, AGroupWritableHomeIsTrustedWhileTheGroupIsTheUsersAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make accounts";
    testsupport::SystemAccounts accounts;
    std::string user, second, third;
    uid_t userId = 0, secondId = 0, thirdId = 0;
    gid_t group = 0, secondGroup = 0, thirdGroup = 0;
    ASSERT_TRUE(accounts.add(user, userId, group)) << accounts.why;
    ASSERT_TRUE(accounts.add(second, secondId, secondGroup)) << accounts.why;
    // The folders lie where the user can reach them: this test's temporary folder is root's alone.
    std::string base = "/tmp/qv-groups.XXXXXX";
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    struct Remove {
        std::string folder;
        ~Remove() { fs::remove_all(folder); }
    } remove{base};
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    const std::string home = base + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0775), 0);
    ASSERT_EQ(::chown(home.c_str(), userId, group), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0775), 0);

    ASSERT_TRUE(testsupport::group_is_private_to(userId, group)) << "useradd made a private group";
    EXPECT_EQ(trust_as(userId, group, {group}, home), "0|0|");
    EXPECT_EQ(testsupport::run_as(userId, group, {group}, [group] { return is_private_group(group) ? "1" : "0"; }),
              "1");
    // Neither the second account nor root has a hold on it: root's verdict on its own folders
    // is not asked here.
    EXPECT_EQ(trust_as(secondId, secondGroup, {secondGroup}, home),
              "13|" + std::to_string(int(PlaceFault::OwnedByAnother)) + "|" + home);

    const std::string refused = "13|" + std::to_string(int(PlaceFault::WritableByOthers)) + "|" + home;
    // A second member of the group.
    ASSERT_TRUE(accounts.join(second, user)) << accounts.why;
    ASSERT_FALSE(testsupport::group_is_private_to(userId, group));
    EXPECT_EQ(trust_as(userId, group, {group}, home), refused);
    // The user's group alone again, but another account's primary group as well.
    ASSERT_TRUE(accounts.leave(second, user)) << accounts.why;
    ASSERT_TRUE(testsupport::group_is_private_to(userId, group));
    EXPECT_EQ(trust_as(userId, group, {group}, home), "0|0|");
    ASSERT_TRUE(accounts.add(third, thirdId, thirdGroup, {}, user)) << accounts.why;
    ASSERT_EQ(thirdGroup, group);
    ASSERT_FALSE(testsupport::group_is_private_to(userId, group));
    EXPECT_EQ(trust_as(userId, group, {group}, home), refused);
}

// What the user reads of a place that is not trusted: which folder, link or file, the account or
// group that may write there (or whose it is), and the command that makes the place private.
TEST(UserFolders, ARefusedPlaceIsSaidWithWhoMayWriteAndTheCommandThatMendsIt)
{
    const std::string base = testsupport::make_temp_subdir("said");
    const std::string mine = base + "/mine", file = base + "/mine/qv.ini", spaced = base + "/my dots";
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(spaced.c_str(), 0700), 0);
    testsupport::write_file(file, {'x'});
    const bool root = ::geteuid() == 0;
    passwd *me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const std::string myName = me->pw_name;
    passwd *nobody = ::getpwuid(kOtherAccount);
    const std::string otherName = nobody != nullptr ? nobody->pw_name : std::to_string(kOtherAccount);
    group *nogroup = ::getgrgid(kOtherGroup);
    const std::string groupName = nogroup != nullptr ? nogroup->gr_name : std::to_string(kOtherGroup);
    auto place = [](PlaceFault fault, const std::string &where, PlaceWriter writer, unsigned id, bool isFile) {
        PlaceCheck c;
        c.fault = fault;
        c.where = where;
        c.writer = writer;
        c.id = id;
        c.file = isFile;
        return c;
    };
    const struct {
        const char *name;
        PlaceCheck check;
        std::string why, mend;
    } cases[] = {
        {"a file everyone may write", place(PlaceFault::WritableByOthers, file, PlaceWriter::Everyone, 0, true),
         "every account may write to " + file, "run chmod 600 " + file},
        {"a file a group may write", place(PlaceFault::WritableByOthers, file, PlaceWriter::Group, kOtherGroup, true),
         "the members of the group " + groupName + " may write to " + file, "run chmod 600 " + file},
        {"a file's list names an account",
         place(PlaceFault::AclWritableByOthers, file, PlaceWriter::Account, kOtherAccount, true),
         "the access control list of " + file + " lets the account " + otherName + " write to it",
         "run chmod 600 " + file},
        {"a folder a group may write",
         place(PlaceFault::WritableByOthers, mine, PlaceWriter::Group, kOtherGroup, false),
         "the members of the group " + groupName + " may write to " + mine, "run chmod g-w " + mine},
        {"a folder everyone may write, its name spaced",
         place(PlaceFault::WritableByOthers, spaced, PlaceWriter::Everyone, 0, false),
         "every account may write to " + spaced, "run chmod go-w '" + spaced + "'"},
        {"a folder's list names an account",
         place(PlaceFault::AclWritableByOthers, mine, PlaceWriter::Account, kOtherAccount, false),
         "the access control list of " + mine + " lets the account " + otherName + " write to it",
         "run setfacl -x u:" + otherName + " " + mine},
        {"a folder's list names a group",
         place(PlaceFault::AclWritableByOthers, mine, PlaceWriter::Group, kOtherGroup, false),
         "the access control list of " + mine + " lets the group " + groupName + " write to it",
         "run setfacl -x g:" + groupName + " " + mine},
        {"a folder of root's everyone may write",
         place(PlaceFault::WritableByOthers, "/", PlaceWriter::Everyone, 0, false), "every account may write to /",
         root ? "run chmod go-w /" : "run sudo chmod go-w /"},
        {"another account's link", place(PlaceFault::LinkOfAnother, file, PlaceWriter::Account, kOtherAccount, false),
         "the link " + file + " was made by the account " + otherName, "run rm " + file},
        {"another account's file", place(PlaceFault::OwnedByAnother, file, PlaceWriter::Account, kOtherAccount, true),
         file + " belongs to the account " + otherName, "run sudo chown " + myName + " " + file},
        // Root started with another account's home (sudo -E) finds that account's folders.
        {"another account's folder",
         place(PlaceFault::OwnedByAnother, mine, PlaceWriter::Account, kOtherAccount, false),
         root ? mine + " belongs to the account " + otherName + ", and the program runs as root"
              : mine + " belongs to the account " + otherName,
         root ? "start the program as " + otherName + ", or as root with root's own home (sudo -H, not sudo -E)"
              : "run sudo chown " + myName + " " + mine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_distrust_text(c.check).toStdString(), c.why);
        EXPECT_EQ(place_remedy_text(c.check).toStdString(), c.mend);
    }
}
