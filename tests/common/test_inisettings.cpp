#include "inisettings.h"
#include "testsupport.h"
#include "userfolders.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Settings, WriteReloadAndCaseInsensitiveKeys)
{
    const std::string dir = testsupport::make_temp_subdir("ini");
    const std::string file = "/QuorvelView3D.ini";
    std::ofstream(dir + file).close();

    IniSettings store;
    ASSERT_TRUE(store.load(dir, file, "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), "Auto");
    EXPECT_TRUE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
    EXPECT_TRUE(store.set_value("Standard", "Color", "12|34|56", "main_ini"));
    EXPECT_TRUE(store.set_value("Standard", "Logpath", "/home/用户/logs", "main_ini"));
    EXPECT_EQ(store.get_value("STANDARD", "language", "Auto", "main_ini"), "Chinese");

    // the whole file, with its UTF-8 signature and " = "
    const auto bytes = testsupport::read_file(dir + "//QuorvelView3D.ini");
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_EQ(bytes[2], 0xBF);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[Standard]"), std::string::npos);
    EXPECT_NE(text.find("Language = Chinese"), std::string::npos);

    IniSettings fresh;
    ASSERT_TRUE(fresh.load(dir, file, "main_ini"));
    EXPECT_EQ(fresh.get_value("standard", "LANGUAGE", "Auto", "main_ini"), "Chinese");
    EXPECT_EQ(fresh.get_value("Standard", "Color", "0|0|0", "main_ini"), "12|34|56");
    EXPECT_EQ(fresh.get_value("Standard", "Logpath", "", "main_ini"), "/home/用户/logs");
    EXPECT_EQ(fresh.get_value("Standard", "missing", "dflt", "main_ini"), "dflt");
    EXPECT_EQ(fresh.get_value("Nowhere", "Language", "dflt", "main_ini"), "dflt");
    EXPECT_EQ(fresh.get_value("Standard", "Language", "dflt", "other_doc"), "dflt");
}

TEST(Settings, SecondLoadOfTheSameDocumentIsRefused)
{
    const std::string a = testsupport::make_temp_subdir("ini_a");
    const std::string b = testsupport::make_temp_subdir("ini_b");
    std::ofstream(a + "/s.ini") << "[Standard]\nshowtime = 10\n";
    std::ofstream(b + "/s.ini") << "[Standard]\nshowtime = 99\n";

    IniSettings store;
    ASSERT_TRUE(store.load(a, "s.ini", "main_ini"));
    EXPECT_FALSE(store.load(b, "s.ini", "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "showtime", "", "main_ini"), "10");
    // writes still go to the first document's file
    store.set_value("Standard", "showtime", "5", "main_ini");
    const auto bytes = testsupport::read_file(a + "/s.ini");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("showtime = 5"), std::string::npos);
}

// Unloaded, a document reads its defaults and takes no writes, its file stays as it was, and it
// can be loaded again (from that file or another).
TEST(Settings, AnUnloadedDocumentIsForgottenAndLoadsAgain)
{
    const std::string a = testsupport::make_temp_subdir("ini_a");
    const std::string b = testsupport::make_temp_subdir("ini_b");
    std::ofstream(a + "/s.ini") << "[Standard]\nshowtime = 10\n";
    std::ofstream(b + "/s.ini").close();

    IniSettings store;
    ASSERT_TRUE(store.load(a, "s.ini", "main_ini"));
    store.unload("main_ini");
    store.unload("main_ini"); // twice, or never loaded: nothing happens
    store.unload("other");
    EXPECT_EQ(store.get_value("Standard", "showtime", "<absent>", "main_ini"), "<absent>");
    EXPECT_FALSE(store.set_value("Standard", "showtime", "5", "main_ini"));
    const auto kept = testsupport::read_file(a + "/s.ini");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "[Standard]\nshowtime = 10\n");

    ASSERT_TRUE(store.load(b, "s.ini", "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "showtime", "<absent>", "main_ini"), "<absent>");
    ASSERT_TRUE(store.set_value("Standard", "showtime", "7", "main_ini"));
    store.unload("main_ini");
    ASSERT_TRUE(store.load(b, "s.ini", "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "showtime", "", "main_ini"), "7");
}

TEST(Settings, MissingFileGivesDefaultsAndDropsWrites)
{
    const std::string dir = testsupport::make_temp_subdir("ini_missing");
    IniSettings store;
    EXPECT_FALSE(store.load(dir, "/absent.ini", "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "PointSize", "1", "main_ini"), "1");
    EXPECT_FALSE(store.set_value("Standard", "PointSize", "3", "main_ini"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/absent.ini"));
}

// A settings file that cannot be written: the value set holds for this run, the failure is
// reported once per write with the file and the reason, and what stands on disk is left as it
// was (a read-only file is read, not replaced). Read-only counts for root too, who alone could
// write there: the store keeps to what the file's owner sees.
TEST(Settings, UnwritableFileKeepsTheValueForThisRunAndSaysSo)
{
    struct Case {
        const char *name;
        bool loads; // the file is read at load
        int error;  // what the failure says
    } cases[] = {
        {"read-only file", true, EACCES},
        {"read-only folder", true, EACCES},
        {"a folder in its place", false, EISDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::make_temp_subdir("ini_locked");
        const std::string path = dir + "/QuorvelView3D.ini";
        const std::string before = "[Standard]\nLanguage = Chinese\n";
        if (c.loads)
            std::ofstream(path) << before;
        else
            std::filesystem::create_directory(path);
        if (std::string(c.name) == "read-only file") {
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        }
        if (std::string(c.name) == "read-only folder") {
            ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        }
        struct stat was {};
        ASSERT_EQ(::stat(path.c_str(), &was), 0);

        IniSettings store;
        std::vector<std::pair<std::string, int>> failures;
        store.set_failure_handler([&](const std::string &p, int e) { failures.emplace_back(p, e); });
        EXPECT_EQ(store.load(dir, "/QuorvelView3D.ini", "main_ini"), c.loads);
        EXPECT_EQ(store.path("main_ini"), dir + "//QuorvelView3D.ini");
        EXPECT_EQ(store.save_error("main_ini"), c.error);
        EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), c.loads ? "Chinese" : "Auto");

        EXPECT_FALSE(store.set_value("Standard", "Logpath", "/data/logs", "main_ini"));
        EXPECT_FALSE(store.set_value("Standard", "Color", "1|2|3", "main_ini"));
        EXPECT_EQ(store.get_value("Standard", "Logpath", "", "main_ini"), "/data/logs") << "held for this run";
        EXPECT_EQ(store.get_value("Standard", "Color", "0|0|0", "main_ini"), "1|2|3");
        const std::pair<std::string, int> failure{dir + "//QuorvelView3D.ini", c.error};
        EXPECT_EQ(failures, (std::vector<std::pair<std::string, int>>{failure, failure}));

        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "not replaced";
        EXPECT_EQ(now.st_mode, was.st_mode);
        if (c.loads) {
            const auto bytes = testsupport::read_file(path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), before);
        }
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
            << "no fresh file left beside it";
    }
}

namespace {

std::string text_of(const std::string &path)
{
    const auto bytes = testsupport::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Two windows of one account, each with its own memory of the file: a write changes only its
// own key, whatever the other wrote since, and a read sees what the other wrote. A value a
// window could not save holds in it over what it reads again, and goes with its next save.
TEST(Settings, TwoWindowsKeepEachOthersChanges)
{
    const std::string dir = testsupport::make_temp_subdir("ini_two");
    const std::string path = dir + "/QuorvelView3D.ini";
    std::ofstream(path) << "; the user's own note\n[Standard]\nPointSize = 3\n";
    IniSettings a, b;
    ASSERT_TRUE(a.load(dir, "/QuorvelView3D.ini", "main_ini"));
    ASSERT_TRUE(b.load(dir, "/QuorvelView3D.ini", "main_ini"));

    ASSERT_TRUE(a.set_value("Standard", "Language", "Chinese", "main_ini"));
    ASSERT_TRUE(b.set_value("Standard", "Logpath", "/data/logs", "main_ini"));
    IniSettings later;
    ASSERT_TRUE(later.load(dir, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(later.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese") << text_of(path);
    EXPECT_EQ(later.get_value("Standard", "Logpath", "", "main_ini"), "/data/logs") << text_of(path);
    EXPECT_EQ(later.get_value("Standard", "PointSize", "1", "main_ini"), "3") << text_of(path);
    EXPECT_NE(text_of(path).find("; the user's own note"), std::string::npos) << "the file's own text stays";
    EXPECT_EQ(a.get_value("Standard", "Logpath", "", "main_ini"), "/data/logs") << "read again";
    EXPECT_EQ(b.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese");

    // Written by anyone else (an editor, an earlier window): read again as well.
    std::string edited = text_of(path);
    edited.replace(edited.find("PointSize = 3"), 13, "PointSize = 5");
    testsupport::write_file(path + ".new", {edited.begin(), edited.end()});
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(a.get_value("Standard", "PointSize", "1", "main_ini"), "5");

    // A's change that its folder refuses holds in A, over what B writes meanwhile.
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    EXPECT_FALSE(a.set_value("Standard", "Color", "1|2|3", "main_ini"));
    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    ASSERT_TRUE(b.set_value("Standard", "Color", "9|9|9", "main_ini"));
    ASSERT_TRUE(b.set_value("Standard", "showtime", "7", "main_ini"));
    EXPECT_EQ(a.get_value("Standard", "Color", "", "main_ini"), "1|2|3") << "held for this run";
    EXPECT_EQ(a.get_value("Standard", "showtime", "", "main_ini"), "7");
    ASSERT_TRUE(a.set_value("Standard", "UpgradePath", "/fw", "main_ini"));
    IniSettings after;
    ASSERT_TRUE(after.load(dir, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(after.get_value("Standard", "Color", "", "main_ini"), "1|2|3") << "saved with A's next write";
    EXPECT_EQ(after.get_value("Standard", "showtime", "", "main_ini"), "7");
    EXPECT_EQ(after.get_value("Standard", "UpgradePath", "", "main_ini"), "/fw");
    EXPECT_EQ(after.get_value("Standard", "Language", "", "main_ini"), "Chinese");
    EXPECT_EQ(b.get_value("Standard", "Color", "", "main_ini"), "1|2|3");

    // Removed meanwhile: the next write keeps what the writer knows of it.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_TRUE(b.set_value("Standard", "PointSize", "2", "main_ini"));
    IniSettings fresh;
    ASSERT_TRUE(fresh.load(dir, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(fresh.get_value("Standard", "PointSize", "", "main_ini"), "2");
    EXPECT_EQ(fresh.get_value("Standard", "Language", "", "main_ini"), "Chinese");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
        << "nothing but the settings file in its folder";
}

namespace {

size_t entries_in(const std::string &dir)
{
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

} // namespace

// Three processes writing keys of their own into one settings file at the same time, one write a
// key: every key of all three is in the file afterwards, and so is what stood there before. Kept
// as a link (a dotfile manager's), two of them write through the link and one to the file itself
// (a window whose configuration folder is the dotfile folder): all three take the one lock on
// the file, and the link stays.
TEST(Settings, WindowsWritingAtOnceLoseNoKey)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "one file");
        const std::string dir = testsupport::make_temp_subdir("ini_race");
        const std::string dots = testsupport::make_temp_subdir("ini_race_dots");
        const std::string file = linked ? dots + "/qv.ini" : dir + "/QuorvelView3D.ini";
        std::ofstream(file) << "[Standard]\nLanguage = Chinese\n";
        if (linked)
            std::filesystem::create_symlink(file, dir + "/QuorvelView3D.ini");
        constexpr int kKeys = 150;
        const std::pair<const char *, std::pair<std::string, const char *>> writers[] = {
            {"a", {dir, "/QuorvelView3D.ini"}},
            {"b", {dir, "/QuorvelView3D.ini"}},
            {"c", linked ? std::make_pair(dots, "/qv.ini") : std::make_pair(dir, "/QuorvelView3D.ini")},
        };
        std::vector<std::unique_ptr<QProcess>> running;
        for (const auto &w : writers) {
            auto p = std::make_unique<QProcess>();
            p->start(QV_SETTINGS_WRITER,
                     {QString::fromStdString(w.second.first), w.second.second, w.first, QString::number(kKeys)});
            running.push_back(std::move(p));
        }
        for (auto &p : running) {
            ASSERT_TRUE(p->waitForFinished(300000)) << "a writer did not end";
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        IniSettings store;
        ASSERT_TRUE(store.load(dir, "/QuorvelView3D.ini", "main_ini"));
        EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese");
        int missing = 0;
        for (const auto &w : writers)
            for (int i = 0; i < kKeys; ++i)
                missing += store.get_value("Standard", w.first + std::to_string(i), "", "main_ini") == std::to_string(i)
                               ? 0
                               : 1;
        EXPECT_EQ(missing, 0) << text_of(file);
        EXPECT_EQ(entries_in(dir), 1u) << "no fresh file left beside it";
        if (linked) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir + "/QuorvelView3D.ini")) << "the link stays";
            EXPECT_EQ(entries_in(dots), 1u) << "no fresh file left beside the file it leads to";
        }
    }
}

// A window that holds the settings lock and never lets it go (stopped in a debugger, its file
// system hung) costs another window's save a bounded wait, not its window: the save fails, the
// value holds for this run, and it goes with the first save once the lock is free.
TEST(Settings, ALockHeldForeverFailsTheSaveInsteadOfFreezingTheWindow)
{
    const std::string dir = testsupport::make_temp_subdir("ini_held");
    const std::string path = dir + "/QuorvelView3D.ini";
    std::ofstream(path) << "[Standard]\nLanguage = Chinese\n";
    IniSettings store;
    std::vector<int> failures;
    store.set_failure_handler([&](const std::string &, int e) { failures.push_back(e); });
    ASSERT_TRUE(store.load(dir, "/QuorvelView3D.ini", "main_ini"));

    // Another open file description: its lock stands against this process's own as against
    // another window's.
    const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(store.set_value("Standard", "Logpath", "/data/logs", "main_ini"));
    EXPECT_EQ(failures, std::vector<int>{EAGAIN});
    EXPECT_EQ(store.get_value("Standard", "Logpath", "", "main_ini"), "/data/logs") << "held for this run";
    EXPECT_EQ(text_of(path), "[Standard]\nLanguage = Chinese\n") << "untouched while locked";
    ::close(holder);

    ASSERT_TRUE(store.set_value("Standard", "PointSize", "2", "main_ini"));
    IniSettings later;
    ASSERT_TRUE(later.load(dir, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(later.get_value("Standard", "Logpath", "", "main_ini"), "/data/logs") << text_of(path);
    EXPECT_EQ(later.get_value("Standard", "PointSize", "", "main_ini"), "2");
    EXPECT_EQ(later.get_value("Standard", "Language", "", "main_ini"), "Chinese");
}

namespace {

// A settings folder with the settings file kept as a link into a dotfile folder, as a dotfile
// manager keeps it: `config` holds the link "QuorvelView3D.ini", `dots` the file "qv.ini".
struct LinkedSettings {
    std::string config = testsupport::make_temp_subdir("ini_config");
    std::string dots = testsupport::make_temp_subdir("ini_dots");
    std::string link = config + "/QuorvelView3D.ini";
    std::string file = dots + "/qv.ini";
    std::string before = "; kept by a dotfile manager\n[Standard]\nPointSize = 3\n";
    // A folder of others' the case puts above the file, when it does.
    std::string shared;

    LinkedSettings() { std::ofstream(file) << before; }
    ~LinkedSettings()
    {
        ::chmod(config.c_str(), 0700);
        ::chmod(dots.c_str(), 0700);
    }
    // Every link of the chain from `link` on, with what it says.
    std::vector<std::pair<std::string, std::string>> chain() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        std::filesystem::path p = link;
        for (int i = 0; i < 50 && std::filesystem::is_symlink(p); ++i) {
            const std::filesystem::path to = std::filesystem::read_symlink(p);
            out.emplace_back(p.string(), to.string());
            p = to.is_absolute() ? to : p.parent_path() / to;
        }
        return out;
    }
};

// An account and a group no one on this machine has: what another account's file or folder is
// given (root alone can give it).
constexpr uid_t kOtherAccount = 65534;
constexpr gid_t kOtherGroup = 65534;

unsigned mode_of(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The access control list of a folder of mode rwx for its owner and r-x for everyone else, with
// one more entry: another account's, with the permissions `perm`, under the mask `mask`.
std::vector<testsupport::AclEntry> acl_with_other_account(uint16_t perm, uint16_t mask)
{
    using namespace testsupport;
    return {{kAclUserObj, 7, 0},
            {kAclUser, perm, kOtherAccount},
            {kAclGroupObj, 5, 0},
            {kAclMask, mask, 0},
            {kAclOther, 5, 0}};
}

} // namespace

// Kept as a link, the settings file is read and saved where the link leads: the fresh file
// is made beside the file itself and renamed over it, so every link stays as it was and leads
// to what was saved, whatever folder the link stands in. The early check agrees, a later edit of
// the file is read through the link, and nothing is left beside either. The file saved keeps its
// owner's permissions, less the group's write. Run as root, every case is made: none is skipped.
TEST(Settings, ALinkedFileIsReadAndSavedWhereTheLinkLeads)
{
    const bool root = ::geteuid() == 0;
    // Worked out from the account files, not by the code under test.
    const bool privateGroup = testsupport::group_is_private_to(::geteuid(), ::getegid());
    const struct {
        const char *name;
        std::function<bool(LinkedSettings &)> make; // false: not possible for this account or file system
    } cases[] = {
        {"an absolute link",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return true;
         }},
        {"a relative link",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink("../" + std::filesystem::path(s.dots).filename().string() + "/qv.ini",
                                             s.link);
             return true;
         }},
        // The second link's own text is taken from the folder it stands in, not the first one's.
        {"a chain of two links",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink("qv.ini", s.dots + "/current.ini");
             std::filesystem::create_symlink(s.dots + "/current.ini", s.link);
             return true;
         }},
        {"a link in a folder that takes no new file",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.config.c_str(), 0500) == 0;
         }},
        // Others may write the folder, but not take the user's file out of it.
        {"a link into a sticky folder everyone may write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.dots.c_str(), 01777) == 0;
         }},
        // What a umask of 002 makes: writable by the group of the user's name that holds no one
        // else (Debian's private group), which is the user's own.
        {"a link into a folder and to a file the user's private group may write",
         [privateGroup](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return privateGroup && ::chmod(s.dots.c_str(), 0775) == 0 && ::chmod(s.file.c_str(), 0664) == 0;
         }},
        // Root may change anything: an entry of root's counts as a folder or file of root's does.
        {"a link into a folder, and to a file, whose access lists let root write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             using namespace testsupport;
             return set_access_acl(s.dots, {{kAclUserObj, 7, 0},
                                            {kAclUser, 7, 0},
                                            {kAclGroupObj, 5, 0},
                                            {kAclMask, 7, 0},
                                            {kAclOther, 5, 0}})
                    && set_access_acl(s.file, {{kAclUserObj, 6, 0},
                                               {kAclUser, 6, 0},
                                               {kAclGroupObj, 4, 0},
                                               {kAclMask, 6, 0},
                                               {kAclOther, 4, 0}});
         }},
        // A second name of the file, in a folder of the user's: the file is still the user's alone.
        {"a link to a file with a second name",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             std::filesystem::create_hard_link(s.file, s.dots + "/second.ini");
             return true;
         }},
        // The group bits show the list's mask; the entry of another account only reads.
        {"a link into a folder whose access list lets another account read",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.dots.c_str(), 0755) == 0
                    && testsupport::set_access_acl(s.dots, acl_with_other_account(5, 7));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedSettings s;
        if (!c.make(s)) {
            ASSERT_FALSE(root) << "root makes every case";
            std::printf("skipped \"%s\": this account or file system cannot make it\n", c.name);
            continue;
        }
        const auto links = s.chain();
        ASSERT_FALSE(links.empty());
        const size_t dotsEntries = entries_in(s.dots);
        const unsigned mode = mode_of(s.file);

        IniSettings store;
        std::vector<int> failures;
        store.set_failure_handler([&](const std::string &, int e) { failures.push_back(e); });
        ASSERT_TRUE(store.load(s.config, "/QuorvelView3D.ini", "main_ini"));
        EXPECT_EQ(store.get_value("Standard", "PointSize", "1", "main_ini"), "3") << "read through the link";
        EXPECT_EQ(store.save_error("main_ini"), 0);
        EXPECT_TRUE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
        EXPECT_TRUE(failures.empty());
        EXPECT_TRUE(store.distrust("main_ini").trusted());

        EXPECT_EQ(s.chain(), links) << "every link stays as it was";
        const std::string saved = text_of(s.file);
        EXPECT_NE(saved.find("Language = Chinese"), std::string::npos) << saved;
        EXPECT_NE(saved.find("PointSize = 3"), std::string::npos) << saved;
        EXPECT_NE(saved.find("; kept by a dotfile manager"), std::string::npos) << saved;
        EXPECT_EQ(mode_of(s.file), mode & 0755) << "the owner's permissions, not the group's write";
        EXPECT_EQ(entries_in(s.config), 1u) << "nothing beside the link";
        EXPECT_EQ(entries_in(s.dots), dotsEntries) << "nothing left beside the file";
        IniSettings later;
        ASSERT_TRUE(later.load(s.config, "/QuorvelView3D.ini", "main_ini"));
        EXPECT_EQ(later.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese");

        // Edited where it lies (the dotfile manager's checkout): read again through the link.
        std::string edited = text_of(s.file);
        edited.replace(edited.find("PointSize = 3"), 13, "PointSize = 5");
        testsupport::write_file(s.dots + "/edit.tmp", {edited.begin(), edited.end()});
        ASSERT_EQ(std::rename((s.dots + "/edit.tmp").c_str(), s.file.c_str()), 0);
        EXPECT_EQ(store.get_value("Standard", "PointSize", "1", "main_ini"), "5");
    }
}

// Links that lead where a save may not go. The early check says what the save then says, the
// failure names the settings file as the user knows it, the value holds for this run, and the
// links and the file they lead to stay exactly as they were. A place that is the user's alone
// but read-only, or leads to no file, is read as far as there is something to read; a place that
// someone else controls (another account's link, file or folder, a folder others may write, by
// its permission bits or its access list, also above the folder the file lies in) is neither
// read nor written, and the store says why.
TEST(Settings, LinksWhereASaveMayNotGo)
{
    const bool root = ::geteuid() == 0;
    const struct {
        const char *name;
        std::function<bool(LinkedSettings &)> make; // false: not possible for this account or file system
        bool reads;
        int error;
        PlaceFault fault = PlaceFault::None;
        std::string LinkedSettings::*where = nullptr; // what the fault is found at
    } cases[] = {
        {"a link that leads nowhere",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.dots + "/gone.ini", s.link);
             return true;
         },
         false, ENOENT},
        {"a link into a folder that takes no new file",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.dots.c_str(), 0500) == 0;
         },
         true, EACCES},
        {"a link to a read-only file",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.file.c_str(), 0444) == 0;
         },
         true, EACCES},
        {"a link to another account's file",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::chown(s.file.c_str(), kOtherAccount, kOtherGroup) == 0;
         },
         false, EACCES, PlaceFault::OwnedByAnother, &LinkedSettings::file},
        // Whose the file is, is asked of the file opened: its name was free when the user's link
        // was made, and another account put its own there.
        {"a link into a sticky folder, to another account's file",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::chmod(s.dots.c_str(), 01777) == 0
                    && ::chown(s.file.c_str(), kOtherAccount, kOtherGroup) == 0;
         },
         false, EACCES, PlaceFault::OwnedByAnother, &LinkedSettings::file},
        // A file another account may write holds whatever they put there: refused as OpenSSH
        // refuses it (StrictModes), by its permission bits or its access list, whatever its name.
        {"a link to a file everyone may write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.file.c_str(), 0666) == 0;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::file},
        {"a link to a file a group of others may write",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::chown(s.file.c_str(), ::geteuid(), kOtherGroup) == 0
                    && ::chmod(s.file.c_str(), 0664) == 0;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::file},
        {"a link to a file whose access list lets another account write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             using namespace testsupport;
             return set_access_acl(s.file, {{kAclUserObj, 6, 0},
                                            {kAclUser, 6, kOtherAccount},
                                            {kAclGroupObj, 4, 0},
                                            {kAclMask, 6, 0},
                                            {kAclOther, 4, 0}});
         },
         false, EACCES, PlaceFault::AclWritableByOthers, &LinkedSettings::file},
        // What an editor or a shell makes (mode 0666) in a folder whose default list names
        // another account: the file takes the entry, and the mode's group bits as its mask.
        {"a link to a file made under a default list that lets another account write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             using namespace testsupport;
             if (!set_default_acl(s.dots, {{kAclUserObj, 7, 0},
                                           {kAclUser, 7, kOtherAccount},
                                           {kAclGroupObj, 5, 0},
                                           {kAclMask, 7, 0},
                                           {kAclOther, 5, 0}}))
                 return false;
             std::filesystem::remove(s.file);
             const int fd = ::open(s.file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             const bool written = fd >= 0 && ::write(fd, s.before.data(), s.before.size()) == ssize_t(s.before.size());
             ::close(fd);
             return written && (mode_of(s.file) & 0002) == 0; // only the list lets the other write
         },
         false, EACCES, PlaceFault::AclWritableByOthers, &LinkedSettings::file},
        // Whichever of its names made it so: the file is one.
        {"a link to a file whose second name everyone may write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             std::filesystem::create_hard_link(s.file, s.dots + "/second.ini");
             return ::chmod((s.dots + "/second.ini").c_str(), 0666) == 0;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::file},
        // Anyone could put a file of theirs in its place.
        {"a link into a folder everyone may write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return ::chmod(s.dots.c_str(), 0777) == 0;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::dots},
        {"a link into a folder a group of others may write",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::chown(s.dots.c_str(), ::geteuid(), kOtherGroup) == 0
                    && ::chmod(s.dots.c_str(), 02775) == 0;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::dots},
        // Its owner may take the user's file out of it and put another there.
        {"a link into a sticky folder of another account's",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::chmod(s.dots.c_str(), 01777) == 0
                    && ::chown(s.dots.c_str(), kOtherAccount, kOtherGroup) == 0;
         },
         false, EACCES, PlaceFault::OwnedByAnother, &LinkedSettings::dots},
        // The group bits (the list's mask) read as the user's private group's would.
        {"a link into a folder whose access list lets another account write",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return testsupport::set_access_acl(s.dots, acl_with_other_account(7, 7));
         },
         false, EACCES, PlaceFault::AclWritableByOthers, &LinkedSettings::dots},
        // A team's shared folder (as /srv/team at 2775) holding the user's own private folder: a
        // member may put another folder, or a link to the user's ~/.ssh, in its place.
        {"a link into the user's folder in a folder a group of others may write",
         [root](LinkedSettings &s) {
             s.shared = s.dots + "/team";
             const std::string mine = s.shared + "/dots";
             if (!root || ::mkdir(s.shared.c_str(), 0775) != 0 || ::chown(s.shared.c_str(), 0, kOtherGroup) != 0
                 || ::chmod(s.shared.c_str(), 02775) != 0 || ::mkdir(mine.c_str(), 0700) != 0)
                 return false;
             s.file = mine + "/qv.ini";
             std::ofstream(s.file) << s.before;
             std::filesystem::create_symlink(s.file, s.link);
             return true;
         },
         false, EACCES, PlaceFault::WritableByOthers, &LinkedSettings::shared},
        // Not waited on: a pipe is no settings file.
        {"a link to a pipe",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.dots + "/pipe", s.link);
             return ::mkfifo((s.dots + "/pipe").c_str(), 0600) == 0;
         },
         false, ENODEV},
        {"a link to a folder",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.dots, s.link);
             return true;
         },
         false, EISDIR},
        {"a loop of links",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.dots + "/b.ini", s.link);
             std::filesystem::create_symlink(s.link, s.dots + "/b.ini");
             return true;
         },
         false, ELOOP},
        {"a chain longer than the kernel follows",
         [](LinkedSettings &s) {
             std::filesystem::create_symlink(s.dots + "/hop0", s.link);
             for (int i = 0; i < 40; ++i)
                 std::filesystem::create_symlink("hop" + std::to_string(i + 1), s.dots + "/hop" + std::to_string(i));
             std::filesystem::create_symlink("qv.ini", s.dots + "/hop40");
             return true;
         },
         false, ELOOP},
        {"another account's link",
         [root](LinkedSettings &s) {
             std::filesystem::create_symlink(s.file, s.link);
             return root && ::lchown(s.link.c_str(), kOtherAccount, kOtherGroup) == 0;
         },
         false, EACCES, PlaceFault::LinkOfAnother, &LinkedSettings::link},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedSettings s;
        if (!c.make(s)) {
            ASSERT_FALSE(root) << "root makes every case";
            std::printf("skipped \"%s\": this account or file system cannot make it\n", c.name);
            continue;
        }
        const auto links = s.chain();
        struct stat was {};
        ASSERT_EQ(::lstat(s.file.c_str(), &was), 0);
        const size_t dotsEntries = entries_in(s.dots);

        IniSettings store;
        std::vector<std::pair<std::string, int>> failures;
        store.set_failure_handler([&](const std::string &p, int e) { failures.emplace_back(p, e); });
        EXPECT_EQ(store.load(s.config, "/QuorvelView3D.ini", "main_ini"), c.reads);
        EXPECT_EQ(store.get_value("Standard", "PointSize", "1", "main_ini"), c.reads ? "3" : "1");
        EXPECT_EQ(store.save_error("main_ini"), c.error);
        EXPECT_FALSE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
        EXPECT_EQ(failures, (std::vector<std::pair<std::string, int>>{{s.config + "//QuorvelView3D.ini", c.error}}));
        EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese") << "held for this run";
        EXPECT_EQ(store.distrust("main_ini").fault, c.fault);
        EXPECT_EQ(store.distrust("main_ini").where, c.where != nullptr ? s.*c.where : std::string());
        EXPECT_EQ(store.distrust("main_ini").file, c.where == &LinkedSettings::file);

        EXPECT_EQ(s.chain(), links) << "every link stays as it was";
        struct stat now {};
        ASSERT_EQ(::lstat(s.file.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "not replaced";
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(text_of(s.file), s.before);
        ::chmod(s.dots.c_str(), 0700);
        EXPECT_EQ(entries_in(s.dots), dotsEntries) << "nothing made beside it";
        EXPECT_FALSE(std::filesystem::exists(s.dots + "/gone.ini"));
    }
}

