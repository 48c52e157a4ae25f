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

QString make_log_folder(const QString &folder)
{
    // Something in its place is the refusal's to name (log_folder_refusal).
    if (QFileInfo::exists(folder) || make_dirs(folder.toLocal8Bit().toStdString()))
        return QString();
    const int error = errno;
    return QCoreApplication::translate("Dialog_Config", "%1: the folder %2 cannot be made (%3)")
        .arg(QCoreApplication::translate("Dialog_Config", "The log save path is not exist!"), folder,
             QString::fromLocal8Bit(std::strerror(error)));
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
