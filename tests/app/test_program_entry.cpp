// The program's entry run for real in a child process (this binary with --child): the parent
// sets the child's TMPDIR, LANG and settings, the child starts the program, reports what it
// sees once the window is up, and closes the window the way a user would. With --record-child
// the child connects a fake Raxo-E, records its stream on a slow disk and ends the program the
// way the parent says: the window's close button, or a signal from the parent.

#include "component_logoperate.h"
#include "dialog_connect.h"
#include "fakeraxo.h"
#include "inisettings.h"
#include "logmanager.h"
#include "mainwindow.h"
#include "mainwindowaccess.h"
#include "messagebox.h"
#include "programentry.h"
#include "programpaths.h"
#include "testsupport.h"
#include "userpointdata.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void inspect_and_close()
{
    // Look the window up among the top-level widgets instead of through its accessor: this
    // timer can fire inside event processing during the window's own construction, and
    // calling the accessor then would re-enter its initialisation.
    MainWindow *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<MainWindow *>(t))
            w = m;
    if (w == nullptr || !w->isVisible() || w->windowTitle().isEmpty()) {
        QTimer::singleShot(50, inspect_and_close);
        return;
    }
    const QFont f = QApplication::font();
    report("TITLE=" + w->windowTitle());
    report(QString("FONT=%1 %2").arg(f.family()).arg(f.pointSize()));
    report("TR=" + msg_type_text(MSG_RUN_STATE));
    auto *vtk = w->findChild<QVTKOpenGLNativeWidget *>();
    report(QString("VTK=%1").arg(vtk != nullptr && vtk->isVisible() && vtk->renderWindow() != nullptr));
    const QString ini = settings_directory() + "/QuorvelView3D.ini";
    report(QString("INI=%1").arg(QFileInfo::exists(ini)));
    w->close();
}

void child_pre_routine()
{
    set_warning_handler([](QWidget *, const QString &title, const QString &text, auto) {
        report("WARN=" + title + "|" + text);
        return QMessageBox::Ok;
    });
    QTimer::singleShot(0, inspect_and_close);
}

// ---- the quit child ----

// Called while the application ends, its widgets still there: whether the start went as far
// as building its window, which needs no event loop to be seen.
void report_windows_built()
{
    int windows = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        windows += qobject_cast<MainWindow *>(t) != nullptr ? 1 : 0;
    report(QString("MAIN WINDOWS=%1").arg(windows));
}

// The start's own question ("System language is not support!", the system's language being
// neither of the two) waits for the user, who ends the program meanwhile: the parent's signal
// comes once the box is up. Had the program gone on to its main loop, its window would say so;
// had it built its window without running the loop, the end of the application says so.
void quit_child_pre_routine()
{
    qAddPostRoutine(report_windows_built);
    set_warning_handler([](QWidget *, const QString &, const QString &text, auto) {
        report("READY");
        QEventLoop box; // the box's own loop, as a modal box runs one
        QTimer::singleShot(60000, &box, &QEventLoop::quit);
        box.exec();
        report("BOX CLOSED=" + text);
        QTimer::singleShot(0, [] {
            report("WINDOW");
            for (QWidget *t : QApplication::topLevelWidgets())
                t->close();
        });
        return QMessageBox::Ok;
    });
}

// ---- the settings child ----

// Reports the message log's settings lines, then does what a user does with the log folder: the
// Config dialog's choice of QV_TEST_LOGDIR (what the dialog shows after it), a recording (where
// it goes), and what the settings hold; then closes the window.
void settings_child_step()
{
    MainWindow *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<MainWindow *>(t))
            w = m;
    MainWindowTestAccess *a = nullptr;
    std::unique_ptr<MainWindowTestAccess> access;
    if (w != nullptr && w->isVisible()) {
        access = std::make_unique<MainWindowTestAccess>(*w);
        a = access.get();
    }
    // The settings file is named once the window is up; with no home, that there is none.
    if (a == nullptr
        || a->logLines().filter(QRegularExpression("settings file:|设置文件:|no home folder|没有主文件夹")).isEmpty()) {
        QTimer::singleShot(20, settings_child_step);
        return;
    }
    for (const QString &line : a->logLines())
        if (line.contains("settings") || line.contains("history") || line.contains("设置") || line.contains("历史"))
            report("LOG=" + line);
    report("TR=" + msg_type_text(MSG_RUN_STATE));
    const QString logdir = qEnvironmentVariable("QV_TEST_LOGDIR");
    set_chooser_handler([logdir](const ChooserRequest &) { return logdir; });
    set_dialog_handler([](QDialog *d) {
        QTest::mouseClick(d->findChild<QPushButton *>("pb_setlogpath"), Qt::LeftButton);
        report("LABEL=" + d->findChild<QLabel *>("lb_logsavepath")->text());
        return 0;
    });
    w->findChild<QAction *>("action_Config")->trigger();
    for (QAction *act : a->logOperate()->actions())
        if (act->text() == "videoCamera") {
            act->trigger();
            for (const QString &line : a->logLines().filter("writing log"))
                report("RECORD=" + line);
            act->trigger();
        }
    report("LOGPATH="
           + QString::fromStdString(IniSettings::instance()->get_value("Standard", "Logpath", "", "main_ini")));
    // Qt's own settings, as its file chooser writes them when it closes.
    if (qEnvironmentVariableIsSet("QV_TEST_QT_SETTINGS")) {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("FileDialog/qtVersion"), QStringLiteral(QT_VERSION_STR));
        qt.sync();
        report("QTSETTINGS=" + qt.fileName());
    }
    w->close();
}

void settings_child_pre_routine()
{
    set_warning_handler([](QWidget *, const QString &title, const QString &text, auto) {
        report("WARN=" + title + "|" + text);
        return QMessageBox::Ok;
    });
    QTimer::singleShot(0, settings_child_step);
}

// ---- the recording child ----

// The fake sensor, its stream and how the program is to end; the child's own.
struct RecordChild {
    std::string how; // "close", or the signal the parent sends
    std::unique_ptr<FakeRaxo> fake;
    int localPort = 0;
    std::atomic<bool> streaming{false};
    std::thread streamer;
    int step = 0;
};
RecordChild *recordChild = nullptr;

// 3,000 datagrams of some 1 kB a second, numbered by their packet index, until told to stop.
void stream_from_fake(RecordChild &c)
{
    std::vector<RaxoPoint> pts;
    for (int j = 0; j < 100; ++j)
        pts.push_back(raxo_point(uint16_t(300 + j), int16_t(50 + j), int16_t(j), 0, 9));
    const auto start = std::chrono::steady_clock::now();
    for (uint16_t k = 1; c.streaming.load() && k < 60000; ++k) {
        std::vector<uint8_t> p = raxo_point_packet(1, uint16_t(k % 360), 0, pts, k % 20 == 0 ? RAXO_FRAME_END : 0);
        wr_u16(&p[7], k);
        c.fake->send_data(p);
        std::this_thread::sleep_until(start + std::chrono::microseconds(333) * k);
    }
}

