#include "inisettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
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
        bool loads;    // the file is read at load
        int error;     // what the failure says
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

// Two processes writing keys of their own into one settings file at the same time, one write a
// key: every key of both is in the file afterwards, and so is what stood there before.
TEST(Settings, WindowsWritingAtOnceLoseNoKey)
{
    const std::string dir = testsupport::make_temp_subdir("ini_race");
    const std::string path = dir + "/QuorvelView3D.ini";
    std::ofstream(path) << "[Standard]\nLanguage = Chinese\n";
    constexpr int kKeys = 150;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char *prefix : {"a", "b", "c"}) {
        auto p = std::make_unique<QProcess>();
        p->start(QV_SETTINGS_WRITER, {QString::fromStdString(dir), "/QuorvelView3D.ini", prefix, QString::number(kKeys)});
        writers.push_back(std::move(p));
    }
    for (auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(300000)) << "a writer did not end";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    IniSettings store;
    ASSERT_TRUE(store.load(dir, "/QuorvelView3D.ini", "main_ini"));
    EXPECT_EQ(store.get_value("Standard", "Language", "Auto", "main_ini"), "Chinese");
    int missing = 0;
    for (const char *prefix : {"a", "b", "c"})
        for (int i = 0; i < kKeys; ++i)
            missing += store.get_value("Standard", prefix + std::to_string(i), "", "main_ini") == std::to_string(i) ? 0 : 1;
    EXPECT_EQ(missing, 0) << text_of(path);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
        << "no fresh file left beside it";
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
