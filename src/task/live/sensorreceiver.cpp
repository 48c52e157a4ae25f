#include "sensorreceiver.h"

#include <QMetaObject>

bool SensorReceiver::post(int type, const QByteArray &data, size_t limit)
{
    return post(PostQueue::Post{PostQueue::kData, type, data}, limit);
}

bool SensorReceiver::post(const PostQueue::Post &p, size_t limit)
{
    bool deliver = false;
    const bool room = posts_.push(p, limit, &deliver);
    if (deliver)
        scheduleDelivery();
    return room;
}

void SensorReceiver::replace(const PostQueue::Post &p)
{
    bool deliver = false;
    posts_.replace(p, &deliver);
    if (deliver)
        scheduleDelivery();
}

void SensorReceiver::deliver(const PostQueue::Post &p)
{
    if (p.kind == PostQueue::kData)
        emit sig_data(p.type, p.data);
    else if (p.kind == kBindFailedKind)
        emit sig_bindFailed(QString::fromUtf8(p.data));
}

void SensorReceiver::postBindFailures(const QStringList &lines)
{
    for (const QString &line : lines)
        post(MSG_ERROR, line.toLocal8Bit());
    postBindWarning(lines.join('\n'));
}

void SensorReceiver::postBindWarning(const QString &text)
{
    post(PostQueue::Post{kBindFailedKind, 0, text.toUtf8()}, 0);
}

void SensorReceiver::scheduleDelivery()
{
    // A receiver driven through its entry points on the GUI thread (the tests do) gets its posts
    // out at once, as a direct signal would.
    if (QThread::currentThread() == thread())
        deliverPosts();
    else
        QMetaObject::invokeMethod(
            this, [this] { deliverPosts(); }, Qt::QueuedConnection);
}

void SensorReceiver::retire()
{
    retired_ = true;
    if (delivering_ == 0)
        deliverPosts(); // what is still waiting goes out first; then the receiver goes
}

void SensorReceiver::deliverPosts()
{
    // No early way out, not even once the receiver is on its way out: a post that waits is
    // delivered, and the receiver is let go only when none waits (below).
    ++delivering_;
    posts_.begin();
    // What waits now, then the rest of the event loop gets its turn: a receiver that keeps
    // posting while the GUI thread delivers must not keep it here. Once the thread has ended
    // nothing more comes, and the rest goes out before the receiver can be deleted.
    const size_t now = isRunning() ? posts_.waiting() : SIZE_MAX;
    PostQueue::Post p;
    for (size_t i = 0; i < now && posts_.pop(&p); ++i)
        deliver(p);
    --delivering_;
    if (posts_.more()) {
        QMetaObject::invokeMethod(
            this, [this] { deliverPosts(); }, Qt::QueuedConnection);
        return;
    }
    // Only the outermost delivery may let the receiver go: an inner one returns into a loop
    // that still reads this receiver's queue. And only once nothing waits: posts that still do
    // have a delivery of their own on its way (a box closed between the retire and it), which
    // lets the receiver go after them.
    if (retired_ && delivering_ == 0 && !deleting_ && posts_.waiting() == 0) {
        deleting_ = true;
        deleteLater();
    }
}
