// The packet-file readers: dumps, what every raw capture shares, pcap and pcapng, and the
// progress they give frames. What a family's scan finds in its raw captures is tested in the
// family's folder.

#include "capturereader.h"
#include "lhframe.h"
#include "playbackscans.h"
#include "playbacktestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Frames match only if there are as many of them and each pair has equal progress and the same
// points byte for byte, so two reads of the same packets must agree exactly, not within a
// tolerance.
bool same_frames(const std::vector<CachedFrame> &a, const std::vector<CachedFrame> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].progress != b[i].progress || a[i].points.size() != b[i].points.size())
            return false;
        // Empty point lists skip memcmp: data() of an empty vector may be null, and memcmp on a
        // null pointer is undefined even with a length of zero.
        if (!a[i].points.empty()
            && std::memcmp(a[i].points.data(), b[i].points.data(), a[i].points.size() * sizeof(UserPointData)) != 0)
            return false;
    }
    return true;
}

// Wraps each packet in a dump record of the one given type and keeps the packets' order, so the
// same packets can be played as a dump and as a capture.
std::vector<Bytes> as_dump(const std::vector<Bytes> &packets, uint16_t type)
{
    std::vector<Bytes> records;
    for (const Bytes &p : packets)
        records.push_back(make_dump_record(type, p));
    return records;
}

// ---- dumps ----

TEST(LogReader, RaxoDumpOfThirtyPacketsGivesThreeFramesAndTheEndReport)
{
    // 30 packets, 10 to a frame, 20 points each: the frame flag falls on every tenth packet, so
    // three frames of 10 * 20 = 200 points each.
    const auto packets = raxo_packets(30, 10, 20);
    const std::string path = temp_file("scan.dump", concat(as_dump(packets, LIDAR_RAXO_E)));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // The model is passed as unknown; the type written in the records picks the parser, as the
    // report of "1" below shows.
    proc.recv_playback(QString::fromStdString(path), PlaybackProc::LOG_DUMP, LIDAR_UNKNOWN);

    ASSERT_EQ(rec.frames.size(), 4u);
    // A frame's progress is the 0-based index of the packet that closed it over the packet count:
    // 9 * 100 / 30 = 30, 19 * 100 / 30 ≈ 63.33, 29 * 100 / 30 ≈ 96.67; only the end frame reaches
    // 100.
    const float progress[4] = {float(9 * 100.0 / 30), float(19 * 100.0 / 30), float(29 * 100.0 / 30), 100.0f};
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(rec.frames[f].progress, progress[f]);
        ASSERT_EQ(rec.frames[f].points.size(), 200u);
        // Point j of packet 10f + k sits at 20k + j, so points keep both packet order and their
        // order inside each packet.
        for (int k = 0; k < 10; ++k)
            for (int j = 0; j < 20; ++j)
                expect_same_point(rec.frames[f].points[size_t(20 * k + j)], expected_raxo_point(10 * f + k, j));
    }
    // The end frame carries the points left after the last flagged packet; 30 packets fill three
    // frames exactly, so it holds none.
    EXPECT_EQ(rec.frames[3].progress, 100.0f);
    EXPECT_TRUE(rec.frames[3].points.empty());
    EXPECT_TRUE(rec.texts(MSG_ERROR).empty()); // indices 1..30: no drop
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("1"));
    // The end report counts 30 packets and 3 frames; the end frame is not among them.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(30, 3));
    EXPECT_EQ(rec.finished, 1);
}

TEST(LogReader, IndexGapLogsTheDropLineOnce)
{
    // Six packets of two points, all one frame; byte 7 of each packet holds its index as a 16-bit
    // value, rewritten for k = 3..5 to k + 2.
    auto packets = raxo_packets(6, 6, 2);
    // Indices 1, 2, 3, 5, 6, 7.
    for (size_t k = 3; k < packets.size(); ++k)
        wr_u16(&packets[k][7], uint16_t(k + 2));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const std::string path = temp_file("gap.dump", concat(as_dump(packets, LIDAR_RAXO_S)));
    EXPECT_TRUE(proc.LogReader(path.c_str()));
    ASSERT_EQ(rec.texts(MSG_ERROR).size(), 1u);
    // The line names the last index read and the one that came instead: one gap gives one line,
    // not one per missing index.
    EXPECT_EQ(rec.texts(MSG_ERROR)[0], QByteArray("drop package last index: 3 now index:5"));
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("2"));
    // The packet after the gap is parsed all the same.
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].points.size(), 12u);
}

