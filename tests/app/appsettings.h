#pragma once
// The settings document "main_ini" as the program loads it, in this test process's private
// temp folder: created empty and loaded once, or afresh for a test of its own.

#include "inisettings.h"
#include "testsupport.h"

#include <fstream>
#include <string>

// Path of the settings file.
inline std::string load_test_settings()
{
    static const std::string path = [] {
        const std::string dir = testsupport::temp_dir();
        std::ofstream(dir + "/QuorvelView3D.ini").flush();
        IniSettings::instance()->load(dir, "/QuorvelView3D.ini", "main_ini");
        return dir + "/QuorvelView3D.ini";
    }();
    return path;
}

// An empty settings file, loaded anew: what a process that runs this test alone starts with,
// whatever earlier tests of the process stored. Returns its path.
inline std::string fresh_test_settings()
{
    const std::string dir = testsupport::temp_dir();
    const std::string path = load_test_settings();
    IniSettings::instance()->unload("main_ini");
    std::ofstream(path, std::ios::trunc).flush();
    IniSettings::instance()->load(dir, "/QuorvelView3D.ini", "main_ini");
    return path;
}
