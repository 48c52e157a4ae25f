// Damaged files: a capture libpcap cannot open, a capture that breaks in the middle, point files
// holding fewer points than their headers say, a dump whose last record is cut off or whose end
// is zeros. Each plays what it holds, exactly as the undamaged part would play on its own, and
// says in one line what is wrong with it; a capture that is no capture says so and is not taken
// for an empty one. Sound files that play only in part or hold points without a position say
// so without a word of damage; files that hold nothing to play say that too.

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

// A PCD file as PCL writes a cloud that is not dense: every `nan_every`-th of `lines` rows has
// no position, written as `nan_row`.
Bytes pcd_with_nan(size_t lines, size_t header_count, size_t nan_every, const std::string &nan_row = "nan nan nan 0")
{
    std::string s = "VERSION 0.7\nFIELDS x y z intensity\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n"
                    "WIDTH "
                    + std::to_string(header_count) + "\nHEIGHT 1\nPOINTS " + std::to_string(header_count)
                    + "\nDATA ascii\n";
    const PointFrame c = cloud(lines);
    for (size_t i = 0; i < lines; ++i) {
        if (i % nan_every == nan_every - 1) {
            s += nan_row + "\n";
            continue;
        }
        const UserPointData &p = c[i];
        s += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " "
             + std::to_string(p.intensity) + "\n";
    }
    return Bytes(s.begin(), s.end());
}

// The same rows without those that have no position, and a count to match.
Bytes pcd_without_nan(size_t lines, size_t nan_every)
{
    std::string s;
    const PointFrame c = cloud(lines);
    size_t kept = 0;
    for (size_t i = 0; i < lines; ++i) {
        if (i % nan_every == nan_every - 1)
            continue;
        const UserPointData &p = c[i];
        s += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " "
             + std::to_string(p.intensity) + "\n";
        ++kept;
    }
    s = "VERSION 0.7\nFIELDS x y z intensity\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\nWIDTH " + std::to_string(kept)
        + "\nHEIGHT 1\nPOINTS " + std::to_string(kept) + "\nDATA ascii\n" + s;
    return Bytes(s.begin(), s.end());
}

Bytes zeros(size_t n)
{
    return Bytes(n, 0);
}

Bytes join(Bytes a, const Bytes &b)
{
    append(a, b);
    return a;
}

// Plays `file` and `whole`, the part of it that plays as a sound file of its own, as the window
// plays them (on the worker's own thread): `file` must give every frame of `whole`, the final
// one at 100 included, and nothing more; the same messages (the end report of a packet file
// among them), and, where `said` is given, one line more of `said_type` matching it, just before
// the end report where there is one.
void expect_plays_as(const char *file_name, int log_type, int lidar_type, const Bytes &file, const Bytes &whole,
                     int said_type, const char *said)
{
    register_point_meta_types();
    ASSERT_GT(file.size(), size_t(PlaybackProc::kMinBytes));
    ASSERT_GT(whole.size(), size_t(PlaybackProc::kMinBytes));

    PlaybackRecorder expected;
    ASSERT_TRUE(run_on_playback_thread(expected, temp_file(file_name, whole), log_type, lidar_type, 20000));
    PlaybackRecorder got;
    const std::string damaged = temp_file(file_name, file);
    ASSERT_TRUE(run_on_playback_thread(got, damaged, log_type, lidar_type, 20000));
    // As the session plays it: read a part at a time into its cache where the kind allows.
    expect_same_through_the_cache(damaged, log_type, lidar_type, got);

    // The whole part is a sound file: it says nothing of damage.
    EXPECT_TRUE(expected.texts(MSG_WARM).empty());
    EXPECT_TRUE(expected.texts(MSG_ERROR).empty());
    ASSERT_FALSE(expected.frames.empty());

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

    std::vector<std::string> rest;
    size_t said_at = got.messages.size();
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QString::fromUtf8(said != nullptr ? said : "")));
    for (size_t i = 0; i < got.messages.size(); ++i) {
        const Posted &m = got.messages[i];
        if (said != nullptr && m.type == said_type && pattern.match(QString::fromLocal8Bit(m.text)).hasMatch()
            && said_at == got.messages.size()) {
            said_at = i;
            continue;
        }
        rest.push_back(std::to_string(m.type) + " " + m.text.toStdString());
    }
    if (said != nullptr) {
        EXPECT_LT(said_at, got.messages.size()) << "missing: " << said;
    }
    std::vector<std::string> whole_messages;
    for (const Posted &m : expected.messages)
        whole_messages.push_back(std::to_string(m.type) + " " + m.text.toStdString());
    EXPECT_EQ(rest, whole_messages);
    if (said != nullptr && !expected.cache_end_report().isEmpty()) {
        EXPECT_EQ(said_at + 3, got.messages.size()) << "just before the end report";
    }
    EXPECT_EQ(got.finished, 1);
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

