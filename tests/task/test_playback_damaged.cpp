// Damaged files: a capture libpcap cannot open, a capture that breaks in the middle, point files
// holding fewer points than their headers say, a dump whose last record is cut off. Each plays
// what it holds, exactly as the undamaged part would play on its own, and says in one line what
// is wrong with it; a capture that is no capture says so and is not taken for an empty one.

#include "capturereader.h"
#include "lhframe.h"
#include "laswriter.h"
#include "playbackscans.h"
#include "playbacktestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Thirty Raxo packets of 20 points, a frame every five: frame sizes fixed, so that the tests
// know where each record of a capture lies.
std::vector<Bytes> scan()
{
    return raxo_packets(30, 5, 20);
}

std::vector<Bytes> first(std::vector<Bytes> v, size_t n)
{
    v.resize(n);
    return v;
}

// Where the record of packet `k` (counted from 0) starts in a capture of equal frames of
// `frame` bytes.
size_t pcap_record(size_t k, size_t frame)
{
    return 24 + k * (16 + frame);
}

size_t pcapng_block(size_t k, size_t frame)
{
    return 28 + 20 + k * (32 + ((frame + 3) & ~size_t(3)));
}

Bytes cut(Bytes b, size_t at)
{
    b.resize(at);
    return b;
}

std::vector<Bytes> dump_records(const std::vector<Bytes> &packets)
{
    std::vector<Bytes> out;
    for (const Bytes &p : packets)
        out.push_back(make_dump_record(LIDAR_RAXO_E, p));
    return out;
}

PointFrame cloud(size_t n)
{
    PointFrame out;
    for (size_t i = 0; i < n; ++i) {
        UserPointData p;
        p.x = float(i) * 0.5f;
        p.y = -float(i % 50) * 0.25f;
        p.z = 1.0f + float(i % 7);
        p.intensity = uint16_t(i % 256);
        out.push_back(p);
    }
    return out;
}

Bytes las_of(size_t points, uint32_t header_count)
{
    const std::string path = testsupport::make_temp_subdir("las") + "/w.las";
    EXPECT_TRUE(LasWriter().write(path.c_str(), cloud(points)));
    Bytes file = testsupport::read_file(path);
    wr_u32(&file[107], header_count);
    return file;
}

Bytes pcd_of(size_t lines, size_t header_count)
{
    std::string s = "VERSION 0.7\nFIELDS x y z intensity\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n"
                    "WIDTH "
                    + std::to_string(header_count) + "\nHEIGHT 1\nPOINTS " + std::to_string(header_count)
                    + "\nDATA ascii\n";
    const PointFrame c = cloud(lines);
    for (const UserPointData &p : c)
        s += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " "
             + std::to_string(p.intensity) + "\n";
    return Bytes(s.begin(), s.end());
}

struct DamagedFile {
    const char *name;
    const char *file_name;
    int log_type;
    int lidar_type;
    std::function<Bytes()> damaged;
    // The part that plays, as a whole file of its own; its frames and reports are what the
    // damaged file must give.
    std::function<Bytes()> whole_part;
    const char *said; // the one line that tells the damage, a pattern
};

const size_t kFrame = 42 + 45 + 20 * 10; // Ethernet, IPv4 and UDP, then a 20-point Raxo packet

const DamagedFile kDamaged[] = {
    {"pcap cut inside a packet", "cut.pcap", PlaybackProc::LOG_PCAP, LIDAR_RAXO_E,
     [] { return cut(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), pcap_record(20, kFrame) + 16 + 100); },
     [] { return write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 20))); },
     R"(The capture file breaks at packet 21 \(truncated dump file; tried to read 287 captured bytes, )"
     R"(only got 100\): the packets before it are played)"},
    {"pcap cut inside a record header", "head.pcap", PlaybackProc::LOG_PCAP, LIDAR_RAXO_E,
     [] { return cut(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), pcap_record(25, kFrame) + 5); },
     [] { return write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 25))); },
     R"(The capture file breaks at packet 26 \(truncated dump file; tried to read 16 header bytes, )"
     R"(only got 5\): the packets before it are played)"},
    {"pcapng cut inside a packet block", "cut.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] { return cut(write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), pcapng_block(20, kFrame) + 100); },
     [] { return write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 20))); },
     R"(The capture file breaks at packet 21 \(truncated pcapng dump file; .+\): the packets before )"
     R"(it are played)"},
    {"las with a count larger than its points", "short.las", PlaybackProc::LOG_LAS, LIDAR_UNKNOWN,
     [] { return las_of(600, 1065); }, [] { return las_of(600, 600); },
     R"(The LAS file holds fewer points than its header says: 600 of 1065 points read)"},
    {"las with its last record cut", "cut.las", PlaybackProc::LOG_LAS, LIDAR_UNKNOWN,
     [] {
         Bytes f = las_of(600, 600);
         f.resize(f.size() - 10);
         return f;
     },
     [] { return las_of(599, 599); },
     R"(The LAS file holds fewer points than its header says: 599 of 600 points read)"},
    {"pcd with POINTS larger than its lines", "short.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] { return pcd_of(600, 1000); }, [] { return pcd_of(600, 600); },
     R"(The PCD file holds fewer points than its header says: 600 of 1000 points read)"},
    {"dump cut inside a payload", "payload.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] {
         const Bytes f = concat(dump_records(scan()));
         return cut(f, f.size() - 100);
     },
     [] { return concat(dump_records(first(scan(), 29))); },
     R"(The dump file ends inside a record: 29 whole records read, the last record is cut off)"},
    {"dump cut inside a header", "header.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] {
         Bytes f = concat(dump_records(first(scan(), 25)));
         const Bytes next = make_dump_record(LIDAR_RAXO_E, scan()[25]);
         f.insert(f.end(), next.begin(), next.begin() + 12);
         return f;
     },
     [] { return concat(dump_records(first(scan(), 25))); },
     R"(The dump file ends inside a record: 25 whole records read, the last record is cut off)"},
};

