#include "programfiles.h"

#include "dirhelpers.h"
#include "userfolders.h"

#include <QCoreApplication>

#include <cstring>

namespace {

QString local_text(const std::string &s)
{
    return QString::fromLocal8Bit(s.c_str());
}

} // namespace

QString settings_folder_text()
{
    return local_text(settings_folder());
}

QString history_file_path()
{
    const std::string data = data_folder();
    return data.empty() ? QString() : local_text(join_path(data, kHistoryFileName));
}

QString scratch_folder_refusal(const QString &folder, const PrivateFolderCheck &check)
{
    QString why;
    switch (check.fault) {
    case PrivateFolderFault::None:
        return QString();
    case PrivateFolderFault::CannotMake: {
        // Said from a receiver's thread too: the reentrant form (GNU's, which returns the text).
        char buf[128];
        why = QCoreApplication::translate("ProgramFiles", "it cannot be made (%1)")
                  .arg(QString::fromLocal8Bit(strerror_r(check.error, buf, sizeof buf)));
        break;
    }
    case PrivateFolderFault::NotAFolder:
        why = QCoreApplication::translate("ProgramFiles", "something other than a folder stands there");
        break;
    case PrivateFolderFault::Link:
        why = QCoreApplication::translate("ProgramFiles", "it is a symbolic link");
        break;
    case PrivateFolderFault::NotOwned:
        why = QCoreApplication::translate("ProgramFiles", "it belongs to another user");
        break;
    case PrivateFolderFault::OpenToOthers:
        why = QCoreApplication::translate("ProgramFiles", "other users have access to it (mode %1)")
                  .arg(check.mode, 4, 8, QChar('0'));
        break;
    }
    return QCoreApplication::translate("ProgramFiles",
                                       "The folder %1 for the files exchanged with the sensor cannot be used: %2")
        .arg(folder, why);
}

QString scratch_folder_instead(const QString &folder)
{
    return QCoreApplication::translate("ProgramFiles", "The files exchanged with the sensor go to %1 instead.")
        .arg(folder);
}

QString scratch_file_path(const QString &name, QString *refusal)
{
    const ScratchFolder scratch = prepare_scratch_folder();
    if (!scratch.check.usable()) {
        if (refusal != nullptr)
            *refusal = scratch_folder_refusal(local_text(scratch.folder), scratch.check);
        return QString();
    }
    if (refusal != nullptr)
        refusal->clear();
    return local_text(scratch.folder) + "/" + name;
}