void record_child_step()
{
    RecordChild &c = *recordChild;
    MainWindow *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<MainWindow *>(t))
            w = m;
    auto again = [] { QTimer::singleShot(20, record_child_step); };
    if (w == nullptr || !w->isVisible() || w->windowTitle().isEmpty())
        return again();
    MainWindowTestAccess a(*w);
    if (c.step == 0) {
        // The session as a user connects it; the window binds 127.0.0.1, the fake 127.0.0.2.
        w->setBindAddress("127.0.0.1");
        c.fake = std::make_unique<FakeRaxo>();
        c.localPort = testsupport::free_udp_port();
        set_dialog_handler([&c](QDialog *dialog) {
            auto *d = qobject_cast<Dialog_Connect *>(dialog);
            if (d == nullptr)
                return 0;
            d->lidarip = QString::fromStdString(c.fake->ip());
            d->lidarport = uint16_t(c.fake->listen_port());
            d->lidarsn = "RAXO-E-QUIT";
            d->selectrow = 0;
            d->findChild<QLineEdit *>("le_listenport")->setText(QString::number(c.localPort));
            QTest::mouseClick(d->findChild<QPushButton *>("pb_connect"), Qt::LeftButton);
            return d->result();
        });
        w->findChild<QAction *>("actionRaxo_E")->trigger();
        c.step = 1;
        return again();
    }
    if (c.step == 1) {
        if (a.session().raxoReceiver() == nullptr || c.fake->commands().empty())
            return again();
        c.fake->set_host("127.0.0.1", c.localPort);
        // A disk of 2 MB/s under a stream of 3 MB/s: at the end, a good part of the recording
        // still waits in memory.
        LogManager::instance()->set_write_function([](int fd, const void *data, size_t n) {
            std::this_thread::sleep_for(std::chrono::microseconds(n / 2));
            return ::write(fd, data, n);
        });
        for (QAction *act : a.logOperate()->actions())
            if (act->text() == "videoCamera")
                act->trigger();
        report(QString("RECORDING=%1").arg(LogManager::instance()->is_recording()));
        c.streaming = true;
        c.streamer = std::thread(stream_from_fake, std::ref(c));
        c.step = 2;
        return again();
    }
    if (c.step == 2) {
        if (LogManager::instance()->stats().taken < 3000)
            return again();
        c.step = 3;
        if (c.how == "close")
            w->close();
        else
            report("READY"); // the parent sends its signal now; the stream goes on meanwhile
    }
}

void record_child_pre_routine()
{
    set_warning_handler([](QWidget *, const QString &title, const QString &text, auto) {
        report("WARN=" + title + "|" + text);
        return QMessageBox::Ok;
    });
    QTimer::singleShot(0, record_child_step);
}

int record_child_main(char **argv, const char *how)
{
    RecordChild c;
    c.how = how;
    recordChild = &c;
    qAddPreRoutine(record_child_pre_routine);
    const int rc = program_main(1, argv);
    c.streaming = false;
    if (c.streamer.joinable())
        c.streamer.join();
    // What the recorder took, wrote and lost, read once program_main has returned.
    const LogManager::Stats st = LogManager::instance()->stats();
    report(QString("TAKEN=%1").arg(st.taken));
    report(QString("WRITTEN=%1").arg(st.written));
    report(QString("LOST=%1").arg(st.lost));
    report(QString("FINISHED=%1").arg(st.finished));
    c.fake.reset();
    return rc;
}

struct ChildResult {
    int exit_code = -1;
    QStringList lines;
    QString err; // the child's stderr, shown when a check fails
    bool has(const QString &l) const { return lines.contains(l); }
    int count_prefix(const QString &p) const
    {
        int n = 0;
        for (const auto &l : lines)
            n += l.startsWith(p);
        return n;
    }
};

// Runs the program in a child with its own temp folder and LANG; `ini` is written first when set.
// With a signal, the child is sent it once it has printed "READY".
// The user's folders of a child whose TMPDIR is `tmpdir`: "config", "data" and "runtime" in it.
std::string child_config(const std::string &tmpdir)
{
    return tmpdir + "/config";
}

// Where such a child keeps its settings.
std::string child_ini(const std::string &tmpdir)
{
    return child_config(tmpdir) + "/QuorvelView3D/QuorvelView3D.ini";
}

// The environment of a child: TMPDIR and LANG as given, no other language settings, and the
// user's folders of its own below `tmpdir` (made, 0700, as a login makes its runtime folder).
QProcessEnvironment child_environment(const std::string &tmpdir, const std::string &lang)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "runtime"})
        ::mkdir((tmpdir + "/" + folder).c_str(), 0700);
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(child_config(tmpdir)));
    env.insert("XDG_DATA_HOME", QString::fromStdString(tmpdir + "/data"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(tmpdir + "/runtime"));
    env.insert("TMPDIR", QString::fromStdString(tmpdir));
    env.insert("LANG", QString::fromStdString(lang));
    env.remove("LC_ALL");
    env.remove("LANGUAGE");
    env.remove("LC_MESSAGES");
    return env;
}

ChildResult run_process(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                        int signal = 0);

ChildResult run_child(const std::string &lang, const char *ini, const QStringList &args = {"--child"}, int signal = 0)
{
    const std::string tmp = testsupport::make_temp_subdir("entry");
    const QProcessEnvironment env = child_environment(tmp, lang);
    if (ini != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(child_ini(tmp)).parent_path());
        std::ofstream(child_ini(tmp)) << ini;
    }
    return run_process(QCoreApplication::applicationFilePath(), args, env, signal);
}

// Runs `program` with `args` and `env`; with a signal, sends it once the child has printed
// "READY". The child's lines are collected.
ChildResult run_process(const QString &program, const QStringList &args, const QProcessEnvironment &env, int signal)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ChildResult r;
    QByteArray out;
    if (signal != 0) {
        // Generous, as below.
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("READY\n") && p.state() != QProcess::NotRunning && !waited.hasExpired(240000)) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        if (out.contains("READY\n"))
            ::kill(pid_t(p.processId()), signal);
    }
    // Generous: a sanitizer build of the GL stack on a loaded machine starts slowly.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        r.err = "child did not finish\n" + QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out += p.readAllStandardOutput();
    for (const auto &l : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        r.lines << l;
    return r;
}

