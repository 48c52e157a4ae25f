/*
 * Tests small helpers: wall-clock readings against std::chrono, local time stamps, and folder
 * creation, rename and listing. It also covers link-avoiding and permission-keeping file writes,
 * TMPDIR selection, float statistics, colour ramps, the "Color" setting parser, and fixed-width
 * text trimming. File system tests work inside fresh temp subfolders from testsupport. The TMPDIR
 * test changes the process environment and puts the previous value back at the end.
 */
#include "colorhelpers.h"
#include "dirhelpers.h"
#include "floatstats.h"
#include "testsupport.h"
#include "texthelpers.h"
#include "timehelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Milliseconds since the epoch from the system clock, used to bracket the helper's reading.
int64_t chrono_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

TEST(Time, MillisecondMarkKeepsTheMilliseconds)
{
    // Repeated so that some readings are likely to fall near a millisecond or second boundary.
    for (int i = 0; i < 50; ++i) {
        const int64_t before = chrono_ms();
        TimeSecMs a;
        // With true the return is a millisecond mark. With false it is whole seconds, as checked
        // below.
        const int64_t mark = time_now_sec_ms(&a, true);
        const int64_t after = chrono_ms();
        EXPECT_LE(before, mark);
        EXPECT_LE(mark, after);
        EXPECT_EQ(mark, int64_t(a.sec) * 1000 + a.ms);
        EXPECT_LT(a.ms, 1000u);
    }
    TimeSecMs a;
    const int64_t secs = time_now_sec_ms(&a, false);
    EXPECT_EQ(secs, int64_t(a.sec));

    TimeSecMs ms;
    TimeSecUs us;
    // Both outputs come from one reading: the microsecond field equals whole milliseconds times
    // 1000.
    time_now_timeval(&ms, &us);
    EXPECT_EQ(ms.sec, us.sec);
    EXPECT_EQ(us.usec, ms.ms * 1000);
}

TEST(Time, StampIsLocalTime)
{
    // Builds the expected stamp from local time. It is taken before and after the call because the
    // second may tick in between.
    auto expected = [] {
        const time_t now = time(nullptr);
        tm t{};
        localtime_r(&now, &t);
        char buf[32];
        strftime(buf, sizeof(buf), "%Y%m%d_%H%M%S", &t);
        return std::string(buf);
    };
    const std::string before = expected();
    const std::string stamp = time_stamp_string();
    const std::string after = expected();
    EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{8}_[0-9]{6}"))) << stamp;
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
}

TEST(Dirs, MakeRenameList)
{
    const std::string base = testsupport::make_temp_subdir("dirs");
    // Several levels under base are missing and must all be created in one call.
    const std::string deep = base + "/logdata/2024_3_5_9_4_7/20240305_090407";
    ASSERT_TRUE(fs::path(deep).is_absolute());
    EXPECT_TRUE(make_dirs(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    // An existing folder, even with a trailing slash, counts as success; an empty path does not.
    EXPECT_TRUE(make_dirs(deep + "/")) << "existing folder";
    EXPECT_FALSE(make_dirs(""));

    // a regular file in the way cannot become a folder
    std::ofstream(base + "/plainfile") << "x";
    EXPECT_FALSE(make_dirs(base + "/plainfile/sub"));

    EXPECT_TRUE(rename_path(base + "/logdata", base + "/logdata-renamed"));
    // Fails because the source was already renamed away.
    EXPECT_FALSE(rename_path(base + "/logdata", base + "/again"));
    fs::create_directory(base + "/b");
    std::vector<std::string> subs;
    // Only folder names come back, and plainfile is left out. The order is not fixed, so the
    // result is sorted first.
    list_subdirs(base + "/", subs);
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<std::string>{"b", "logdata-renamed"}));

    // Each form yields exactly one slash between the parts.
    EXPECT_EQ(join_path("a", "b"), "a/b");
    EXPECT_EQ(join_path("a/", "b"), "a/b");
    EXPECT_EQ(join_path("a/", "/b"), "a/b");
    EXPECT_EQ(join_path("a", "/b"), "a/b");
}