// The scan as a dump after `lead` bytes that start no record, the last `zeros` bytes of the last
// packet zeros (of every packet, with `every`); the byte before them is not.
Bytes dump_with_zero_tails(size_t lead, size_t zeros, bool every)
{
    std::vector<Bytes> packets = scan();
    for (size_t k = every ? 0 : packets.size() - 1; k < packets.size(); ++k) {
        Bytes &p = packets[k];
        std::fill(p.end() - long(zeros), p.end(), uint8_t(0));
        if (p[p.size() - zeros - 1] == 0)
            p[p.size() - zeros - 1] = 1;
    }
    Bytes out(lead, 0xEE);
    append(out, concat(dump_records(packets)));
    return out;
}

// The lead that puts the first of the last packet's `zeros` zeros on a 512-byte boundary of the
// file (`over`), where the blocks a power cut loses begin; or 200 bytes past one, so that no
// boundary falls among them (at most 312 zeros).
size_t lead_for(size_t zeros, bool over)
{
    const size_t records = concat(dump_records(scan())).size();
    const size_t lead = (512 - (records - zeros) % 512) % 512;
    return over ? lead : lead + 200;
}

const size_t kFrame = 42 + 45 + 20 * 10; // Ethernet, IPv4 and UDP, then a 20-point Raxo packet

const DamagedFile kDamaged[] = {
    {"pcap cut inside a packet", "cut.pcap", PlaybackProc::LOG_PCAP, LIDAR_RAXO_E,
     [] {
         return cut(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())),
                    pcap_record(20, kFrame) + 16 + 100);
     },
     [] { return write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 20))); },
     R"(The capture file breaks at packet 21 \(truncated dump file; tried to read 287 captured bytes, )"
     R"(only got 100\): the packets before it are played)"},
    {"pcap cut inside a record header", "head.pcap", PlaybackProc::LOG_PCAP, LIDAR_RAXO_E,
     [] { return cut(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())), pcap_record(25, kFrame) + 5); },
     [] { return write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 25))); },
     R"(The capture file breaks at packet 26 \(truncated dump file; tried to read 16 header bytes, )"
     R"(only got 5\): the packets before it are played)"},
    {"pcapng cut inside a packet block", "cut.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] {
         return cut(write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())),
                    pcapng_block(20, kFrame) + 100);
     },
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
     R"(The dump file ends inside a record: 29 whole records read, the last record is cut off )"
     R"(\(the last 165 bytes hold no whole record\))"},
    {"dump cut inside a header", "header.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] {
         Bytes f = concat(dump_records(first(scan(), 25)));
         const Bytes next = make_dump_record(LIDAR_RAXO_E, scan()[25]);
         f.insert(f.end(), next.begin(), next.begin() + 12);
         return f;
     },
     [] { return concat(dump_records(first(scan(), 25))); },
     R"(The dump file ends inside a record: 25 whole records read, the last record is cut off )"
     R"(\(the last 12 bytes hold no whole record\))"},
    // What a power cut can leave: the file system kept the file's length, not its last blocks.
    {"dump ending in zeros", "zeros.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] { return join(concat(dump_records(scan())), zeros(256 * 1024)); }, [] { return concat(dump_records(scan())); },
     R"(The dump file ends in bytes that hold no record: 30 whole records read )"
     R"(\(the last 262144 bytes hold no whole record\))"},
    // The zeros begin inside a header: its type and length read as 0, which must not make it an
    // empty record of type 0 (Fenk-U), whose parser would then play the whole file.
    {"dump whose zeros begin inside a header", "zerohead.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] {
         Bytes f = concat(dump_records(first(scan(), 25)));
         const Bytes next = make_dump_record(LIDAR_RAXO_E, scan()[25]);
         f.insert(f.end(), next.begin(), next.begin() + 13);
         return join(f, zeros(8192));
     },
     [] { return concat(dump_records(first(scan(), 25))); },
     R"(The dump file ends in bytes that hold no record: 25 whole records read )"
     R"(\(the last 8205 bytes hold no whole record\))"},
    // The commonest shape a power cut leaves: the file keeps its length, and the blocks from a
    // boundary inside the last record on were never written. The record reads whole, with a
    // zero tail, and plays so; the same records where the zeros cross no block boundary are a
    // record that ends in zeros of its own.
    {"dump whose last record runs into a lost block", "lostblock.dump", PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN,
     [] { return dump_with_zero_tails(lead_for(100, true), 100, false); },
     [] { return dump_with_zero_tails(lead_for(100, false), 100, false); },
     R"(The last record of the dump file may be incomplete: its last 100 bytes are zeros, as a )"
     R"(power cut can leave them; it is played as it is)"},
    // Rows without a position count among the points the file holds, not among those missing.
    {"pcd with rows without a position, cut short", "nancut.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] { return pcd_with_nan(1100, 1200, 11); }, [] { return pcd_with_nan(1100, 1100, 11); },
     R"(The PCD file holds fewer points than its header says: 1100 of 1200 points read)"},
};