// The number after "KEY=" in the child's lines; -1 when it did not say.
long long value_of(const ChildResult &r, const QString &key)
{
    for (const QString &l : r.lines)
        if (l.startsWith(key + "="))
            return l.mid(key.size() + 1).toLongLong();
    return -1;
}

} // namespace

TEST(ProgramEntry, FirstStartCreatesSettingsAndShowsTheWindow)
{
    const ChildResult r = run_child("en_US.UTF-8", nullptr);
    EXPECT_EQ(r.exit_code, 0) << r.lines.join("\n").toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.has("TITLE=QuorvelView3D"));
    // Created empty by the entry; the configuration pages then store their cleared firmware
    // path in it while the window is built.
    EXPECT_TRUE(r.has("INI=1")) << "the settings file is created";
    EXPECT_TRUE(r.has("FONT=Arial 8"));
    EXPECT_TRUE(r.has("VTK=1"));
    EXPECT_TRUE(r.has("TR=run state"));
    EXPECT_EQ(r.count_prefix("WARN="), 0);
}

TEST(ProgramEntry, LanguageResolution)
{
    struct Case {
        const char *lang;
        const char *ini;
        const char *font;
        const char *tr;
        bool warns;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, "FONT=Arial 8", "TR=run state", true},
        {"zh_CN.UTF-8", nullptr, "FONT=Arial 10", "TR=运行状态", false},
        {"de_DE.UTF-8", "[Standard]\nLanguage = Chinese\n", "FONT=Arial 10", "TR=运行状态", false},
        {"zh_CN.UTF-8", "[Standard]\nLanguage = English\n", "FONT=Arial 8", "TR=run state", false},
        // lower-case "auto" is a language name of its own: no such translation, 10 pt
        {"de_DE.UTF-8", "[standard]\nlanguage = auto\n", "FONT=Arial 10", "TR=run state", false},
    };
    for (const auto &c : cases) {
        const ChildResult r = run_child(c.lang, c.ini);
        const std::string ctx = std::string(c.lang) + " / " + (c.ini ? c.ini : "(no file)") + "\n"
                                + r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;
        EXPECT_TRUE(r.has("TITLE=QuorvelView3D")) << ctx;
        EXPECT_TRUE(r.has(c.font)) << ctx;
        EXPECT_TRUE(r.has(QString::fromUtf8(c.tr))) << ctx;
        EXPECT_EQ(r.count_prefix("WARN="), c.warns ? 1 : 0) << ctx;
        if (c.warns) {
            EXPECT_TRUE(r.has("WARN=error|System language is not support!")) << ctx;
        }
    }
}

// The translations of a program in its build folder lie beside it; installed, below its prefix.
TEST(ProgramEntry, TranslationsFolder)
{
    const QString base = QString::fromStdString(testsupport::make_temp_subdir("layout"));
    ASSERT_TRUE(QDir().mkpath(base + "/build/translations"));
    ASSERT_TRUE(QDir().mkpath(base + "/usr/bin"));
    ASSERT_TRUE(QDir().mkpath(base + "/usr/share/quorvelview3d/translations"));
    ASSERT_TRUE(QDir().mkpath(base + "/both/bin/translations"));
    ASSERT_TRUE(QDir().mkpath(base + "/both/share/quorvelview3d/translations"));
    ASSERT_TRUE(QDir().mkpath(base + "/plain"));
    const struct {
        const char *name;
        QString program;
        QString folder;
        bool installed;
    } cases[] = {
        {"build folder", base + "/build", base + "/build/translations", false},
        {"installed", base + "/usr/bin", base + "/usr/share/quorvelview3d/translations", true},
        {"both: beside it wins", base + "/both/bin", base + "/both/bin/translations", false},
        {"neither: beside it, where nothing loads", base + "/plain", base + "/plain/translations", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translations_folder(c.program), c.folder);
        EXPECT_EQ(runs_installed(c.program), c.installed);
    }
    EXPECT_EQ(translations_folder(QCoreApplication::applicationDirPath()),
              QCoreApplication::applicationDirPath() + "/translations");
}

// The settings file as the program finds it at start: writable, a folder standing in its place,
// read-only, or in a read-only folder (read-only counts for root too, who alone could write
// there). The message log names the file and, when it cannot be written, says so and why; the
// folder the user chooses in the Config dialog is shown there and recordings go to it for this
// run; the choice says in a warning that the file cannot keep it; the file is read, never
// replaced, and nothing is written anywhere else.
TEST(ProgramEntry, SettingsThatCannotBeKeptAreUsedForThisRunAndSaidSo)
{
    struct Case {
        const char *name;
        int error; // 0: the settings are kept
    } cases[] = {{"writable", 0},
                 {"a folder in its place", EISDIR},
                 {"read-only file", EACCES},
                 {"read-only folder", EACCES},
                 // A dotfile manager's: the file lies in a folder of its own, the settings folder holds a
                 // link to it (and, here, takes no new file itself).
                 {"a link into a dotfile folder", 0},
                 {"a link to a read-only file", EACCES}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tmp = std::filesystem::canonical(testsupport::make_temp_subdir("settings")).string();
        const std::string logdir = testsupport::make_temp_subdir("chosen");
        QProcessEnvironment env = child_environment(tmp, "en_US.UTF-8");
        env.insert("QV_TEST_LOGDIR", QString::fromStdString(logdir));
        const std::string ini = child_ini(tmp);
        const std::string folder = std::filesystem::path(ini).parent_path().string();
        std::filesystem::create_directories(folder);
        const std::string stored = "[Standard]\nLanguage = English\n";
        const std::string name = c.name;
        const bool linked = name.rfind("a link", 0) == 0;
        const std::string dots = testsupport::make_temp_subdir("dots");
        const std::string linkedFile = dots + "/qv.ini";
        if (name == "a folder in its place") {
            std::filesystem::create_directory(ini);
        } else if (linked) {
            std::ofstream(linkedFile) << stored;
            std::filesystem::create_symlink(linkedFile, ini);
        } else {
            std::ofstream(ini) << stored;
        }
        if (name == "read-only file" || name == "a link to a read-only file") {
            ASSERT_EQ(::chmod((linked ? linkedFile : ini).c_str(), 0444), 0);
        }
        if (name == "read-only folder" || name == "a link into a dotfile folder") {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }

        const ChildResult r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
        ::chmod(folder.c_str(), 0700);
        const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;

        const QString file = QString::fromStdString(ini);
        const QString reason = QString::fromLocal8Bit(std::strerror(c.error));
        QStringList logged = {"LOG=[ log infomation ] settings file: " + file};
        QStringList warned;
        if (c.error != 0) {
            logged << QString("LOG=[ error infomation ] The settings file %1 cannot be written (%2): changed "
                              "settings hold until the program ends.")
                          .arg(file, reason);
            warned << QString("WARN=error|The settings file %1 cannot be written (%2): the change holds until the "
                              "program ends.")
                          .arg(file, reason);
        }
        EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")), logged) << ctx;
        EXPECT_EQ(r.lines.filter(QRegularExpression("^WARN=")), warned) << ctx;
        EXPECT_TRUE(r.has("LABEL=" + QString::fromStdString(logdir))) << ctx;
        EXPECT_TRUE(r.has("LOGPATH=" + QString::fromStdString(logdir))) << ctx;
        const QStringList recorded = r.lines.filter("RECORD=");
        ASSERT_EQ(recorded.size(), 1) << ctx;
        EXPECT_TRUE(recorded[0].startsWith(
            QString::fromStdString("RECORD=[ Log ] writing log,write file path:" + logdir + "/logdata/")))
            << ctx;

        // What stands on disk.
        if (name == "a folder in its place") {
            EXPECT_TRUE(std::filesystem::is_directory(ini));
        } else {
            const std::vector<uint8_t> bytes = testsupport::read_file(ini);
            const std::string text(bytes.begin(), bytes.end());
            if (c.error == 0)
                EXPECT_NE(text.find("Logpath = " + logdir), std::string::npos) << text;
            else
                EXPECT_EQ(text, stored) << "read, not replaced";
        }
        QStringList beside;
        for (const auto &e : std::filesystem::directory_iterator(folder))
            if (e.path().filename() != "QuorvelView3D.ini")
                beside << QString::fromStdString(e.path().filename().string());
        EXPECT_EQ(beside, QStringList()) << "nothing else is written beside it";
        if (linked) {
            EXPECT_TRUE(std::filesystem::is_symlink(ini)) << "the link stays";
            EXPECT_EQ(std::filesystem::read_symlink(ini), linkedFile);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dots), std::filesystem::directory_iterator()),
                      1)
                << "nothing else is written beside the file it leads to";
        }
    }
}

