#pragma once
// The kinds of file playback reads, one row each: the suffix that names a kind, the file
// chooser's entry for it, a point file's reader and the probe of its head, and whether snapshots
// are written in it. The worker tells a file's kind, the session what opening it needs, and the
// window's choosers offer the kinds, all from these rows.

#include "pointfilereaders.h"

#include <QString>

#include <vector>

// The kinds (PlaybackProc::LogType names them in the worker).
namespace playback_kind {
enum : int { kNone = 0, kDump = 1, kPcap = 2, kPcapng = 3, kLas = 4, kPcd = 5, kRaw = 6, kUdpp = 7 };
} // namespace playback_kind

struct PlaybackFormat {
    int logtype;        // a playback_kind
    const char *suffix; // in any case
    // The suffix decides the kind. A dump is told from its first bytes whatever its name.
    bool bySuffix;
    // The file chooser's entry (in the context "MainWindow"); nullptr for a kind it does not offer.
    const char *chooserEntry;
    // A point file's reader, and what its reader would refuse judged from its head
    // (pointfileprobe.h); nullptr for a packet file.
    PointFileReader read;
    QString (*probe)(const char *path);
    // Where the snapshot chooser offers it (1 first); 0 where snapshots are not written in it.
    int snapshotRank;
};

const std::vector<PlaybackFormat> &playback_formats();
// The row of a log type; nullptr for none (LOG_NONE, LOG_RAW).
const PlaybackFormat *playback_format(int logtype);
// The row whose suffix names the file `path`; nullptr where none does.
const PlaybackFormat *playback_format_named(const QString &path);
// The filters of the playback chooser and of the snapshot chooser, in the user's language.
QString playback_chooser_filters();
QString snapshot_chooser_filters();