void PrintTo(const DamagedFile &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedFiles : public testing::TestWithParam<DamagedFile> {};

// Played as the window plays them: on the worker's own thread.
TEST_P(DamagedFiles, PlayTheirWholePartAndSayWhatIsWrong)
{
    register_point_meta_types();
    const DamagedFile &c = GetParam();
    const Bytes damaged = c.damaged();
    const Bytes whole = c.whole_part();
    ASSERT_GT(damaged.size(), size_t(PlaybackProc::kMinBytes));
    ASSERT_GT(whole.size(), size_t(PlaybackProc::kMinBytes));

    PlaybackRecorder expected;
    ASSERT_TRUE(run_on_playback_thread(expected, temp_file(c.file_name, whole), c.log_type,
                                       c.lidar_type, 20000));
    PlaybackRecorder got;
    ASSERT_TRUE(run_on_playback_thread(got, temp_file(c.file_name, damaged), c.log_type,
                                       c.lidar_type, 20000));

    // The whole part is a sound file: it says nothing of damage.
    EXPECT_TRUE(expected.texts(MSG_WARM).empty());
    EXPECT_TRUE(expected.texts(MSG_ERROR).empty());
    ASSERT_FALSE(expected.frames.empty());

    // Every frame of the whole part, the final one at 100 included, and nothing more.
    ASSERT_EQ(got.frames.size(), expected.frames.size());
    for (size_t i = 0; i < got.frames.size(); ++i) {
        EXPECT_EQ(got.frames[i].progress, expected.frames[i].progress) << "frame " << i;
        ASSERT_EQ(got.frames[i].points.size(), expected.frames[i].points.size()) << "frame " << i;
        if (got.frames[i].points.empty())
            continue;
        EXPECT_EQ(std::memcmp(got.frames[i].points.data(), expected.frames[i].points.data(),
                              got.frames[i].points.size() * sizeof(UserPointData)),
                  0)
            << "frame " << i;
    }

    // The same messages (the end report of a packet file among them), and one line more,
    // just before the end report where there is one.
    const auto warnings = got.texts(MSG_WARM);
    ASSERT_EQ(warnings.size(), 1u);
    const QRegularExpression said(QRegularExpression::anchoredPattern(QString::fromUtf8(c.said)));
    EXPECT_TRUE(said.match(QString::fromLocal8Bit(warnings[0])).hasMatch()) << warnings[0].toStdString();
    std::vector<std::string> without_warning;
    for (const Posted &m : got.messages)
        if (m.type != MSG_WARM)
            without_warning.push_back(std::to_string(m.type) + " " + m.text.toStdString());
    std::vector<std::string> whole_messages;
    for (const Posted &m : expected.messages)
        whole_messages.push_back(std::to_string(m.type) + " " + m.text.toStdString());
    EXPECT_EQ(without_warning, whole_messages);
    if (!expected.cache_end_report().isEmpty()) {
        ASSERT_GE(got.messages.size(), 3u);
        EXPECT_EQ(got.messages[got.messages.size() - 3].type, MSG_WARM);
    }
    EXPECT_EQ(got.finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFiles, testing::ValuesIn(kDamaged));

// Files that libpcap cannot open as a capture at all: no frame, no end report, so that nothing
// looks like a finished playback of an empty capture; the error line carries libpcap's reason.
struct Unreadable {
    const char *name;
    const char *file_name;
    bool pcapng;
    std::function<Bytes()> make;
    const char *reason; // libpcap's words
};

Bytes with_u16(Bytes b, size_t at, uint16_t v)
{
    wr_u16(&b[at], v);
    return b;
}

Bytes with_u32(Bytes b, size_t at, uint32_t v)
{
    wr_u32(&b[at], v);
    return b;
}

const Unreadable kUnreadable[] = {
    {"pcap header cut", "head.pcap", false,
     [] { return cut(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), 10); },
     "truncated dump file; tried to read 24 file header bytes, only got 6"},
    {"pcapng section header cut", "head.pcapng", true,
     [] { return cut(write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), 20); },
     "truncated pcapng dump file; tried to read 16 bytes, only got 8"},
    {"pcap of another version", "v9.pcap", false,
     [] { return with_u16(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), 4, 9); },
     "unsupported pcap savefile version 9.4"},
    {"pcapng section header of no sane length", "shb.pcapng", true,
     [] { return with_u32(write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), 4, 8); },
     "Section Header Block in pcapng dump file has invalid length 28 < _8_ < 1048576 (BT_SHB_INSANE_MAX)"},
};

