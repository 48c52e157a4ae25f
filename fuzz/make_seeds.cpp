// Writes the seed corpora of the fuzz targets: one folder per target under the given folder,
// each input built by the same packet and file builders the tests use.
//   fuzz_make_seeds <folder>

#include "capturefiles.h"
#include "devicepackets.h"
#include "fakeboxcommand.h"
#include "lhframe.h"
#include "laswriter.h"
#include "pcdwriter.h"
#include "fakeraxo.h"
#include "raxoscene.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root folder taken from the single argument in main; it must be set before the first call to
// seed, because every seed path is built under it.
std::string g_root;
// Stays false once any write fails. Each update puts the write before `&& g_ok`, so later writes
// still run after a failure and main reports it only once, at the end.
bool g_ok = true;

// Writes one input to <root>/<target>/<name>, making the target's folder first, so each target's
// corpus is a folder of its own.
void seed(const std::string &target, const std::string &name, const Bytes &bytes)
{
    const fs::path dir = fs::path(g_root) / target;
    fs::create_directories(dir);
    g_ok = write_bytes((dir / name).string(), bytes) && g_ok;
}

// Packets as the parser targets read them: [u16 length][bytes] each.
Bytes packet_list(const std::vector<Bytes> &packets)
{
    Bytes out;
    for (const Bytes &p : packets) {
        // The length goes out as two bytes, low byte first, which is the order PacketCutter reads
        // back when it splits a parser target's input.
        const uint8_t len[2] = {uint8_t(p.size()), uint8_t(p.size() >> 8)};
        out.insert(out.end(), len, len + 2);
        append(out, p);
    }
    return out;
}

// Builds count packets of four points each, whose range and x grow with k. The second argument
// runs 1, 2, 3, 5, 5, ... because k == 3 adds 2 where the others add 1, so one value is skipped
// and the next repeats. Every fifth packet (k = 0, 5, 10) gets 14 as its first argument, and k =
// 3, 7, 11 get 2 as the fourth.
std::vector<Bytes> raxo_scan(int count)
{
    std::vector<Bytes> out;
    for (int k = 0; k < count; ++k) {
        std::vector<RaxoPoint> pts(4);
        for (size_t j = 0; j < pts.size(); ++j) {
            pts[j].range_cm = uint16_t(100 + k);
            pts[j].x = int16_t(k * 3 + int(j));
            pts[j].intensity = uint8_t(j);
        }
        out.push_back(make_raxo_packet(k % 5 == 0 ? 14 : 1, uint16_t(k + (k == 3 ? 2 : 1)), pts, k % 4 == 3 ? 2 : 0,
                                       uint64_t(k)));
    }
    return out;
}

// Each packet holds `points` points, and all the points in one packet share the azimuth k*1000.
// The first argument alternates 0 and 1, and only the second packet (k == 1) gets 0xC0.
std::vector<Bytes> vimo_packets(int count, size_t points)
{
    std::vector<Bytes> out;
    for (int k = 0; k < count; ++k) {
        std::vector<VimoPoint> pts(points);
        for (size_t j = 0; j < pts.size(); ++j) {
            pts[j].range_mm = uint32_t(1000 + j);
            pts[j].elevation = uint32_t(j * 700);
            pts[j].azimuth = uint32_t(k * 1000);
        }
        out.push_back(make_vimo_e_packet(uint8_t(k % 2), pts, k == 1 ? 0xC0 : 0, 5, 125));
    }
    return out;
}

// Three packets; the last carries no points at all.
std::vector<Bytes> box_packets()
{
    return {make_box_packet({{1, 2, 3, 4}, {5, 6, 7, 8}}, 0), make_box_packet({{-1, 0, 1, 9}}, 2),
            make_box_packet({}, 2)};
}

// For each measurement: one type-1 plane of eight xyz triples, then planes of types 2 to 5 of
// eight u16 values each, 100*type + m (e.g. m = 1, type 3 gives 301). make_lp_plane may return
// several pieces, and they are kept in order. Only the first measurement is followed by a sum
// reply.
std::vector<Bytes> lp_measurements(int count)
{
    std::vector<Bytes> out;
    for (int m = 0; m < count; ++m) {
        std::vector<float> xyz;
        for (int j = 0; j < 8; ++j) {
            xyz.push_back(float(j));
            xyz.push_back(float(m));
            xyz.push_back(1000.0f);
        }
        for (Bytes &b : make_lp_plane(1, uint32_t(m), 4, 2, lp_xyz_content(xyz), 48))
            out.push_back(std::move(b));
        for (int16_t type = 2; type <= 5; ++type) {
            std::vector<uint16_t> v(8, uint16_t(100 * type + m));
            for (Bytes &b : make_lp_plane(type, uint32_t(m), 4, 2, lp_u16_content(v), 8))
                out.push_back(std::move(b));
        }
        if (m == 0)
            out.push_back(make_sum_reply(0x8007, Bytes(16, 1)));
    }
    return out;
}