TEST(Dirs, FilesInSharedFoldersDoNotFollowLinks)
{
    const std::string base = testsupport::make_temp_subdir("links");
    const std::string victim = base + "/victim";
    std::ofstream(victim) << "precious";
    const std::string planted = base + "/QuorvelView3D.ini";
    fs::create_symlink(victim, planted);

    // Creating the settings file refuses a path that is a link.
    EXPECT_FALSE(create_empty_file(planted)) << "a link is not a settings file";
    // Replacing writes a new regular file in place of the link itself, leaving the target alone.
    EXPECT_TRUE(write_file_replace(planted, "new", 3));
    EXPECT_FALSE(fs::is_symlink(planted));
    EXPECT_EQ(testsupport::read_file(planted), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(testsupport::read_file(victim).size(), 8u) << "the link target is untouched";
    EXPECT_EQ(fs::status(planted).permissions() & fs::perms::all, fs::perms(0600)) << "nor its permissions taken";

    const std::string fresh = base + "/fresh.ini";
    EXPECT_TRUE(create_empty_file(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);
    // Calling again on an existing file still succeeds.
    EXPECT_TRUE(create_empty_file(fresh)) << "an existing file is kept";
}

// The program's own files go to TMPDIR only when it names a folder; anything else counts as
// unset, so nothing is ever written at the root of the file system.
TEST(Dirs, TempFolderIsTmpdirOnlyWhenItIsAFolder)
{
    const std::string base = testsupport::make_temp_subdir("tmpdir");
    std::ofstream(base + "/file") << "x";
    fs::create_directory(base + "/real");
    fs::create_directory_symlink(base + "/real", base + "/link");
    // Canonical form resolves the link, so both folder cases expect the same path.
    const std::string real = fs::canonical(base + "/real").string();
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned.
    const char *saved = std::getenv("TMPDIR");
    const std::string restore = saved != nullptr ? saved : "";
    const struct {
        const char *name;
        std::optional<std::string> tmpdir; // none: unset
        std::string expected;
    } cases[] = {
        {"unset", std::nullopt, "/tmp"},
        {"empty", "", "/tmp"},
        {"missing", base + "/no/such/folder", "/tmp"},
        {"a file", base + "/file", "/tmp"},
        {"a folder", base + "/real", real},
        {"a link to a folder", base + "/link", real},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tmpdir)
            ::setenv("TMPDIR", c.tmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(temp_folder(), c.expected);
    }
    if (saved != nullptr)
        ::setenv("TMPDIR", restore.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// A file or folder the user may not write is not written around through a fresh file and a
// rename. Read-only counts for root as for its owner, who alone could not write it.
TEST(Dirs, ReplaceKeepsReadOnlyFilesAndFolders)
{
    const std::string base = testsupport::make_temp_subdir("replace");
    const std::string file = base + "/ro.bin";
    std::ofstream(file) << "kept";
    // A read-only file (0444) and a read-only folder (0555) must both block replacement.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string folder = base + "/rodir";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // A folder named like a file makes the replace target a directory, giving EISDIR.
    fs::create_directory(base + "/dir.bin");

    const struct {
        std::string path;
        int error;
    } cases[] = {{file, EACCES},
                 {folder + "/new.bin", EACCES},
                 {base + "/dir.bin", EISDIR},
                 {base + "/none/new.bin", ENOENT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // replace_write_error predicts the errno that write_file_replace then sets.
        EXPECT_EQ(replace_write_error(c.path), c.error);
        // Cleared so the check sees only the value set by this call.
        errno = 0;
        EXPECT_FALSE(write_file_replace(c.path, "new", 3));
        EXPECT_EQ(errno, c.error);
    }
    // The refused writes left the original content and mode intact.
    EXPECT_EQ(testsupport::read_file(file), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_TRUE(fs::is_empty(folder)) << "no fresh file left behind";
    EXPECT_TRUE(fs::is_empty(base + "/dir.bin"));

    // Writable again: replaced as before, keeping the permissions its owner gave it; a new
    // file is its owner's alone.
    for (const unsigned mode : {0644u, 0640u, 0600u}) {
        // Each writable mode must survive replacement unchanged.
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(replace_write_error(file), 0);
        EXPECT_TRUE(write_file_replace(file, "new", 3));
        EXPECT_EQ(testsupport::read_file(file), (std::vector<uint8_t>{'n', 'e', 'w'}));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(mode));
    }
    const std::string fresh = base + "/fresh.ini";
    EXPECT_TRUE(write_file_replace(fresh, "new", 3));
    // A file that did not exist before is created with mode 0600.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms(0600));
}

TEST(Stats, FloatStats)
{
    // Population deviation: squared deviations from 2.5 are 2.25 + 0.25 + 0.25 + 2.25 = 5, and
    // sqrt(5 / 4) = 1.1180340.
    const FloatStats s = float_stats({1, 2, 3, 4});
    EXPECT_FLOAT_EQ(s.min, 1);
    EXPECT_FLOAT_EQ(s.max, 4);
    EXPECT_FLOAT_EQ(s.mean, 2.5);
    EXPECT_NEAR(s.stddev, 1.1180340, 1e-6);
    EXPECT_EQ(s.count, 4);

    // No values: the mean and deviation are NaN, and min and max keep their starting sentinels of
    // plus and minus 2^31.
    const FloatStats e = float_stats({});
    EXPECT_EQ(e.count, 0);
    EXPECT_TRUE(std::isnan(e.mean));
    EXPECT_TRUE(std::isnan(e.stddev));
    EXPECT_EQ(e.min, 2147483648.0f);
    EXPECT_EQ(e.max, -2147483648.0f);

    // Either signed zero maps to FLT_MAX or -FLT_MAX by the flag. Nonzero values and NaN pass
    // through.
    EXPECT_EQ(zero_to_flt_max(0.f, true), FLT_MAX);
    EXPECT_EQ(zero_to_flt_max(0.f, false), -FLT_MAX);
    EXPECT_EQ(zero_to_flt_max(-0.f, true), FLT_MAX);
    EXPECT_EQ(zero_to_flt_max(2.5f, true), 2.5f);
    EXPECT_TRUE(std::isnan(zero_to_flt_max(NAN, true)));
}

TEST(Colours, Ramps)
{
    struct Case {
        int v;
        double r, g, b;
    } ramp[] = {{0, 0, 0, 255}, {127, 0, 254, 1}, {128, 0, 255, 0}, {129, 2, 253, 0}, {255, 254, 1, 0}};
    for (const auto &c : ramp) {
        double rgb[3];
        value_to_rgb(c.v, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.v;
        EXPECT_EQ(rgb[1], c.g) << c.v;
        EXPECT_EQ(rgb[2], c.b) << c.v;
    }

    double rgb[3];
    // Hue 120 at full saturation and value is pure green on a 0 to 255 scale.
    hsv_to_rgb(120, 1, 1, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 0);

    // When min equals max there is no range to map, and the result is mid grey.
    value_to_hue_rgb(3, 3, 5, rgb);
    EXPECT_EQ(rgb[0], 128);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 128);

    double blue[3], below[3], red[3];
    // The minimum maps to (20, 20, 204) and the maximum to (204, 20, 20). A value below the
    // minimum gives the minimum's colour.
    value_to_hue_rgb(0, 10, 0, blue);
    value_to_hue_rgb(0, 10, -5, below);
    value_to_hue_rgb(0, 10, 10, red);
    EXPECT_EQ(blue[0], 20);
    EXPECT_EQ(blue[1], 20);
    EXPECT_EQ(blue[2], 204);
    EXPECT_EQ(std::vector<double>(below, below + 3), std::vector<double>(blue, blue + 3));
    EXPECT_EQ(red[0], 204);
    EXPECT_EQ(red[1], 20);
    EXPECT_EQ(red[2], 20);
}

// "Color" reaches the 2D view only as three channels of 0 to 255; anything else keeps the
// caller's default instead of reading past the parts there are.
TEST(Colours, ColourSetting)
{
    // Only exactly three parts, each within 0 to 255, are accepted. Too few or too many parts,
    // 300, or a value that overflows int all fail. Non-numeric or empty parts read as 0.
    struct Case {
        const char *text;
        bool ok;
        int r, g, b;
    } cases[] = {
        {"10|20|30", true, 10, 20, 30},
        {"0|0|0", true, 0, 0, 0},
        {"255|255|255", true, 255, 255, 255},
        {"a|b|c", true, 0, 0, 0}, // not a number reads 0
        {" 7| 8 |9", true, 7, 8, 9},
        {"10|20", false, 0, 0, 0},
        {"10", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"10|20|30|40", false, 0, 0, 0},
        {"10|300|30", false, 0, 0, 0},
        {"10|20|99999999999999999999", false, 0, 0, 0},
        {"||", true, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Preset to -1 so a failed parse can be shown to leave the array untouched.
        int rgb[3] = {-1, -1, -1};
        EXPECT_EQ(parse_color_setting(c.text, rgb), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>({c.r, c.g, c.b})) << c.text;
        } else {
            EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>({-1, -1, -1})) << c.text;
        }
    }
}

TEST(Text, TrimVersionString)
{
    // A field padded after the text comes back without the padding.
    const char model[16] = "LDS-Raxo-E";
    EXPECT_EQ(trim_version_string(model, 16), "LDS-Raxo-E");
    const char serial[20] = {'S', 'N', '2', '0', '2', '4', '0', '3', '0', '5',
                             '_', 'A', 'B', 'C', ':', '1', '.', '2', '/', '3'};
    // All 20 bytes are returned even though no terminator follows them.
    EXPECT_EQ(trim_version_string(serial, 20), std::string(serial, 20)) << "a full field has no padding to stop at";
    const unsigned char junk[6] = {'V', '1', 0xFF, 'x', 'y', 0};
    // The 0xFF byte ends the text even though letters follow it before the zero.
    EXPECT_EQ(trim_version_string(junk, 6), "V1");
    // A zero width gives an empty string without reading the field.
    EXPECT_EQ(trim_version_string(model, 0), "");
}
