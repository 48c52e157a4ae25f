/*
 * Holds one table of playback file kinds and answers lookups on it: by log type, by the suffix of
 * a path, and as the filter strings of the two file choosers. Lookups return the first matching
 * row, and the playback chooser lists its entries in table order. The snapshot chooser orders its
 * entries by rank instead.
 */
#include "playbackformats.h"

#include "pointfileprobe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

const std::vector<PlaybackFormat> &playback_formats()
{
    // Built once on the first call; the rows never move, so pointers returned into the table stay
    // valid. QT_TRANSLATE_NOOP only marks the entries; they are translated when the filters are
    // built.
    static const std::vector<PlaybackFormat> formats = {
        {playback_kind::kDump, "dump", false, QT_TRANSLATE_NOOP("MainWindow", "custom format (*.dump)"), nullptr,
         nullptr, 0},
        {playback_kind::kPcap, "pcap", true, QT_TRANSLATE_NOOP("MainWindow", "wireshark data(*.pcap)"), nullptr,
         nullptr, 0},
        {playback_kind::kPcapng, "pcapng", true, QT_TRANSLATE_NOOP("MainWindow", "wireshark data (*.pcapng)"), nullptr,
         nullptr, 0},
        {playback_kind::kLas, "las", true, QT_TRANSLATE_NOOP("MainWindow", "LAS data (*.las)"), read_las_points,
         probe_las_file, 2},
        {playback_kind::kPcd, "pcd", true, QT_TRANSLATE_NOOP("MainWindow", "PCL data (*.pcd)"), read_pcd_points,
         probe_pcd_file, 1},
        // A Vimo-E's "udpp" recording: opened by name, not offered.
        {playback_kind::kUdpp, "vimo", true, nullptr, nullptr, nullptr, 0},
    };
    return formats;
}

const PlaybackFormat *playback_format(int logtype)
{
    for (const PlaybackFormat &f : playback_formats())
        if (f.logtype == logtype)
            return &f;
    return nullptr;
}

const PlaybackFormat *playback_format_named(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    // Compares the whole suffix after the last dot, case-insensitively: "a.PCAPNG" matches the
    // "pcapng" row, not "pcap".
    for (const PlaybackFormat &f : playback_formats())
        if (suffix.compare(QLatin1String(f.suffix), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString playback_chooser_filters()
{
    QStringList entries;
    for (const PlaybackFormat &f : playback_formats())
        if (f.chooserEntry != nullptr)
            entries << QCoreApplication::translate("MainWindow", f.chooserEntry);
    return entries.join(";;");
}

QString snapshot_chooser_filters()
{
    std::vector<const PlaybackFormat *> written;
    for (const PlaybackFormat &f : playback_formats())
        if (f.snapshotRank > 0)
            written.push_back(&f);
    // Example: pcd (rank 1) comes before las (rank 2), giving "(*.pcd);;(*.las)".
    std::sort(written.begin(), written.end(),
              [](const PlaybackFormat *a, const PlaybackFormat *b) { return a->snapshotRank < b->snapshotRank; });
    QStringList entries;
    for (const PlaybackFormat *f : written)
        entries << QString("(*.%1)").arg(QLatin1String(f->suffix));
    return entries.join(";;");
}