// The settings file kept as a link into a folder every account may write: at the start the
// message log says, in the window's language, that the file is neither read nor written and why;
// the window has its defaults (the language the file names is not taken), the folder chosen in
// the Config dialog holds for this run with no warning, and the file stays as it was.
TEST(ProgramEntry, SettingsInAPlaceOthersControlAreNeitherReadNorWrittenAndSaidAtStart)
{
    const struct {
        const char *lang;
        const char *stored; // the language the file names: not the system's
        QString settingsLine, errorTitle, said, runState;
    } cases[] = {
        {"en_US.UTF-8", "Chinese", "LOG=[ log infomation ] settings file: %1", "error infomation",
         "The settings file %1 is neither read nor written: every account may write to %2. Every start uses the "
         "default settings until this is put right: run chmod go-w %2",
         "TR=run state"},
        {"zh_CN.UTF-8", "English", "LOG=[ 日志信息 ] 设置文件: %1", "错误信息",
         "设置文件 %1 既不读取也不写入：所有账户都可以写入 %2。在此问题解决之前，每次启动都使用默认设置。解决方法：运行 "
         "chmod go-w %2",
         "TR=运行状态"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const std::string tmp = std::filesystem::canonical(testsupport::make_temp_subdir("distrusted")).string();
        const std::string logdir = testsupport::make_temp_subdir("chosen");
        QProcessEnvironment env = child_environment(tmp, c.lang);
        env.insert("QV_TEST_LOGDIR", QString::fromStdString(logdir));
        const std::string ini = child_ini(tmp);
        std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
        const std::string dots = std::filesystem::canonical(testsupport::make_temp_subdir("dots")).string();
        const std::string stored = std::string("[Standard]\nLanguage = ") + c.stored + "\n";
        std::ofstream(dots + "/qv.ini") << stored;
        std::filesystem::create_symlink(dots + "/qv.ini", ini);
        ASSERT_EQ(::chmod(dots.c_str(), 0777), 0);

        const ChildResult r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
        ::chmod(dots.c_str(), 0700);
        const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;
        const QString file = QString::fromStdString(ini);
        EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")),
                  QStringList(
                      {c.settingsLine.arg(file),
                       QString("LOG=[ %1 ] %2").arg(c.errorTitle, c.said.arg(file, QString::fromStdString(dots)))}))
            << ctx;
        EXPECT_EQ(r.lines.filter(QRegularExpression("^WARN=")), QStringList()) << ctx;
        EXPECT_TRUE(r.has(c.runState)) << "the system's language, not the file's\n" << ctx;
        EXPECT_TRUE(r.has("LOGPATH=" + QString::fromStdString(logdir))) << "held for this run\n" << ctx;
        EXPECT_EQ(testsupport::read_file(dots + "/qv.ini"), std::vector<uint8_t>(stored.begin(), stored.end()));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dots), std::filesystem::directory_iterator()), 1)
            << "nothing written beside it";
        EXPECT_TRUE(std::filesystem::is_symlink(ini)) << "the link stays";
    }
}

// Runs the settings child in a mount namespace of its own, in which `tmp` is /tmp: what the
// program does with /tmp is then seen in `tmp`. False (the test skips) where no mount namespace
// can be made.
bool run_with_own_tmp(const std::string &tmp, QProcessEnvironment env, ChildResult *r)
{
    const QStringList isolate = {"--mount", "--propagation", "private"};
    if (QProcess::execute("unshare", isolate + QStringList{"true"}) != 0)
        return false;
    // The X server's cookie file lies below the real /tmp: the child reads a copy in its own.
    const QString xauth = qEnvironmentVariable("XAUTHORITY");
    const QString cookie = QString::fromStdString(tmp + "/Xauthority");
    QFile::remove(cookie); // a copy of an earlier run
    if (!xauth.isEmpty() && QFile::copy(xauth, cookie))
        env.insert("XAUTHORITY", "/tmp/Xauthority");
    // So is the X server's socket: a test in a network namespace of its own cannot reach the
    // server's abstract socket, only the one in /tmp/.X11-unix, which goes along into the new /tmp.
    // And so is this program, in a checkout made below /tmp: its folder (the translations beside
    // it too) goes along at the same place, or the child would find nothing to start.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString selfDir = QFileInfo(self).path();
    const QString selfBelowTmp = selfDir.startsWith("/tmp/") ? selfDir.mid(5) : QString();
    *r = run_process("unshare",
                     isolate
                         + QStringList{"sh", "-c",
                                       "if [ -d /tmp/.X11-unix ]; then mkdir -p \"$0/.X11-unix\" && "
                                       "mount --bind /tmp/.X11-unix \"$0/.X11-unix\"; fi && "
                                       "if [ -n \"$2\" ]; then mkdir -p \"$0/$2\" && "
                                       "mount --bind \"/tmp/$2\" \"$0/$2\"; fi && "
                                       "mount --rbind \"$0\" /tmp && exec \"$1\" --settings-child",
                                       QString::fromStdString(tmp), self, selfBelowTmp},
                     env);
    return true;
}

