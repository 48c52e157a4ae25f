// Files read a part at a time: the dump scan, the raw and "udpp" scans and the PCD reader must
// find in parts exactly what they find in the whole file, however the parts cut the records and
// lines, and the reader of parts must hand them over as it says, follow a file that shrinks and
// give its memory back with the file.

#include "capturefiles.h"
#include "filechunks.h"
#include "lpstreamscanner.h"
#include "packetfile.h"
#include "pcdreader.h"
#include "playbackscans.h"
#include "rawboxscanner.h"
#include "rawraxoscanner.h"
#include "rawvimoscanner.h"
#include "udppscanner.h"
#include "playbacktestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Hands `bytes` to `consume(data, size, at, last)`, which returns how many it is done with, a
// part of `part` bytes at a time as FileChunks does: what it is not done with comes again in
// front of the next part, and a part that it could use none of grows.
template <typename Consume> void in_parts(const Bytes &bytes, size_t part, Consume consume)
{
    std::vector<uint8_t> buffer;
    size_t read = 0;
    uint64_t at = 0;
    size_t capacity = part;
    for (;;) {
        const size_t take = std::min(capacity - std::min(capacity, buffer.size()), bytes.size() - read);
        buffer.insert(buffer.end(), bytes.begin() + long(read), bytes.begin() + long(read + take));
        read += take;
        const bool last = read == bytes.size();
        const size_t done = consume(buffer.data(), buffer.size(), at, last);
        if (last)
            return;
        if (done == 0 && buffer.size() >= capacity)
            capacity *= 2;
        buffer.erase(buffer.begin(), buffer.begin() + long(done));
        at += done;
    }
}

struct DumpScan {
    std::vector<Bytes> payloads;
    int type = DUMP_NO_RECORD;
    size_t cut = 0, loose = 0, zeroed = 0;
    bool operator==(const DumpScan &o) const
    {
        return payloads == o.payloads && type == o.type && cut == o.cut && loose == o.loose && zeroed == o.zeroed;
    }
};

DumpScan whole_scan(const Bytes &file)
{
    DumpScan s;
    PacketViews views;
    s.type = scan_dump_records(file.data(), file.size(), views, &s.cut, &s.loose, &s.zeroed);
    for (const PacketView &v : views)
        s.payloads.emplace_back(v.data, v.data + v.size);
    return s;
}

DumpScan scan_in_parts(const Bytes &file, size_t part)
{
    DumpScan s;
    DumpScanner scanner(file.size(), trailing_zeros_start(file.data(), file.size()));
    in_parts(file, part, [&](const uint8_t *data, size_t size, uint64_t at, bool last) {
        if (scanner.done())
            return size;
        PacketViews views;
        const size_t done = scanner.scan(data, size, at, last, views);
        for (const PacketView &v : views)
            s.payloads.emplace_back(v.data, v.data + v.size);
        return done;
    });
    s.type = scanner.last_type();
    s.cut = size_t(scanner.cut_tail());
    s.loose = size_t(scanner.loose_tail());
    s.zeroed = size_t(scanner.zeroed_tail());
    return s;
}

Bytes dump_of(const std::vector<Bytes> &packets, uint16_t type = LIDAR_RAXO_E)
{
    std::vector<Bytes> records;
    for (const Bytes &p : packets)
        records.push_back(make_dump_record(type, p));
    return concat(records);
}

struct DumpCase {
    const char *name;
    Bytes file;
};