// A recording made while the sensor had long been sending: its first index is wherever the
// sensor's count stood, and only a gap inside the file is reported.
TEST(LogReader, RecordingFromMidStreamReportsOnlyItsOwnGaps)
{
    auto packets = raxo_packets(8, 6, 2);
    // Indices 291 to 296, then 298 and 299.
    for (size_t k = 0; k < packets.size(); ++k)
        wr_u16(&packets[k][7], uint16_t(291 + k + (k >= 6 ? 1 : 0)));
    // First the six packets before the gap, then all eight: a first index of 291 counts as a gap
    // in neither read.
    for (const size_t whole : {size_t(6), packets.size()}) {
        SCOPED_TRACE(whole);
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        const std::vector<Bytes> part(packets.begin(), packets.begin() + long(whole));
        const std::string path = temp_file("midstream.dump", concat(as_dump(part, LIDAR_RAXO_S)));
        EXPECT_TRUE(proc.LogReader(path.c_str()));
        std::vector<std::string> drops;
        for (const QByteArray &t : rec.texts(MSG_ERROR))
            drops.push_back(t.toStdString());
        if (whole == 6)
            EXPECT_TRUE(drops.empty()) << drops.front();
        else
            EXPECT_EQ(drops, std::vector<std::string>{"drop package last index: 296 now index:298"});
    }
}

TEST(LogReader, StrayBytesBeforeTheFirstRecordChangeNothing)
{
    const auto records = as_dump(raxo_packets(12, 4, 5), LIDAR_RAXO_E);
    PlaybackProc proc;
    PlaybackRecorder clean(proc);
    ASSERT_TRUE(proc.LogReader(temp_file("clean.dump", concat(records)).c_str()));

    PlaybackProc proc2;
    PlaybackRecorder stray(proc2);
    // Ten stray bytes, among them a false start of a header.
    Bytes file = {'x', 'L', 'H', 'L', 'O', 'G', 'L', 0, 0x14, 9};
    append(file, concat(records));
    ASSERT_TRUE(proc2.LogReader(temp_file("stray.dump", file).c_str()));

    // Same frames and the same end report: the stray bytes are neither read as a record nor
    // counted as a packet.
    EXPECT_TRUE(same_frames(clean.frames, stray.frames));
    EXPECT_EQ(clean.cache_end_report(), stray.cache_end_report());
    EXPECT_EQ(stray.cache_end_report().toStdString(), end_text(12, 3));
}

TEST(LogReader, FileStartingInsideASplitRecordPlaysFromTheFirstWholeRecord)
{
    // Old recordings cut a record at the file limit: the next file begins with its tail.
    const auto records = as_dump(raxo_packets(8, 4, 5), LIDAR_RAXO_E);
    // Starting 30 bytes into the first record leaves only its tail; reading resumes at the second
    // record.
    Bytes file(records[0].begin() + 30, records[0].end()); // tail of a record
    for (size_t k = 1; k < records.size(); ++k)
        append(file, records[k]);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.LogReader(temp_file("tail.dump", file).c_str()));
    // The seven whole records are counted, and two frames close among them.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(7, 2));
}

TEST(LogReader, CutOffLastRecordKeepsTheOthersAndItsTypePicksTheParser)
{
    // Vimo-E records, then a cut-off record of type 1: the Raxo parser reads them all.
    std::vector<Bytes> packets = raxo_packets(4, 2, 3);
    Bytes file = concat(as_dump(packets, LIDAR_VIMO_E));
    Bytes last = make_dump_record(LIDAR_RAXO_E, packets[0]);
    // Cutting 5 bytes leaves the Raxo-E record incomplete: it is not counted as a packet, yet its
    // type is the one reported and the one whose parser reads the Vimo-E records.
    last.resize(last.size() - 5);
    append(file, last);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    ASSERT_TRUE(proc.LogReader(temp_file("cut.dump", file).c_str()));
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("1"));
    // Only the four whole records count: 4 packets, 2 frames, then one end frame.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(4, 2));
    EXPECT_EQ(rec.final_frames(), 1);
}

TEST(LogReader, RecordsOfAnUnknownTypeRunNoParser)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const auto records = as_dump(raxo_packets(5, 2, 3), LIDAR_UNKNOWN + 1); // a number no model has
    ASSERT_TRUE(proc.LogReader(temp_file("six.dump", concat(records)).c_str()));
    // With no parser not even an end frame is sent, yet the five packets are counted and the type
    // is reported as unknown.
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.lidar_type_report(), QByteArray::number(int(LIDAR_UNKNOWN)));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(5, 0));
}