void PrintTo(const Unreadable &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableCaptures : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableCaptures, AreSaidToBeUnreadableAndNotPlayed)
{
    const Unreadable &c = GetParam();
    const Bytes file = c.make();
    CaptureReader reader;
    EXPECT_FALSE(reader.read_memory(file.data(), file.size()));
    EXPECT_EQ(reader.error(), c.reason);

    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_FALSE(proc.WiressharkReader(temp_file(c.file_name, file).c_str(), c.pcapng, LIDAR_RAXO_E));
    EXPECT_TRUE(rec.frames.empty());
    ASSERT_EQ(rec.messages.size(), 1u) << "no end report";
    EXPECT_EQ(rec.messages[0].type, MSG_ERROR);
    EXPECT_EQ(rec.messages[0].text.toStdString(),
              std::string("The capture file could not be read: ") + c.reason);
}

INSTANTIATE_TEST_SUITE_P(Table, UnreadableCaptures, testing::ValuesIn(kUnreadable));

// What the reader keeps of a capture that breaks, and that it forgets the break of the capture
// it read before.
TEST(CaptureReader, BreakNamesThePacketAndKeepsThoseBeforeIt)
{
    const Bytes whole = write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan()));
    const Bytes broken = cut(whole, pcap_record(20, kFrame) + 16 + 100);
    CaptureReader reader;
    ASSERT_TRUE(reader.read_memory(broken.data(), broken.size()));
    EXPECT_EQ(reader.packets_read(), 20u);
    EXPECT_EQ(reader.payload_count(), 20u);
    EXPECT_EQ(reader.broken_at(), 21u);
    EXPECT_EQ(reader.error(), "truncated dump file; tried to read 287 captured bytes, only got 100");

    ASSERT_TRUE(reader.read_memory(whole.data(), whole.size()));
    EXPECT_EQ(reader.packets_read(), 30u);
    EXPECT_EQ(reader.broken_at(), 0u);
    EXPECT_EQ(reader.error(), "");
}

// The dump scan's view of a file's end: a whole last record, stray bytes, or a record begun
// and cut off (its header, or its payload).
struct DumpTail {
    const char *name;
    std::function<Bytes()> make;
    size_t records;
    size_t cut;
};

Bytes two_records()
{
    return concat({make_dump_record(LIDAR_RAXO_E, Bytes(30, 1)), make_dump_record(LIDAR_RAXO_E, Bytes(40, 2))});
}

Bytes plus(Bytes b, const Bytes &more)
{
    append(b, more);
    return b;
}

Bytes head_of(const Bytes &b, size_t n)
{
    return Bytes(b.begin(), b.begin() + long(n));
}

const DumpTail kDumpTails[] = {
    {"whole", two_records, 2, 0},
    {"stray bytes after the last record", [] { return plus(two_records(), Bytes(15, 'L')); }, 2, 0},
    {"a marker fragment", [] { return plus(two_records(), Bytes{'L', 'H', 'L', 'O'}); }, 2, 0},
    {"the marker alone", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 7)); }, 2, 7},
    {"a header cut", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 19)); }, 2, 19},
    {"a whole header, its payload cut", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 20)); }, 2, 20},
    {"a payload cut", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(900, 3)), 500)); }, 2, 500},
    {"an empty record at the end", [] { return plus(two_records(), make_dump_record(1, Bytes())); }, 2, 0},
    {"a marker with a header length too short", [] { return plus(two_records(), with_u16(head_of(make_dump_record(1, Bytes(9, 3)), 19), 6, 0x1000)); }, 2, 0},
};

void PrintTo(const DumpTail &c, std::ostream *os)
{
    *os << c.name;
}

class DumpTails : public testing::TestWithParam<DumpTail> {};

TEST_P(DumpTails, CutLastRecordIsToldFromStrayBytes)
{
    const DumpTail &c = GetParam();
    const Bytes file = c.make();
    PacketViews packets;
    size_t cut_tail = 99;
    scan_dump_records(file.data(), file.size(), packets, &cut_tail);
    EXPECT_EQ(packets.size(), c.records);
    EXPECT_EQ(cut_tail, c.cut);
}

INSTANTIATE_TEST_SUITE_P(Table, DumpTails, testing::ValuesIn(kDumpTails));

} // namespace