std::vector<DumpCase> dump_cases()
{
    const std::vector<Bytes> packets = raxo_packets(40, 4, 30);
    const Bytes clean = dump_of(packets);
    std::vector<DumpCase> out;
    out.push_back({"clean", clean});
    Bytes stray = {'x', 'L', 'H', 'L', 'O', 'G', 'L', 0, 0x14, 9};
    append(stray, clean);
    out.push_back({"stray bytes first", stray});
    out.push_back({"cut in a payload", Bytes(clean.begin(), clean.end() - 100)});
    out.push_back({"cut in a header", Bytes(clean.begin(), clean.end() - long(packets.back().size()) - 9)});
    Bytes zeros = clean;
    zeros.resize(zeros.size() + 70000, 0);
    out.push_back({"zeros after the records", zeros});
    Bytes zeroHeader = Bytes(clean.begin(), clean.end() - long(packets.back().size()) - 2);
    zeroHeader.resize(zeroHeader.size() + 5000, 0);
    out.push_back({"zeros begun in a header", zeroHeader});
    Bytes lostBlock = clean;
    const size_t from = (lostBlock.size() - 200) / 512 * 512;
    std::fill(lostBlock.begin() + long(from), lostBlock.end(), 0);
    out.push_back({"last record runs into a lost block", lostBlock});
    Bytes emptyLast = clean;
    append(emptyLast, make_dump_record(LIDAR_RAXO_E, {}));
    out.push_back({"an empty record closes it", emptyLast});
    Bytes twoModels = clean;
    append(twoModels, make_dump_record(LIDAR_VIMO_E, packets[0]));
    out.push_back({"two models", twoModels});
    out.push_back({"no record", Bytes(9000, 'L')});
    return out;
}

} // namespace

TEST(DumpScanner, InPartsFindsWhatTheWholeFileHolds)
{
    for (const DumpCase &c : dump_cases()) {
        const DumpScan whole = whole_scan(c.file);
        for (const size_t part : {size_t(21), size_t(333), size_t(1000), size_t(4096), c.file.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", parts of " + std::to_string(part));
            const DumpScan parts = scan_in_parts(c.file, part);
            EXPECT_EQ(parts.payloads.size(), whole.payloads.size());
            EXPECT_EQ(parts.type, whole.type);
            EXPECT_EQ(parts.cut, whole.cut);
            EXPECT_EQ(parts.loose, whole.loose);
            EXPECT_EQ(parts.zeroed, whole.zeroed);
            EXPECT_TRUE(parts == whole);
        }
    }
    // The cases mean what they say.
    const std::vector<DumpCase> cases = dump_cases();
    EXPECT_GT(whole_scan(cases[2].file).cut, 0u);
    EXPECT_GT(whole_scan(cases[6].file).zeroed, 0u);
}

TEST(DumpScanner, KnowsWhenTheRecordsNameMoreThanOneModel)
{
    for (const DumpCase &c : dump_cases()) {
        SCOPED_TRACE(c.name);
        DumpScanner scanner(c.file.size(), trailing_zeros_start(c.file.data(), c.file.size()));
        PacketViews views;
        scanner.scan(c.file.data(), c.file.size(), 0, true, views);
        EXPECT_EQ(scanner.one_type(), std::string(c.name) != "two models");
        EXPECT_TRUE(scanner.done());
    }
}

namespace {

struct PcdRead {
    bool ok = false;
    PointFrame points;
    size_t rows = 0, bad = 0, no_position = 0, promised = 0;
};

PcdRead pcd_whole(const std::string &text)
{
    PcdRead r;
    PcdReader reader;
    r.ok = reader.read(text.data(), text.size(), r.points);
    r.rows = reader.rows();
    r.bad = reader.bad_lines();
    r.no_position = reader.no_position();
    r.promised = reader.points_promised();
    return r;
}

class FrameSink : public PlaybackSink {
public:
    PointFrame &frame() { return buffer_; }
};

PcdRead pcd_in_parts(const std::string &text, size_t part)
{
    PcdRead r;
    PcdReader reader;
    FrameSink sink;
    reader.begin(sink, 0.0f, text.size());
    const Bytes bytes(text.begin(), text.end());
    in_parts(bytes, part, [&](const uint8_t *data, size_t size, uint64_t, bool last) {
        if (reader.done())
            return size;
        return reader.feed(reinterpret_cast<const char *>(data), size, last);
    });
    r.ok = reader.finish();
    r.points = sink.frame();
    r.rows = reader.rows();
    r.bad = reader.bad_lines();
    r.no_position = reader.no_position();
    r.promised = reader.points_promised();
    return r;
}

std::string pcd_text(size_t lines, size_t count, const char *eol = "\n")
{
    std::string s = std::string("# a comment") + eol + "VERSION 0.7" + eol + "FIELDS x y z intensity" + eol + "POINTS "
                    + std::to_string(count) + eol + "DATA ascii" + eol;
    for (size_t i = 0; i < lines; ++i) {
        if (i % 17 == 5)
            s += std::string("nan nan nan 3") + eol;
        else if (i % 23 == 7)
            s += std::string("1.5 what 2 3") + eol;
        else if (i % 31 == 9)
            s += eol;
        else
            s += std::to_string(i) + ".25 " + std::to_string(int(i) - 50) + " 0.5 " + std::to_string(i % 200) + eol;
    }
    return s;
}

} // namespace