// The settings and the box history of an earlier version, which kept them in the temporary
// folder, are carried over to the user's own folders once and the message log says from where;
// the earlier files stay as they were, and a later start takes nothing from them. TMPDIR's
// come first; with TMPDIR naming no folder, /tmp's (the child runs with a /tmp of its own).
TEST(ProgramEntry, SettingsAndHistoryOfAnEarlierVersionAreCarriedOverOnce)
{
    struct Case {
        const char *name;
        bool ownTmp;  // the earlier files in /tmp, TMPDIR naming no folder
        bool chinese; // the earlier settings choose no language, the system's is Chinese
    } cases[] = {{"from TMPDIR", false, false}, {"from /tmp", true, false}, {"in Chinese", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tmp = std::filesystem::canonical(testsupport::make_temp_subdir("earlier")).string();
        // The user's folders and the chosen log folder; in a /tmp of its own, the child reaches
        // them in it, as "/tmp/user" and "/tmp/logs".
        std::string home = tmp + "/user", seen = "/tmp/user", logdir = "/tmp/logs";
        if (c.ownTmp) {
            std::filesystem::create_directory(home);
            std::filesystem::create_directory(tmp + "/logs");
        } else {
            home = seen = testsupport::make_temp_subdir("user");
            logdir = testsupport::make_temp_subdir("chosen");
        }
        QProcessEnvironment env = child_environment(home, "zh_CN.UTF-8");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(child_config(seen)));
        env.insert("XDG_DATA_HOME", QString::fromStdString(seen + "/data"));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(seen + "/runtime"));
        env.insert("TMPDIR", QString::fromStdString(c.ownTmp ? tmp + "/missing" : tmp));
        env.insert("QV_TEST_LOGDIR", QString::fromStdString(logdir));
        const QString earlierFolder = c.ownTmp ? "/tmp" : QString::fromStdString(tmp);
        const std::string earlierIni = c.chinese ? "[Standard]\nPointSize = 3\n"
                                                 : "[Standard]\nLanguage = English\nPointSize = 3\n";
        const std::string earlierHistory = "2026-01-02 03:04:05 MAC set 00-11-22-33-44-55 \nMAC set ok\n";
        std::ofstream(tmp + "/QuorvelView3D.ini") << earlierIni;
        std::ofstream(tmp + "/QuorvelViewLog.txt") << earlierHistory;

        ChildResult r;
        if (c.ownTmp) {
            if (!run_with_own_tmp(tmp, env, &r))
                GTEST_SKIP() << "no mount namespace can be made here";
        } else {
            r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
        }
        std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;
        const QString ini = QString::fromStdString(child_ini(seen));
        const QString earlierSettings = earlierFolder + "/QuorvelView3D.ini";
        const QString earlierLog = earlierFolder + "/QuorvelViewLog.txt";
        const QStringList said =
            c.chinese
                ? QStringList({"LOG=[ 日志信息 ] 设置文件: " + ini,
                               "LOG=[ 日志信息 ] 已从 " + earlierSettings + " 沿用旧版本的设置",
                               "LOG=[ 日志信息 ] 已从 " + earlierLog + " 沿用旧版本的算法盒历史记录"})
                : QStringList({"LOG=[ log infomation ] settings file: " + ini,
                               "LOG=[ log infomation ] The settings of an earlier version were carried over from "
                                   + earlierSettings,
                               "LOG=[ log infomation ] The box history of an earlier version was carried over from "
                                   + earlierLog});
        EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")), said) << ctx;
        EXPECT_TRUE(r.has(c.chinese ? QString("TR=运行状态") : QString("TR=run state")))
            << "the carried language holds at once\n"
            << ctx;
        EXPECT_EQ(r.count_prefix("WARN="), 0) << ctx;
        const std::vector<uint8_t> kept = testsupport::read_file(child_ini(home));
        EXPECT_EQ(std::string(kept.begin(), kept.end()).find("PointSize = 3") != std::string::npos, true);
        const std::vector<uint8_t> history = testsupport::read_file(home + "/data/QuorvelView3D/QuorvelViewLog.txt");
        EXPECT_EQ(std::string(history.begin(), history.end()), earlierHistory);
        for (const char *made : {"/config/QuorvelView3D", "/data/QuorvelView3D"}) {
            struct stat st {};
            ASSERT_EQ(::stat((home + made).c_str(), &st), 0) << made;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        // The earlier files are left as they were, and nothing else lands beside them.
        const std::vector<uint8_t> earlier = testsupport::read_file(tmp + "/QuorvelView3D.ini");
        EXPECT_EQ(std::string(earlier.begin(), earlier.end()), earlierIni);
        // Of what stands there (the X server's socket and cookie go along into a /tmp of its own),
        // none is the program's: no scratch folder, no settings, no runtime folder of Qt's.
        QStringList there;
        for (const auto &e : std::filesystem::directory_iterator(tmp))
            there << QString::fromStdString(e.path().filename().string());
        there.sort();
        EXPECT_EQ(there.filter(QRegularExpression("Quorvel|runtime")),
                  QStringList({"QuorvelView3D.ini", "QuorvelViewLog.txt"}))
            << "nothing written into the temporary folder: " << there.join(" ").toStdString();

        // Once only: a later start takes nothing from an earlier file changed since.
        std::ofstream(tmp + "/QuorvelView3D.ini")
            << (c.chinese ? "[Standard]\nLanguage = English\n" : "[Standard]\nLanguage = Chinese\n");
        if (c.ownTmp)
            run_with_own_tmp(tmp, env, &r);
        else
            r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
        ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")), said.mid(0, 1)) << ctx;
        EXPECT_TRUE(r.has(c.chinese ? QString("TR=运行状态") : QString("TR=run state"))) << ctx;
    }
}

