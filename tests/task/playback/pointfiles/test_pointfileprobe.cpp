// Point files of any size that hold a header and a point play (a snapshot of a few points is
// far below the packet files' 4 KB floor); those their reader refuses, or that hold no point,
// are told from their head before anything else happens, in the reader's own words, and the
// worker refuses them again when it is asked to play them.

#include "playbacktestutil.h"
#include "pointfileprobe.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <string>
#include <vector>

namespace {

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

const char kThreePoints[] = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z intensity\n"
                            "SIZE 4 4 4 1\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 3\nHEIGHT 1\n"
                            "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS 3\nDATA ascii\n1.5 -2 0.25 7\n3 4 5 8\n-1 0 2 9\n";

const char kNoLasPoint[] = "can not open las file: the file holds no point";
const char kNoPcdPoint[] = "can not open pcd file: the file holds no point";
const char kNotAscii[] = "can not open pcd file: only ASCII PCD data is supported";
const char kPcdHeader[] = "can not open pcd file: invalid PCD header";

struct ProbeCase {
    const char *name;
    const char *file;
    Bytes bytes;
    const char *refusal; // nullptr: the file plays
    size_t points;       // the points it shows when it plays
};

std::vector<ProbeCase> probeCases()
{
    const SmallLasPoint one{150, -250, 300, 77};
    Bytes lasCut = small_las({one, one});
    lasCut.resize(lasCut.size() - 1); // the header counts two points, the file holds one whole
    Bytes noSignature = small_las({one});
    noSignature[3] = 'G';
    const std::string longComment = "# " + std::string(40000, 'c') + "\n";
    return {
        {"a LAS file of one point", "one.las", small_las({one}), nullptr, 1},
        {"a LAS file of one point behind 390 records", "vlrs.las", small_las({one}, 390, 12), nullptr, 1},
        {"a LAS file of three points", "three.las", small_las({one, {-100, 0, 5, 1}, {2, 2, 2, 2}}), nullptr, 3},
        {"a LAS file of two points, the last cut short", "cut.las", lasCut, nullptr, 1},
        {"a LAS header without a point", "header.las", small_las({}), kNoLasPoint, 0},
        {"a LAS header counting a point it does not hold", "lying.las",
         [&] {
             Bytes b = small_las({one});
             b.resize(b.size() - 1);
             return b;
         }(),
         kNoLasPoint, 0},
        // Its records take the room after the header: there is none left for the point.
        {"a LAS header and a record, counting a point it does not hold", "lyingvlr.las",
         [&] {
             Bytes b = small_las({one}, 1, 100);
             b.resize(b.size() - 20);
             return b;
         }(),
         kNoLasPoint, 0},
        {"an empty LAS file", "empty.las", Bytes(), "can not open las file: file too short for a LAS header", 0},
        {"a LAS file without its signature", "nosig.las", noSignature,
         "can not open las file: not a LAS file (no LASF signature)", 0},
        {"a LAZ file behind 390 records", "laz.las", small_las({one}, 390, 12, "laszip encoded"),
         "can not open las file: compressed LAS (LAZ) files are not read", 0},
        {"an ASCII PCD file of three points", "three.pcd", text(kThreePoints), nullptr, 3},
        {"a PCD file of one point", "one.pcd", text("FIELDS x y z\nPOINTS 1\nDATA ascii\n1 2 3"), nullptr, 1},
        {"a binary PCD file", "binary.pcd", text("FIELDS x y z\nPOINTS 3\nDATA binary\n" + std::string(36, '\x01')),
         kNotAscii, 0},
        {"a compressed binary PCD file", "compressed.pcd",
         text("FIELDS x y z\nPOINTS 3\nDATA binary_compressed\n" + std::string(40, '\x02')), kNotAscii, 0},
        {"a PCD file without a DATA line", "nodata.pcd", text("FIELDS x y z\nPOINTS 3\n1 2 3\n"), kPcdHeader, 0},
        {"a PCD file without POINTS", "nopoints.pcd", text("FIELDS x y z\nDATA ascii\n1 2 3\n"), kPcdHeader, 0},
        {"a PCD header without a point", "header.pcd", text("FIELDS x y z\nPOINTS 3\nDATA ascii\n\n\n"), kNoPcdPoint,
         0},
        {"a PCD file whose x spans two columns", "count.pcd",
         text("FIELDS x y z\nCOUNT 2 1 1\nPOINTS 1\nDATA ascii\n1 1 2 3\n"),
         "can not open pcd file: its x, y or z field spans more than one column (COUNT)", 0},
        {"a PCD file whose rows do not parse", "garbage.pcd",
         text("FIELDS x y z\nPOINTS 2\nDATA ascii\na b c\nd e f\n"), kNoPcdPoint, 0},
        {"an empty PCD file", "empty.pcd", Bytes(), kPcdHeader, 0},
        // The probe reads a part at a time: a first line longer than a part, and a first point
        // behind many parts' worth of blank lines.
        {"a PCD file behind a long comment", "comment.pcd", text(longComment + kThreePoints), nullptr, 3},
        {"a PCD file whose point follows blank lines", "blanks.pcd",
         text("FIELDS x y z\nPOINTS 1\nDATA ascii\n" + std::string(100000, '\n') + "1 2 3\n"), nullptr, 1},
    };
}

int logTypeOf(const char *file)
{
    return PlaybackProc::suffixIs(QString(file), "las") ? PlaybackProc::LOG_LAS : PlaybackProc::LOG_PCD;
}

} // namespace