void PrintTo(const DamagedFile &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedFiles : public testing::TestWithParam<DamagedFile> {};

// Played as the window plays them: on the worker's own thread.
TEST_P(DamagedFiles, PlayTheirWholePartAndSayWhatIsWrong)
{
    const DamagedFile &c = GetParam();
    expect_plays_as(c.file_name, c.log_type, c.lidar_type, c.damaged(), c.whole_part(), MSG_WARM, c.said);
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
    EXPECT_EQ(rec.messages[0].text.toStdString(), std::string("The capture file could not be read: ") + c.reason);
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
    size_t loose;            // bytes after the last whole record
    int type = LIDAR_RAXO_E; // the type that chooses the parser
    size_t zeroed = 0;       // zeros ending the last whole record that a power cut may have left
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

// `n` bytes of 7 whose last `zeros` are 0.
Bytes payload_ending_in_zeros(size_t n, size_t zeros)
{
    Bytes b(n, 7);
    std::fill(b.end() - long(zeros), b.end(), uint8_t(0));
    return b;
}

// `b` with the bytes from `from` to its end zeros.
Bytes zeros_from(Bytes b, size_t from)
{
    std::fill(b.begin() + long(from), b.end(), uint8_t(0));
    return b;
}

// Three records of a 200-byte payload each ending in `own` zeros, the last in `last`: the last
// payload lies at 460..659 of the file, so that more than 148 zeros reach over offset 512.
Bytes three_ending_in_zeros(size_t own, size_t last)
{
    const Bytes r = make_dump_record(4, payload_ending_in_zeros(200, own));
    return concat({r, r, make_dump_record(4, payload_ending_in_zeros(200, last))});
}

const DumpTail kDumpTails[] = {
    {"whole", two_records, 2, 0, 0},
    {"stray bytes after the last record", [] { return plus(two_records(), Bytes(15, 'L')); }, 2, 0, 15},
    {"a marker fragment",
     [] {
         return plus(two_records(), Bytes{'L', 'H', 'L', 'O'});
     },
     2, 0, 4},
    {"the marker alone", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 7)); }, 2, 7, 7},
    {"a header cut", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 19)); }, 2, 19, 19},
    {"a whole header, its payload cut",
     [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(9, 3)), 20)); }, 2, 20, 20},
    {"a payload cut", [] { return plus(two_records(), head_of(make_dump_record(1, Bytes(900, 3)), 500)); }, 2, 500,
     500},
    {"an empty record at the end", [] { return plus(two_records(), make_dump_record(1, Bytes())); }, 2, 0, 0},
    {"a marker with a header length too short",
     [] { return plus(two_records(), with_u16(head_of(make_dump_record(1, Bytes(9, 3)), 19), 6, 0x1000)); }, 2, 0, 19},
    // Zeros where the file system never wrote the last blocks.
    {"zeros after the last record", [] { return plus(two_records(), Bytes(4096, 0)); }, 2, 0, 4096},
    {"zeros from inside a header",
     [] { return plus(two_records(), plus(head_of(make_dump_record(0, Bytes(9, 3)), 13), Bytes(4000, 0))); }, 2, 0,
     4013},
    {"zeros from inside a header's length",
     [] { return plus(two_records(), plus(head_of(make_dump_record(0, Bytes(300, 3)), 18), Bytes(4000, 0))); }, 2, 0,
     4018},
    {"zeros from inside a payload",
     [] { return plus(two_records(), plus(head_of(make_dump_record(4, Bytes(900, 3)), 500), Bytes(4000, 0))); }, 3, 0,
     3580, LIDAR_ALG_BOX, 420},
    // The last record's payload (130..629) zeros from a block boundary on, to the end of the
    // file or on after it: what a power cut leaves.
    {"zeros from a block boundary to the last record's end",
     [] { return zeros_from(plus(two_records(), make_dump_record(4, Bytes(500, 3))), 512); }, 3, 0, 0, LIDAR_ALG_BOX,
     118},
    {"zeros from a block boundary on past the last record",
     [] { return plus(zeros_from(plus(two_records(), make_dump_record(4, Bytes(500, 3))), 512), Bytes(1000, 0)); }, 3,
     0, 1000, LIDAR_ALG_BOX, 118},
    // A record's own zeros: short of a block boundary, ...
    {"the last record's own zeros, short of a block boundary",
     [] { return zeros_from(plus(two_records(), make_dump_record(4, Bytes(500, 3))), 530); }, 3, 0, 0, LIDAR_ALG_BOX,
     0},
    // ... or as many as the file's other records of that length end in.
    {"zeros over a block boundary that each record of its length ends in",
     [] { return three_ending_in_zeros(150, 150); }, 3, 0, 0, LIDAR_ALG_BOX, 0},
    {"zeros over a block boundary, more than its kind ends in", [] { return three_ending_in_zeros(100, 150); }, 3, 0, 0,
     LIDAR_ALG_BOX, 150},
    // A record that ends where the lost blocks begin is whole, its own zeros and all.
    {"zeros from a block boundary at the last record's end",
     [] { return plus(make_dump_record(4, payload_ending_in_zeros(492, 10)), Bytes(1000, 0)); }, 1, 0, 1000,
     LIDAR_ALG_BOX, 0},
    {"zeros, then a record cut",
     [] { return plus(two_records(), plus(Bytes(100, 0), head_of(make_dump_record(4, Bytes(900, 3)), 500))); }, 2, 500,
     600, LIDAR_ALG_BOX},
    {"an empty record followed by zeros",
     [] { return plus(two_records(), plus(make_dump_record(4, Bytes()), Bytes(50, 0))); }, 2, 0, 70},
    {"nothing but zeros", [] { return Bytes(5000, 0); }, 0, 0, 5000, DUMP_NO_RECORD},
    {"no record at all",
     [] {
         return plus(Bytes{'L', 'H', 'L', 'O', 'G', 'H'}, Bytes(5000, 0x11));
     },
     0, 0, 5006, DUMP_NO_RECORD},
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
    size_t loose_tail = 99;
    size_t zeroed_tail = 99;
    EXPECT_EQ(scan_dump_records(file.data(), file.size(), packets, &cut_tail, &loose_tail, &zeroed_tail), c.type);
    EXPECT_EQ(packets.size(), c.records);
    EXPECT_EQ(cut_tail, c.cut);
    EXPECT_EQ(loose_tail, c.loose);
    EXPECT_EQ(zeroed_tail, c.zeroed);
}