// An earlier settings or history file of another user (the shared /tmp holds the files of
// whoever started first) is neither read nor changed: this user starts afresh.
TEST(ProgramEntry, AnotherUsersEarlierFilesAreNeitherReadNorChanged)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string tmp = std::filesystem::canonical(testsupport::make_temp_subdir("foreign")).string();
    const std::string home = testsupport::make_temp_subdir("user");
    QProcessEnvironment env = child_environment(home, "en_US.UTF-8");
    env.insert("TMPDIR", QString::fromStdString(tmp));
    env.insert("QV_TEST_LOGDIR", QString::fromStdString(testsupport::make_temp_subdir("chosen")));
    const std::string ini = tmp + "/QuorvelView3D.ini", history = tmp + "/QuorvelViewLog.txt";
    std::ofstream(ini) << "[Standard]\nLanguage = Chinese\n";
    std::ofstream(history) << "MAC set ok\n";
    struct stat before[2]{};
    int i = 0;
    for (const std::string &f : {ini, history}) {
        ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0644), 0); // readable by anyone: still not this user's
        ASSERT_EQ(::stat(f.c_str(), &before[i++]), 0);
    }

    const ChildResult r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
    const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
    EXPECT_EQ(r.exit_code, 0) << ctx;
    EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")),
              QStringList({"LOG=[ log infomation ] settings file: " + QString::fromStdString(child_ini(home))}))
        << ctx;
    EXPECT_TRUE(r.has("TR=run state")) << "the other user's language is not taken\n" << ctx;
    EXPECT_FALSE(std::filesystem::exists(home + "/data/QuorvelView3D/QuorvelViewLog.txt"));
    i = 0;
    for (const std::string &f : {ini, history}) {
        struct stat after {};
        ASSERT_EQ(::stat(f.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, 65534u) << f;
        EXPECT_EQ(after.st_mode, before[i].st_mode) << f;
        EXPECT_EQ(after.st_size, before[i].st_size) << f;
        EXPECT_EQ(after.st_mtim.tv_sec, before[i].st_mtim.tv_sec) << f;
        EXPECT_EQ(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << f;
        EXPECT_EQ(after.st_atim.tv_nsec, before[i].st_atim.tv_nsec) << f << ": not even read";
        ++i;
    }
}

namespace {

// Sets (or, with a null value, unsets) environment variables for the length of a scope.
class EnvScope {
public:
    explicit EnvScope(const std::vector<std::pair<const char *, const char *>> &values)
    {
        for (const auto &[name, value] : values) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                                      : std::nullopt);
            value != nullptr ? qputenv(name, value) : qunsetenv(name);
        }
    }
    ~EnvScope()
    {
        for (const auto &[name, value] : saved_)
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

} // namespace

// What the start says of the user's folders it cannot use: a data folder that cannot be made,
// and, without XDG_RUNTIME_DIR, what another account put at the scratch folder's name in the
// shared temporary folder, with the fresh folder of the user's that takes its place.
TEST(ProgramEntry, FoldersThatCannotBeUsedAreSaidAtStart)
{
    const std::string base = std::filesystem::canonical(testsupport::make_temp_subdir("folders")).string();
    const std::string tmp = base + "/tmp", config = base + "/config", blocked = base + "/blocked";
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    testsupport::write_file(blocked, {1});
    const std::string usual = tmp + "/QuorvelView3D-" + std::to_string(::geteuid());
    testsupport::write_file(usual, {1});
    EnvScope env({{"XDG_CONFIG_HOME", config.c_str()},
                  {"XDG_DATA_HOME", (blocked + "/data").c_str()},
                  {"XDG_RUNTIME_DIR", nullptr},
                  {"TMPDIR", tmp.c_str()}});

    const ProgramFiles files = prepare_program_files();
    EXPECT_FALSE(files.noSettingsFolder);
    EXPECT_EQ(files.settingsFolderError, 0);
    EXPECT_FALSE(files.noDataFolder);
    EXPECT_EQ(files.dataFolderError, ENOTDIR);
    EXPECT_EQ(files.scratch.refused, usual);
    const std::string own = files.scratch.folder;
    EXPECT_EQ(own.rfind(usual + "-", 0), 0u) << own;
    const QList<QPair<int, QString>> expected = {
        {MSG_ERROR, QString::fromStdString("The data folder " + blocked + "/data/QuorvelView3D cannot be made ("
                                           + std::strerror(ENOTDIR) + ")")},
        {MSG_ERROR, QString::fromStdString("The folder " + usual
                                           + " for the files exchanged with the sensor cannot be used: something "
                                             "other than a folder stands there")},
        {MSG_LOG, QString::fromStdString("The files exchanged with the sensor go to " + own + " instead.")},
    };
    EXPECT_EQ(program_files_notes(files), expected);
    EXPECT_TRUE(std::filesystem::is_regular_file(usual)) << "left as it was";

    // Nothing at the scratch folder's name: nothing is said of it, nor made at start.
    ASSERT_EQ(::unlink(usual.c_str()), 0);
    const ProgramFiles clean = prepare_program_files();
    EXPECT_TRUE(clean.scratch.refused.empty());
    EXPECT_FALSE(std::filesystem::exists(usual));
}

// Nothing is made before the place is trusted, for the account the program runs as. Root started
// with another account's HOME (sudo -E) makes no folder or file in that home, neither for the
// settings nor for the box history nor for an earlier version's files; a configuration folder
// asked for in a team folder that the group may write is not made there, and once another member
// has put a link to the user's ~/.ssh in its place, nothing is made in ~/.ssh either. What the
// start found is said: the settings by the window (they live in memory), the data folder here.
TEST(ProgramEntry, NothingIsMadeWhereThePlaceIsNotTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another account";
    const std::string base = std::filesystem::canonical(testsupport::make_temp_subdir("untrusted")).string();
    const uid_t other = 65534;
    const std::string otherName = ::getpwuid(other) != nullptr ? ::getpwuid(other)->pw_name : "65534";
    const std::string home = base + "/home", tmp = base + "/tmp";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), other, other), 0);
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
    // An earlier version's files, root's own: they would be carried over, were there a place.
    std::ofstream(tmp + "/QuorvelView3D.ini") << "[Standard]\nPointSize = 3\n";
    std::ofstream(tmp + "/QuorvelViewLog.txt") << "MAC set ok\n";
    {
        SCOPED_TRACE("root with another account's HOME");
        EnvScope env({{"HOME", home.c_str()},
                      {"XDG_CONFIG_HOME", nullptr},
                      {"XDG_DATA_HOME", nullptr},
                      {"TMPDIR", tmp.c_str()}});
        const ProgramFiles files = prepare_program_files();
        EXPECT_EQ(files.settingsFolderError, EACCES);
        EXPECT_EQ(files.settingsPlace.fault, PlaceFault::OwnedByAnother);
        EXPECT_EQ(files.settingsPlace.where, home);
        EXPECT_EQ(files.dataFolderError, EACCES);
        EXPECT_EQ(files.dataPlace.where, home);
        EXPECT_EQ(files.settings.result, CarryOver::Nothing);
        EXPECT_EQ(files.history.result, CarryOver::Nothing);
        const QString why = QString::fromStdString(home + " belongs to the account " + otherName
                                                   + ", and the program runs as root");
        const QList<QPair<int, QString>> expected = {
            {MSG_ERROR,
             QString::fromStdString("The data folder " + home + "/.local/share/QuorvelView3D is not used: ") + why
                 + QString::fromStdString(". The box history is not kept until this is put right: start the "
                                          "program as "
                                          + otherName + ", or as root with root's own home (sudo -H, not sudo -E)")},
        };
        EXPECT_EQ(program_files_notes(files), expected);
        IniSettings store;
        EXPECT_FALSE(store.load(settings_folder(), "/QuorvelView3D.ini", "main_ini"));
        EXPECT_EQ(store.distrust("main_ini").where, home);
        EXPECT_FALSE(store.set_value("Standard", "PointSize", "5", "main_ini"));
        EXPECT_EQ(store.get_value("Standard", "PointSize", "1", "main_ini"), "5") << "in memory for the run";
        EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing made in the other account's home";
    }
    {
        SCOPED_TRACE("a configuration folder in a team folder the group may write");
        const std::string team = base + "/team", ssh = base + "/me/.ssh";
        ASSERT_EQ(::mkdir(team.c_str(), 0775), 0);
        ASSERT_EQ(::chown(team.c_str(), 0, 65534), 0);
        ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
        std::filesystem::create_directories(ssh);
        ASSERT_EQ(::chmod((base + "/me").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(ssh.c_str(), 0700), 0);
        std::ofstream(ssh + "/config") << "Host *\n";
        EnvScope env({{"XDG_CONFIG_HOME", (team + "/config").c_str()},
                      {"XDG_DATA_HOME", (base + "/me/data").c_str()},
                      {"TMPDIR", tmp.c_str()}});
        const ProgramFiles files = prepare_program_files();
        EXPECT_EQ(files.settingsFolderError, EACCES);
        EXPECT_EQ(files.settingsPlace.fault, PlaceFault::WritableByOthers);
        EXPECT_EQ(files.settingsPlace.where, team);
        EXPECT_TRUE(std::filesystem::is_empty(team)) << "nothing made in the team folder";
        // The data folder is the user's own: made, and the history carried into it.
        EXPECT_EQ(files.dataFolderError, 0);
        EXPECT_EQ(files.history.result, CarryOver::Copied);
        // Another member leads the folder's name to the user's ~/.ssh.
        std::filesystem::create_symlink(ssh, team + "/config");
        const ProgramFiles again = prepare_program_files();
        EXPECT_EQ(again.settingsPlace.where, team);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ssh), std::filesystem::directory_iterator()), 1)
            << "nothing made in ~/.ssh";
        IniSettings store;
        EXPECT_FALSE(store.load(settings_folder(), "/QuorvelView3D.ini", "main_ini"));
        EXPECT_FALSE(store.set_value("Standard", "PointSize", "5", "main_ini"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ssh), std::filesystem::directory_iterator()), 1);
    }
}