// A save puts a fresh file in the settings file's place: it keeps the permissions the owner gave
// the file, less the group's write (the user's private group may have it: what a umask of 002
// gives); a file the save makes is the user's alone. A file that others may write is not one the
// save mends: it is neither read nor written (see LinksWhereASaveMayNotGo).
TEST(Settings, ASavedFileKeepsItsOwnersPermissionsWithoutOthersWrite)
{
    const bool privateGroup = testsupport::group_is_private_to(::geteuid(), ::getegid());
    if (::geteuid() == 0) {
        ASSERT_TRUE(privateGroup) << "root's group is root's alone on this machine";
    }
    const struct {
        unsigned before; // 0: no file at the save
        unsigned after;
        bool needsPrivateGroup;
    } cases[] = {{0664, 0644, true},  {0660, 0640, true},  {0644, 0644, false},
                 {0640, 0640, false}, {0600, 0600, false}, {0, 0600, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.before));
        if (c.needsPrivateGroup && !privateGroup) {
            std::printf("skipped %o: this account's group is not its own alone\n", c.before);
            continue;
        }
        const std::string dir = testsupport::make_temp_subdir("ini_mode");
        const std::string path = dir + "/QuorvelView3D.ini";
        std::ofstream(path) << "[Standard]\nPointSize = 3\n";
        IniSettings store;
        ASSERT_TRUE(store.load(dir, "/QuorvelView3D.ini", "main_ini"));
        if (c.before != 0) {
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        } else {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
        EXPECT_TRUE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
        EXPECT_EQ(mode_of(path), c.after);
        EXPECT_NE(text_of(path).find("Language = Chinese"), std::string::npos);
        EXPECT_NE(text_of(path).find("PointSize = 3"), std::string::npos);
        EXPECT_EQ(entries_in(dir), 1u) << "nothing left beside it";
    }
}