TEST(PointFileProbe, TellsFromTheHeadWhatTheReaderPlays)
{
    for (const ProbeCase &c : probeCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_file(c.file, c.bytes);
        const int logtype = logTypeOf(c.file);
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        EXPECT_EQ(proc.DetectLogType(QString::fromStdString(path)), logtype);
        // Whatever its size: most are far below the packet files' floor.
        EXPECT_FALSE(proc.refuseBySize(qint64(c.bytes.size()), logtype));
        EXPECT_EQ(proc.refusePointFile(QString::fromStdString(path), logtype), c.refusal != nullptr);
        const QString said = logtype == PlaybackProc::LOG_LAS ? probe_las_file(path.c_str())
                                                              : probe_pcd_file(path.c_str());
        EXPECT_EQ(said.toStdString(), c.refusal != nullptr ? c.refusal : "");
        EXPECT_EQ(rec.texts(MSG_ERROR),
                  c.refusal != nullptr ? std::vector<QByteArray>{c.refusal} : std::vector<QByteArray>{});

        // The request, as the worker runs it.
        rec.clear();
        proc.recv_playback(QString::fromStdString(path), logtype, LIDAR_UNKNOWN);
        EXPECT_EQ(rec.finished, 1);
        if (c.refusal == nullptr) {
            ASSERT_EQ(rec.frames.size(), 1u);
            EXPECT_EQ(rec.frames[0].progress, 100.0f);
            EXPECT_EQ(rec.frames[0].points.size(), c.points);
            EXPECT_TRUE(rec.texts(MSG_ERROR).empty());
        } else {
            EXPECT_TRUE(rec.frames.empty()) << "no frame, not even an empty one at 100";
            EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{c.refusal});
        }
    }
}

// A packet file keeps its floor: a capture or a dump of 4 KB or less holds nothing to play.
TEST(PointFileProbe, PacketFilesKeepTheFloor)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    for (const int logtype : {int(PlaybackProc::LOG_DUMP), int(PlaybackProc::LOG_PCAP), int(PlaybackProc::LOG_PCAPNG),
                              int(PlaybackProc::LOG_RAW), int(PlaybackProc::LOG_UDPP)}) {
        SCOPED_TRACE(logtype);
        rec.clear();
        EXPECT_FALSE(PlaybackProc::isPointFile(logtype));
        EXPECT_TRUE(proc.refuseBySize(PlaybackProc::kMinBytes, logtype));
        EXPECT_FALSE(proc.refuseBySize(PlaybackProc::kMinBytes + 1, logtype));
        EXPECT_FALSE(proc.refusePointFile("/nowhere/at/all", logtype));
        EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{"The playback file is  too small,minmum 4K"});
    }
    for (const int logtype : {int(PlaybackProc::LOG_LAS), int(PlaybackProc::LOG_PCD)}) {
        SCOPED_TRACE(logtype);
        rec.clear();
        EXPECT_TRUE(PlaybackProc::isPointFile(logtype));
        EXPECT_FALSE(proc.refuseBySize(0, logtype));
        EXPECT_TRUE(proc.refuseBySize(PlaybackProc::kMaxBytes, logtype));
        EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{"The playback file is  too large,maximum 100M"});
    }
}

// What the head does not settle is the reader's to decide: a PCD header that runs on past the
// part the probe reads is let through, and the worker refuses it when it reads it.
TEST(PointFileProbe, AHeaderLongerThanTheHeadIsLeftToTheReader)
{
    std::string s;
    while (s.size() <= POINT_FILE_PROBE_BYTES)
        s += "# a comment the size of a line in a header written by a program that says much\n";
    s += "FIELDS x y z\nPOINTS 1\nDATA binary\n" + std::string(12, '\x03');
    const std::string path = temp_file("long.pcd", text(s));
    EXPECT_TRUE(probe_pcd_file(path.c_str()).isEmpty());
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.recv_playback(QString::fromStdString(path), PlaybackProc::LOG_PCD, LIDAR_UNKNOWN);
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{kNotAscii});
    EXPECT_EQ(rec.finished, 1);
}

// A Chinese window says it in Chinese.
TEST(PointFileProbe, TheReasonIsSaidInTheUsersLanguage)
{
    const std::string path = temp_file("header.las", small_las({}));
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromStdString(testsupport::binary_dir() + "/translations/Chinese.qm")));
    QCoreApplication::installTranslator(&chinese);
    const QString las = probe_las_file(path.c_str());
    const QString pcd = probe_pcd_head("FIELDS x\nPOINTS 1\nDATA ascii\n", 29, 29);
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(las.toStdString(), "无法打开LAS文件: 文件中没有点");
    EXPECT_EQ(pcd.toStdString(), "无法打开PCD文件: 文件中没有点");
}
