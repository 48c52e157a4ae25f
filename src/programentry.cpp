#include "programentry.h"

#include "appresources.h"
#include "dirhelpers.h"
#include "inisettings.h"
#include "logmanager.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programpaths.h"
#include "programfiles.h"
#include "settingsdocument.h"
#include "userfolders.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QVTKOpenGLNativeWidget.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// An interrupt from the terminal, a kill or the end of the login session ends the program the
// way its window's close button does: the event loop ends and the shut-down below runs, so a
// recording loses nothing. The handler only writes to a pipe that the event loop watches; a
// second signal of the kind finds the default action again and ends the program at once.
int quitPipe[2] = {-1, -1};
// Set on the GUI thread when such a signal has been taken. One that comes before the main loop
// runs (while the start's own question box is open, say) ends only the loop it came in, and
// QCoreApplication::quit() does nothing for a loop not yet started: the start reads this instead.
bool quitTaken = false;

void on_quit_signal(int sig)
{
    const int saved = errno;
    const char c = char(sig);
    (void)!::write(quitPipe[1], &c, 1);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    errno = saved;
}

void quit_on_signals(QCoreApplication &app)
{
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c[16];
        while (::read(quitPipe[0], c, sizeof(c)) > 0) {
        }
        quitTaken = true;
        QCoreApplication::quit();
    });
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue; // started with the signal ignored (nohup): it stays so
        struct sigaction sa {};
        sa.sa_handler = on_quit_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
}

