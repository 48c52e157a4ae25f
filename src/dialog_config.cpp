#include "dialog_config.h"

#include "dirhelpers.h"
#include "inisettings.h"
#include "messagebox.h"
#include "programpaths.h"
#include "settingsdocument.h"
#include "ui_dialog_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool folder_is_writable(const QString &folder)
{
    if (folder_write_error(folder.toLocal8Bit().toStdString()) != 0)
        return false;
    QTemporaryFile probe(folder + "/XXXXXX");
    return probe.open();
}

QString default_log_folder(const QString &programFolder, const QString &home)
{
    if (!runs_installed(programFolder) && folder_is_writable(programFolder))
        return programFolder;
    return QDir(home).filePath("QuorvelView3D");
}

QString default_log_folder()
{
    return default_log_folder(QCoreApplication::applicationDirPath(), QDir::homePath());
}

namespace {

enum class FolderState { Usable, Missing, NotAFolder, NotWritable };

FolderState folder_state(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return FolderState::Missing;
    if (!info.isDir())
        return FolderState::NotAFolder;
    return folder_is_writable(folder) ? FolderState::Usable : FolderState::NotWritable;
}

// The refusals are the dialog's texts; the recording and the snapshot show them too.
QString not_writable_text()
{
    return QCoreApplication::translate("Dialog_Config",
                                       "The log path does not have write permission, please change the path.");
}

// What keeps `folder` from taking files, in the words of the one who asks: `missing` and
// `notAFolder` carry the folder as %1 where they name it; empty when it can take them.
QString folder_refusal(const QString &folder, const char *missing, const char *notAFolder)
{
    switch (folder_state(folder)) {
    case FolderState::Missing:
        return QCoreApplication::translate("Dialog_Config", missing).replace("%1", folder);
    case FolderState::NotAFolder:
        return QCoreApplication::translate("Dialog_Config", notAFolder).replace("%1", folder);
    case FolderState::NotWritable:
        return not_writable_text();
    case FolderState::Usable:
        break;
    }
    return QString();
}

} // namespace

QString log_folder_refusal(const QString &folder)
{
    return folder_refusal(folder, QT_TRANSLATE_NOOP("Dialog_Config", "The log save path is not exist!"),
                          QT_TRANSLATE_NOOP("Dialog_Config", "The log save path is a file, not a folder: %1"));
}

namespace {

// Root (sudo -E keeps the user's HOME) makes no folder in another account's: one of root's there
// would be in that account's way. The owner of the nearest folder that stands above `path` says
// whose it is.
bool in_another_accounts_folder(const std::string &path)
{
    if (::geteuid() != 0)
        return false;
    std::string above = path;
    struct stat st;
    while (!above.empty() && ::stat(above.c_str(), &st) != 0) {
        const size_t slash = above.find_last_of('/');
        above = slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : "") : above.substr(0, slash);
    }
    return !above.empty() && st.st_uid != 0;
}

} // namespace

QString make_log_folder(const QString &folder)
{
    // Something in its place is the refusal's to name (log_folder_refusal).
    const std::string path = folder.toLocal8Bit().toStdString();
    if (QFileInfo::exists(folder))
        return QString();
    const auto cannot = [&folder](const QString &why) {
        return QCoreApplication::translate("Dialog_Config", "%1: the folder %2 cannot be made (%3)")
            .arg(QCoreApplication::translate("Dialog_Config", "The log save path is not exist!"), folder, why);
    };
    if (in_another_accounts_folder(path))
        return cannot(QCoreApplication::translate("Dialog_Config",
                                                  "it lies in another account's folder, where the program run by root "
                                                  "makes nothing: choose a folder in \"Config\", or start the program "
                                                  "as that account"));
    if (make_dirs(path))
        return QString();
    return cannot(QString::fromLocal8Bit(std::strerror(errno)));
}

QString snapshot_folder_refusal(const QString &folder)
{
    return folder_refusal(folder, QT_TRANSLATE_NOOP("Dialog_Config", "The folder does not exist: %1"),
                          QT_TRANSLATE_NOOP("Dialog_Config", "This is a file, not a folder: %1"));
}

Dialog_Config::Dialog_Config(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_Config)
{
    ui->setupUi(this);
    ui->lb_logsavepath->setWordWrap(true);
    setWindowTitle(tr("Config"));

    const std::string stored = IniSettings::instance()->get_value("Standard", "Logpath", "", kSettingsDoc);
    logpath = stored.empty() ? default_log_folder() : QString::fromStdString(stored);
    ui->lb_logsavepath->setText(logpath);
}

Dialog_Config::~Dialog_Config()
{
    delete ui;
}

void Dialog_Config::on_pb_setlogpath_clicked()
{
    const QString folder = choose_directory(this, tr("Open Directory"),
                                            chooser_start_folder(QString::fromStdString(
                                                IniSettings::instance()->get_value("Standard", "Logpath", "",
                                                                                   kSettingsDoc))),
                                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    const QString refusal = log_folder_refusal(folder);
    if (!refusal.isEmpty()) {
        show_warning(this, tr("error"), refusal);
        return;
    }
    // Recordings go there from now on, also when the settings file cannot keep it: the store
    // holds it for this run and the window warns that it is not kept.
    logpath = folder;
    ui->lb_logsavepath->setText(folder);
    IniSettings::instance()->set_value("Standard", "Logpath", folder.toUtf8().toStdString(), kSettingsDoc);
}

void Dialog_Config::on_pb_close_clicked()
{
    accept();
}