TEST(LogReader, BoxDumpGivesFramesByValue)
{
    std::vector<Bytes> packets;
    packets.push_back(make_box_packet({{1.5f, -2.25f, 0.5f, 7}, {3.0f, 4.0f, -1.0f, 200}}, 0));
    packets.push_back(make_box_packet({{-0.125f, 8.0f, 2.0f, 9}}, 2));
    packets.push_back(make_box_packet({}, 2)); // an empty frame is still a frame
    packets.push_back(make_box_packet({{0.0f, 0.0f, 1.0f, 1}}, 0));
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // Frames close at packets 1 and 2 (0-based), so progress is 1 * 100 / 4 = 25 and 2 * 100 / 4 =
    // 50; the last packet's one point goes to the end frame at 100.
    ASSERT_TRUE(proc.LogReader(temp_file("box.dump", concat(as_dump(packets, LIDAR_ALG_BOX))).c_str()));
    ASSERT_EQ(rec.frames.size(), 3u);
    // The first frame joins the two points of packet 0 and the one of packet 1.
    ASSERT_EQ(rec.frames[0].points.size(), 3u);
    EXPECT_EQ(rec.frames[0].progress, 25.0f);
    // The second point of the first frame is packet 0's second box point, read back unchanged.
    const UserPointData &p = rec.frames[0].points[1];
    const float x = p.x, y = p.y, z = p.z;
    const uint16_t i = p.intensity;
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, -1.0f);
    EXPECT_EQ(i, 200);
    EXPECT_TRUE(rec.frames[1].points.empty());
    EXPECT_EQ(rec.frames[1].progress, 50.0f);
    ASSERT_EQ(rec.frames[2].points.size(), 1u);
    EXPECT_EQ(rec.frames[2].progress, 100.0f);
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(4, 2));
}

// ---- raw captures ----

TEST(RawReader, UnknownLidarTypeReadsNothing)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // An unknown type such as 9 reads nothing: no packet is counted and no frame is sent, though
    // the call returns true.
    ASSERT_TRUE(proc.RawReader(temp_file("x.raw", concat(raxo_packets(3, 1, 2), 1)).c_str(), 9));
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("9"));
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(0, 0));
}

TEST(RawReader, UnopenableFileIsReportedWithItsName)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const std::string path = testsupport::make_temp_subdir("pb") + "/none.raw";
    EXPECT_FALSE(proc.RawReader(path.c_str(), LIDAR_RAXO_E));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].type, MSG_LOG);
    EXPECT_EQ(rec.messages[0].text.toStdString(), "The playback file is open failed!:" + path);
}

// ---- pcap and pcapng ----

std::vector<Bytes> frames_of(int link, const std::vector<Bytes> &payloads, const UdpFrameOptions &o = {})
{
    // Wraps each payload in a UDP frame for the given link type, shaped by the options (VLAN tags,
    // IP options).
    std::vector<Bytes> frames;
    for (const Bytes &p : payloads)
        frames.push_back(make_udp_frame(link, p, o));
    return frames;
}