// Wraps every packet in a dump record of the same type, keeping their order.
std::vector<Bytes> dump_of(const std::vector<Bytes> &packets, uint16_t type)
{
    std::vector<Bytes> records;
    for (const Bytes &p : packets)
        records.push_back(make_dump_record(type, p));
    return records;
}

std::vector<Bytes> udp_frames(int link, const std::vector<Bytes> &payloads)
{
    std::vector<Bytes> frames;
    for (const Bytes &p : payloads)
        frames.push_back(make_udp_frame(link, p));
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one folder must be given.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];

    // Dumps.
    seed("dump_scan", "raxo.dump", concat(dump_of(raxo_scan(12), 1)));
    // Nine stray bytes ahead of the first record, so the scan has to step over bytes that start no
    // record.
    Bytes stray = {'x', 'L', 'H', 'L', 'O', 'G', 'H', 0, 3};
    append(stray, concat(dump_of(box_packets(), 4)));
    seed("dump_scan", "box_stray.dump", stray);
    Bytes cut = concat(dump_of(vimo_packets(3, 16), 3));
    // Dropping the last 7 bytes leaves the final record incomplete, so the scan reports a cut
    // tail.
    cut.resize(cut.size() - 7);
    seed("dump_scan", "vimo_cut.dump", cut);
    seed("dump_scan", "fenk.dump", concat(dump_of(lp_measurements(2), 0)));
    // Zeros where a power cut left the last blocks unwritten, begun inside a header.
    Bytes zeroed = concat(dump_of(raxo_scan(4), 1));
    const Bytes next = concat(dump_of(raxo_scan(1), 1));
    // Four whole records, then the first 13 bytes of a fifth one, then 600 zeros. The zero tail
    // that fuzz_dump_scan checks therefore starts partway into a record.
    zeroed.insert(zeroed.end(), next.begin(), next.begin() + 13);
    zeroed.resize(zeroed.size() + 600, 0);
    seed("dump_scan", "raxo_zeros.dump", zeroed);

    // Raw captures.
    seed("raw_scans", "raxo.raw", concat(raxo_scan(8), 1));
    Bytes vimo = concat(vimo_packets(2, 128), 1);
    // A CRC frame and one lone byte follow the points, so the scan also meets non-point bytes and
    // a one-byte tail.
    append(vimo, lh_make_crc_frame(0xFFAC, 1, "OK", 2));
    vimo.push_back(0);
    seed("raw_scans", "vimo.raw", vimo);
    // Two copies of a 54-byte block that is all zero except the u16 at its start (30) and byte 11
    // (2).
    Bytes box(54, 0);
    wr_u16(box.data(), 30);
    box[11] = 2;
    seed("raw_scans", "box.raw", concat({box, box}, 1));
    std::vector<Bytes> udpp;
    for (const Bytes &p : vimo_packets(2, 128))
        udpp.push_back(make_udpp_record(p));
    seed("raw_scans", "a.vimo", concat(udpp, 1));
    seed("raw_scans", "fenk.raw", concat(lp_measurements(2)));
    // A sub-package longer than the parts a scan in parts begins with, and a reply that claims
    // more than the file holds.
    Bytes longFenk = make_lp_subpackage(3000, 0, Bytes(3000, 0x21));
    append(longFenk, make_command_reply(0x0102, Bytes{1, 2}));
    Bytes claim = make_command_reply(0x0103, Bytes(8, 1));
    // Byte 10 is overwritten with 0x7F in a reply that otherwise holds 8 bytes of 1.
    claim[10] = 0x7F;
    append(longFenk, claim);
    append(longFenk, Bytes(64, 0x5A));
    seed("raw_scans", "fenk_long.raw", longFenk);
    // A sub-package cut short by the end of the file, then noise, then a reply: the reply comes
    // with the noise in front of it (a scan in parts once dropped it).
    Bytes skipped = make_lp_subpackage(3000, 0, Bytes(2400, 0x21));
    // Cutting to 2400 bytes ends the file inside the sub-package, before its last bytes, so the
    // reply that follows lies where the sub-package claimed to continue.
    skipped.resize(2400);
    append(skipped, make_command_reply(0x0102, Bytes{1, 2}));
    append(skipped, Bytes(64, 0x5A));
    seed("raw_scans", "fenk_skipped.raw", skipped);

    // The LP decoder.
    seed("lp_decoder", "stream", concat(lp_measurements(3)));
    seed("lp_decoder", "reply", make_sum_reply(0x8001, Bytes(4, 2)));

    // Parsers.
    seed("parser_raxo", "scan", packet_list(raxo_scan(12)));
    seed("parser_vimo_e", "packets", packet_list(vimo_packets(4, 10)));
    seed("parser_box", "packets", packet_list(box_packets()));
    seed("parser_fenk_u", "measurements", packet_list(lp_measurements(3)));

    // Replies on the box's command channel.
    seed("box_reply", "lsgets", FakeBoxCommand::reply("LSGETS:1.1.1.1 1000 0|2.2.2.2 2000 1"));
    seed("box_reply", "reboot", FakeBoxCommand::reply("REBOOT"));
    Bytes lying = FakeBoxCommand::reply("LQMACH:00:11:22:33:44:55H");
    // The two bytes at offset 6 are replaced with 0xFFFF, whatever the reply held there.
    wr_u16(&lying[6], 0xFFFF);
    seed("box_reply", "lying_length", lying);

    // Point files.
    PointFrame frame;
    // Twenty points with distinct values; for example i = 4 gives x 2.0, y -4, z 0.25, intensity
    // 400.
    for (int i = 0; i < 20; ++i) {
        UserPointData p;
        p.x = float(i) * 0.5f;
        p.y = -float(i);
        p.z = 0.25f;
        p.intensity = uint16_t(i * 100);
        frame.push_back(p);
    }
    // The writers take a path rather than bytes, so these folders are made here instead of by
    // seed, and g_ok is updated the same way.
    const fs::path las_dir = fs::path(g_root) / "las_reader";
    fs::create_directories(las_dir);
    g_ok = LasWriter().write((las_dir / "frame.las").string().c_str(), frame) && g_ok;
    const fs::path pcd_dir = fs::path(g_root) / "pcd_reader";
    fs::create_directories(pcd_dir);
    g_ok = PcdWriter().write((pcd_dir / "frame.pcd").string().c_str(), frame) && g_ok;
    // Fields out of the usual order plus an extra field, a token that is not a number, a blank
    // line, and values written as 70000, -1e3 and +2. Only three data lines follow, against a
    // POINTS count of 4.
    const std::string odd = "# comment\nFIELDS intensity x rgb y z\nPOINTS 4\nDATA ascii\n"
                            "12.5 1 0 2 3\n1 x 2 3 4\n\n70000 -1e3 0 +2 3\n";
    seed("pcd_reader", "odd.pcd", Bytes(odd.begin(), odd.end()));
    // NaN values, including -nan, appear in the position fields and in the other fields, and one
    // row has no usable position.
    const std::string sparse = "FIELDS x y z intensity normal_x\nPOINTS 4\nDATA ascii\n"
                               "1 2 3 4 nan\nnan nan nan 0 nan\n-nan 1 1 nan 0\n1 1 1 nan 0\n";
    seed("pcd_reader", "not_dense.pcd", Bytes(sparse.begin(), sparse.end()));
    // The probes: the same files, and headers without a point.
    const fs::path probe_dir = fs::path(g_root) / "point_file_probe";
    fs::create_directories(probe_dir);
    g_ok = LasWriter().write((probe_dir / "frame.las").string().c_str(), frame) && g_ok;
    g_ok = PcdWriter().write((probe_dir / "frame.pcd").string().c_str(), frame) && g_ok;
    // An empty frame gives a header with no point after it.
    g_ok = PcdWriter().write((probe_dir / "empty.pcd").string().c_str(), PointFrame()) && g_ok;
    seed("point_file_probe", "odd.pcd", Bytes(odd.begin(), odd.end()));
    // Four raw bytes after a binary DATA line.
    const std::string binary = "FIELDS x y z\nPOINTS 1\nDATA binary\n\x01\x02\x03\x04";
    seed("point_file_probe", "binary.pcd", Bytes(binary.begin(), binary.end()));

    // Captures.
    std::vector<Bytes> payloads = raxo_scan(6);
    // The empty payload adds a UDP frame with nothing in it.
    payloads.push_back(Bytes());
    seed("capture_reader", "ethernet.pcap", write_pcap(LINK_ETHERNET, udp_frames(LINK_ETHERNET, payloads)));
    std::vector<Bytes> mixed = udp_frames(LINK_ETHERNET, payloads);
    // ARP and IPv6 frames sit among the UDP frames in the same capture.
    mixed.push_back(make_arp_frame());
    mixed.push_back(make_ipv6_frame(payloads[0]));
    seed("capture_reader", "ethernet.pcapng", write_pcapng(LINK_ETHERNET, mixed));
    seed("capture_reader", "sll.pcap", write_pcap(LINK_LINUX_SLL, udp_frames(LINK_LINUX_SLL, payloads)));
    seed("capture_reader", "sll2.pcapng", write_pcapng(LINK_LINUX_SLL2, udp_frames(LINK_LINUX_SLL2, payloads)));
    seed("capture_reader", "null.pcap", write_pcap(LINK_NULL, udp_frames(LINK_NULL, payloads)));
    seed("capture_reader", "raw.pcap", write_pcap(LINK_RAW, udp_frames(LINK_RAW, payloads)));
    // Ethernet and loopback at once, and two interfaces alike.
    std::vector<InterfaceFrame> two;
    const std::vector<Bytes> eth = udp_frames(LINK_ETHERNET, payloads);
    const std::vector<Bytes> sll = udp_frames(LINK_LINUX_SLL, payloads);
    // Interface 0 gets all seven Ethernet frames, and interface 1 gets the SLL frames for k = 3 to
    // 6, so the file holds 11 frames in all.
    for (size_t k = 0; k < eth.size(); ++k) {
        two.push_back({0, eth[k]});
        if (k >= 3)
            two.push_back({1, sll[k]});
    }
    seed("capture_reader", "two_types.pcapng",
         write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_LINUX_SLL}}, two, false));
    // The second interface is given 1500 as well, and the last argument is true here but false for
    // two_types.
    seed("capture_reader", "two_snaplens.pcapng",
         write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_ETHERNET, 1500}}, two, true));

    // Model files.
    const std::string models =
        "2\r\nperson 12 1765400000000\r\n0.5 0.4 1.7 0.125\r\n8 0.5 0.25 0.125 0.0625 0.0625 0 0 0\r\n"
        "5 0.2 0.2 0.2 0.2 0.2\r\ncar 3 1765400000001\r\n4.5 1.8 1.5 2e-05\r\n0\r\n0\r\n";
    seed("model_file", "two.bin", Bytes(models.begin(), models.end()));
    // Letters, a tab and a negative number mixed into the numeric fields.
    const std::string broken = "20 a 1 2 3 4 5 6 -1 b 1 2\t3 4 5 6 70 1\n";
    seed("model_file", "broken.bin", Bytes(broken.begin(), broken.end()));

    // The detector's intake: a still sensor, then one scan with an object in view.
    RaxoScene scene;
    scene.object(40, 59, 100, 109, 5.0);
    // A packet built with the values 0, 0, 9.8 comes first, before the scene's packets.
    std::vector<Bytes> intake = {raxo_imu_level_packet(0.0f, 0.0f, 9.8f)};
    for (const Bytes &p : scene.packets())
        intake.push_back(p);
    seed("detector_intake", "scan", packet_list(intake));

    // The training dialog's dump: IMU and point packets in records, a corrupt byte, a record of
    // zero lengths and one cut off at the end.
    Bytes train = make_dump_record(2, raxo_imu_level_packet(0.0f, 0.0f, 9.8f));
    // One stray byte between the first two records.
    train.push_back(0x4C);
    Bytes zero = make_dump_record(2, Bytes(8, 0));
    // Bytes 7 and 18 of this record are overwritten with zero.
    zero[7] = 0;
    zero[18] = 0;
    append(train, zero);
    for (int i = 0; i < 3; ++i)
        append(train, make_dump_record(2, scene.packets()[size_t(i)]));
    Bytes cutRecord = make_dump_record(2, scene.packets()[3]);
    // Halving the last record leaves it cut off at the end of the file.
    cutRecord.resize(cutRecord.size() / 2);
    append(train, cutRecord);
    seed("train_dump_scan", "train.dump", train);

    // The exit code reports a failed write only after every seed has been attempted.
    if (!g_ok) {
        std::fprintf(stderr, "could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
