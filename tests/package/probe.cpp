// Loaded into the installed program with LD_PRELOAD, so that the program the package ships is the
// one that runs, unchanged. It waits for the main window, then reports on stdout what a user
// would read and do: the window's title, its menus, the label of the message log, the folder the
// "log config" dialog shows, and the message log's line of a recording started and stopped with
// the playback toolbar's record button, the window's icon, the About box's version and the
// message log's lines on the settings and history files; with QV_PROBE_PICK it also picks that
// menu entry. Then it closes the window as a user would. A message box that opens meanwhile is
// reported and closed. It knows the program only by the object names of its forms and Qt's own
// classes.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>

namespace {

void report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QMainWindow *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w); m != nullptr && m->objectName() == "MainWindow")
            return m;
    return nullptr;
}

// Answers whatever modal window opens: the log settings are read and closed, a message box is
// reported and closed.
void watchModals()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            report("WARN=" + box->windowTitle() + "|" + box->text());
            box->done(QMessageBox::Ok);
        } else if (modal->objectName() == "Dialog_Config") {
            if (auto *label = modal->findChild<QLabel *>("lb_logsavepath"))
                report("LOGDIR=" + label->text());
            qobject_cast<QDialog *>(modal)->reject();
        } else if (modal->objectName() == "Dialog_Software_Info") {
            if (auto *label = modal->findChild<QLabel *>("lb_softwareversion"))
                report("VERSION=" + label->text());
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    timer->start(50);
}

QStringList logLines(QMainWindow *w)
{
    QStringList lines;
    if (auto *list = w->findChild<QListWidget *>("logList"))
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
    return lines;
}

QAction *recordAction(QMainWindow *w)
{
    auto *bar = w->findChild<QToolBar *>("Component_LogOperate");
    if (bar == nullptr)
        return nullptr;
    const QString text = QCoreApplication::translate("Component_LogOperate", "videoCamera");
    for (QAction *a : bar->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

int step = 0;

void probe()
{
    QMainWindow *w = mainWindow();
    if (w == nullptr || !w->isVisible() || w->windowTitle().isEmpty()) {
        QTimer::singleShot(50, probe);
        return;
    }
    if (step == 0) {
        watchModals();
        report("TITLE=" + w->windowTitle());
        QStringList menus;
        for (QAction *a : w->menuBar()->actions())
            menus << a->text();
        report("MENUS=" + menus.join("|"));
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() != nullptr && l->buddy()->objectName() == "logList")
                report("LOGLABEL=" + l->text());
        // The icon the window and the desktop get: its sizes, and the desktop entry it belongs to.
        QList<int> widths;
        for (const QSize &size : w->windowIcon().availableSizes())
            widths << size.width();
        std::sort(widths.begin(), widths.end());
        QStringList sizes;
        for (const int width : widths)
            sizes << QString::number(width);
        report("ICON=" + sizes.join(","));
        report("DESKTOPFILE=" + QGuiApplication::desktopFileName());
        if (auto *config = w->findChild<QAction *>("action_Config"))
            config->trigger(); // modal: the watcher reads and closes it
        if (auto *about = w->findChild<QAction *>("actionabout"))
            about->trigger(); // likewise
        // A menu entry the user picks, when the test names one (QV_PROBE_PICK).
        const QString pick = qEnvironmentVariable("QV_PROBE_PICK");
        if (!pick.isEmpty()) {
            if (auto *entry = w->findChild<QAction *>(pick))
                entry->trigger();
            else
                report("PICK=no entry " + pick);
        }
        QAction *record = recordAction(w);
        if (record == nullptr) {
            report("RECORD=no record button");
            w->close();
            return;
        }
        record->trigger();
        step = 1;
        QTimer::singleShot(0, probe);
        return;
    }
    if (step == 1) {
        const QStringList lines = logLines(w).filter("logdata");
        if (lines.isEmpty() && recordAction(w)->isChecked()) {
            QTimer::singleShot(50, probe);
            return;
        }
        for (const QString &l : lines)
            report("RECORD=" + l);
        if (recordAction(w)->isChecked())
            recordAction(w)->trigger();
        // What the message log says of the program's own files.
        for (const QString &l : logLines(w))
            if (l.contains("settings") || l.contains("history") || l.contains("设置") || l.contains("历史"))
                report("LOG=" + QString(l).remove(QRegularExpression("^\\[[^]]*\\]\\s*"))); // without its time
        w->close();
    }
}

void start()
{
    QTimer::singleShot(0, probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