struct CaptureCase {
    const char *name;
    int link;
    bool pcapng;
    UdpFrameOptions options;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its bytes.
void PrintTo(const CaptureCase &c, std::ostream *os)
{
    *os << c.name;
}

class SameTraffic : public testing::TestWithParam<CaptureCase> {};

// The same UDP traffic gives the same frames as its dump, whatever the capture's format and
// link type; ARP and IPv6 packets in between are skipped.
TEST_P(SameTraffic, GivesTheFramesOfTheDump)
{
    const CaptureCase &c = GetParam();
    // Nine packets, three to a frame, six points each: three frames plus the end frame, the four
    // the dump gives.
    const auto packets = raxo_packets(9, 3, 6);
    PlaybackProc ref;
    PlaybackRecorder expected(ref);
    ASSERT_TRUE(ref.LogReader(temp_file("ref.dump", concat(as_dump(packets, LIDAR_RAXO_E))).c_str()));
    ASSERT_EQ(expected.frames.size(), 4u);

    std::vector<Bytes> frames = frames_of(c.link, packets, c.options);
    // ARP and IPv6 frames go only into Ethernet captures; the IPv6 position of 5 counts the ARP
    // frame already inserted.
    if (c.link == LINK_ETHERNET) {
        frames.insert(frames.begin() + 2, make_arp_frame());
        frames.insert(frames.begin() + 5, make_ipv6_frame(packets[0]));
    }
    const Bytes file = c.pcapng ? write_pcapng(c.link, frames) : write_pcap(c.link, frames);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_TRUE(
        proc.WiressharkReader(temp_file(c.pcapng ? "t.pcapng" : "t.pcap", file).c_str(), c.pcapng, LIDAR_RAXO_E));
    EXPECT_TRUE(same_frames(expected.frames, rec.frames)) << c.name;
    // Only the nine UDP packets are counted; the ARP and IPv6 frames are not.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(9, 3));
    EXPECT_EQ(rec.lidar_type_report(), QByteArray("1"));
}

UdpFrameOptions with_vlan(int tags)
{
    UdpFrameOptions o;
    o.vlan_tags = tags;
    return o;
}

UdpFrameOptions with_ip_options(int words)
{
    UdpFrameOptions o;
    o.ip_option_words = words;
    return o;
}

// Each case carries the same traffic; the last two vary VLAN tags and IP options on Ethernet.
INSTANTIATE_TEST_SUITE_P(Links, SameTraffic,
                         testing::Values(CaptureCase{"pcap ethernet", LINK_ETHERNET, false, {}},
                                         CaptureCase{"pcapng ethernet", LINK_ETHERNET, true, {}},
                                         CaptureCase{"pcap linux cooked", LINK_LINUX_SLL, false, {}},
                                         CaptureCase{"pcapng linux cooked", LINK_LINUX_SLL, true, {}},
                                         CaptureCase{"pcap linux cooked v2", LINK_LINUX_SLL2, false, {}},
                                         CaptureCase{"pcap bsd loopback", LINK_NULL, false, {}},
                                         CaptureCase{"pcapng openbsd loopback", LINK_LOOP, true, {}},
                                         CaptureCase{"pcap raw ip", LINK_RAW, false, {}},
                                         CaptureCase{"pcapng raw ipv4", LINK_IPV4, true, {}},
                                         CaptureCase{"pcap vlan", LINK_ETHERNET, false, with_vlan(2)},
                                         CaptureCase{"pcapng ip options", LINK_ETHERNET, true, with_ip_options(3)}));

TEST(WiressharkReader, FortyTwoBytePacketGivesAnEmptyEntry)
{
    // An empty payload leaves just the Ethernet, IPv4 and UDP headers: 14 + 20 + 8 = 42 bytes.
    std::vector<Bytes> frames = frames_of(LINK_ETHERNET, {Bytes(), raxo_packets(1, 1, 2)[0]});
    ASSERT_EQ(frames[0].size(), 42u);
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    EXPECT_TRUE(
        proc.WiressharkReader(temp_file("e.pcap", write_pcap(LINK_ETHERNET, frames)).c_str(), false, LIDAR_RAXO_E));
    // Both packets count, the empty one included, and the second closes one frame.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(2, 1));

    CaptureReader reader;
    ASSERT_TRUE(reader.read_memory(write_pcap(LINK_ETHERNET, frames).data(), write_pcap(LINK_ETHERNET, frames).size()));
    ASSERT_EQ(reader.payload_count(), 2u);
    // The empty packet keeps its place as a zero-length payload instead of being dropped.
    EXPECT_EQ(reader.payloads()[0].size, 0u);
}

TEST(WiressharkReader, CaptureWithoutFrameEndsGivesOneFinalFrame)
{
    auto packets = raxo_packets(5, 100, 3); // no packet sets the frame flag
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // With 100 packets to a frame, five packets close none, and the call returns false.
    EXPECT_FALSE(proc.WiressharkReader(
        temp_file("n.pcapng", write_pcapng(LINK_ETHERNET, frames_of(LINK_ETHERNET, packets))).c_str(), true,
        LIDAR_RAXO_E));
    ASSERT_EQ(rec.frames.size(), 1u);
    // All 5 * 3 = 15 points arrive in the end frame at 100, while the end report counts no frame.
    EXPECT_EQ(rec.frames[0].progress, 100.0f);
    EXPECT_EQ(rec.frames[0].points.size(), 15u);
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(5, 0));
}

// Not a capture that holds nothing: no final frame and no end report that would say so.
TEST(WiressharkReader, UnreadableCaptureIsAnErrorNotAnEmptyReport)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // 5000 bytes of one value match no capture format, so the read fails before any packet.
    EXPECT_FALSE(proc.WiressharkReader(temp_file("bad.pcap", Bytes(5000, 0x42)).c_str(), false, LIDAR_RAXO_E));
    EXPECT_EQ(rec.texts(MSG_ERROR), std::vector<QByteArray>{"The capture file could not be read: unknown file format"});
    // No end report and no type report: a failed read is not taken for an empty capture.
    EXPECT_TRUE(rec.cache_end_report().isEmpty());
    EXPECT_TRUE(rec.lidar_type_report().isEmpty());
    EXPECT_TRUE(rec.frames.empty());
}

