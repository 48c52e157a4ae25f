/*
 * Turns the program's own paths, and the results of checks on folders and files, into translated
 * Qt text. Paths and names arrive as bytes in the local encoding and leave as QString. A check's
 * fault becomes a sentence that names the account or group involved, and its remedy becomes a
 * shell command the user can paste. Account and group names come from the reentrant database
 * lookups, with the number shown when a name cannot be found. Apart from those lookups and the
 * effective user id, the code keeps no state of its own.
 */
#include "programfiles.h"

#include "dirhelpers.h"
#include "userfolders.h"

#include <QCoreApplication>

#include <cctype>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString local_text(const std::string &s)
{
    // Every path and name in this file goes through here, so all of their text is decoded the same
    // way.
    return QString::fromLocal8Bit(s.c_str());
}

// An account's name, or its number where the password database has none.
QString account_name(unsigned uid)
{
    // If the account's entry needs more than this buffer, getpwuid_r fails, and the number is
    // shown instead of a name.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd *found = nullptr;
    // An id with no entry still returns 0 but leaves found null, so both tests are needed before
    // pw is read.
    if (::getpwuid_r(uid_t(uid), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(pw.pw_name);
    return QString::number(uid);
}

// A group's name, or its number where the group database has none.
QString group_name(unsigned gid)
{
    // A group entry also holds its members' names, so it can be far longer than an account's. A
    // lookup that fails or overflows falls back to the number.
    std::vector<char> buf(65536);
    group gr{};
    group *found = nullptr;
    if (::getgrgid_r(gid_t(gid), &gr, buf.data(), buf.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(gr.gr_name);
    return QString::number(gid);
}

// `path` as a shell takes it: as it is where it holds nothing a shell would read otherwise.
QString shell_word(const std::string &path)
{
    // An empty path is never plain, so it becomes '' and still counts as one word for the shell.
    bool plain = !path.empty();
    for (const char c : path)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("/._-+,:@%", c) != nullptr);
    if (plain)
        return local_text(path);
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return local_text(quoted + "'");
}

} // namespace

QString settings_folder_text()
{
    return local_text(settings_folder());
}

QString history_file_path()
{
    const std::string data = data_folder();
    // An empty data folder means there is no home, and the empty result tells the caller to keep
    // no history.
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
    // The folder is prepared and checked again on every call, so a change made to it since the
    // last call is seen.
    const ScratchFolder scratch = prepare_scratch_folder();
    if (!scratch.check.usable()) {
        if (refusal != nullptr)
            *refusal = scratch_folder_refusal(local_text(scratch.folder), scratch.check);
        return QString();
    }
    // The refusal is cleared so that text left from an earlier call is not taken for this call's.
    if (refusal != nullptr)
        refusal->clear();
    return local_text(scratch.folder) + "/" + name;
}

QString place_distrust_text(const PlaceCheck &check)
{
    const QString where = local_text(check.where);
    switch (check.fault) {
    case PlaceFault::None:
        break;
    case PlaceFault::OwnedByAnother:
        // Root started with another account's home (sudo -E) finds that account's folders there.
        if (::geteuid() == 0 && !check.file)
            return QCoreApplication::translate("ProgramFiles",
                                               "%1 belongs to the account %2, and the program runs as root")
                .arg(where, account_name(check.id));
        return QCoreApplication::translate("ProgramFiles", "%1 belongs to the account %2")
            .arg(where, account_name(check.id));
    case PlaceFault::WritableByOthers:
        if (check.writer == PlaceWriter::Group)
            return QCoreApplication::translate("ProgramFiles", "the members of the group %2 may write to %1")
                .arg(where, group_name(check.id));
        return QCoreApplication::translate("ProgramFiles", "every account may write to %1").arg(where);
    case PlaceFault::AclWritableByOthers:
        if (check.writer == PlaceWriter::Account)
            return QCoreApplication::translate("ProgramFiles",
                                               "the access control list of %1 lets the account %2 write to it")
                .arg(where, account_name(check.id));
        if (check.writer == PlaceWriter::Group)
            return QCoreApplication::translate("ProgramFiles",
                                               "the access control list of %1 lets the group %2 write to it")
                .arg(where, group_name(check.id));
        // A writer that is neither an account nor a group stands for a list that could not be
        // read.
        return QCoreApplication::translate("ProgramFiles", "the access control list of %1 cannot be read").arg(where);
    case PlaceFault::LinkOfAnother:
        return QCoreApplication::translate("ProgramFiles", "the link %1 was made by the account %2")
            .arg(where, account_name(check.id));
    }
    return QString();
}

QString place_remedy_text(const PlaceCheck &check)
{
    const QString where = shell_word(check.where);
    // What belongs to root, or to another account, is changed through root.
    struct stat st {};
    // lstat judges a link by its own owner, not its target's. If lstat fails, own is false and the
    // command is given sudo.
    const bool own = ::lstat(check.where.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    const QString sudo = own ? QString() : QStringLiteral("sudo ");
    QString command;
    switch (check.fault) {
    case PlaceFault::None:
        return QString();
    case PlaceFault::OwnedByAnother:
        // When root runs with another account's home, no command is offered, only how to start the
        // program differently.
        if (::geteuid() == 0 && !check.file)
            return QCoreApplication::translate(
                       "ProgramFiles",
                       "start the program as %1, or as root with root's own home (sudo -H, not sudo -E)")
                .arg(account_name(check.id));
        // The place belongs to another account, so sudo is always part of this command. Ownership
        // goes to the effective user.
        command = QStringLiteral("sudo chown %1 %2").arg(account_name(::geteuid()), where);
        break;
    case PlaceFault::WritableByOthers:
    case PlaceFault::AclWritableByOthers:
        // A file is its owner's alone to write: 600 also takes every entry of its list away (the
        // mask). A folder keeps what others may read and pass through.
        if (check.file)
            command = sudo + QStringLiteral("chmod 600 %1").arg(where);
        else if (check.fault == PlaceFault::AclWritableByOthers && check.writer == PlaceWriter::Account)
            command = sudo + QStringLiteral("setfacl -x u:%1 %2").arg(account_name(check.id), where);
        else if (check.fault == PlaceFault::AclWritableByOthers && check.writer == PlaceWriter::Group)
            command = sudo + QStringLiteral("setfacl -x g:%1 %2").arg(group_name(check.id), where);
        else if (check.fault == PlaceFault::AclWritableByOthers)
            command = sudo + QStringLiteral("setfacl -b %1").arg(where);
        else if (check.writer == PlaceWriter::Group)
            command = sudo + QStringLiteral("chmod g-w %1").arg(where);
        else
            command = sudo + QStringLiteral("chmod go-w %1").arg(where);
        break;
    case PlaceFault::LinkOfAnother:
        // rm removes the link itself, not what it points to.
        command = QStringLiteral("rm %1").arg(where);
        break;
    }
    // Every fault other than None has set command by the time it gets here.
    return QCoreApplication::translate("ProgramFiles", "run %1").arg(command);
}
