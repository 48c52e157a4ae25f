/*
 * Builds the translated texts that receivers post as notices: reception states, socket failures, a
 * short receive buffer, dropped frames and replies left out. Each function only formats text;
 * recv_buffer_notice returns an empty string when no warning is due, so its callers test isEmpty
 * before posting.
 */
#include "receivernotices.h"

#include <QObject>

#include <cerrno>
#include <cstring>

QString recv_buffer_notice(int granted, int asked, int wanted)
{
    // A negative grant, or one that reaches the request, gives an empty string. For example,
    // granted 212992 with 4194304 asked yields the warning.
    if (granted < 0 || granted >= asked)
        return QString();
    return QObject::tr("socket receive buffer is %1 bytes, %2 asked: packets may be lost at high "
                       "rates; raise the limit with: sysctl -w net.core.rmem_max=%3")
        .arg(granted)
        .arg(asked)
        .arg(wanted);
}

QString frame_overflow_notice(size_t limit)
{
    return QObject::tr("frame dropped: more than %1 points without a frame end")
        .arg(qulonglong(limit));
}

QString data_reception_notice()
{
    return QObject::tr("lidar data reception is ok");
}

QString cmd_reception_notice()
{
    return QObject::tr("lidar cmd reception is ok");
}

QString disconnect_notice()
{
    return QObject::tr("lidar disconnect ok");
}

QString open_socket_failed_notice()
{
    return QObject::tr("open socket failed");
}

QString bind_failed_notice(const QString &what, int port, int error)
{
    // A port already in use gets its own wording. Every other error falls through to the system's
    // text for that code.
    if (error == EADDRINUSE)
        return QObject::tr("%1: local port %2 is already in use; another program (or another copy of "
                           "this one) may hold it")
            .arg(what)
            .arg(port);
    // Receivers say it from their own threads: the reentrant form (GNU's, which returns the text).
    char buf[128];
    // reason may point into buf or elsewhere, so it is read only once, by fromLocal8Bit, before
    // buf goes out of scope.
    const char *reason = strerror_r(error, buf, sizeof buf);
    return QObject::tr("%1: local port %2 cannot be opened: %3")
        .arg(what)
        .arg(port)
        .arg(QString::fromLocal8Bit(reason));
}

QString replies_left_out_notice()
{
    return QObject::tr("a reply of the device left out: replies came faster than the window takes them");
}
