/*
 * Keeps the window's message list. Lines from any thread wait in a mutex-guarded deque; the GUI
 * thread's flush takes at most kLinesPerTick of them out under the lock and writes them after
 * releasing it. write() folds a line equal to the last row into that row with a running count, and
 * empties the whole list once it passes kRowLimit. Both queue and append call the wake callback so
 * that a sleeping tick comes to flush. The scroll bar's signal and the event filter together keep
 * the newest line in view only while the user is at the bottom.
 */
#include "messagelog.h"

#include "receivernotices.h"
#include "userpointdata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QListWidget>
#include <QMutexLocker>
#include <QPointer>
#include <QScrollBar>

#include <vector>

MessageLog::MessageLog(QListWidget *list) : list_(list)
{
    QScrollBar *bar = list_->verticalScrollBar();
    // following_ holds only while the bar sits at its maximum, so once the user scrolls up, later
    // Show or Resize events leave their place alone.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { following_ = value >= bar->maximum(); });
    list_->installEventFilter(this);
}

bool MessageLog::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again, or lower or higher: the list lays its rows out after this event, and would
    // keep the rows at the top it showed before (or none, after being hidden). The newest are
    // brought back once it has.
    if (watched == list_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize) && following_
        && !keepPending_) {
        // A burst of Resize events queues a single scroll, and the QPointer skips it if the list
        // is gone before the queued call runs.
        keepPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, list = QPointer<QListWidget>(list_)] {
                keepPending_ = false;
                if (following_ && !list.isNull())
                    list->scrollToBottom();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void MessageLog::queue(const QString &title, const QString &text)
{
    {
        QMutexLocker lock(&mutex_);
        // The repeat check comes before the bound, so with 2000 lines waiting the same line again
        // raises times and leaves leftOut_ unchanged.
        if (!queue_.empty() && queue_.back().title == title && queue_.back().text == text)
            ++queue_.back().times;
        else if (queue_.size() >= kMaxQueued)
            ++leftOut_;
        else
            queue_.push_back({title, text, 1});
    }
    // A repeat and a line left out are said by the flush too.
    if (wake_)
        wake_();
}

void MessageLog::append(const QString &title, const QString &text)
{
    write(title, text, 1);
    scroll_ = true;
    if (wake_)
        wake_();
}

void MessageLog::flush()
{
    std::vector<Line> lines;
    size_t leftOut = 0;
    {
        QMutexLocker lock(&mutex_);
        const size_t n = std::min(queue_.size(), kLinesPerTick);
        lines.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            lines.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // Said once the lines that came before them are out.
        if (queue_.empty()) {
            leftOut = leftOut_;
            leftOut_ = 0;
        }
    }
    for (const Line &l : lines)
        write(l.title, l.text, l.times);
    if (leftOut > 0)
        write(msg_type_text(MSG_LOG), QCoreApplication::translate("MessageLog", "%1 messages left out").arg(leftOut),
              1);
    if (!lines.empty() || leftOut > 0 || scroll_) {
        list_->scrollToBottom();
        scroll_ = false;
    }
}

size_t MessageLog::queued() const
{
    QMutexLocker lock(&mutex_);
    return queue_.size();
}

void MessageLog::listCleared()
{
    lastRow_ = nullptr;
}

void MessageLog::write(const QString &title, const QString &text, int times)
{
    const int rows = list_->count();
    // A repeat joins a row only if that row is still the list's last. Example: lastTimes_ 3 plus a
    // flushed line with times 5 shows a count of 8.
    const bool again = lastRow_ != nullptr && rows > 0 && list_->item(rows - 1) == lastRow_ && title == lastTitle_
                       && text == lastText_;
    const int total = again ? lastTimes_ + times : times;
    const QString shown = total > 1 ? repeated_text(text, total) : text;
    const QString line = "[" + QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + "] " + " [ " + title
                         + " ] " + shown;
    if (again) {
        lastRow_->setText(line);
        lastTimes_ = total;
        return;
    }
    list_->addItem(line);
    if (list_->count() > kRowLimit) {
        // At 1001 rows the line just added goes with the rest, and lastRow_ is reset because its
        // item no longer exists.
        list_->clear();
        lastRow_ = nullptr;
        return;
    }
    lastRow_ = list_->item(list_->count() - 1);
    lastTitle_ = title;
    lastText_ = text;
    lastTimes_ = total;
}
