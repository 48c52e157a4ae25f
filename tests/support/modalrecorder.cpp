/*
 * Swaps each modal entry point (warnings, choosers, colour pickers, dialogs, URL opening, context
 * menus) for a handler that records the request in a public list and answers from what the test
 * queued. The constructor saves each handler it replaces and the destructor puts them all back, so
 * a recorder covers exactly its own lifetime. Answers are taken front first, one per request; with
 * none left the handler gives a null or empty answer.
 */
#include "modalrecorder.h"

#include <QAction>
#include <QMenu>

namespace testsupport {

ModalRecorder::ModalRecorder()
{
    // Warnings an earlier test of the process left held back or waiting are not this test's.
    reset_network_warnings();
    oldWarning_ = set_warning_handler(
        [this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons) {
            warnings.push_back({title, text});
            // duringWarning runs while the warning is still being handled, before any answer is
            // given, and every warning gets the same warningAnswer.
            if (duringWarning)
                duringWarning();
            return warningAnswer;
        });
    oldChooser_ = set_chooser_handler([this](const ChooserRequest &r) {
        chooserRequests.push_back(r);
        // With no answer queued the chooser gets a null QString; each request uses up exactly one
        // queued answer.
        if (chooserAnswers.empty())
            return QString();
        QString a = chooserAnswers.front();
        chooserAnswers.pop_front();
        return a;
    });
    oldColor_ = set_color_handler([this](const QColor &initial, QWidget *, const QString &) {
        colorRequests.push_back(initial);
        if (colorAnswers.empty())
            return QColor();
        QColor c = colorAnswers.front();
        colorAnswers.pop_front();
        return c;
    });
    oldDialog_ = set_dialog_handler([this](QDialog *d) {
        // Recorded as "title|objectName", so two dialogs with the same title but different object
        // names stay distinct.
        dialogTitles << d->windowTitle() + "|" + d->objectName();
        if (dialogAction)
            return dialogAction(d);
        return 0;
    });
    oldUrl_ = set_url_handler([this](const QUrl &u) {
        openedUrls.push_back(u);
        // Each URL is recorded and reported as opened without anything being opened.
        return true;
    });
    oldMenu_ = set_menu_handler([this](QMenu *menu, const QPoint &) -> QAction * {
        QStringList texts;
        // Separators are recorded too, with whatever text they carry, so the list follows the
        // menu's own order.
        for (QAction *a : menu->actions())
            texts << a->text();
        menus.push_back(texts);
        if (duringMenu)
            duringMenu();
        if (menuAnswers.empty())
            return nullptr;
        const QString answer = menuAnswers.front();
        menuAnswers.pop_front();
        // The first non-separator action whose text matches is triggered and returned; an answer
        // that matches none is still used up and yields nullptr.
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator() && a->text() == answer) {
                a->trigger();
                return a;
            }
        }
        return nullptr;
    });
}

ModalRecorder::~ModalRecorder()
{
    // Warnings this test left held back are dropped before the saved handlers come back, so the
    // next test starts without them.
    reset_network_warnings();
    set_warning_handler(std::move(oldWarning_));
    set_chooser_handler(std::move(oldChooser_));
    set_color_handler(std::move(oldColor_));
    set_dialog_handler(std::move(oldDialog_));
    set_url_handler(std::move(oldUrl_));
    set_menu_handler(std::move(oldMenu_));
}

QStringList ModalRecorder::warningLines() const
{
    QStringList l;
    for (const auto &w : warnings)
        l << w.title + "|" + w.text;
    return l;
}

// Only the records are emptied: queued answers, warningAnswer and the during hooks are left as
// they are.
void ModalRecorder::clear()
{
    warnings.clear();
    chooserRequests.clear();
    colorRequests.clear();
    dialogTitles.clear();
    openedUrls.clear();
    menus.clear();
}

} // namespace testsupport