INSTANTIATE_TEST_SUITE_P(Table, DumpTails, testing::ValuesIn(kDumpTails));

// ---- sound files that say something all the same ----

// Thirty Ethernet frames of the scan on the first interface, then, from packet `at` on, frames
// on a second interface of `other` (its link type and snapshot length) between them.
Bytes two_interface_capture(const CaptureInterface &other, size_t at, bool descriptions_first)
{
    std::vector<InterfaceFrame> frames;
    const std::vector<Bytes> first_frames = make_udp_frames(LINK_ETHERNET, scan());
    const std::vector<Bytes> other_frames = make_udp_frames(other.link, scan());
    for (size_t k = 0; k < first_frames.size(); ++k) {
        if (k >= at)
            frames.push_back({1, other_frames[k]});
        frames.push_back({0, first_frames[k]});
    }
    return write_pcapng_interfaces({{LINK_ETHERNET}, other}, frames, descriptions_first);
}

struct SoundFile {
    const char *name;
    const char *file_name;
    int log_type;
    int lidar_type;
    std::function<Bytes()> file;
    std::function<Bytes()> control; // what plays of it, as a file of its own
    int said_type;
    const char *said; // the line it adds, a pattern; none when it adds nothing
};

const SoundFile kSoundFiles[] = {
    {"pcd with rows without a position (PCL, not dense)", "nan.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] { return pcd_with_nan(1200, 1200, 10); }, [] { return pcd_without_nan(1200, 10); }, MSG_LOG,
     R"(The PCD file holds 120 points without a position \(nan\): they are not shown)"},
    {"pcd with -nan rows", "minusnan.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] { return pcd_with_nan(1200, 1200, 4, "-nan -nan -nan -nan"); }, [] { return pcd_without_nan(1200, 4); },
     MSG_LOG, R"(The PCD file holds 300 points without a position \(nan\): they are not shown)"},
    {"pcd with NaN in one coordinate", "onenan.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] { return pcd_with_nan(1200, 1200, 7, "1.5 NaN 2 7"); }, [] { return pcd_without_nan(1200, 7); }, MSG_LOG,
     R"(The PCD file holds 171 points without a position \(nan\): they are not shown)"},
    {"pcd with nan in a column it does not keep", "normals.pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN,
     [] {
         std::string s = "FIELDS x y z intensity normal_x\nPOINTS 600\nDATA ascii\n";
         for (int i = 0; i < 600; ++i)
             s += std::to_string(i) + " 1 2 " + std::to_string(i % 200) + (i % 3 == 0 ? " nan\n" : " 0.5\n");
         return Bytes(s.begin(), s.end());
     },
     [] {
         std::string s = "FIELDS x y z intensity\nPOINTS 600\nDATA ascii\n";
         for (int i = 0; i < 600; ++i)
             s += std::to_string(i) + " 1 2 " + std::to_string(i % 200) + "\n";
         return Bytes(s.begin(), s.end());
     },
     MSG_LOG, nullptr},
    // A capture on Ethernet and loopback at once: libpcap reads the packets before the second
    // interface's description and stops there. The file is sound.
    {"pcapng on Ethernet, then Linux cooked", "sll.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] { return two_interface_capture({LINK_LINUX_SLL}, 20, false); },
     [] { return write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 20))); }, MSG_WARM,
     R"(The capture mixes interface types \(Ethernet, then Linux cooked v1\), which the capture )"
     R"(library cannot read: the 20 packets before the second are played)"},
    {"pcapng on Ethernet, then BSD loopback", "null.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] { return two_interface_capture({LINK_NULL}, 25, false); },
     [] { return write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 25))); }, MSG_WARM,
     R"(The capture mixes interface types \(Ethernet, then BSD loopback\), which the capture )"
     R"(library cannot read: the 25 packets before the second are played)"},
    {"pcapng on two interfaces of other snapshot lengths", "snap.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] {
         return two_interface_capture({LINK_ETHERNET, 65535}, 20, false);
     },
     [] { return write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, first(scan(), 20))); }, MSG_WARM,
     R"(The capture mixes interface snapshot lengths \(262144, then 65535 bytes\), which the )"
     R"(capture library cannot read: the 20 packets before the second are played)"},
    // Packets of a device that all end in zeros of their own: the last one's zeros over a block
    // boundary are no sign of a power cut.
    {"dump whose packets all end in zeros, the last over a block boundary", "ownzeros.dump", PlaybackProc::LOG_DUMP,
     LIDAR_UNKNOWN, [] { return dump_with_zero_tails(lead_for(150, true), 150, true); },
     [] { return dump_with_zero_tails(lead_for(150, false), 150, true); }, MSG_WARM, nullptr},
    // Control: two interfaces alike are read whole, every packet of both in file order.
    {"pcapng on two Ethernet interfaces", "two.pcapng", PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E,
     [] {
         std::vector<InterfaceFrame> frames;
         const std::vector<Bytes> f = make_udp_frames(LINK_ETHERNET, scan());
         for (size_t k = 0; k < f.size(); ++k)
             frames.push_back({uint32_t(k % 2), f[k]});
         return write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_ETHERNET}}, frames, true);
     },
     [] { return write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan())); }, MSG_WARM, nullptr},
};

