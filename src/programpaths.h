#pragma once
// Where the program's own files are. Run from its build folder, the translations lie in
// "translations" beside the program. Installed, the program lies in the prefix's bin/ and its
// translations in the prefix's share/quorvelview3d/; it never writes into its own folder then.

#include <QString>

// The folder holding "<Language>.qm" for a program in `programFolder`: "translations" beside it
// where that exists, else the install prefix's; beside it when neither exists (nothing loads).
QString translations_folder(const QString &programFolder);

// True when the program in `programFolder` runs from an install prefix: no translations beside
// it, and the prefix's share/quorvelview3d/translations there.
bool runs_installed(const QString &programFolder);