// The program itself, run by root with another account's HOME (sudo -E): the message log says
// that the settings are neither read nor written, why, and how to start instead; the settings
// chosen hold for the run; the other account's home stays as it was, Qt's own settings (its file
// chooser's) kept in root's home.
TEST(ProgramEntry, RootWithAnotherAccountsHomeMakesNothingThere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run with another account's home";
    const std::string tmp = std::filesystem::canonical(testsupport::make_temp_subdir("sudoE")).string();
    const std::string home = tmp + "/home", logs = testsupport::make_temp_subdir("chosen");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    const std::string otherName = ::getpwuid(65534) != nullptr ? ::getpwuid(65534)->pw_name : "65534";
    QProcessEnvironment env = child_environment(tmp, "en_US.UTF-8");
    env.insert("HOME", QString::fromStdString(home));
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    env.insert("QV_TEST_LOGDIR", QString::fromStdString(logs));
    env.insert("QV_TEST_QT_SETTINGS", "1");
    const ChildResult r = run_process(QCoreApplication::applicationFilePath(), {"--settings-child"}, env);
    const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
    EXPECT_EQ(r.exit_code, 0) << ctx;
    EXPECT_TRUE(
        r.has("QTSETTINGS=" + QString::fromStdString(std::string(::getpwuid(0)->pw_dir)) + "/.config/QtProject.conf"))
        << "Qt's own settings in root's home\n"
        << ctx;
    const QString ini = QString::fromStdString(home + "/.config/QuorvelView3D/QuorvelView3D.ini");
    const QString why = QString::fromStdString(home + " belongs to the account " + otherName
                                               + ", and the program runs as root");
    const QString mend = QString::fromStdString("start the program as " + otherName
                                                + ", or as root with root's own home (sudo -H, not sudo -E)");
    EXPECT_EQ(r.lines.filter(QRegularExpression("^LOG=")),
              QStringList({"LOG=[ log infomation ] settings file: " + ini,
                           "LOG=[ error infomation ] The settings file " + ini + " is neither read nor written: " + why
                               + ". Every start uses the default settings until this is put right: " + mend,
                           "LOG=[ error infomation ] The data folder " + QString::fromStdString(home)
                               + "/.local/share/QuorvelView3D is not used: " + why
                               + ". The box history is not kept until this is put right: " + mend}))
        << ctx;
    EXPECT_EQ(r.lines.filter(QRegularExpression("^WARN=")), QStringList()) << ctx;
    EXPECT_TRUE(r.has("LOGPATH=" + QString::fromStdString(logs))) << "held for this run\n" << ctx;
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing made in the other account's home";
}