void PrintTo(const SoundFile &c, std::ostream *os)
{
    *os << c.name;
}

class SoundFiles : public testing::TestWithParam<SoundFile> {};

TEST_P(SoundFiles, PlayAsTheirControlWithoutAWordOfDamage)
{
    const SoundFile &c = GetParam();
    expect_plays_as(c.file_name, c.log_type, c.lidar_type, c.file(), c.control(), c.said_type, c.said);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundFiles, testing::ValuesIn(kSoundFiles));

// What libpcap 1.10 does with interfaces that differ: it reads the packets before the
// description of the first interface that differs from the first one, then fails with its own
// words; the reader tells that from a break.
struct InterfaceMix {
    const char *name;
    CaptureInterface other;
    size_t at;
    bool descriptions_first;
    size_t packets_read;
    CaptureReader::Mix mix;
    unsigned first, other_value;
    const char *error;
};

const InterfaceMix kInterfaceMixes[] = {
    {"described up front, as dumpcap writes",
     {LINK_LINUX_SLL},
     20,
     true,
     0,
     CaptureReader::Mix::LinkType,
     1,
     113,
     "an interface has a type 113 different from the type of the first interface"},
    {"described before its first packet",
     {LINK_LINUX_SLL},
     20,
     false,
     20,
     CaptureReader::Mix::LinkType,
     1,
     113,
     "an interface has a type 113 different from the type of the first interface"},
    {"BSD loopback",
     {LINK_NULL},
     7,
     false,
     7,
     CaptureReader::Mix::LinkType,
     1,
     0,
     "an interface has a type 0 different from the type of the first interface"},
    {"raw IP, named as libpcap names it",
     {LINK_RAW},
     7,
     false,
     7,
     CaptureReader::Mix::LinkType,
     1,
     12,
     "an interface has a type 101 different from the type of the first interface"},
    {"snapshot lengths",
     {LINK_ETHERNET, 65535},
     3,
     false,
     3,
     CaptureReader::Mix::SnapshotLength,
     262144,
     65535,
     "an interface has a snapshot length 65535 different from the snapshot length of the first interface"},
    {"alike", {LINK_ETHERNET}, 3, true, 57, CaptureReader::Mix::None, 0, 0, ""},
};