TEST(PcdReader, InPartsReadsWhatTheWholeFileHolds)
{
    std::string noFinalNewline = pcd_text(120, 120);
    noFinalNewline.pop_back();
    std::string longLine = "FIELDS x y z intensity\nPOINTS 2\nDATA ascii\n1 2 3 4\n" + std::string(5000, ' ')
                           + "5 6 7 8\n";
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"sound", pcd_text(300, 280)},
        {"short of lines", pcd_text(100, 400)},
        {"crlf", pcd_text(150, 150, "\r\n")},
        {"no final newline", noFinalNewline},
        {"a line longer than a part", longLine},
        {"binary", "FIELDS x y z\nPOINTS 3\nDATA binary\n\x01\x02\x03"},
        {"no data line", "FIELDS x y z\nPOINTS 3\n"},
        {"no points", "FIELDS x y z\nDATA ascii\n1 2 3\n"},
    };
    for (const auto &c : cases) {
        const PcdRead whole = pcd_whole(c.text);
        for (const size_t part : {size_t(1), size_t(13), size_t(256), c.text.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", parts of " + std::to_string(part));
            const PcdRead parts = pcd_in_parts(c.text, part);
            EXPECT_EQ(parts.ok, whole.ok);
            EXPECT_EQ(parts.rows, whole.rows);
            EXPECT_EQ(parts.bad, whole.bad);
            EXPECT_EQ(parts.no_position, whole.no_position);
            EXPECT_EQ(parts.promised, whole.promised);
            ASSERT_EQ(parts.points.size(), whole.points.size());
            if (!whole.points.empty()) {
                EXPECT_EQ(std::memcmp(parts.points.data(), whole.points.data(),
                                      whole.points.size() * sizeof(UserPointData)),
                          0);
            }
        }
    }
}

TEST(FileChunks, HandsOverThePartsAndTheZerosAtTheEnd)
{
    Bytes file(10000);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(i % 251 + 1);
    std::fill(file.end() - 1234, file.end(), 0);
    const std::string path = temp_file("parts.bin", file);

    FileChunks in(1000);
    ASSERT_TRUE(in.open(path.c_str()));
    EXPECT_EQ(in.size(), file.size());
    EXPECT_EQ(in.trailing_zeros_start(), file.size() - 1234);
    // Done with 300 of each part; with none of one once: the next is that part and another.
    Bytes got;
    size_t done = 0;
    size_t before = 0;
    for (int round = 0;; ++round) {
        ASSERT_TRUE(in.next(done));
        ASSERT_EQ(in.at(), got.size());
        ASSERT_LE(in.at() + in.length(), file.size());
        ASSERT_EQ(std::memcmp(in.data(), file.data() + in.at(), in.length()), 0) << round;
        if (round == 4) {
            EXPECT_EQ(in.length(), before + 1000) << "a part none of which was used is followed by the next";
        }
        if (in.last()) {
            EXPECT_EQ(in.at() + in.length(), file.size());
            got.insert(got.end(), in.data(), in.data() + in.length());
            break;
        }
        done = round == 3 ? 0 : std::min<size_t>(300, in.length());
        before = in.length();
        got.insert(got.end(), in.data(), in.data() + done);
    }
    EXPECT_EQ(got, file);

    // Closed half-way, with parts read ahead: then opened on another file.
    ASSERT_TRUE(in.open(path.c_str()));
    ASSERT_TRUE(in.next(0));
    in.close();
    const std::string zeros = temp_file("zeros.bin", Bytes(5000, 0));
    ASSERT_TRUE(in.open(zeros.c_str()));
    EXPECT_EQ(in.trailing_zeros_start(), 0u);
    ASSERT_TRUE(in.next(0));
    EXPECT_EQ(in.at(), 0u);
    EXPECT_EQ(in.data()[0], 0);
    const std::string none = temp_file("none.bin", Bytes(5000, 7));
    ASSERT_TRUE(in.open(none.c_str()));
    EXPECT_EQ(in.trailing_zeros_start(), 5000u);
    EXPECT_FALSE(in.open(testsupport::temp_dir().c_str())) << "a folder is no file";
}

