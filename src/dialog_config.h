#pragma once
// The log settings: shows and changes the folder below which recordings are written
// ("Standard"/"Logpath" of the settings). Run modally on the caller's stack.

#include <QDialog>
#include <QString>

namespace Ui {
class Dialog_Config;
}

class Dialog_Config : public QDialog {
    Q_OBJECT

public:
    explicit Dialog_Config(QWidget *parent = nullptr);
    ~Dialog_Config() override;

private slots:
    void on_pb_setlogpath_clicked();
    void on_pb_close_clicked();

private:
    Ui::Dialog_Config *ui;
    QString logpath;
};

// True when a file can be created in `folder`: a temporary file is made there and removed
// again at once. A folder without any write permission bit counts as read-only for root too,
// as it is for everyone else. The recorder and the snapshot ask the same before they write.
bool folder_is_writable(const QString &folder);

// The folder recordings go to while no "Logpath" is set, and what the dialog shows then: the
// program's own folder, as in its build folder; but an installed program, or one whose folder
// cannot be written, records into "QuorvelView3D" in the user's home, made by the first recording.
QString default_log_folder();
// The same choice for a program in `programFolder` and the home folder `home`.
QString default_log_folder(const QString &programFolder, const QString &home);

// Makes `folder` (the default one, which comes with the first recording) and what is missing
// above it. Empty when it stands afterwards; else the refusal of a missing log folder, followed
// by the folder and why it could not be made.
QString make_log_folder(const QString &folder);

// Why a chosen log folder cannot take recordings: it does not exist, it is a file, or it is not
// writable; empty when it can (the Config dialog and the recording ask it alike).
QString log_folder_refusal(const QString &folder);
// The same for the folder a snapshot is saved into.
QString snapshot_folder_refusal(const QString &folder);