void PrintTo(const InterfaceMix &c, std::ostream *os)
{
    *os << c.name;
}

class InterfaceMixes : public testing::TestWithParam<InterfaceMix> {};

TEST_P(InterfaceMixes, StopTheReaderWithoutABreak)
{
    const InterfaceMix &c = GetParam();
    const Bytes file = two_interface_capture(c.other, c.at, c.descriptions_first);
    CaptureReader reader;
    ASSERT_TRUE(reader.read_memory(file.data(), file.size()));
    EXPECT_EQ(reader.packets_read(), c.packets_read);
    EXPECT_EQ(reader.broken_at(), 0u);
    EXPECT_EQ(reader.interface_mix(), c.mix);
    EXPECT_EQ(reader.mix_first(), c.first);
    EXPECT_EQ(reader.mix_other(), c.other_value);
    EXPECT_EQ(reader.error(), c.error);

    // Forgotten with the next capture.
    const Bytes sound = write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, scan()));
    ASSERT_TRUE(reader.read_memory(sound.data(), sound.size()));
    EXPECT_EQ(reader.interface_mix(), CaptureReader::Mix::None);
    EXPECT_EQ(reader.error(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, InterfaceMixes, testing::ValuesIn(kInterfaceMixes));

// Interfaces described up front: not one packet is read. The playback ends as an empty capture
// does (a final empty frame, the end report of 0 packets), and says why.
TEST(CaptureReader, MixedInterfacesDescribedUpFrontPlayNothingAndSaySo)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const std::string path = temp_file("mixed.pcapng", two_interface_capture({LINK_LINUX_SLL}, 0, true));
    EXPECT_FALSE(proc.WiressharkReader(path.c_str(), true, LIDAR_RAXO_E));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    EXPECT_TRUE(rec.frames[0].points.empty());
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_EQ(rec.messages[0].type, MSG_WARM);
    EXPECT_EQ(rec.messages[0].text.toStdString(),
              "The capture mixes interface types (Ethernet, then Linux cooked v1), which the capture "
              "library cannot read: the 0 packets before the second are played");
    EXPECT_EQ(rec.lidar_type_report(), "1");
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(0, 0));
}

