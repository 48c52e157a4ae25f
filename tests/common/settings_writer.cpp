// A second window of the same account, as far as the settings go: loads the settings file and
// sets the keys "<prefix>0" .. "<prefix><count - 1>" of the section "Standard", one write each,
// to their number. Exits 0 when every write was saved.
//
//     qv_settings_writer <folder> <file> <prefix> <count>
//
// Or a window of whichever account runs it, saying what it made of the file: loads it, then
// reads ("get:KEY") and sets ("set:KEY=VALUE") keys of the section "Standard" in the order given,
// and prints one line for each, then whether the file was read and why its place is not trusted:
//
//     qv_settings_writer <folder> <file> --window get:Logpath set:Logpath=/data ...
//     KEY=<value, or <none>>   SET KEY=<1 saved | 0 not> <errno>   LOADED=<0|1>   DISTRUST=<fault>|<where>

#include "inisettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int window(int argc, char **argv)
{
    IniSettings store;
    int lastError = 0;
    store.set_failure_handler([&lastError](const std::string &, int error) { lastError = error; });
    const bool loaded = store.load(argv[1], argv[2], "main_ini");
    for (int i = 4; i < argc; ++i) {
        const std::string op = argv[i];
        if (op.rfind("get:", 0) == 0) {
            const std::string key = op.substr(4);
            std::printf("%s=%s\n", key.c_str(), store.get_value("Standard", key, "<none>", "main_ini").c_str());
        } else if (op.rfind("set:", 0) == 0 && op.find('=') != std::string::npos) {
            const size_t eq = op.find('=');
            const std::string key = op.substr(4, eq - 4);
            lastError = 0;
            const bool saved = store.set_value("Standard", key, op.substr(eq + 1), "main_ini");
            std::printf("SET %s=%d %d\n", key.c_str(), saved ? 1 : 0, saved ? 0 : lastError);
        } else {
            std::fprintf(stderr, "unknown operation %s\n", op.c_str());
            return 2;
        }
    }
    const PlaceCheck distrust = store.distrust("main_ini");
    std::printf("LOADED=%d\nDISTRUST=%d|%s\n", loaded ? 1 : 0, int(distrust.fault), distrust.where.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[3], "--window") == 0)
        return window(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <folder> <file> <prefix> <count>\n"
                     "       %s <folder> <file> --window get:KEY set:KEY=VALUE ...\n",
                     argv[0], argv[0]);
        return 2;
    }
    IniSettings store;
    if (!store.load(argv[1], argv[2], "main_ini")) {
        std::fprintf(stderr, "cannot load %s/%s\n", argv[1], argv[2]);
        return 1;
    }
    const std::string prefix = argv[3];
    const int count = std::atoi(argv[4]);
    int failed = 0;
    for (int i = 0; i < count; ++i)
        failed += store.set_value("Standard", prefix + std::to_string(i), std::to_string(i), "main_ini") ? 0 : 1;
    if (failed != 0)
        std::fprintf(stderr, "%d writes failed\n", failed);
    return failed == 0 ? 0 : 1;
}
