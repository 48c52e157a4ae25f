#include "programpaths.h"

#include <QDir>
#include <QFileInfo>

// The install rules put the translations here, seen from the folder of the installed program
// (the build passes the path it installs to).
#ifndef QV_TRANSLATIONS_FROM_BINDIR
#define QV_TRANSLATIONS_FROM_BINDIR "../share/quorvelview3d/translations"
#endif

namespace {

QString beside(const QString &programFolder)
{
    return programFolder + "/translations";
}

QString installed(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + "/" + QStringLiteral(QV_TRANSLATIONS_FROM_BINDIR));
}

} // namespace

bool runs_installed(const QString &programFolder)
{
    return !QFileInfo(beside(programFolder)).isDir() && QFileInfo(installed(programFolder)).isDir();
}

QString translations_folder(const QString &programFolder)
{
    return runs_installed(programFolder) ? installed(programFolder) : beside(programFolder);
}