// Parts longer than the room in front of the next part (a very long line) are joined.
TEST(FileChunks, KeepsMoreThanARoomsWorth)
{
    Bytes file(3 << 20);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(i * 7 + i / 1000);
    const std::string path = temp_file("long.bin", file);
    FileChunks in(100000);
    ASSERT_TRUE(in.open(path.c_str()));
    ASSERT_TRUE(in.next(0));
    while (!in.last())
        ASSERT_TRUE(in.next(0)); // nothing is ever done with: all of it piles up
    ASSERT_EQ(in.length(), file.size());
    EXPECT_EQ(std::memcmp(in.data(), file.data(), file.size()), 0);
}

// The memory of the parts is the file's: none is held before the file is opened or once it is
// closed, also after a part too long for the room in front was joined.
namespace {

// `size` bytes in which a part read in the wrong place shows.
Bytes patterned(size_t size)
{
    Bytes b(size);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7 + i / 999 + 1);
    return b;
}

// A file of such bytes, and a reader of it in parts of `part` bytes with its first part in hand.
struct PartsOf {
    PartsOf(const char *name, size_t size, size_t part) : file(patterned(size)), path(temp_file(name, file)), in(part)
    {
        EXPECT_TRUE(in.open(path.c_str()));
        EXPECT_TRUE(in.next(0));
    }
    const Bytes file;
    const std::string path;
    FileChunks in;
};

} // namespace

TEST(FileChunks, GivesItsMemoryBackWithTheFile)
{
    const Bytes file = patterned(300000);
    const std::string path = temp_file("memory.bin", file);
    FileChunks in(100000);
    EXPECT_EQ(in.reserved_bytes(), 0u);
    ASSERT_TRUE(in.open(path.c_str()));
    EXPECT_GE(in.reserved_bytes(), 3 * 100000u);
    while (!in.last())
        ASSERT_TRUE(in.next(0)); // joined: more than the room in front is kept
    ASSERT_EQ(in.length(), file.size());
    in.close();
    EXPECT_EQ(in.reserved_bytes(), 0u);
    // Opened again, as the worker opens file after file: the same again.
    ASSERT_TRUE(in.open(path.c_str()));
    ASSERT_TRUE(in.next(0));
    in.close();
    EXPECT_EQ(in.reserved_bytes(), 0u);
}

// A file cut shorter while it is read ends where it now ends, and size() says so once the last
// part is in hand.
TEST(FileChunks, FollowsAFileThatShrinksWhileItIsRead)
{
    PartsOf parts("shrinks.bin", 100000, 1000);
    const Bytes &file = parts.file;
    FileChunks &in = parts.in;
    EXPECT_EQ(in.size(), file.size());
    // The reading thread is at most a few parts ahead: the cut lies far beyond them.
    ASSERT_EQ(::truncate(parts.path.c_str(), 50000), 0);
    Bytes got;
    for (;;) {
        ASSERT_EQ(in.at(), got.size());
        got.insert(got.end(), in.data(), in.data() + in.length());
        if (in.last())
            break;
        ASSERT_TRUE(in.next(in.length()));
    }
    EXPECT_EQ(got, Bytes(file.begin(), file.begin() + 50000));
    EXPECT_EQ(in.size(), 50000u);
}

// A record that claims more than what is kept and a part brings is joined in one go, as long as
// the file holds it; at the end of the file, all there is.
TEST(FileChunks, HandsOverAsMuchAsIsWanted)
{
    PartsOf parts("want.bin", 50000, 1000);
    const Bytes &file = parts.file;
    FileChunks &in = parts.in;
    ASSERT_TRUE(in.next(300, 12345));
    EXPECT_EQ(in.at(), 300u);
    EXPECT_GE(in.length(), 12345u);
    EXPECT_EQ(std::memcmp(in.data(), file.data() + 300, in.length()), 0);
    ASSERT_TRUE(in.next(100, 1000000));
    EXPECT_TRUE(in.last());
    EXPECT_EQ(in.at() + in.length(), file.size());
    EXPECT_EQ(std::memcmp(in.data(), file.data() + in.at(), in.length()), 0);
}