// ---- files that hold nothing to play ----

// Raw captures (files that do not begin with a record): one that holds no packet of the chosen
// model says so, a file of zeros says it holds nothing at all; a capture of the model says
// nothing. The end report follows as ever.
struct NothingToPlay {
    const char *name;
    int lidar_type;
    std::function<Bytes()> make;
    const char *said; // nullptr: nothing
    size_t packets;
};

const NothingToPlay kNothingToPlay[] = {
    {"zeros read as Fenk-U", LIDAR_FENK_U, [] { return zeros(1 << 20); },
     "The file holds no records, only zeros: none of its 1048576 bytes is played", 0},
    {"zeros read as Raxo-E", LIDAR_RAXO_E, [] { return zeros(1 << 20); },
     "The file holds no records, only zeros: none of its 1048576 bytes is played", 0},
    {"zeros read as Raxo-S", LIDAR_RAXO_S, [] { return zeros(1 << 20); },
     "The file holds no records, only zeros: none of its 1048576 bytes is played", 0},
    {"zeros read as Vimo-E", LIDAR_VIMO_E, [] { return zeros(1 << 20); },
     "The file holds no records, only zeros: none of its 1048576 bytes is played", 0},
    {"zeros read as the box", LIDAR_ALG_BOX, [] { return zeros(1 << 20); },
     "The file holds no records, only zeros: none of its 1048576 bytes is played", 0},
    {"a Raxo capture read as Vimo-E", LIDAR_VIMO_E, [] { return concat(scan(), 1); },
     "The file holds no LDS-Vimo-E packets: none of its 7380 bytes is played", 0},
    {"the Raxo capture read as Raxo-E", LIDAR_RAXO_E, [] { return concat(scan(), 1); }, nullptr, 30},
    {"a Raxo capture ending in zeros", LIDAR_RAXO_E, [] { return join(concat(scan(), 1), zeros(4096)); }, nullptr, 30},
};

void PrintTo(const NothingToPlay &c, std::ostream *os)
{
    *os << c.name;
}

class RawCaptures : public testing::TestWithParam<NothingToPlay> {};

TEST_P(RawCaptures, WithoutPacketsSayTheyHoldNone)
{
    const NothingToPlay &c = GetParam();
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.RawReader(temp_file("capture.dump", c.make()).c_str(), c.lidar_type));
    const auto warnings = rec.texts(MSG_WARM);
    if (c.said == nullptr) {
        EXPECT_TRUE(warnings.empty()) << warnings[0].toStdString();
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].toStdString(), c.said);
        ASSERT_GE(rec.messages.size(), 3u);
        EXPECT_EQ(rec.messages[rec.messages.size() - 3].type, MSG_WARM) << "before the end report";
    }
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(c.packets, c.packets == 0 ? 0 : 6));
    EXPECT_EQ(rec.final_frames(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RawCaptures, testing::ValuesIn(kNothingToPlay));

// A dump whose marker starts the file but that holds no whole record: said, with the end report
// of no packets (and of the cut record's type where one begins).
TEST(DumpFiles, WithoutAWholeRecordSayTheyHoldNone)
{
    struct Case {
        const char *name;
        Bytes file;
        QByteArray type;
        int finals;
    };
    Bytes cut = make_dump_record(LIDAR_RAXO_E, Bytes(60000, 7));
    cut.resize(5000);
    const Case cases[] = {
        {"no record", plus(Bytes{'L', 'H', 'L', 'O', 'G', 'H'}, Bytes(5000, 0x11)),
         QByteArray::number(int(LIDAR_UNKNOWN)), 0},
        {"a record cut", cut, "1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        ASSERT_TRUE(proc.LogReader(temp_file("none.dump", c.file).c_str()));
        const auto warnings = rec.texts(MSG_WARM);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].toStdString(), "The dump file holds no whole record: none of its "
                                                 + std::to_string(c.file.size()) + " bytes is played");
        EXPECT_EQ(rec.lidar_type_report(), c.type);
        EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(0, 0));
        EXPECT_EQ(rec.final_frames(), c.finals);
    }
}

} // namespace
