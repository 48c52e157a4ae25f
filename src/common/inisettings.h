#pragma once
// The process-wide settings store: INI documents by name (only "main_ini" is ever loaded).
// Every value is read with a default at its use and the whole file is rewritten at each write.
// GUI thread only.

#include <SimpleIni.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

struct IniDocument {
    std::string path;
    // case-insensitive sections and keys, single-valued keys, single-line values
    CSimpleIniA ini{true, false, false};
    // The file was read: a save may replace it. A document whose file could not be read keeps
    // its values in memory only, since a save would replace what nobody has read.
    bool read = false;
    // Why the file could not be read (an errno value), when it was not.
    int readError = 0;
};

// Told of every value that was set but could not be saved: the settings file and why (an errno
// value). The value holds in memory until the program ends.
using SettingsFailureHandler = std::function<void(const std::string &path, int error)>;

class IniSettings {
public:
    // Created on first use, never destroyed.
    static IniSettings *instance();

    // Loads directory + "/" + file as `doc`. False when `doc` is already loaded (that document
    // stays), or when the file cannot be read or parsed: the document is then kept empty, in
    // memory only, so what the user sets still holds for this run (see set_value).
    bool load(const std::string &directory, const std::string &file, const std::string &doc);

    // Forgets `doc` as if it had never been loaded; its file stays as it is. Tests, which share
    // one process, use it to give each test a settings file of its own.
    void unload(const std::string &doc);

    // The stored text, or `def` when the document, section or key is missing.
    std::string get_value(const std::string &section, const std::string &key,
                          const std::string &def, const std::string &doc) const;

    // Sets the key and rewrites the document's file with a UTF-8 signature. Ignored for a
    // document that was never loaded. False when the file could not be written (a document
    // whose file could not be read is never written): the value holds all the same, and the
    // failure handler is told.
    bool set_value(const std::string &section, const std::string &key, const std::string &value,
                   const std::string &doc);

    // The file of `doc`; empty when it was never loaded.
    std::string path(const std::string &doc) const;
    // Why a save of `doc` would fail now (an errno value), or 0 when it would be attempted.
    int save_error(const std::string &doc) const;

    // Installs the handler of failed saves (an empty one: none); returns the previous one.
    SettingsFailureHandler set_failure_handler(SettingsFailureHandler handler);

    IniSettings() = default;
    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

private:
    std::map<std::string, std::unique_ptr<IniDocument>> docs_;
    SettingsFailureHandler onFailure_;
};