// Root started with another account's HOME (sudo -E): the libraries below the window keep their
// caches below XDG_CACHE_HOME, or HOME's .cache (Qt's and Mesa's shaders, fontconfig's), and Qt
// its own settings below XDG_CONFIG_HOME, or HOME's .config (QtProject.conf: the file chooser's
// last folder and view, written when a chooser closes). A file or folder of root's there would
// keep that account from its own. They go to root's own home; the program's own settings stay
// where the account's are, neither read nor written (prepare_program_files).
void keep_libraries_out_of_other_homes()
{
    if (::geteuid() != 0)
        return;
    const std::string home = home_folder();
    const passwd *root = ::getpwuid(0);
    if (home.empty() || root == nullptr || root->pw_dir == nullptr || root->pw_dir[0] != '/')
        return;
    // The folder below `variable`, or HOME's `inHome`, when root may not make anything there.
    const auto anothers = [&home](const char *variable, const char *inHome) {
        const char *set = std::getenv(variable);
        const std::string folder = set != nullptr && set[0] == '/' ? std::string(set) : join_path(home, inHome);
        std::string real;
        PlaceCheck check;
        return follow_trusted_path(join_path(folder, "x"), real, check) == EACCES;
    };
    if (anothers("XDG_CACHE_HOME", ".cache"))
        ::setenv("XDG_CACHE_HOME", join_path(root->pw_dir, ".cache").c_str(), 1);
    if (anothers("XDG_CONFIG_HOME", ".config")) {
        // Qt's settings alone: the program's own folder is still read from XDG_CONFIG_HOME.
        const QString config = QString::fromStdString(join_path(root->pw_dir, ".config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
}

} // namespace

QString settings_directory()
{
    return settings_folder_text();
}

ProgramFiles prepare_program_files()
{
    ProgramFiles files;
    const std::string settings = settings_folder();
    files.noSettingsFolder = settings.empty();
    if (!files.noSettingsFolder) {
        // Nothing is made, read or written before the place is trusted: not in a folder others may
        // write, nor by root in another account's home (sudo -E keeps its HOME), where a folder of
        // root's would keep that account from its own settings.
        int fd = -1;
        files.settingsFolderError = open_trusted_folder(settings, true, fd, files.settingsPlace);
        if (fd >= 0) {
            const char *name = kSettingsFile + 1; // the file's name, without the "/" it is joined with
            files.settings = carry_over_earlier(name, join_path(settings, name));
            // An empty file, so that the first change has a file to go to: made in the folder
            // held open, never through a link, and only where the user may write (root gets no
            // file in a read-only folder either).
            if (folder_write_error(settings) == 0) {
                const int made = ::openat(fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (made >= 0)
                    ::close(made);
            }
            ::close(fd);
        }
    }
    const std::string data = data_folder();
    files.noDataFolder = data.empty();
    if (!files.noDataFolder) {
        int fd = -1;
        files.dataFolderError = open_trusted_folder(data, true, fd, files.dataPlace);
        if (fd >= 0) {
            files.history = carry_over_earlier(kHistoryFileName, join_path(data, kHistoryFileName));
            ::close(fd);
        }
    }
    // Made when a file is first exchanged; what another account put at its name is said now.
    if (path_exists(scratch_folder()))
        files.scratch = prepare_scratch_folder();
    return files;
}

namespace {

QString error_text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One line for the message log of what became of an earlier version's file; none when there
// was none of the user's.
void note_carry_over(QList<QPair<int, QString>> &lines, const CarriedOver &c, const char *carried, const char *failed)
{
    const QString from = QString::fromLocal8Bit(c.from.c_str());
    if (c.result == CarryOver::Copied)
        lines.append({MSG_LOG, QCoreApplication::translate("ProgramEntry", carried).arg(from)});
    else if (c.result == CarryOver::Failed)
        lines.append({MSG_ERROR, QCoreApplication::translate("ProgramEntry", failed).arg(from, error_text(c.error))});
}

} // namespace

QList<QPair<int, QString>> program_files_notes(const ProgramFiles &files)
{
    QList<QPair<int, QString>> lines;
    if (files.noSettingsFolder)
        lines.append(
            {MSG_ERROR,
             QCoreApplication::translate(
                 "ProgramEntry",
                 "There is no home folder (HOME is not an absolute path and the user has none in the password database): the settings are kept only until the program ends.")});
    // A settings folder in a place others control is said by the window, with the file (the
    // settings document finds the same place).
    if (files.settingsFolderError != 0 && files.settingsPlace.trusted())
        lines.append(
            {MSG_ERROR, QCoreApplication::translate("ProgramEntry", "The settings folder %1 cannot be made (%2)")
                            .arg(settings_directory(), error_text(files.settingsFolderError))});
    if (files.noDataFolder)
        lines.append(
            {MSG_ERROR,
             QCoreApplication::translate(
                 "ProgramEntry",
                 "There is no home folder (HOME is not an absolute path and the user has none in the password database): the box history is not kept.")});
    if (!files.dataPlace.trusted())
        lines.append(
            {MSG_ERROR, QCoreApplication::translate("ProgramEntry",
                                                    "The data folder %1 is not used: %2. The box history is not kept "
                                                    "until this is put right: %3")
                            .arg(QString::fromLocal8Bit(data_folder().c_str()), place_distrust_text(files.dataPlace),
                                 place_remedy_text(files.dataPlace))});
    else if (files.dataFolderError != 0)
        lines.append(
            {MSG_ERROR, QCoreApplication::translate("ProgramEntry", "The data folder %1 cannot be made (%2)")
                            .arg(QString::fromLocal8Bit(data_folder().c_str()), error_text(files.dataFolderError))});
    note_carry_over(lines, files.settings,
                    QT_TRANSLATE_NOOP("ProgramEntry", "The settings of an earlier version were carried over from %1"),
                    QT_TRANSLATE_NOOP("ProgramEntry",
                                      "The settings of an earlier version in %1 cannot be carried over (%2)"));
    note_carry_over(lines, files.history,
                    QT_TRANSLATE_NOOP("ProgramEntry", "The box history of an earlier version was carried over from %1"),
                    QT_TRANSLATE_NOOP("ProgramEntry",
                                      "The box history of an earlier version in %1 cannot be carried over (%2)"));
    if (!files.scratch.refused.empty()) {
        lines.append({MSG_ERROR, scratch_folder_refusal(QString::fromLocal8Bit(files.scratch.refused.c_str()),
                                                        files.scratch.refusal)});
        lines.append({MSG_LOG, scratch_folder_instead(QString::fromLocal8Bit(files.scratch.folder.c_str()))});
    }
    return lines;
}

QString resolve_language(const std::string &stored)
{
    if (stored != "Auto")
        return QString::fromStdString(stored);
    switch (QLocale::system().language()) {
    case QLocale::Chinese:
        return QStringLiteral("Chinese");
    case QLocale::English:
        return QStringLiteral("English");
    default:
        show_warning(nullptr, "error", "System language is not support!", QMessageBox::Ok);
        return QStringLiteral("English");
    }
}

static QString qt_locale_of_language(const QString &name)
{
    if (name == QLatin1String("Chinese"))
        return QStringLiteral("zh_CN");
    return QString();
}

bool loadQtTranslation(const QString &name, QTranslator &qtTranslator)
{
    const QString locale = qt_locale_of_language(name);
    if (locale.isEmpty())
        return false;
    // The file and colour choosers and the standard buttons are Qt's own; without its
    // catalogue they stay English in a Chinese window. qtbase holds every text of the widgets
    // the program uses; the older all-in-one "qt_" file is the fallback.
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!qtTranslator.load("qtbase_" + locale, dir) && !qtTranslator.load("qt_" + locale, dir))
        return false;
    QCoreApplication::installTranslator(&qtTranslator);
    return true;
}

void loadLanguage(const QString &name, QTranslator &translator)
{
    QApplication::setFont(QFont("Arial", name == "English" ? 8 : 10));
    // A missing translation leaves the texts untranslated; that is not an error.
    (void)translator.load(QString("%1/%2.qm").arg(translations_folder(QCoreApplication::applicationDirPath()), name));
    QCoreApplication::installTranslator(&translator);
}

int program_main(int argc, char **argv)
{
    // VTK's render widget needs its surface format in place before the application exists.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);
    quit_on_signals(app);
    // Every window carries the program's icon, and the desktop matches them to the menu entry
    // (the desktop file's name), so that a task bar shows the entry's icon.
    QApplication::setWindowIcon(app_icon());
    QGuiApplication::setDesktopFileName(QStringLiteral(QV_APP_ID));

    const ProgramFiles files = prepare_program_files();
    keep_libraries_out_of_other_homes();
    // With no folder (no home), or one in a place others control, there is no file: the settings
    // live in memory for this run, and the window says why.
    const std::string dirPath = settings_directory().toLocal8Bit().toStdString();
    IniSettings::instance()->load(dirPath, kSettingsFile, kSettingsDoc);
    const std::string stored = IniSettings::instance()->get_value("Standard", "Language", "Auto", kSettingsDoc);

    const QString language = resolve_language(stored);
    if (quitTaken)
        return 0; // ended before its window was made: nothing was started that needs an end
    QTranslator qtTranslator;
    (void)loadQtTranslation(language, qtTranslator);
    QTranslator translator;
    loadLanguage(language, translator);

    MainWindow *w = MainWindow::instance();
    w->show();
    w->setWindowTitle("QuorvelView3D");
    w->logSettingsFile();
    for (const auto &line : program_files_notes(files))
        w->appendLog(msg_type_text(line.first), line.second);
    const int rc = quitTaken ? 0 : app.exec();
    // The window stays, but its session and the recording end here, in that order: once the
    // receiver has stopped, every record it took is in the recorder's hands, and the wait
    // leaves each of them in its file and the folder renamed.
    w->recv_data(MSG_STOP, QByteArray());
    LogManager::instance()->stop(LogManager::kModeDestroy);
    LogManager::instance()->wait_stopped();
    return rc;
}