// A dump cut shorter while it is read: its end is told by what is left of it (a record cut off
// where the file now ends), as a scan of the shorter file finds it, not by the bytes that are
// gone.
TEST(PacketFile, ADumpThatShrinksWhileItIsReadTellsWhatIsLeft)
{
    const std::vector<Bytes> packets = raxo_packets(400, 4, 30);
    const Bytes clean = dump_of(packets);
    const std::string path = temp_file("shrinks.dump", clean);
    const size_t cut = clean.size() * 2 / 3 + 17; // inside a record
    const Bytes left(clean.begin(), clean.begin() + long(cut));
    const DumpScan expected = whole_scan(left);
    ASSERT_GT(expected.cut, 0u);

    PacketFile file(PacketFile::Kind::Dump, LIDAR_UNKNOWN);
    FileChunks in(1000);
    size_t records = 0;
    ASSERT_TRUE(file.read(path.c_str(), in, [&](const uint8_t *, size_t) {
        if (records++ == 0)
            EXPECT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
        return true;
    }));
    EXPECT_EQ(records, expected.payloads.size());
    EXPECT_EQ(file.size(), cut);
    EXPECT_EQ(file.cutTail(), expected.cut);
    EXPECT_EQ(file.looseTail(), expected.loose);
    EXPECT_EQ(file.zeroedTail(), expected.zeroed);
    EXPECT_EQ(file.dumpType(), expected.type);
    EXPECT_EQ(in.reserved_bytes(), 0u) << "the file's memory goes with it";
}

namespace {

// What a scan hands on: its packets and the replies it found between them.
struct Cut {
    std::vector<Bytes> packets;
    std::vector<Bytes> replies;
    bool operator==(const Cut &o) const { return packets == o.packets && replies == o.replies; }
};

class ReplySink : public PlaybackSink {
public:
    explicit ReplySink(std::vector<Bytes> &to) : to_(to) {}
    void command_reply(const uint8_t *data, size_t size) override { to_.emplace_back(data, data + size); }

private:
    std::vector<Bytes> &to_;
};

template <typename Make> Cut cut_whole(Make make, const Bytes &file)
{
    Cut c;
    ReplySink sink(c.replies);
    PacketViews views;
    const auto scanner = make(file.size());
    scanner->scan(file.data(), file.size(), 0, true, views, sink);
    for (const PacketView &v : views)
        c.packets.emplace_back(v.data, v.data + v.size);
    return c;
}

template <typename Make> Cut cut_in_parts(Make make, const Bytes &file, size_t part)
{
    Cut c;
    ReplySink sink(c.replies);
    const auto scanner = make(file.size());
    in_parts(file, part, [&](const uint8_t *data, size_t size, uint64_t at, bool last) {
        if (scanner->done())
            return size;
        PacketViews views;
        const size_t done = scanner->scan(data, size, at, last, views, sink);
        for (const PacketView &v : views)
            c.packets.emplace_back(v.data, v.data + v.size);
        return done;
    });
    return c;
}

Bytes random_bytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t &x : b)
        x = uint8_t(rng());
    return b;
}

} // namespace

