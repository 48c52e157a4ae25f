#include "messagebox.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>

#include "tracelog.h"

namespace {
template <typename Handler> Handler &slot()
{
    static Handler h;
    return h;
}

template <typename Handler> Handler swap_in(Handler h)
{
    Handler old = std::move(slot<Handler>());
    slot<Handler>() = std::move(h);
    return old;
}

// The suffix a filter such as "PCL data (*.pcd)" names, or empty for "*.*" and "*".
QString filter_suffix(const QString &filter)
{
    const int star = filter.indexOf(QLatin1String("*."));
    if (star < 0)
        return QString();
    int end = star + 2;
    while (end < filter.size() && (filter[end].isLetterOrNumber() || filter[end] == QLatin1Char('_')))
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

// A save chooser whose typed name without an extension gets the one of the filter the user
// has chosen. The dialog adds it before it checks for an existing file, so the question about
// replacing a file is asked about the name that is really written.
QString choose_save_with_suffix(const ChooserRequest &r)
{
    QFileDialog dialog(r.parent, r.caption, r.dir, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(r.options);
    const auto follow = [&dialog](const QString &filter) { dialog.setDefaultSuffix(filter_suffix(filter)); };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    follow(dialog.selectedNameFilter());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString choose(const ChooserRequest &r)
{
    if (slot<ChooserHandler>())
        return slot<ChooserHandler>()(r);
    switch (r.kind) {
    case ChooserKind::OpenFile:
        return QFileDialog::getOpenFileName(r.parent, r.caption, r.dir, r.filter, nullptr, r.options);
    case ChooserKind::SaveFile:
        return choose_save_with_suffix(r);
    case ChooserKind::Directory:
        return QFileDialog::getExistingDirectory(r.parent, r.caption, r.dir, r.options);
    }
    return QString();
}
} // namespace

QMessageBox::StandardButton show_warning(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons)
{
    if (slot<WarningHandler>())
        return slot<WarningHandler>()(parent, title, text, buttons);
    return QMessageBox::warning(parent, title, text, buttons);
}

WarningHandler set_warning_handler(WarningHandler h)
{
    return swap_in(std::move(h));
}

namespace {

struct NetworkWarning {
    QPointer<QWidget> parent; // null again when that window goes: the box then stands alone
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    int repeats = 0;     // came again while waiting or shown
    bool answer = false; // answers the user's command: not held back once closed

    bool same(const QString &t, const QString &x) const { return title == t && text == x; }
};

// A warning the user has closed, held back while it keeps coming.
struct QuietWarning {
    QString title;
    QString text;
    qint64 lastCame = 0; // or the close, before it came again
    int repeats = 0;     // came since the last count went to the log

    bool same(const QString &t, const QString &x) const { return title == t && text == x; }
};

// The box of show_network_warning that is open, the warnings waiting for it to close and the
// closed ones held back (GUI thread only).
struct NetworkWarnings {
    bool open = false;
    NetworkWarning shown;
    std::deque<NetworkWarning> waiting;
    std::deque<QuietWarning> quiet;
    QPointer<QTimer> tick; // counts the quiet ones to the log while there are any
    std::function<qint64()> clock;
};

NetworkWarnings &network_warnings()
{
    static NetworkWarnings w;
    return w;
}

// Different warnings that wait at most; a sender that keeps inventing texts gets the rest said
// in the log instead.
constexpr size_t kNetworkWarningsWaiting = 16;
// Closed warnings held back at most: only a user's close adds one, but a box a second for
// minutes should not make a long list to search per datagram.
constexpr size_t kNetworkWarningsQuiet = 64;
constexpr int kQuietCountMs = 1000;

qint64 network_clock_ms()
{
    NetworkWarnings &w = network_warnings();
    if (w.clock)
        return w.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void log_warning(const QString &title, const QString &text, int repeats, WarningRepeat when)
{
    if (slot<WarningLogHandler>()) {
        slot<WarningLogHandler>()(title, text, repeats, when);
        return;
    }
    QV_TRACE_LIMITED() << title << text << repeats;
}

// Says the counts of the held-back warnings and lets go of those that stopped coming.
void count_quiet_warnings()
{
    NetworkWarnings &w = network_warnings();
    const qint64 now = network_clock_ms();
    for (auto it = w.quiet.begin(); it != w.quiet.end();) {
        if (it->repeats > 0) {
            const int repeats = it->repeats;
            it->repeats = 0;
            log_warning(it->title, it->text, repeats, WarningRepeat::AfterClose);
        }
        if (now - it->lastCame >= kNetworkWarningQuietMs)
            it = w.quiet.erase(it);
        else
            ++it;
    }
    if (w.quiet.empty() && w.tick)
        w.tick->stop();
}

void hold_back(const NetworkWarning &closed)
{
    NetworkWarnings &w = network_warnings();
    for (auto it = w.quiet.begin(); it != w.quiet.end(); ++it) {
        if (it->same(closed.title, closed.text)) {
            w.quiet.erase(it);
            break;
        }
    }
    if (w.quiet.size() >= kNetworkWarningsQuiet) {
        const QuietWarning oldest = w.quiet.front();
        w.quiet.pop_front();
        if (oldest.repeats > 0)
            log_warning(oldest.title, oldest.text, oldest.repeats, WarningRepeat::AfterClose);
    }
    w.quiet.push_back({closed.title, closed.text, network_clock_ms(), 0});
    if (QCoreApplication::instance() == nullptr)
        return;
    if (!w.tick) {
        w.tick = new QTimer(QCoreApplication::instance());
        w.tick->setInterval(kQuietCountMs);
        QObject::connect(w.tick, &QTimer::timeout, &count_quiet_warnings);
    }
    if (!w.tick->isActive())
        w.tick->start();
}

void show_next_network_warning();

// Shows one warning in its box; when the box closes, says how often it came meanwhile, holds
// it back while it keeps coming, and has the next waiting one shown once the caller has gone on.
QMessageBox::StandardButton show_network_box(NetworkWarning warning)
{
    NetworkWarnings &w = network_warnings();
    w.open = true;
    w.shown = std::move(warning);
    const QMessageBox::StandardButton answer = show_warning(w.shown.parent, w.shown.title, w.shown.text,
                                                            w.shown.buttons);
    const NetworkWarning closed = std::move(w.shown);
    w.shown = NetworkWarning();
    w.open = false;
    if (closed.repeats > 0)
        log_warning(closed.title, closed.text, closed.repeats, WarningRepeat::WhileOpen);
    if (!closed.answer)
        hold_back(closed);
    if (!w.waiting.empty()) {
        if (QCoreApplication::instance() != nullptr)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &show_next_network_warning, Qt::QueuedConnection);
        else
            show_next_network_warning();
    }
    return answer;
}

void show_next_network_warning()
{
    NetworkWarnings &w = network_warnings();
    if (w.open || w.waiting.empty())
        return; // the box that is open calls again when it closes
    NetworkWarning next = std::move(w.waiting.front());
    w.waiting.pop_front();
    show_network_box(std::move(next));
}

// True when the warning was closed and has kept coming since: it is only counted.
bool held_back(const QString &title, const QString &text)
{
    NetworkWarnings &w = network_warnings();
    for (auto it = w.quiet.begin(); it != w.quiet.end(); ++it) {
        if (!it->same(title, text))
            continue;
        const qint64 now = network_clock_ms();
        if (now - it->lastCame < kNetworkWarningQuietMs) {
            it->lastCame = now;
            ++it->repeats;
            return true;
        }
        // Quiet long enough: it is news again.
        if (it->repeats > 0)
            log_warning(it->title, it->text, it->repeats, WarningRepeat::AfterClose);
        w.quiet.erase(it);
        return false;
    }
    return false;
}

} // namespace

namespace {

QMessageBox::StandardButton show_from_network(NetworkWarning warning)
{
    NetworkWarnings &w = network_warnings();
    if (!warning.answer && held_back(warning.title, warning.text))
        return QMessageBox::NoButton;
    if (!w.open && w.waiting.empty())
        return show_network_box(std::move(warning));
    if (w.open && w.shown.same(warning.title, warning.text)) {
        ++w.shown.repeats;
        return QMessageBox::NoButton;
    }
    for (NetworkWarning &waiting : w.waiting) {
        if (waiting.same(warning.title, warning.text)) {
            ++waiting.repeats;
            return QMessageBox::NoButton;
        }
    }
    if (w.waiting.size() >= kNetworkWarningsWaiting) {
        log_warning(warning.title, warning.text, 0, WarningRepeat::TurnedAway);
        return QMessageBox::NoButton;
    }
    w.waiting.push_back(std::move(warning));
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton show_network_warning(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons)
{
    return show_from_network({parent, title, text, buttons, 0, false});
}

QMessageBox::StandardButton show_network_answer(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons)
{
    return show_from_network({parent, title, text, buttons, 0, true});
}

WarningLogHandler set_warning_log_handler(WarningLogHandler h)
{
    return swap_in(std::move(h));
}

std::function<qint64()> set_network_warning_clock(std::function<qint64()> clock)
{
    std::function<qint64()> old = std::move(network_warnings().clock);
    network_warnings().clock = std::move(clock);
    return old;
}

bool network_warning_open()
{
    return network_warnings().open;
}

int network_warnings_waiting()
{
    return int(network_warnings().waiting.size());
}

int network_warnings_quiet()
{
    return int(network_warnings().quiet.size());
}

void reset_network_warnings()
{
    NetworkWarnings &w = network_warnings();
    w.waiting.clear();
    w.quiet.clear();
    if (w.tick)
        w.tick->stop();
}

QString choose_open_file(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QFileDialog::Options options)
{
    return choose({ChooserKind::OpenFile, parent, caption, dir, filter, options});
}

QString choose_save_file(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QFileDialog::Options options)
{
    return choose({ChooserKind::SaveFile, parent, caption, dir, filter, options});
}

QString choose_directory(QWidget *parent, const QString &caption, const QString &dir, QFileDialog::Options options)
{
    return choose({ChooserKind::Directory, parent, caption, dir, QString(), options});
}

ChooserHandler set_chooser_handler(ChooserHandler h)
{
    return swap_in(std::move(h));
}

QString chooser_start_folder(const QString &stored)
{
    // Choosers hand back absolute paths; anything else was not stored by them.
    if (!stored.isEmpty() && QFileInfo(stored).isAbsolute()) {
        const QFileInfo info(stored);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QColor choose_color(const QColor &initial, QWidget *parent, const QString &title)
{
    if (slot<ColorHandler>())
        return slot<ColorHandler>()(initial, parent, title);
    return QColorDialog::getColor(initial, parent, title);
}

ColorHandler set_color_handler(ColorHandler h)
{
    return swap_in(std::move(h));
}

int run_dialog(QDialog *dialog)
{
    if (slot<DialogHandler>())
        return slot<DialogHandler>()(dialog);
    return dialog->exec();
}

DialogHandler set_dialog_handler(DialogHandler h)
{
    return swap_in(std::move(h));
}

bool open_url(const QUrl &url)
{
    if (slot<UrlHandler>())
        return slot<UrlHandler>()(url);
    return QDesktopServices::openUrl(url);
}

UrlHandler set_url_handler(UrlHandler h)
{
    return swap_in(std::move(h));
}

QAction *run_menu(QMenu *menu, const QPoint &pos)
{
    if (slot<MenuHandler>())
        return slot<MenuHandler>()(menu, pos);
    return menu->exec(pos);
}

MenuHandler set_menu_handler(MenuHandler h)
{
    return swap_in(std::move(h));
}