// A window that saves while the user's link is led elsewhere (a dotfile manager switching the
// user's profile) waits on the lock of the file the link led to; once it has the lock, the link
// leads to another file, and that is where the save goes: the old file stays as it was, and the
// value is read back through the link. The window is a process of its own, as a second window is.
TEST(Settings, ASaveThatWaitedWhileTheLinkWasLedElsewhereGoesWhereItLeadsNow)
{
    LinkedSettings s;
    std::filesystem::create_symlink(s.file, s.link);
    const std::string other = s.dots + "/other.ini";
    const std::string otherText = "[Standard]\nPointSize = 7\n";
    std::ofstream(other) << otherText;

    // Another window holds the lock on the file the link leads to now.
    const int holder = ::open(s.file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    QProcess writer;
    writer.start(QV_SETTINGS_WRITER, {QString::fromStdString(s.config), "/QuorvelView3D.ini", "waited", "1"});
    ASSERT_TRUE(writer.waitForStarted());

    // The writer waits on the lock once it holds the file open for writing (its read at the load
    // and its early check open it for reading only).
    const std::string fds = "/proc/" + std::to_string(writer.processId()) + "/fd";
    struct stat file {};
    ASSERT_EQ(::stat(s.file.c_str(), &file), 0);
    auto waits_on_the_lock = [&] {
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(fds, ec)) {
            struct stat st {};
            if (::stat(e.path().c_str(), &st) != 0 || st.st_dev != file.st_dev || st.st_ino != file.st_ino)
                continue;
            std::ifstream info("/proc/" + std::to_string(writer.processId()) + "/fdinfo/"
                               + e.path().filename().string());
            std::string word;
            while (info >> word)
                if (word == "flags:" && info >> word)
                    return (std::stoul(word, nullptr, 8) & O_ACCMODE) == O_RDWR;
        }
        return false;
    };
    while (!waits_on_the_lock()) {
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        ::usleep(200);
    }

    // Led elsewhere, at once, and the lock let go.
    std::filesystem::create_symlink(other, s.config + "/moved.tmp");
    ASSERT_EQ(std::rename((s.config + "/moved.tmp").c_str(), s.link.c_str()), 0);
    ::close(holder);
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    EXPECT_EQ(text_of(s.file), s.before) << "the file the link no longer leads to is left alone";
    IniSettings later;
    ASSERT_TRUE(later.load(s.config, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(later.get_value("Standard", "waited0", "<absent>", "main_ini"), "0") << text_of(other);
    EXPECT_EQ(later.get_value("Standard", "PointSize", "", "main_ini"), "7");
    EXPECT_EQ(entries_in(s.dots), 2u) << "nothing left beside either file";
}

// Whose the settings file is, is asked of the file opened, at every read and every save: the
// user's file in a sticky folder removed (by the user's dotfile manager, say) and another
// account's put at its name meanwhile is neither read nor replaced, and the settings planted in
// it never reach the window.
TEST(Settings, AnotherAccountsFileAtTheSettingsNameIsNeitherReadNorReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another account";
    LinkedSettings s;
    std::filesystem::create_symlink(s.file, s.link);
    ASSERT_EQ(::chmod(s.dots.c_str(), 01777), 0);
    const std::string planted = "[Standard]\nPointSize = 3\nLogpath = /planted\n";
    // Once with the window's own read first (a refresh), once with a save first.
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "read first" : "save first");
        std::filesystem::remove(s.file);
        std::ofstream(s.file) << s.before;
        IniSettings store;
        std::vector<int> failures;
        store.set_failure_handler([&](const std::string &, int e) { failures.push_back(e); });
        ASSERT_TRUE(store.load(s.config, "/QuorvelView3D.ini", "main_ini"));

        std::filesystem::remove(s.file);
        std::ofstream(s.file) << planted;
        ASSERT_EQ(::chown(s.file.c_str(), kOtherAccount, kOtherGroup), 0);
        struct stat was {};
        ASSERT_EQ(::stat(s.file.c_str(), &was), 0);
        if (readFirst) {
            EXPECT_EQ(store.get_value("Standard", "Logpath", "", "main_ini"), "");
        }
        EXPECT_FALSE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
        EXPECT_EQ(failures, std::vector<int>{EACCES});
        EXPECT_EQ(store.distrust("main_ini").fault, PlaceFault::OwnedByAnother);
        EXPECT_EQ(store.distrust("main_ini").where, s.file);
        EXPECT_EQ(store.get_value("Standard", "Logpath", "", "main_ini"), "") << "never read";
        EXPECT_EQ(store.get_value("Standard", "Language", "", "main_ini"), "Chinese") << "held for this run";

        struct stat now {};
        ASSERT_EQ(::stat(s.file.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "not replaced";
        EXPECT_EQ(now.st_uid, kOtherAccount);
        EXPECT_EQ(text_of(s.file), planted);
        EXPECT_EQ(entries_in(s.dots), 1u) << "nothing made beside it";
    }
}

namespace {

// Two accounts of this machine, the user and another, both members of one team group, with a
// window of the user's (the settings writer, as the user runs it) and what the other account does
// (a shell, as it runs one). Their folders lie in a fresh folder of the shared /tmp that lets
// them through (this test's own temporary folder is closed to other accounts), removed at the end.
// Root alone can run processes as other accounts: `ready` is false, with `why`, where that fails.
struct TwoAccounts {
    uid_t user = 0, other = 0;
    gid_t team = 0;
    std::string base, home, config, writer;
    bool ready = false;
    std::string why;

    TwoAccounts()
    {
        if (::geteuid() != 0) {
            why = "only root can run processes as two other accounts";
            return;
        }
        if (QProcess::execute("setpriv", {"--reuid=0", "true"}) != 0) {
            why = "no setpriv here";
            return;
        }
        user = free_account(54321);
        other = free_account(user + 1);
        team = 54400;
        while (::getgrgid(team) != nullptr)
            ++team;
        base = "/tmp/qv-accounts.XXXXXX";
        if (::mkdtemp(base.data()) == nullptr || ::chmod(base.c_str(), 0755) != 0) {
            why = "no folder in /tmp";
            return;
        }
        // The user's home, its own alone, with the program's settings folder.
        home = base + "/home";
        config = home + "/.config/QuorvelView3D";
        std::filesystem::create_directories(config);
        for (const std::string &f : {home, home + "/.config", config})
            if (::chown(f.c_str(), user, user) != 0 || ::chmod(f.c_str(), 0700) != 0) {
                why = "the user's home cannot be made";
                return;
            }
        // The writer, where both accounts reach it.
        writer = base + "/qv_settings_writer";
        std::filesystem::copy_file(QV_SETTINGS_WRITER, writer);
        ::chmod(writer.c_str(), 0755);
        ready = run(user, writer, {"--help"}).exitCode != -1;
        if (!ready)
            why = "the writer does not start as another account";
    }
    ~TwoAccounts()
    {
        if (!base.empty() && base.find("XXXXXX") == std::string::npos)
            std::filesystem::remove_all(base);
    }

    static uid_t free_account(uid_t from)
    {
        while (::getpwuid(from) != nullptr || ::getgrgid(from) != nullptr)
            ++from;
        return from;
    }

    struct Ran {
        int exitCode = -1;
        QStringList lines;
        std::string err;
    };
    // `program` with `args`, as the account `uid` (its own group, and the team's), in `base`.
    Ran run(uid_t uid, const std::string &program, const QStringList &args) const
    {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(base));
        p.start("setpriv", QStringList{QString("--reuid=%1").arg(uid), QString("--regid=%1").arg(uid),
                                       QString("--groups=%1").arg(team), QString::fromStdString(program)}
                               + args);
        Ran r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    // A window of the user's: its lines (see settings_writer.cpp).
    Ran window(const QStringList &ops) const
    {
        return run(user, writer, QStringList{QString::fromStdString(config), "/QuorvelView3D.ini", "--window"} + ops);
    }
    // What the user's or the other account's shell does: true when all of it succeeded.
    bool shell(uid_t uid, const std::string &script) const
    {
        return run(uid, "/bin/sh", {"-c", QString::fromStdString(script)}).exitCode == 0;
    }
    // A folder below `base` with an owner, a group and permissions; false when it cannot be made.
    bool folder(const std::string &path, uid_t owner, gid_t group, mode_t mode) const
    {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        return !ec && ::chown(path.c_str(), owner, group) == 0 && ::chmod(path.c_str(), mode) == 0;
    }
    // A file of the user's, mode 0600; false when it cannot be made.
    bool users_file(const std::string &path, const std::string &text) const
    {
        std::ofstream(path) << text;
        return ::chown(path.c_str(), user, user) == 0 && ::chmod(path.c_str(), 0600) == 0;
    }
    std::string settings_link() const { return config + "/QuorvelView3D.ini"; }
};

QString distrust_line(PlaceFault fault, const std::string &where)
{
    return QString("DISTRUST=%1|%2").arg(int(fault)).arg(QString::fromStdString(where));
}

} // namespace

// Two real accounts: what the other one does where the user's settings link leads plants no
// setting in the user's window and takes no save of the user's elsewhere. The user's window reads
// nothing from a place the other account controls and writes nothing there, and says why.
TEST(Settings, AnotherAccountCannotPlantOrRedirectTheSettings)
{
    TwoAccounts a;
    if (!a.ready) {
        ASSERT_NE(::geteuid(), 0u) << "root runs every account: " << a.why;
        GTEST_SKIP() << a.why;
    }
    const std::string b = a.base;
    const std::string mine = "[Standard]\nPointSize = 3\n";
    const std::string planted = "[Standard]\nLogpath = /other/loot\nUpgradePath = /other/fw.bin\n";
    const std::string plant = "printf '"
                              + std::string("[Standard]\\nLogpath = /other/loot\\nUpgradePath = /other/fw.bin\\n")
                              + "' > ";

    {
        SCOPED_TRACE("a team folder (2775) above the user's private dotfile folder");
        ASSERT_TRUE(a.folder(b + "/team", 0, a.team, 02775));
        ASSERT_TRUE(a.folder(b + "/team/dots", a.user, a.user, 0700));
        ASSERT_TRUE(a.users_file(b + "/team/dots/config", mine));
        ASSERT_TRUE(a.folder(a.home + "/.ssh", a.user, a.user, 0700));
        ASSERT_TRUE(a.users_file(a.home + "/.ssh/config", "Host *\n"));
        ASSERT_TRUE(a.shell(a.user, "ln -s " + b + "/team/dots/config " + a.settings_link()));
        const TwoAccounts::Ran before = a.window({"get:PointSize", "set:Logpath=/mine"});
        EXPECT_EQ(before.lines, QStringList({"PointSize=<none>", "SET Logpath=0 13", "LOADED=0",
                                             distrust_line(PlaceFault::WritableByOthers, b + "/team")}))
            << before.err;
        // Another member puts a link to the user's ~/.ssh in place of the user's folder.
        ASSERT_TRUE(a.shell(a.other, "mv team/dots team/dots.old && ln -s " + a.home + "/.ssh team/dots"));
        struct stat was {};
        ASSERT_EQ(::stat((a.home + "/.ssh/config").c_str(), &was), 0);
        const TwoAccounts::Ran after = a.window({"set:Logpath=/mine"});
        EXPECT_EQ(after.lines, QStringList({"SET Logpath=0 13", "LOADED=0",
                                            distrust_line(PlaceFault::WritableByOthers, b + "/team")}))
            << after.err;
        struct stat now {};
        ASSERT_EQ(::stat((a.home + "/.ssh/config").c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "the user's ~/.ssh/config is not replaced";
        EXPECT_EQ(text_of(a.home + "/.ssh/config"), "Host *\n");
        EXPECT_EQ(entries_in(a.home + "/.ssh"), 1u);
        std::filesystem::remove(a.settings_link());
    }
    {
        SCOPED_TRACE("a link into a sticky folder (as /tmp is) that leads nowhere yet");
        ASSERT_TRUE(a.folder(b + "/sticky", 0, 0, 01777));
        ASSERT_TRUE(a.shell(a.user, "ln -s " + b + "/sticky/qv.ini " + a.settings_link()));
        ASSERT_TRUE(a.shell(a.other, plant + "sticky/qv.ini"));
        const TwoAccounts::Ran r = a.window({"get:Logpath", "get:UpgradePath", "set:PointSize=2"});
        EXPECT_EQ(r.lines, QStringList({"Logpath=<none>", "UpgradePath=<none>", "SET PointSize=0 13", "LOADED=0",
                                        distrust_line(PlaceFault::OwnedByAnother, b + "/sticky/qv.ini")}))
            << r.err;
        EXPECT_EQ(text_of(b + "/sticky/qv.ini"), planted);
        std::filesystem::remove(a.settings_link());
    }
    {
        SCOPED_TRACE("a sticky folder of the other account's");
        ASSERT_TRUE(a.folder(b + "/theirs", a.other, a.other, 01777));
        ASSERT_TRUE(a.users_file(b + "/theirs/qv.ini", mine));
        ASSERT_TRUE(a.shell(a.user, "ln -s " + b + "/theirs/qv.ini " + a.settings_link()));
        const QStringList refused = {"Logpath=<none>", "SET PointSize=0 13", "LOADED=0",
                                     distrust_line(PlaceFault::OwnedByAnother, b + "/theirs")};
        const TwoAccounts::Ran before = a.window({"get:Logpath", "set:PointSize=2"});
        EXPECT_EQ(before.lines, refused) << before.err;
        EXPECT_EQ(text_of(b + "/theirs/qv.ini"), mine);
        // Its owner takes the user's file away and puts its own there.
        ASSERT_TRUE(a.shell(a.other, "rm -f theirs/qv.ini && " + plant + "theirs/qv.ini"));
        const TwoAccounts::Ran after = a.window({"get:Logpath", "set:PointSize=2"});
        EXPECT_EQ(after.lines, refused) << after.err;
        EXPECT_EQ(text_of(b + "/theirs/qv.ini"), planted);
        std::filesystem::remove(a.settings_link());
    }
    {
        SCOPED_TRACE("a folder of the user's whose access list lets the other account write");
        ASSERT_TRUE(a.folder(b + "/listed", a.user, a.user, 0755));
        ASSERT_TRUE(a.users_file(b + "/listed/qv.ini", mine));
        using namespace testsupport;
        if (!set_access_acl(b + "/listed", {{kAclUserObj, 7, 0},
                                            {kAclUser, 7, uint32_t(a.other)},
                                            {kAclGroupObj, 5, 0},
                                            {kAclMask, 7, 0},
                                            {kAclOther, 5, 0}})) {
            std::printf("skipped the access list: this file system keeps none\n");
        } else {
            ASSERT_TRUE(a.shell(a.user, "ln -s " + b + "/listed/qv.ini " + a.settings_link()));
            ASSERT_TRUE(a.shell(a.other, "mv listed/qv.ini listed/old.ini && " + plant + "listed/qv.ini"));
            const TwoAccounts::Ran r = a.window({"get:Logpath", "set:PointSize=2"});
            EXPECT_EQ(r.lines, QStringList({"Logpath=<none>", "SET PointSize=0 13", "LOADED=0",
                                            distrust_line(PlaceFault::AclWritableByOthers, b + "/listed")}))
                << r.err;
            EXPECT_EQ(text_of(b + "/listed/qv.ini"), planted);
            std::filesystem::remove(a.settings_link());
        }
    }
}

// Two real accounts: the user's own link, into a dotfile folder of the user's own, is read and
// saved through, and the other account can neither change the file nor lead the link elsewhere.
TEST(Settings, TheUsersOwnLinkServesTheUserAloneBesideAnotherAccount)
{
    TwoAccounts a;
    if (!a.ready) {
        ASSERT_NE(::geteuid(), 0u) << "root runs every account: " << a.why;
        GTEST_SKIP() << a.why;
    }
    const std::string dots = a.base + "/own/dots";
    ASSERT_TRUE(a.folder(a.base + "/own", a.user, a.user, 0755));
    ASSERT_TRUE(a.folder(dots, a.user, a.user, 0755));
    ASSERT_TRUE(a.users_file(dots + "/qv.ini", "[Standard]\nPointSize = 3\n"));
    ASSERT_TRUE(a.shell(a.user, "ln -s " + dots + "/qv.ini " + a.settings_link()));

    const TwoAccounts::Ran first = a.window({"get:PointSize", "set:Logpath=/mine"});
    EXPECT_EQ(first.lines,
              QStringList({"PointSize=3", "SET Logpath=1 0", "LOADED=1", distrust_line(PlaceFault::None, "")}))
        << first.err;
    // What the other account tries: to write the file, to put another in its place, to lead the
    // link elsewhere.
    EXPECT_FALSE(a.shell(a.other, "printf '[Standard]\\nLogpath = /other\\n' > own/dots/qv.ini"));
    EXPECT_FALSE(a.shell(a.other, "printf '[Standard]\\nLogpath = /other\\n' > own/dots/new.ini"));
    EXPECT_FALSE(a.shell(a.other, "mv own/dots own/dots.old"));
    EXPECT_FALSE(a.shell(a.other, "ln -sf " + a.base + "/elsewhere.ini " + a.settings_link()));

    const TwoAccounts::Ran second = a.window({"get:Logpath", "get:PointSize"});
    EXPECT_EQ(second.lines,
              QStringList({"Logpath=/mine", "PointSize=3", "LOADED=1", distrust_line(PlaceFault::None, "")}))
        << second.err;
    EXPECT_TRUE(std::filesystem::is_symlink(a.settings_link()));
    EXPECT_EQ(std::filesystem::read_symlink(a.settings_link()), dots + "/qv.ini");
    struct stat st {};
    ASSERT_EQ(::stat((dots + "/qv.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, a.user);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entries_in(dots), 1u);
}

// Saved as the user (a second account, not root): a file of root's in the user's folder is read
// but never replaced, whatever its permission bits or its list; one that another account may write (root's
// or the user's own, by its bits) is neither read nor written, and neither is one of another
// account's. The user's own private file is read and saved.
TEST(Settings, AsTheUserAFileOfRootsIsNeverReplacedAndOneOthersMayWriteIsNotRead)
{
    TwoAccounts a;
    if (!a.ready) {
        ASSERT_NE(::geteuid(), 0u) << "root runs every account: " << a.why;
        GTEST_SKIP() << a.why;
    }
    const std::string file = a.settings_link();
    const std::string stored = "[Standard]\nPointSize = 3\nLogpath = /stored\n";
    const QString file_q = QString::fromStdString(file);
    const struct {
        const char *name;
        uid_t owner;
        mode_t mode;
        QStringList lines;
        bool replaced;
        // An entry of its list lets the user write it: the kernel then opens it for the save.
        bool userMayWrite = false;
    } cases[] = {
        {"root's, read-only to the user",
         0,
         0644,
         {"Logpath=/stored", "SET Logpath=0 13", "LOADED=1", distrust_line(PlaceFault::None, "")},
         false},
        {"root's, the user may write it by an entry of its list",
         0,
         0664,
         {"Logpath=/stored", "SET Logpath=0 13", "LOADED=1", distrust_line(PlaceFault::None, "")},
         false,
         true},
        {"root's, everyone may write",
         0,
         0666,
         {"Logpath=<none>", "SET Logpath=0 13", "LOADED=0", distrust_line(PlaceFault::WritableByOthers, file)},
         false},
        {"the other account's",
         a.other,
         0644,
         {"Logpath=<none>", "SET Logpath=0 13", "LOADED=0", distrust_line(PlaceFault::OwnedByAnother, file)},
         false},
        {"the user's, everyone may write",
         a.user,
         0666,
         {"Logpath=<none>", "SET Logpath=0 13", "LOADED=0", distrust_line(PlaceFault::WritableByOthers, file)},
         false},
        {"the user's alone",
         a.user,
         0600,
         {"Logpath=/stored", "SET Logpath=1 0", "LOADED=1", distrust_line(PlaceFault::None, "")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        std::ofstream(file) << stored;
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.userMayWrite) {
            using namespace testsupport;
            ASSERT_TRUE(set_access_acl(file, {{kAclUserObj, 6, 0},
                                              {kAclUser, 6, a.user},
                                              {kAclGroupObj, 4, 0},
                                              {kAclMask, 6, 0},
                                              {kAclOther, 4, 0}}));
        }
        struct stat was {};
        ASSERT_EQ(::stat(file.c_str(), &was), 0);
        const TwoAccounts::Ran r = a.window({"get:Logpath", "set:Logpath=/user"});
        EXPECT_EQ(r.lines.join(" | ").toStdString(), c.lines.join(" | ").toStdString()) << r.err;
        struct stat now {};
        ASSERT_EQ(::stat(file.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino != was.st_ino, c.replaced);
        EXPECT_EQ(text_of(file).find("Logpath = /user") != std::string::npos, c.replaced) << text_of(file);
        if (!c.replaced) {
            EXPECT_EQ(text_of(file), stored);
            EXPECT_EQ(now.st_uid, c.owner);
            EXPECT_EQ(now.st_mode & 07777, c.mode);
        }
        EXPECT_EQ(entries_in(a.config), 1u) << "nothing made beside it";
    }
    (void)file_q;
}

// A text with a NUL byte in it is no settings file of ours (SimpleIni would read it up to the
// NUL and drop every key after it): it is not used and never replaced, whether it was so at the
// start or became so later, and the store says so as it says it of any unreadable file.
TEST(Settings, ATextWithANulByteIsNeitherUsedNorReplaced)
{
    const std::string dir = testsupport::make_temp_subdir("ini_nul");
    const std::string path = dir + "/QuorvelView3D.ini";
    static const char kText[] = "[Standard]\nA = 1\nN = x\0y\nB = 2\n[Other]\nD = 4\n";
    const std::string withNul(kText, sizeof kText - 1);
    ASSERT_NE(withNul.find('\0'), std::string::npos);
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at the start" : "written by another window later");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << (atStart ? withNul : std::string("[Standard]\nA = 1\n"));
        IniSettings store;
        std::vector<int> failures;
        store.set_failure_handler([&](const std::string &, int e) { failures.push_back(e); });
        EXPECT_EQ(store.load(dir, "/QuorvelView3D.ini", "main_ini"), !atStart);
        if (!atStart) {
            EXPECT_EQ(store.get_value("Standard", "A", "<none>", "main_ini"), "1");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << withNul;
        }
        EXPECT_EQ(store.get_value("Standard", "B", "<none>", "main_ini"), "<none>");
        EXPECT_EQ(store.get_value("Other", "D", "<none>", "main_ini"), "<none>");
        EXPECT_EQ(store.get_value("Standard", "A", "<none>", "main_ini"), atStart ? "<none>" : "1")
            << "what was read before stands";
        EXPECT_EQ(store.save_error("main_ini"), atStart ? EINVAL : 0);
        EXPECT_FALSE(store.set_value("Standard", "C", "3", "main_ini"));
        EXPECT_EQ(failures, std::vector<int>{EINVAL});
        EXPECT_EQ(store.get_value("Standard", "C", "<none>", "main_ini"), "3") << "held for this run";
        EXPECT_EQ(text_of(path), withNul) << "not replaced";
        EXPECT_EQ(entries_in(dir), 1u) << "nothing left beside it";
        EXPECT_TRUE(store.distrust("main_ini").trusted());
    }
}

// The user's own tool exchanges two folders on the way to the settings file (the dotfile
// folder's profiles, say) again and again while a window saves one key after another through the
// user's link. Every save works in the folder it judged, held open: each key reported saved is
// in a file the way has led to (none lost between the two), a save that could not make sure of it
// says it failed, and no fresh file is ever left behind.
TEST(Settings, SavesWhileTheUsersToolExchangesTwoFoldersLoseNoKeyReportedSaved)
{
    const std::string base = testsupport::make_temp_subdir("ini_exchange");
    const std::string config = base + "/config", one = base + "/profiles/one", two = base + "/profiles/two";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(two);
    std::ofstream(one + "/qv.ini") << "[Standard]\nProfile = one\n";
    std::ofstream(two + "/qv.ini") << "[Standard]\nProfile = two\n";
    std::filesystem::create_symlink(one + "/qv.ini", config + "/QuorvelView3D.ini");

    IniSettings store;
    ASSERT_TRUE(store.load(config, "/QuorvelView3D.ini", "main_ini"));
    std::atomic<bool> stop{false};
    std::atomic<long> exchanges{0};
    std::thread tool([&] {
        while (!stop.load() && exchanges.load() < 10000000) {
            if (::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, two.c_str(), RENAME_EXCHANGE) == 0)
                ++exchanges;
        }
    });
    constexpr int kKeys = 400;
    std::vector<int> saved;
    int failed = 0;
    for (int i = 0; i < kKeys; ++i) {
        if (store.set_value("Standard", "k" + std::to_string(i), std::to_string(i), "main_ini"))
            saved.push_back(i);
        else
            ++failed;
    }
    stop = true;
    tool.join();
    std::printf("%zu saves reported saved, %d failed, %ld exchanges\n", saved.size(), failed, exchanges.load());
    ASSERT_GT(exchanges.load(), 0);
    const std::string first = text_of(one + "/qv.ini"), second = text_of(two + "/qv.ini");
    for (const int i : saved) {
        const std::string line = "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        EXPECT_TRUE(first.find(line) != std::string::npos || second.find(line) != std::string::npos)
            << "k" << i << " was reported saved";
    }
    EXPECT_EQ(entries_in(one), 1u) << "nothing left beside the file";
    EXPECT_EQ(entries_in(two), 1u) << "nothing left beside the file";
    EXPECT_TRUE(store.distrust("main_ini").trusted());
    // The tool at rest: a save reported done is read by the next window.
    ASSERT_TRUE(store.set_value("Standard", "last", "1", "main_ini"));
    IniSettings next;
    ASSERT_TRUE(next.load(config, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(next.get_value("Standard", "last", "<none>", "main_ini"), "1");
}

// With no folder for the settings, the document lives in memory: nothing is read or written,
// at the root or in the working folder.
TEST(Settings, NoFolderKeepsTheSettingsInMemoryOnly)
{
    const std::string dir = testsupport::make_temp_subdir("ini_nofolder");
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    std::vector<std::pair<std::string, int>> failures;
    {
        IniSettings store;
        store.set_failure_handler([&](const std::string &p, int e) { failures.emplace_back(p, e); });
        EXPECT_FALSE(store.load("", "/QuorvelView3D.ini", "main_ini"));
        EXPECT_EQ(store.path("main_ini"), "");
        EXPECT_EQ(store.save_error("main_ini"), ENOENT);
        EXPECT_FALSE(store.set_value("Standard", "Language", "Chinese", "main_ini"));
        EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese") << "held for this run";
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, int>>{{"", ENOENT}}));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_FALSE(std::filesystem::exists("/QuorvelView3D.ini"));
}

TEST(Settings, ProcessWideStoreIsOne)
{
    EXPECT_EQ(IniSettings::instance(), IniSettings::instance());
}