// Run as an account the password database does not know, with HOME unset and no XDG
// configuration or data folder: the message log says there is no home, the settings chosen
// hold for the run without a warning at each change, and nothing is written anywhere for them:
// not below the folder the program was started in, which another account may share.
TEST(ProgramEntry, WithoutAHomeNothingIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the program as an account with no home";
    if (QProcess::execute("setpriv", {"--reuid=0", "true"}) != 0)
        GTEST_SKIP() << "no setpriv here";
    uid_t stranger = 54321;
    while (::getpwuid(stranger) != nullptr)
        ++stranger;
    const std::string id = std::to_string(stranger);
    // The account's folders: this test's own temporary folder is closed to other accounts (and
    // so may be the folders above it), so they lie in a fresh folder of the shared /tmp that only
    // lets them through, removed at the end.
    std::string base = "/tmp/qv-nohome.XXXXXX";
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } removeBase{base};
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    const std::string self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().toStdString();
    if (QProcess::execute("setpriv", {QString::fromStdString("--reuid=" + id), "--clear-groups", "test", "-x",
                                      QString::fromStdString(self)})
        != 0)
        GTEST_SKIP() << "the test program is out of another account's reach";
    const std::string work = base + "/work", tmp = base + "/tmp", runtime = base + "/runtime", logs = base + "/logs";
    ASSERT_EQ(::mkdir(work.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(work.c_str(), 0777), 0); // a shared working folder: anyone could write there
    for (const std::string &f : {tmp, runtime, logs}) {
        ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
        ASSERT_EQ(::chown(f.c_str(), stranger, stranger), 0);
    }
    QProcessEnvironment env = child_environment(tmp, "en_US.UTF-8");
    env.remove("HOME");
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("QV_TEST_LOGDIR", QString::fromStdString(logs));
    // The X server's cookie, in a copy the account may read.
    const QString xauth = qEnvironmentVariable("XAUTHORITY");
    if (!xauth.isEmpty()) {
        const std::string cookie = base + "/Xauthority";
        ASSERT_TRUE(QFile::copy(xauth, QString::fromStdString(cookie)));
        ASSERT_EQ(::chown(cookie.c_str(), stranger, stranger), 0);
        env.insert("XAUTHORITY", QString::fromStdString(cookie));
    }

    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(work));
    p.start("setpriv", {QString::fromStdString("--reuid=" + id), QString::fromStdString("--regid=" + id),
                        "--clear-groups", QString::fromStdString(self), "--settings-child"});
    const bool finished = p.waitForFinished(240000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const std::string ctx = lines.join("\n").toStdString() + "\n" + p.readAllStandardError().toStdString();
    ASSERT_TRUE(finished) << ctx;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << ctx;
    EXPECT_EQ(p.exitCode(), 0) << ctx;
    const QString noHome = "There is no home folder (HOME is not an absolute path and the user has none in the "
                           "password database): ";
    EXPECT_EQ(lines.filter(QRegularExpression("^LOG=")),
              QStringList({"LOG=[ error infomation ] " + noHome + "the settings are kept only until the program ends.",
                           "LOG=[ error infomation ] " + noHome + "the box history is not kept."}))
        << ctx;
    EXPECT_EQ(lines.filter(QRegularExpression("^WARN=")), QStringList()) << ctx;
    EXPECT_TRUE(lines.contains("LOGPATH=" + QString::fromStdString(logs))) << "held for this run\n" << ctx;
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "nothing below the working folder";
    EXPECT_FALSE(std::filesystem::exists("/QuorvelView3D.ini"));
    EXPECT_FALSE(std::filesystem::exists("/.config/QuorvelView3D"));
    EXPECT_FALSE(std::filesystem::exists("/.local/share/QuorvelView3D"));
}

// Ending the program while it records, in each ordinary way: every record the receiver took is
// in the dump, the dump is whole records to its end, and the folder carries its end time.
// A quit signal that comes while the start's question box is open ends the program there: the box
// closes and no window opens. It used to end only the box's loop, and the window then stayed
// open with the signal spent.
TEST(ProgramEntry, ASignalWhileTheStartAsksEndsTheProgram)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const ChildResult r = run_child("de_DE.UTF-8", nullptr, {"--quit-child"}, signal);
        const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;
        EXPECT_TRUE(r.has("BOX CLOSED=System language is not support!")) << ctx;
        EXPECT_FALSE(r.has("WINDOW")) << ctx;
        EXPECT_TRUE(r.has("MAIN WINDOWS=0")) << "no window is built\n" << ctx;
    }
}

TEST(ProgramEntry, QuittingWhileRecordingKeepsEveryRecord)
{
    struct Case {
        const char *name;
        int signal; // 0: the window's close button
    } cases[] = {{"close", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logpath = testsupport::make_temp_subdir("quitlog");
        const std::string ini = "[Standard]\nLogpath = " + logpath + "\n";
        const ChildResult r = run_child("en_US.UTF-8", ini.c_str(), {"--record-child", c.name}, c.signal);
        const std::string ctx = r.lines.join("\n").toStdString() + "\n" + r.err.toStdString();
        EXPECT_EQ(r.exit_code, 0) << ctx;
        EXPECT_TRUE(r.has("RECORDING=1")) << ctx;
        EXPECT_EQ(r.count_prefix("WARN="), 0) << ctx;
        const long long taken = value_of(r, "TAKEN");
        ASSERT_GE(taken, 3000) << ctx;
        EXPECT_EQ(value_of(r, "LOST"), 0) << ctx;
        EXPECT_EQ(value_of(r, "WRITTEN"), taken) << ctx;
        EXPECT_EQ(value_of(r, "FINISHED"), 1) << ctx;

        // One recording folder, renamed with its end time, holding whole records only.
        QStringList folders;
        QDirIterator it(QString::fromStdString(logpath + "/logdata"), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        ASSERT_EQ(folders.size(), 2) << folders.join(" ").toStdString(); // the dated folder, and its stream's
        EXPECT_TRUE(QFileInfo(folders.filter(QRegularExpression("/\\d{8}_\\d{6}-\\d{8}_\\d{6}$")).value(0)).isDir())
            << folders.join(" ").toStdString();
        long long records = 0;
        int lastIndex = 0;
        bool ordered = true;
        for (const auto &e : std::filesystem::recursive_directory_iterator(logpath)) {
            if (!e.is_regular_file())
                continue;
            const std::vector<uint8_t> f = testsupport::read_file(e.path().string());
            size_t at = 0;
            while (at + DUMP_HEADER_SIZE <= f.size() && std::memcmp(&f[at], "LHLOGH", 6) == 0) {
                const size_t length = rd_u16(&f[at + 18]);
                if (at + DUMP_HEADER_SIZE + length > f.size())
                    break;
                const int index = rd_u16(&f[at + DUMP_HEADER_SIZE + 7]);
                ordered = ordered && index > lastIndex;
                lastIndex = index;
                at += DUMP_HEADER_SIZE + length;
                ++records;
            }
            EXPECT_EQ(at, f.size()) << "the dump parses to its end: " << e.path();
        }
        EXPECT_EQ(records, taken) << "every record the receiver took";
        EXPECT_TRUE(ordered);
    }
}

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--record-child") == 0)
        return record_child_main(argv, argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "--quit-child") == 0) {
        qAddPreRoutine(quit_child_pre_routine);
        return program_main(1, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--settings-child") == 0) {
        qAddPreRoutine(settings_child_pre_routine);
        return program_main(1, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        qAddPreRoutine(child_pre_routine);
        return program_main(1, argv);
    }
    const std::string tmp = testsupport::setup_private_tmpdir();
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    testsupport::cleanup_private_tmpdir(tmp);
    return rc;
}
