#pragma once

#include "userfolders.h"

#include <QList>
#include <QPair>
#include <QString>
#include <string>

class QTranslator;

// Everything main does: settings, language, the main window and the event loop.
int program_main(int argc, char **argv);

// Language name for a stored "Language" value: "Auto" follows the system locale (Chinese or
// English; any other language warns and falls back to English); any other value is the name.
QString resolve_language(const std::string &stored);

// Application font for the language, then "<name>.qm" from the program's translations (beside it
// in the build folder, under the install prefix once installed) into the translator, which is
// installed even when the file is missing.
void loadLanguage(const QString &name, QTranslator &translator);

// Qt's own catalogue for the language (its file and colour choosers, standard buttons) from
// Qt's translations folder into `qtTranslator`, installed when found. English needs none.
// False when there is nothing to load.
bool loadQtTranslation(const QString &name, QTranslator &qtTranslator);

// The folder of "QuorvelView3D.ini" as main loads it: the user's configuration folder (the
// file's name and the document's are in settingsdocument.h).
QString settings_directory();

// What the start made of the program's folders: the settings and data folders made (0700), each
// only beneath a folder that passes the trust check for the account the program runs as, or why
// not (with no home, neither has a place: nothing is kept; in a place others control, nothing is
// made there and `settingsPlace` or `dataPlace` says why); an empty settings file in a trusted
// folder that has none; the settings and the box history
// of an earlier version, which kept them in the temporary folder, carried over once; and, when
// something already stands at the scratch folder's name, whether it may be used or which of the
// user's own takes its place.
struct ProgramFiles {
    bool noSettingsFolder = false;
    int settingsFolderError = 0;
    PlaceCheck settingsPlace;
    bool noDataFolder = false;
    int dataFolderError = 0;
    PlaceCheck dataPlace;
    CarriedOver settings;
    CarriedOver history;
    ScratchFolder scratch;
};
ProgramFiles prepare_program_files();

// The message log's lines (MsgType, text) of what prepare_program_files did, in the window's
// language: none when there was nothing to carry over and the folder stands.
QList<QPair<int, QString>> program_files_notes(const ProgramFiles &files);