// Raw captures and "udpp" files read a part at a time are cut into the packets the whole file
// holds, however the parts fall: packets, blocks stepped over, skips past a part, records cut by
// the end, lengths that claim more than a part (Fenk-U sub-packages and replies within the
// file, and beyond its end), and random bytes.
TEST(RawScanners, InPartsFindWhatTheWholeFileHolds)
{
    using Make = std::function<std::unique_ptr<PacketScanner>(uint64_t)>;
    Bytes raxo;
    for (const Bytes &p : raxo_packets(60, 4, 40)) {
        append(raxo, p);
        raxo.push_back(0xAB);
        Bytes imu(52, 0x11);
        imu[3] = 4;
        append(raxo, imu);
    }
    raxo.resize(raxo.size() - 300);
    Bytes vimo;
    for (int k = 0; k < 30; ++k) {
        std::vector<VimoPoint> pts(k % 5 == 0 ? 20 : 128);
        append(vimo, make_vimo_e_packet(uint8_t(k % 2), pts));
        vimo.push_back(0);
        append(vimo, make_sum_reply(0x0101, Bytes(size_t(30 + k), 0x33)));
        Bytes fa(521, 0x44);
        fa[0] = 0xFA;
        fa[1] = 0x88;
        append(vimo, fa);
    }
    Bytes box;
    for (int k = 0; k < 300; ++k) {
        Bytes p(54, uint8_t(k));
        p[0] = uint8_t(30 * (1 + k % 3));
        p[1] = 0;
        append(box, p);
        box.push_back(1);
        if (k % 9 == 0)
            append(box, make_sum_reply(0x0202, Bytes(12, 0x55)));
    }
    Bytes udpp;
    for (int k = 0; k < 40; ++k) {
        append(udpp, make_udpp_record(Bytes(k % 7 == 3 ? 200 : 1316, uint8_t(k))));
        udpp.push_back(0x0A);
    }
    udpp.resize(udpp.size() - 500);
    Bytes fenk;
    for (int m = 0; m < 6; ++m) {
        for (const Bytes &p : make_lp_plane(1, uint32_t(m), 10, 10, lp_xyz_content(std::vector<float>(300, 5.0f)), 400))
            append(fenk, p);
        fenk.push_back(0x7E);
        append(fenk, make_command_reply(0x0102, Bytes{uint8_t(m), 1, 2}));
    }
    // A sub-package whose length reaches far past a part, within the file; then a reply whose
    // length reaches past the file's end.
    Bytes longOne = make_lp_subpackage(9000, 0, Bytes(9000, 0x21));
    append(fenk, longOne);
    // A reply after a long stretch of noise: it comes with all of the noise in front of it.
    append(fenk, Bytes(20000, 0x5A));
    append(fenk, make_command_reply(0x0104, Bytes{9, 9}));
    append(fenk, Bytes(300, 0x5A));
    Bytes claim = make_command_reply(0x0103, Bytes(8, 1));
    claim[8] = 0xFF;
    claim[9] = 0xFF;
    claim[10] = 0xFF;
    append(fenk, claim);
    append(fenk, Bytes(100, 0x5A));

    const struct {
        const char *name;
        Make make;
        Bytes file;
    } cases[] = {
        {"raw raxo", [](uint64_t) { return std::make_unique<RawRaxoScanner>(); }, raxo},
        {"raw vimo", [](uint64_t) { return std::make_unique<RawVimoScanner>(); }, vimo},
        {"raw box", [](uint64_t) { return std::make_unique<RawBoxScanner>(); }, box},
        {"udpp", [](uint64_t) { return std::make_unique<UdppScanner>(); }, udpp},
        {"fenk", [](uint64_t size) { return std::make_unique<LpStreamScanner>(size); }, fenk},
        {"random raxo", [](uint64_t) { return std::make_unique<RawRaxoScanner>(); }, random_bytes(60000, 1)},
        {"random vimo", [](uint64_t) { return std::make_unique<RawVimoScanner>(); }, random_bytes(60000, 2)},
        {"random box", [](uint64_t) { return std::make_unique<RawBoxScanner>(); }, random_bytes(60000, 3)},
        {"random udpp", [](uint64_t) { return std::make_unique<UdppScanner>(); }, random_bytes(60000, 4)},
        {"random fenk", [](uint64_t size) { return std::make_unique<LpStreamScanner>(size); }, random_bytes(60000, 5)},
    };
    for (const auto &c : cases) {
        const Cut whole = cut_whole(c.make, c.file);
        for (const size_t part : {size_t(1), size_t(29), size_t(700), size_t(4096), c.file.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", parts of " + std::to_string(part));
            const Cut parts = cut_in_parts(c.make, c.file, part);
            EXPECT_EQ(parts.packets.size(), whole.packets.size());
            EXPECT_EQ(parts.replies.size(), whole.replies.size());
            EXPECT_TRUE(parts == whole);
        }
        if (std::string(c.name).rfind("random", 0) != 0) {
            EXPECT_FALSE(whole.packets.empty()) << c.name;
        }
    }
    // The cases mean what they say.
    const Cut fenkWhole = cut_whole(cases[4].make, cases[4].file);
    ASSERT_EQ(fenkWhole.replies.size(), 7u);
    EXPECT_EQ(fenkWhole.replies[6].size(), 20000u + make_command_reply(0x0104, Bytes{9, 9}).size());
    EXPECT_EQ(cut_whole(cases[1].make, cases[1].file).packets.size(), 24u);
}
