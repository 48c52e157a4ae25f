// A second window of the same account, as far as the settings go: loads the settings file and
// sets the keys "<prefix>0" .. "<prefix><count - 1>" of the section "Standard", one write each,
// to their number. Exits 0 when every write was saved.
//
//     qv_settings_writer <folder> <file> <prefix> <count>

#include "inisettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <folder> <file> <prefix> <count>\n", argv[0]);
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
