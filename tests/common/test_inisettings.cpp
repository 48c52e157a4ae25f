#include "inisettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

TEST(Settings, ProcessWideStoreIsOne)
{
    EXPECT_EQ(IniSettings::instance(), IniSettings::instance());
}
