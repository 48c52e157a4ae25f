#pragma once
// What the program says when it cannot bind a local port: the receivers of every device family
// and the algorithm box's command channel say it with the same words.

#include <QString>

// `what` (the caller's own words, such as "open socket failed"), the port, and why: another
// program (or another copy of this one) may hold it (EADDRINUSE), or the system's reason for
// `error` (an errno value). Safe on any thread.
QString bind_failed_notice(const QString &what, int port, int error);
