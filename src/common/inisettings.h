#pragma once
// The process-wide settings store: INI documents by name (only "main_ini" is ever loaded).
// Every value is read with a default at its use. Several windows of one account share the file:
// a write changes only its own key (the file is re-read under a lock and written back), and a
// read sees what another window has written since. The file lies in the user's own folder, where
// the user may keep it as a link (dotfile managers do): it is read and saved where the link
// leads, and the link stays. Where it leads is trusted only as OpenSSH trusts the path to its own
// files: a place someone else controls is neither read nor written. GUI thread only.

#include "userfolders.h"

#include <SimpleIni.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Which file a document last saw at its path: a write by another window puts a fresh file there.
struct IniFileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = -1;
    bool operator==(const IniFileStamp &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
};

struct IniDocument {
    std::string path;
    // case-insensitive sections and keys, single-valued keys, single-line values (never null)
    std::unique_ptr<CSimpleIniA> ini;
    // The file was read: a save may replace it. A document whose file could not be read keeps
    // its values in memory only, since a save would replace what nobody has read.
    bool read = false;
    // Why the file could not be read (an errno value), when it was not.
    int readError = 0;
    // Why the place the file lies in (or one its links pass through) is not trusted, once that
    // was found: from then on the file is neither read nor written, for the rest of the run.
    PlaceCheck distrust;
    // The file `ini` was last read from or written to; another one at the path is read again.
    IniFileStamp seen;
    // What this window set that its file has not taken yet (the save failed): it holds over
    // what is read again, and goes with the next save that succeeds.
    struct Change {
        std::string section, key, value;
    };
    std::vector<Change> unsaved;
};

// Told of every value that was set but could not be saved: the settings file and why (an errno
// value). The value holds in memory until the program ends.
using SettingsFailureHandler = std::function<void(const std::string &path, int error)>;

class IniSettings {
public:
    // Created on first use, never destroyed.
    static IniSettings *instance();

    // Loads directory + "/" + file as `doc`. False when `doc` is already loaded (that document
    // stays), or when the file cannot be read or parsed, or lies in a place that is not trusted
    // (see set_value; distrust() says why): the document is then kept empty, in memory only, so
    // what the user sets still holds for this run. An empty `directory` (the user has no folder
    // for settings) gives such a document with no file.
    bool load(const std::string &directory, const std::string &file, const std::string &doc);

    // Forgets `doc` as if it had never been loaded; its file stays as it is. Tests, which share
    // one process, use it to give each test a settings file of its own.
    void unload(const std::string &doc);

    // The stored text, or `def` when the document, section or key is missing. The file is read
    // again first when another one stands at its path (another window wrote it); what this
    // window set and could not save holds over it.
    std::string get_value(const std::string &section, const std::string &key, const std::string &def,
                          const std::string &doc) const;

    // Sets the key and saves it with a UTF-8 signature: under an exclusive lock on the file, the
    // file is read again, takes this key (and what this window could not save before), and a
    // fresh file with that is renamed into its place; every other key stays as the file had it,
    // whichever window wrote it. Ignored for a document that was never loaded. False when the
    // file could not be written (a document whose file could not be read is never written): the
    // value holds all the same, and the failure handler is told.
    // Where the file is a link (or a chain of them), the file the links lead to is locked, read
    // and replaced by a fresh file made beside it; the links stay, and are followed again once
    // the lock is held, so a save that waited while a link was led elsewhere goes where it leads
    // now. The replaced file keeps its owner's permissions, less the group's and others' write.
    // The place is trusted only as OpenSSH trusts the path to its own files: every folder on the
    // way (from the root to the file, and to every link followed) the user's or root's and
    // writable by no one else (follow_trusted_path), every link the user's or root's, and the
    // file itself the user's own (root's is read, never replaced). A place that fails is neither
    // read nor written for the rest of the run: the save fails with EACCES and distrust() says
    // why.
    bool set_value(const std::string &section, const std::string &key, const std::string &value,
                   const std::string &doc);

    // The file of `doc`; empty when it was never loaded or has no file.
    std::string path(const std::string &doc) const;
    // Why a save of `doc` would fail now (an errno value), or 0 when it would be attempted: the
    // same checks the save makes, on the file the save would write.
    int save_error(const std::string &doc) const;

    // Why the place of `doc`'s file is not trusted, once a load, a read, a save or save_error
    // found it so; a trusted check (PlaceCheck::trusted) while none did.
    PlaceCheck distrust(const std::string &doc) const;
    // Whether `doc`'s file was read at its load: a document that was not has its defaults.
    bool is_read(const std::string &doc) const;

    // Installs the handler of failed saves (an empty one: none); returns the previous one.
    SettingsFailureHandler set_failure_handler(SettingsFailureHandler handler);

    IniSettings() = default;
    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

private:
    // Reads the document's file again when another one stands at its path.
    void refresh(IniDocument &d) const;
    // The save of set_value, under the file's lock; 0 or an errno value.
    int save_locked(IniDocument &d);

    std::map<std::string, std::unique_ptr<IniDocument>> docs_;
    SettingsFailureHandler onFailure_;
};
