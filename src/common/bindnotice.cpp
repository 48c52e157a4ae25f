#include "bindnotice.h"

#include <QObject>

#include <cerrno>
#include <cstring>

QString bind_failed_notice(const QString &what, int port, int error)
{
    if (error == EADDRINUSE)
        return QObject::tr("%1: local port %2 is already in use; another program (or another copy of "
                           "this one) may hold it")
            .arg(what)
            .arg(port);
    // Said from the receivers' own threads: the reentrant form (GNU's, which returns the text).
    char buf[128];
    const char *reason = strerror_r(error, buf, sizeof buf);
    return QObject::tr("%1: local port %2 cannot be opened: %3")
        .arg(what)
        .arg(port)
        .arg(QString::fromLocal8Bit(reason));
}