// link is the file's pcap link-type number; packets counts every packet read, ipv4 those kept as
// payloads.
struct RealCapture {
    const char *file;
    int link;
    size_t packets;
    size_t ipv4;
};

void PrintTo(const RealCapture &c, std::ostream *os)
{
    *os << c.file;
}

class RealCaptures : public testing::TestWithParam<RealCapture> {};

TEST_P(RealCaptures, KeepEveryIpv4PacketAndFindNoFrames)
{
    const RealCapture &c = GetParam();
    const std::string path = data_path(std::string("pcap/") + c.file);
    CaptureReader reader;
    ASSERT_TRUE(reader.read_file(path.c_str())) << reader.error();
    EXPECT_EQ(reader.packets_read(), c.packets);
    EXPECT_EQ(reader.payload_count(), c.ipv4);

    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    // The format follows from the file name: pcapng when "pcapng" appears in it.
    EXPECT_FALSE(proc.WiressharkReader(path.c_str(), std::strstr(c.file, "pcapng") != nullptr, LIDAR_RAXO_E));
    // Only the kept IPv4 payloads count as packets; none closes a frame, so an empty end frame is
    // the one frame sent.
    EXPECT_EQ(rec.cache_end_report().toStdString(), end_text(c.ipv4, 0));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_TRUE(rec.frames[0].points.empty());
}

// quic_retry.pcap holds no IPv4 packet, so its count is 0, yet it still gives the end frame.
INSTANTIATE_TEST_SUITE_P(TcpdumpCaptures, RealCaptures,
                         testing::Values(RealCapture{"dhcp-rfc4388.pcap", 1, 54, 42},
                                         RealCapture{"forces2.pcap", 113, 75, 75},
                                         RealCapture{"ikev2four.pcap", 0, 21, 21},
                                         RealCapture{"quic_retry.pcap", 0, 23, 0},
                                         RealCapture{"OSPFv2_Capture_FINAL.pcapng", 1, 30, 30},
                                         RealCapture{"of13_ericsson.pcapng", 1, 174, 174}));

// In an Ethernet capture without IP options the payload is the captured bytes from 42 on.
TEST(RealCaptures, EthernetPayloadsStartAtByte42)
{
    const Bytes file = testsupport::read_file(data_path("pcap/dhcp-rfc4388.pcap"));
    ASSERT_GT(file.size(), 24u);
    CaptureReader reader;
    ASSERT_TRUE(reader.read_memory(file.data(), file.size()));
    const PacketViews views = reader.payloads();
    // Skip the 24-byte pcap file header; each record then has a 16-byte header whose captured
    // length sits at byte 8.
    size_t pos = 24;
    size_t k = 0;
    while (pos + 16 <= file.size()) {
        const size_t caplen = rd_u32(&file[pos + 8]);
        const uint8_t *pkt = &file[pos + 16];
        pos += 16 + caplen;
        // Keep only frames long enough for Ethernet plus an IPv4 header, of EtherType 0x0800,
        // whose first IP byte 0x45 means version 4 with a 20-byte header, that is no options.
        if (caplen < 34 || pkt[12] != 0x08 || pkt[13] != 0x00 || pkt[14] != 0x45)
            continue;
        // Views are matched in order, so the reader must keep these packets in file order.
        ASSERT_LT(k, views.size());
        ASSERT_EQ(views[k].size, caplen - 42);
        EXPECT_EQ(std::memcmp(views[k].data, pkt + 42, caplen - 42), 0);
        ++k;
    }
    // 42 equals the ipv4 count in the table for this file, so every IPv4 packet there has no IP
    // options.
    EXPECT_EQ(k, 42u);
}

// ---- progress ----

TEST(PlaybackProgress, StaysBelowTheFinalHundred)
{
    EXPECT_EQ(playback_progress(0, 30), 0.0f);
    EXPECT_EQ(playback_progress(29, 30), float(29 * 100.0 / 30));
    // 99999999 * 100.0 / 100000000 is 99.999999, which a plain float rounds to 100.0f since floats
    // near 100 are about 7.6e-6 apart; the result must still stay below 100, leaving 100 to the
    // end frame alone.
    EXPECT_LT(playback_progress(99999999, 100000000), 100.0f);
}

} // namespace
