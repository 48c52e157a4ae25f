// Plays a corpus of files of every kind the playback reads through the playback session (as the
// window does: file after file in one session, its worker on its own thread decoding into the
// frame cache) and through a worker without a cache (every frame handed on by value), and writes
// down everything either says: each frame's points (as a hash) and progress, every message in
// order, the model, the end report, the shift of a point file's points, the frames the session
// keeps and what it reports. Two builds that decode alike write the same text, so a change to the
// readers is checked by running this before and after it and comparing the two outputs:
//
//     build/playback_corpus before.txt [folder]     # on the old build
//     build/playback_corpus after.txt [folder]      # on the new one
//     diff before.txt after.txt
//
// The corpus is generated (the same bytes every run, from fixed seeds): dumps of every model,
// large ones whose records straddle the readers' parts, cut, zeroed, mixed, random and empty
// ones; pcap and pcapng captures of every link type, broken and mixed ones; raw device captures
// and "udpp" files; LAS and PCD files, whole and cut; beside the real files of the shared data
// folder when it is there (QV_SHARED_DATA, default ../shared/data from the repository). The
// files go into `folder` (a fresh temporary folder when none is given, removed at the end).

#include "capturefiles.h"
#include "devicemodels.h"
#include "devicepackets.h"
#include "framecache.h"
#include "laswriter.h"
#include "pcdwriter.h"
#include "playbackfiles.h"
#include "playbackproc.h"
#include "playbacksession.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Xors each byte into the running value and then multiplies by a fixed constant, so the result
// depends on every byte and on their order. Passing an earlier result as `h` carries on the same
// hash over more bytes. With `size` 0 it returns `h` unchanged.
uint64_t hash_bytes(const void *data, size_t size, uint64_t h = 1469598103934665603ULL)
{
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

std::string frame_text(const UserPointData *points, size_t n)
{
    char buf[64];
    // Prints the point count and a 16-digit hex hash of the points' raw bytes. Two frames print
    // alike only when they have the same count and the same bytes. For n = 0 the loop does not
    // run, so the hash is just the starting value.
    std::snprintf(buf, sizeof buf, "%zu %016" PRIx64, n, hash_bytes(points, n * sizeof(UserPointData)));
    return buf;
}

// A message as text, with its length and a hash of all its bytes (replies are binary).
std::string message_text(const QByteArray &text)
{
    // 48 bytes hold the bracketed length and hash: up to 11 characters for the int, 16 hex digits,
    // brackets and spaces.
    char buf[48];
    std::snprintf(buf, sizeof buf, "[%d %016" PRIx64 "] ", int(text.size()),
                  hash_bytes(text.constData(), size_t(text.size())));
    // The readable part stops at the first NUL byte, because strlen stops there. That is why the
    // length and the hash over every byte come first: two binary replies that differ only after a
    // NUL still print differently.
    return buf + std::string(text.constData(), std::strlen(text.constData()));
}

std::string progress_text(float progress)
{
    char buf[48];
    // %a prints the float in hexadecimal exactly, so progress compares bit for bit between two
    // builds rather than after decimal rounding.
    std::snprintf(buf, sizeof buf, "%a", double(progress));
    return buf;
}

// ---- the corpus ----

struct Entry {
    // Label written in the output. It is not always the file's own name: shared files get a prefix
    // and a model suffix.
    std::string name;
    std::string path;
    // Passed unchanged as the log type to PlaybackProc::recv_playback and PlaybackSession::open.
    int logtype;
    // Passed unchanged as the device model; several files are entered more than once with
    // different models.
    int lidartype;
};

// Writes generated files into one folder and keeps, in order of adding, the entries that main
// later plays one by one.
class Corpus {
public:
    explicit Corpus(std::string dir) : dir_(std::move(dir)) {}
    std::vector<Entry> entries;

    std::string file(const std::string &name, const Bytes &bytes)
    {
        const std::string path = dir_ + "/" + name;
        // A corpus missing a file would give output that cannot be compared with another run, so a
        // failed write ends the program.
        if (!write_bytes(path, bytes))
            std::abort();
        return path;
    }
    void add(const std::string &name, const Bytes &bytes, int logtype, int lidartype)
    {
        // Writes the bytes first; the entry keeps the written path.
        entries.push_back({name, file(name, bytes), logtype, lidartype});
    }
    void add_path(const std::string &name, const std::string &path, int logtype, int lidartype)
    {
        // Records a file that already exists, such as one made by a writer or taken from the
        // shared folder, without copying it.
        entries.push_back({name, path, logtype, lidartype});
    }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

std::mt19937 &rng()
{
    // One generator with a fixed seed is shared by every add_ function. Because main calls them in
    // a fixed order, each random_bytes call gets the same bytes on every run. Adding, removing or
    // reordering any draw changes the random content of every file made after it.
    static std::mt19937 r(20240611);
    return r;
}

Bytes random_bytes(size_t n, std::mt19937 &r)
{
    Bytes b(n);
    for (uint8_t &x : b)
        x = uint8_t(r());
    return b;
}

// A Raxo scan of `count` packets, `per_frame` to a frame, with `points` points each; `gap_every`
// skips an index now and then (a "drop package" line each).
std::vector<Bytes> raxo_stream(int count, int per_frame, int points, uint8_t type = 1, int gap_every = 0)
{
    std::vector<Bytes> out;
    // Indices start at 1 and rise by one per packet. After passing 60000 they go back to 1, so
    // streams longer than that wrap.
    uint16_t index = 1;
    for (int k = 0; k < count; ++k) {
        std::vector<RaxoPoint> pts;
        for (int j = 0; j < points; ++j)
            pts.push_back(
                raxo_point(uint16_t(100 * k + j), int16_t(k * 7 + j), int16_t(-j * 3), int16_t(k - j), uint8_t(k + j)));
        // With per_frame 5, packets k = 4, 9, 14 … carry flag 2 and close a frame; all others
        // carry 0.
        const bool last = (k + 1) % per_frame == 0;
        // With gap_every 37: k = 0…35 get indices 1…36. Before k = 36 the index is 37 and rises to
        // 40, so 37, 38 and 39 are never sent.
        if (gap_every > 0 && k % gap_every == gap_every - 1)
            index += 3;
        // The fifth argument grows by one per packet from 1000.
        out.push_back(make_raxo_packet(type, index++, pts, last ? 2 : 0, 1000 + uint64_t(k)));
        if (index > 60000)
            index = 1;
    }
    return out;
}

// Vimo-E packets of 128 points; every `bad_every`-th one a status packet with faults, and every
// `short_every`-th one cut (a "packet length error").
std::vector<Bytes> vimo_stream(int count, int bad_every = 0, int short_every = 0)
{
    std::vector<Bytes> out;
    for (int k = 0; k < count; ++k) {
        std::vector<VimoPoint> pts(128);
        for (int j = 0; j < 128; ++j) {
            // Ranges stay within 1000…50999 for range_mm, 0…179999 for elevation and 0…359999 for
            // azimuth. They vary with both k and j, so every packet's points differ.
            pts[size_t(j)].range_mm = uint32_t(1000 + (k * 37 + j * 11) % 50000);
            pts[size_t(j)].elevation = uint32_t((k * 13 + j * 101) % 180000);
            pts[size_t(j)].azimuth = uint32_t((k * 1009 + j * 7) % 360000);
            pts[size_t(j)].intensity = uint8_t(k + j);
        }
        // With bad_every 50, packets k = 49, 99, … are the fault ones: first argument 1 and 0x03
        // in the third. The others alternate 0 and 1 in the first argument.
        const bool bad = bad_every > 0 && k % bad_every == bad_every - 1;
        Bytes p = make_vimo_e_packet(uint8_t(bad ? 1 : k % 2), pts, bad ? 0x03 : 0, uint16_t(k), uint16_t(k * 3),
                                     uint16_t(k));
        // Removing the last 7 bytes leaves a packet shorter than its content.
        if (short_every > 0 && k % short_every == short_every - 1)
            p.resize(p.size() - 7);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Bytes> box_stream(int count, int per_frame, int points)
{
    std::vector<Bytes> out;
    for (int k = 0; k < count; ++k) {
        std::vector<BoxPoint> pts;
        for (int j = 0; j < points; ++j)
            pts.push_back({float(k) * 0.01f + float(j) * 0.1f, float(j) * -0.05f, float(k % 7) * 0.3f, uint8_t(j)});
        // Flag 2 closes every per_frame-th packet; the last argument alternates 1 and 2.
        out.push_back(make_box_packet(pts, (k + 1) % per_frame == 0 ? 2 : 0, uint8_t(1 + k % 2)));
    }
    return out;
}

// Fenk-U measurements: planes of types 1 to 5 for each, cut into sub-packages, with a command
// reply now and then.
std::vector<Bytes> fenk_stream(int measurements, uint16_t width = 20, uint16_t height = 10)
{
    std::vector<Bytes> out;
    // Points per plane: 200 with the default 20 × 10.
    const size_t values = size_t(width) * height;
    for (int m = 0; m < measurements; ++m) {
        std::vector<float> xyz;
        for (size_t j = 0; j < values; ++j) {
            xyz.push_back(float(j) * 3.0f + float(m));
            xyz.push_back(float(j % 17) * -5.0f);
            xyz.push_back(1000.0f + float(m % 50));
        }
        // Type 1 carries three floats per point and is cut into sub-packages at 700. Types 2 to 5
        // carry one 16-bit value per point and are cut at 300.
        for (const Bytes &p : make_lp_plane(1, uint32_t(m), width, height, lp_xyz_content(xyz), 700))
            out.push_back(p);
        for (int16_t type = 2; type <= 5; ++type) {
            std::vector<uint16_t> plane(values);
            for (size_t j = 0; j < values; ++j)
                plane[j] = uint16_t(j * type + m);
            for (const Bytes &p : make_lp_plane(type, uint32_t(m), width, height, lp_u16_content(plane), 300))
                out.push_back(p);
        }
        // Measurements 3, 10, 17, … are each followed by a command reply.
        if (m % 7 == 3)
            out.push_back(make_command_reply(0x0102, Bytes{uint8_t(m), 1, 2, 3}));
    }
    return out;
}

Bytes dump_of(const std::vector<Bytes> &packets, uint16_t type)
{
    Bytes out;
    for (const Bytes &p : packets)
        append(out, make_dump_record(type, p, 1700000000000ULL + out.size()));
    return out;
}

// Packets repeated (with their indices as they are) until the dump reaches about `bytes`.
Bytes big_dump(const std::vector<Bytes> &packets, uint16_t type, size_t bytes)
{
    Bytes out;
    // Headroom for the last record, which is still appended after `bytes` has been reached.
    out.reserve(bytes + 70000);
    // Cycles through the packets from the first again, so indices repeat and jump back each round.
    // The result is at least `bytes` long, and the packet list must not be empty.
    for (size_t k = 0; out.size() < bytes; ++k)
        append(out, make_dump_record(type, packets[k % packets.size()], 1700000000000ULL + k));
    return out;
}

std::vector<Bytes> repeat(const std::vector<Bytes> &packets, size_t bytes)
{
    std::vector<Bytes> out;
    size_t total = 0;
    // Stops at the first packet that brings the total to `bytes` or more, so the list may run a
    // packet past it.
    for (size_t k = 0; total < bytes; ++k) {
        out.push_back(packets[k % packets.size()]);
        total += out.back().size();
    }
    return out;
}

// `bytes` repeated until there are at least `size` of them.
Bytes repeated(const Bytes &bytes, size_t size)
{
    Bytes out;
    // Appends whole copies only, so the result can exceed `size` by less than one copy.
    while (out.size() < size)
        append(out, bytes);
    return out;
}

Bytes raw_of(const std::vector<Bytes> &packets, uint8_t sep = 0xAB)
{
    Bytes out;
    for (const Bytes &p : packets) {
        append(out, p);
        // One separator byte after every packet, so no two packets touch and a reader has to step
        // over it.
        out.push_back(sep);
    }
    return out;
}

void add_dumps(Corpus &c)
{
    auto &r = rng();
    // Every dump here is entered with model LIDAR_UNKNOWN. The model given to each record is the
    // only one the file carries.
    const int D = PlaybackProc::LOG_DUMP;
    const int U = LIDAR_UNKNOWN;
    const std::vector<Bytes> raxo = raxo_stream(300, 5, 60, 1, 37);
    c.add("raxo_e.dump", dump_of(raxo, LIDAR_RAXO_E), D, U);
    c.add("raxo_s13.dump", dump_of(raxo_stream(200, 4, 30, 13), LIDAR_RAXO_S), D, U);
    c.add("raxo_s14_gaps.dump", dump_of(raxo_stream(400, 3, 120, 14, 11), LIDAR_RAXO_S), D, U);
    const std::vector<Bytes> vimo = vimo_stream(600, 50, 97);
    c.add("vimo.dump", dump_of(vimo, LIDAR_VIMO_E), D, U);
    c.add("box.dump", dump_of(box_stream(300, 6, 40), LIDAR_ALG_BOX), D, U);
    c.add("fenk.dump", dump_of(fenk_stream(30), LIDAR_FENK_U), D, U);
    // Raxo packets under record type 9 instead of one of the model constants.
    c.add("unknown_type.dump", dump_of(raxo_stream(50, 5, 20), 9), D, U);

    // Large ones: records straddle the readers' parts.
    c.add("vimo_98MB.dump", big_dump(vimo_stream(2000, 0, 0), LIDAR_VIMO_E, 98u << 20), D, U);
    // 20u << 20 is 20 MiB. Every 41st packet is a fault packet and every 113th is cut.
    c.add("vimo_faults_20MB.dump", big_dump(vimo_stream(3000, 41, 113), LIDAR_VIMO_E, 20u << 20), D, U);
    c.add("raxo_gaps_30MB.dump", big_dump(raxo_stream(5000, 9, 117, 1, 301), LIDAR_RAXO_E, 30u << 20), D, U);
    c.add("box_12MB.dump", big_dump(box_stream(2000, 7, 90), LIDAR_ALG_BOX, 12u << 20), D, U);
    c.add("fenk_9MB.dump", big_dump(fenk_stream(60, 30, 40), LIDAR_FENK_U, 9u << 20), D, U);

    // Records of every length around the parts: payloads of random lengths.
    {
        Bytes out;
        // Its own generator with its own seed, so these lengths do not depend on the shared one.
        std::mt19937 rr(5);
        const std::vector<Bytes> pk = raxo_stream(900, 4, 10);
        size_t k = 0;
        while (out.size() < (7u << 20)) {
            Bytes p = pk[k++ % pk.size()];
            // Adds between 0 and 5999 extra bytes, all of one value, to each packet.
            p.resize(p.size() + rr() % 6000, uint8_t(rr()));
            // No timestamp is given here, unlike dump_of and big_dump.
            append(out, make_dump_record(LIDAR_RAXO_E, p));
        }
        c.add("raxo_random_lengths_7MB.dump", out, D, U);
    }

    // Cut, zeroed, stray bytes.
    Bytes d = dump_of(raxo, LIDAR_RAXO_E);
    // Each size is removed from the end, cutting the last record short by that many bytes.
    for (size_t cut : {size_t(1), size_t(7), size_t(19), size_t(20), size_t(21), size_t(300)}) {
        Bytes x(d.begin(), d.end() - long(cut));
        c.add("cut_" + std::to_string(cut) + ".dump", x, D, U);
    }
    {
        Bytes x = d;
        // The last 900 bytes are zeroed in place, so the file keeps its size.
        std::fill(x.end() - 900, x.end(), 0);
        c.add("zero_tail_900.dump", x, D, U);
        Bytes y = d;
        // 5000 zero bytes follow the last whole record.
        y.insert(y.end(), 5000, 0);
        c.add("zeros_after.dump", y, D, U);
        Bytes z = big_dump(vimo_stream(500), LIDAR_VIMO_E, 5u << 20);
        // 3 MiB of zeros follow about 5 MiB of records.
        z.insert(z.end(), 3u << 20, 0);
        c.add("vimo_zeros_3MB_after.dump", z, D, U);
        Bytes w = big_dump(vimo_stream(500), LIDAR_VIMO_E, 6u << 20);
        // 2500u << 10 is 2500 KiB; that much of the tail is zeroed in place.
        std::fill(w.end() - (2500u << 10), w.end(), 0);
        c.add("vimo_zeroed_2500K.dump", w, D, U);
        Bytes s = d;
        const Bytes junk = random_bytes(777, r);
        s.insert(s.end(), junk.begin(), junk.end());
        c.add("stray_after.dump", s, D, U);
        Bytes m = d;
        const Bytes mid = random_bytes(3000, r);
        // 3000 random bytes go in at the middle byte of the dump, which need not be a record
        // boundary.
        m.insert(m.begin() + long(d.size() / 2), mid.begin(), mid.end());
        c.add("stray_middle.dump", m, D, U);
        Bytes big = big_dump(raxo_stream(800, 4, 50), LIDAR_RAXO_E, 4u << 20);
        const Bytes junk2 = random_bytes(3u << 20, r);
        // 3 MiB of random bytes go in 1 MiB after the start, leaving records on both sides.
        big.insert(big.begin() + long(1u << 20), junk2.begin(), junk2.end());
        c.add("junk_3MB_middle.dump", big, D, U);
        // Drops the first 333 bytes, so the file starts partway into the dump.
        Bytes start(d.begin() + 333, d.end());
        c.add("starts_inside.dump", start, D, U);
        Bytes empty_rec = d;
        // A whole record with an empty payload ends the dump.
        append(empty_rec, make_dump_record(LIDAR_RAXO_E, {}));
        c.add("empty_record_end.dump", empty_rec, D, U);
        Bytes empty_cut = d;
        const Bytes er = make_dump_record(LIDAR_RAXO_E, {});
        // Only the first 18 bytes of that empty record are appended.
        empty_cut.insert(empty_cut.end(), er.begin(), er.begin() + 18);
        c.add("empty_record_cut.dump", empty_cut, D, U);
    }
    // Two models, mixed.
    {
        // The model changes on the very last record.
        Bytes m = dump_of(raxo, LIDAR_RAXO_E);
        append(m, make_dump_record(LIDAR_RAXO_S, raxo.back()));
        c.add("two_models_last.dump", m, D, U);
        // The first three records name Vimo-E, although they carry Raxo packets; Raxo-S records
        // follow.
        Bytes f = dump_of(std::vector<Bytes>(raxo.begin(), raxo.begin() + 3), LIDAR_VIMO_E);
        append(f, dump_of(raxo, LIDAR_RAXO_S));
        c.add("two_models_first.dump", f, D, U);
        Bytes big = big_dump(raxo_stream(1000, 5, 80, 1, 97), LIDAR_RAXO_E, 6u << 20);
        // One Raxo-S record after about 6 MiB of Raxo-E.
        append(big, make_dump_record(LIDAR_RAXO_S, raxo[0]));
        c.add("two_models_6MB.dump", big, D, U);
        Bytes v = big_dump(vimo_stream(700, 31, 0), LIDAR_VIMO_E, 5u << 20);
        // A Raxo-E record ends about 5 MiB of Vimo-E.
        append(v, make_dump_record(LIDAR_RAXO_E, raxo[1]));
        c.add("vimo_then_raxo_5MB.dump", v, D, U);
    }
    // Random, zeros, empty, bounds.
    {
        // Six fixed leading bytes, the same as zeros.dump's, followed by 3 MiB of random bytes.
        Bytes rnd = {'L', 'H', 'L', 'O', 'G', 'H'};
        const Bytes more = random_bytes(3u << 20, r);
        rnd.insert(rnd.end(), more.begin(), more.end());
        c.add("random.dump", rnd, D, U);
        Bytes z = {'L', 'H', 'L', 'O', 'G', 'H'};
        // Pads with zeros to 5 MiB in all, six leading bytes included.
        z.resize(5u << 20, 0);
        c.add("zeros.dump", z, D, U);
        c.add("empty.dump", Bytes(), D, U);
        // Two files one byte apart in size, both cut from the same dump.
        c.add("small_4096.dump", Bytes(d.begin(), d.begin() + 4096), D, U);
        c.add("small_4097.dump", Bytes(d.begin(), d.begin() + 4097), D, U);
        // Filled with records to at least kMaxBytes − 70000 bytes.
        Bytes at_max = big_dump(raxo_stream(600, 3, 120, 14), LIDAR_RAXO_S, PlaybackProc::kMaxBytes - 70000);
        // Then padded with 0x11 to one byte under kMaxBytes.
        at_max.resize(size_t(PlaybackProc::kMaxBytes - 1), 0x11);
        c.add("max_minus_1.dump", at_max, D, U);
        // One more byte makes the file exactly kMaxBytes long.
        at_max.push_back(0x11);
        c.add("max.dump", at_max, D, U);
    }
}

void add_captures(Corpus &c)
{
    auto &r = rng();
    // Model type 14, with a three-index gap before every 53rd packet.
    const std::vector<Bytes> raxo = raxo_stream(300, 5, 60, 14, 53);
    struct Link {
        const char *name;
        int link;
    };
    const Link links[] = {{"eth", LINK_ETHERNET},  {"null", LINK_NULL}, {"raw", LINK_RAW},        {"loop", LINK_LOOP},
                          {"sll", LINK_LINUX_SLL}, {"ipv4", LINK_IPV4}, {"sll2", LINK_LINUX_SLL2}};
    // Each link type gives a pcap entered as Raxo-S and a pcapng entered as Raxo-E, both from the
    // same frames.
    for (const Link &l : links) {
        const std::vector<Bytes> frames = make_udp_frames(l.link, raxo);
        c.add(std::string("raxo_") + l.name + ".pcap", write_pcap(l.link, frames), PlaybackProc::LOG_PCAP,
              LIDAR_RAXO_S);
        c.add(std::string("raxo_") + l.name + ".pcapng", write_pcapng(l.link, frames), PlaybackProc::LOG_PCAPNG,
              LIDAR_RAXO_E);
    }
    // VLAN tags, IP options, frames that are not IPv4 among them.
    {
        std::vector<Bytes> frames;
        for (size_t k = 0; k < raxo.size(); ++k) {
            UdpFrameOptions o;
            // Over successive frames the VLAN tags cycle 0, 1, 2 and the IP option words cycle
            // 0…3, so every combination occurs.
            o.vlan_tags = int(k % 3);
            o.ip_option_words = int(k % 4);
            frames.push_back(make_udp_frame(LINK_ETHERNET, raxo[k], o));
            // An ARP frame follows frames 0, 10, 20, …, and an IPv6 frame carrying the same packet
            // follows frames 0, 13, 26, …; frame 0 is followed by both.
            if (k % 10 == 0)
                frames.push_back(make_arp_frame());
            if (k % 13 == 0)
                frames.push_back(make_ipv6_frame(raxo[k]));
        }
        c.add("raxo_vlan_mixed.pcap", write_pcap(LINK_ETHERNET, frames), PlaybackProc::LOG_PCAP, LIDAR_RAXO_E);
        c.add("raxo_vlan_mixed.pcapng", write_pcapng(LINK_ETHERNET, frames), PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
    }
    const std::vector<Bytes> vimo = vimo_stream(700, 23, 71);
    c.add("vimo.pcap", write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, vimo)), PlaybackProc::LOG_PCAP,
          LIDAR_VIMO_E);
    c.add("box.pcapng", write_pcapng(LINK_LINUX_SLL, make_udp_frames(LINK_LINUX_SLL, box_stream(400, 5, 60))),
          PlaybackProc::LOG_PCAPNG, LIDAR_ALG_BOX);
    c.add("fenk.pcap", write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, fenk_stream(25))),
          PlaybackProc::LOG_PCAP, LIDAR_FENK_U);
    // Raxo packets entered under the Vimo-E model.
    c.add("raxo_as_vimo.pcap", write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, raxo)), PlaybackProc::LOG_PCAP,
          LIDAR_VIMO_E);
    // The same capture entered with no model.
    c.add("raxo_unknown_model.pcap", write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, raxo)),
          PlaybackProc::LOG_PCAP, LIDAR_UNKNOWN);

    // Large ones, read through the parts.
    c.add("vimo_60MB.pcap",
          write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, repeat(vimo_stream(1500, 0, 0), 60u << 20))),
          PlaybackProc::LOG_PCAP, LIDAR_VIMO_E);
    // 450 packets to a frame with a gap every 1001st packet, repeated to 40 MiB and written with
    // the Linux SLL link type.
    c.add("raxo_40MB.pcapng",
          write_pcapng(LINK_LINUX_SLL,
                       make_udp_frames(LINK_LINUX_SLL, repeat(raxo_stream(3000, 450, 120, 14, 1001), 40u << 20))),
          PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);

    // Broken: cut inside a packet, a length no capture has.
    {
        const Bytes whole = write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, raxo));
        // 10 and 500 bytes cut from the end, and half of the file.
        for (size_t cut : {size_t(10), size_t(500), size_t(whole.size() / 2)}) {
            Bytes x(whole.begin(), whole.end() - long(cut));
            c.add("cut_" + std::to_string(cut) + ".pcap", x, PlaybackProc::LOG_PCAP, LIDAR_RAXO_S);
        }
        Bytes bad = whole;
        // The 30th record's captured length: far beyond anything.
        size_t at = 24;
        // `at` starts after the 24-byte pcap file header. Each step adds the 16-byte record header
        // plus the captured length, read little-endian from bytes 8 to 10 of that header. After 30
        // steps it points at the header that follows the first 30 records.
        for (int k = 0; k < 30; ++k)
            at += 16 + (size_t(bad[at + 8]) | size_t(bad[at + 9]) << 8 | size_t(bad[at + 10]) << 16);
        // Byte 11 is the top byte of that little-endian captured length. Setting it to 0x7F makes
        // the length at least 0x7F000000, close to 2 GiB.
        bad[at + 11] = 0x7F;
        c.add("bad_length.pcap", bad, PlaybackProc::LOG_PCAP, LIDAR_RAXO_S);
        const Bytes ng = write_pcapng(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, raxo));
        // The pcapng loses its last 333 bytes.
        c.add("cut.pcapng", Bytes(ng.begin(), ng.end() - 333), PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
    }
    // pcapng on several interfaces.
    {
        std::vector<InterfaceFrame> frames;
        for (size_t k = 0; k < raxo.size(); ++k) {
            // Frames 0 to 199 go on interface 0 with Ethernet framing; the rest go on interface 1
            // with the null link.
            const uint32_t i = k < 200 ? 0 : 1;
            frames.push_back({i, make_udp_frame(i == 0 ? LINK_ETHERNET : LINK_NULL, raxo[k])});
        }
        c.add("mixed_types.pcapng", write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_NULL}}, frames, true),
              PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
        // The same frames and interfaces as mixed_types.pcapng; only the last argument differs.
        c.add("mixed_types_late.pcapng", write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_NULL}}, frames, false),
              PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
        std::vector<InterfaceFrame> same;
        for (size_t k = 0; k < raxo.size(); ++k)
            same.push_back({k < 150 ? 0u : 1u, make_udp_frame(LINK_ETHERNET, raxo[k])});
        c.add("mixed_snaplen.pcapng",
              write_pcapng_interfaces({{LINK_ETHERNET, 262144}, {LINK_ETHERNET, 65535}}, same, true),
              PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
        // Two Ethernet interfaces with no snapshot length given.
        c.add("two_eth.pcapng", write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_ETHERNET}}, same, true),
              PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_S);
    }
    // A link whose packets are not read, sensor packets though they carry.
    c.add("raxo_frame_relay.pcap", write_pcap(LINK_FRAME_RELAY, make_udp_frames(LINK_FRAME_RELAY, raxo)),
          PlaybackProc::LOG_PCAP, LIDAR_RAXO_S);
    // Not captures.
    c.add("text.pcap", Bytes(5000, 0x42), PlaybackProc::LOG_PCAP, LIDAR_RAXO_E);
    // A pcapng name over random bytes.
    c.add("random.pcapng", random_bytes(300000, r), PlaybackProc::LOG_PCAPNG, LIDAR_RAXO_E);
    // A pcap name over zero bytes.
    c.add("zeros.pcap", Bytes(100000, 0), PlaybackProc::LOG_PCAP, LIDAR_VIMO_E);
    {
        // A pcap file header with no records, then 400000 random bytes.
        Bytes head = write_pcap(LINK_ETHERNET, {});
        const Bytes junk = random_bytes(400000, r);
        head.insert(head.end(), junk.begin(), junk.end());
        c.add("header_then_random.pcap", head, PlaybackProc::LOG_PCAP, LIDAR_RAXO_S);
    }
}

void add_raw(Corpus &c)
{
    auto &r = rng();
    const int R = PlaybackProc::LOG_RAW;
    // Model type 1 with a gap before every 41st packet.
    const std::vector<Bytes> raxo = raxo_stream(300, 5, 60, 1, 41);
    {
        Bytes out;
        for (size_t k = 0; k < raxo.size(); ++k) {
            append(out, raxo[k]);
            // Each Raxo packet is followed by one 0xCD byte.
            out.push_back(0xCD);
            // After packets 4, 13, 22, … a 52-byte block of 0x11 whose byte 3 is 4.
            if (k % 9 == 4) {
                Bytes imu(52, 0x11);
                imu[3] = 4;
                append(out, imu);
            }
            // After packets 8, 25, 42, … a 139-byte block of 0x22 whose byte 3 is 8 and bytes 11
            // and 12 are zero.
            if (k % 17 == 8) {
                Bytes t8(139, 0x22);
                t8[3] = 8;
                t8[11] = 0;
                t8[12] = 0;
                append(out, t8);
            }
        }
        // The same bytes are entered under three models. The file names differ, so each is written
        // to its own file.
        c.add("raxo.bin", out, R, LIDAR_RAXO_E);
        c.add("raxo_as_s.raw", out, R, LIDAR_RAXO_S);
        c.add("raxo_as_vimo.raw", out, R, LIDAR_VIMO_E);
        // Repeated whole to 30 MiB, so the packet indices start over at each copy.
        c.add("raxo_30MB.raw", repeated(out, 30u << 20), R, LIDAR_RAXO_E);
        // The last 400 bytes are cut.
        c.add("raxo_cut.raw", Bytes(out.begin(), out.end() - 400), R, LIDAR_RAXO_E);
    }
    {
        // Every 29th packet is a fault packet; none are cut.
        const std::vector<Bytes> vimo = vimo_stream(500, 29, 0);
        Bytes out;
        for (size_t k = 0; k < vimo.size(); ++k) {
            append(out, vimo[k]);
            out.push_back(0x00);
            // A reply after packets 3, 14, 25, …
            if (k % 11 == 3)
                append(out, make_sum_reply(0x0101, Bytes(40, 0x33)));
            // After packets 5, 24, 43, … a 521-byte block that starts 0xFA 0x88 and is otherwise
            // 0x44.
            if (k % 19 == 5) {
                Bytes fa(521, 0x44);
                fa[0] = 0xFA;
                fa[1] = 0x88;
                append(out, fa);
            }
        }
        c.add("vimo.raw", out, R, LIDAR_VIMO_E);
        c.add("vimo_25MB.raw", repeated(out, 25u << 20), R, LIDAR_VIMO_E);
    }
    {
        Bytes out;
        std::mt19937 rr(9);
        // 3000 packets of 54 bytes: byte 0 cycles 30, 60, 90, byte 1 is zero, and the rest are
        // random. Byte 11 is 2 on every fifth packet (k = 4, 9, …) and 0 on the others.
        for (int k = 0; k < 3000; ++k) {
            Bytes p(54, 0);
            p[0] = 30 + 30 * (k % 3);
            p[1] = 0;
            for (size_t j = 2; j < p.size(); ++j)
                p[j] = uint8_t(rr());
            p[11] = k % 5 == 4 ? 2 : 0;
            append(out, p);
            // Each packet is followed by a 0x01 byte, and after packets 7, 57, 107, … comes a
            // reply.
            out.push_back(0x01);
            if (k % 50 == 7)
                append(out, make_sum_reply(0x0202, Bytes(10, 0x55)));
        }
        c.add("box.raw", out, R, LIDAR_ALG_BOX);
    }
    {
        const std::vector<Bytes> f = fenk_stream(40);
        Bytes out;
        for (size_t k = 0; k < f.size(); ++k) {
            append(out, f[k]);
            // A stray 0x7E byte after sub-packages 11, 34, 57, …
            if (k % 23 == 11)
                out.push_back(0x7E);
        }
        c.add("fenk.raw", out, R, LIDAR_FENK_U);
        c.add("fenk_12MB.raw", repeated(out, 12u << 20), R, LIDAR_FENK_U);
        // The last 150 bytes are cut.
        c.add("fenk_cut.raw", Bytes(out.begin(), out.end() - 150), R, LIDAR_FENK_U);
    }
    // Noise of every length between a Fenk-U stream's sub-packages and replies (each is handed on
    // with the bytes skipped before it), a sub-package cut short by noise, and one longer than a
    // part.
    {
        const std::vector<Bytes> f = fenk_stream(30);
        std::mt19937 rr(13);
        Bytes out;
        // One length is taken per noise stretch, in turn, and starts over after the eighth.
        const size_t noise[] = {1, 11, 12, 13, 700, 5000, 70000, 3u << 20};
        for (size_t k = 0; k < f.size(); ++k) {
            append(out, f[k]);
            // At k = 5, 22, 39, … the noise length is noise[k / 17 % 8]: 1, 11, 12, … Odd k get
            // random bytes and even k get zeros, so k = 5 gets one random byte and k = 22 gets 11
            // zero bytes.
            if (k % 17 == 5) {
                const size_t n = noise[(k / 17) % (sizeof noise / sizeof noise[0])];
                append(out, k % 2 == 0 ? Bytes(n, 0) : random_bytes(n, rr));
                append(out, make_command_reply(0x0105, Bytes{uint8_t(k), 7}));
            }
            if (k == 200) {
                // A sub-package made for 5000 bytes of content, kept to its first 2000 bytes and
                // followed by 4000 random bytes and a reply.
                Bytes cut = make_lp_subpackage(5000, 0, Bytes(5000, 0x21));
                cut.resize(2000);
                append(out, cut);
                append(out, random_bytes(4000, rr));
                append(out, make_command_reply(0x0106, Bytes{1}));
            }
        }
        // A 3 MiB sub-package with a reply after it ends the file.
        append(out, make_lp_subpackage(3u << 20, 0, Bytes(3u << 20, 0x42)));
        append(out, make_command_reply(0x0107, Bytes{2}));
        c.add("fenk_noise.raw", out, R, LIDAR_FENK_U);
    }
    // Packets of the other raw captures and "udpp" records with more than a part of noise, or a
    // skip past several parts, between them.
    {
        Bytes out = raw_of(raxo_stream(400, 5, 60));
        const Bytes noise = random_bytes(5u << 20, r);
        // 5 MiB of random bytes inserted 30000 bytes in.
        out.insert(out.begin() + 30000, noise.begin(), noise.end());
        c.add("raxo_noise.raw", out, R, LIDAR_RAXO_E);
        Bytes v = raw_of(vimo_stream(300), 0);
        // 3 MiB plus 7 zero bytes inserted 100000 bytes in, into a stream whose separators are
        // zero as well.
        v.insert(v.begin() + 100000, (3u << 20) + 7, 0x00);
        c.add("vimo_zeros_inside.raw", v, R, LIDAR_VIMO_E);
        Bytes u;
        for (const Bytes &p : vimo_stream(300)) {
            append(u, make_udpp_record(p));
            u.push_back(0x0A);
        }
        // A record header of the four tag bytes and a little-endian length of 5 MiB + 3, followed
        // by exactly that many random bytes.
        Bytes skip = {'u', 'd', 'p', 'p'};
        const uint32_t len = (5u << 20) + 3;
        skip.push_back(uint8_t(len));
        skip.push_back(uint8_t(len >> 8));
        skip.push_back(uint8_t(len >> 16));
        skip.push_back(uint8_t(len >> 24));
        append(skip, random_bytes(len, r));
        // The skip record goes in 50000 bytes into the stream of records.
        u.insert(u.begin() + 50000, skip.begin(), skip.end());
        c.add("udpp_long_skip.vimo", u, PlaybackProc::LOG_UDPP, LIDAR_VIMO_E);
    }
    // Every model's row, and a file named for no model.
    std::vector<int> models;
    for (const DeviceModel &m : device_models())
        models.push_back(m.type);
    models.push_back(LIDAR_UNKNOWN);
    for (int t : models) {
        // Random and zero bytes under every model. The file name carries the model number, so each
        // pair gets its own files.
        c.add("random_" + std::to_string(t) + ".raw", random_bytes(2500000, r), R, t);
        c.add("zeros_" + std::to_string(t) + ".raw", Bytes(10000, 0), R, t);
    }
    // A Raxo packet header claiming the longest packet, near the end of a part.
    {
        // 2500 packets of 100 points, each followed by the separator byte.
        Bytes out = raw_of(raxo_stream(2500, 5, 100)); // more than a part
        // A one-point packet whose bytes 16 and 17 are both set to 0xFF.
        Bytes lie = make_raxo_packet(1, 5, {raxo_point(1, 1, 1, 1, 1)}, 0);
        lie[16] = 0xFF;
        lie[17] = 0xFF;
        // It goes in 30 bytes before the 2 MiB offset, so its claimed length runs far past that
        // offset.
        out.insert(out.begin() + long((2u << 20) - 30), lie.begin(), lie.end());
        c.add("raxo_long_claim.raw", out, R, LIDAR_RAXO_S);
    }
}

void add_udpp(Corpus &c)
{
    auto &r = rng();
    const int V = PlaybackProc::LOG_UDPP;
    const std::vector<Bytes> vimo = vimo_stream(400, 17, 0);
    Bytes out;
    // Each record is followed by a 0x0A byte.
    for (size_t k = 0; k < vimo.size(); ++k) {
        append(out, make_udpp_record(vimo[k]));
        out.push_back(0x0A);
        // After records 6, 19, 32, … an extra record whose 200 bytes are all 0x31.
        if (k % 13 == 6) {
            append(out, make_udpp_record(Bytes(200, 0x31)));
            out.push_back(0x0A);
        }
    }
    c.add("vimo.vimo", out, V, LIDAR_VIMO_E);
    // The same bytes entered under the Raxo-E model.
    c.add("vimo_as_raxo.vimo", out, V, LIDAR_RAXO_E);
    c.add("vimo_20MB.vimo", repeated(out, 20u << 20), V, LIDAR_VIMO_E);
    c.add("cut.vimo", Bytes(out.begin(), out.end() - 700), V, LIDAR_VIMO_E);
    c.add("random.vimo", random_bytes(600000, r), V, LIDAR_VIMO_E);
    Bytes claim = out;
    // A bare record header with no body of its own. Inserted 5000 bytes in, its length covers
    // whatever bytes follow it.
    const Bytes lie = {'u', 'd', 'p', 'p', 0xFF, 0xFF, 0x00, 0x00};
    claim.insert(claim.begin() + 5000, lie.begin(), lie.end());
    c.add("long_claim.vimo", claim, V, LIDAR_VIMO_E);
}

void add_points(Corpus &c)
{
    auto &r = rng();
    const int L = PlaybackProc::LOG_LAS;
    const int P = PlaybackProc::LOG_PCD;
    const std::string dir = c.dir();
    {
        const std::string path = dir + "/cloud_200k.las";
        // Written by LasWriter straight into the folder and entered by path; its bytes are then
        // read back to make the damaged copies.
        LasWriter().write(path.c_str(), bench_cloud(200000, 3));
        c.add_path("cloud_200k.las", path, L, LIDAR_UNKNOWN);
        std::ifstream in(path, std::ios::binary);
        const Bytes b((std::istreambuf_iterator<char>(in)), {});
        // Just over half of the file: half its size plus 5 bytes.
        c.add("cut_half.las", Bytes(b.begin(), b.begin() + long(b.size() / 2) + 5), L, LIDAR_UNKNOWN);
        // Only the first 5000 bytes.
        c.add("header_only.las", Bytes(b.begin(), b.begin() + 5000), L, LIDAR_UNKNOWN);
        Bytes rnd = b;
        const Bytes junk = random_bytes(100, r);
        // Bytes 100 to 199 are replaced with random ones, and the size is kept.
        std::copy(junk.begin(), junk.end(), rnd.begin() + 100);
        c.add("damaged_header.las", rnd, L, LIDAR_UNKNOWN);
        const std::string big = dir + "/cloud_2500k.las";
        LasWriter().write(big.c_str(), bench_cloud(2500000, 4));
        c.add_path("cloud_2500k.las", big, L, LIDAR_UNKNOWN);
    }
    {
        const std::string path = dir + "/cloud_100k.pcd";
        PcdWriter().write(path.c_str(), bench_cloud(100000, 5));
        c.add_path("cloud_100k.pcd", path, P, LIDAR_UNKNOWN);
        std::ifstream in(path, std::ios::binary);
        const Bytes b((std::istreambuf_iterator<char>(in)), {});
        c.add("cut.pcd", Bytes(b.begin(), b.begin() + long(b.size() / 3)), P, LIDAR_UNKNOWN);
        // The header declares 3000 points, but only 2900 lines follow.
        std::string text =
            "# .PCD v0.7\nVERSION 0.7\nFIELDS x y z intensity\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n"
            "WIDTH 3000\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS 3000\nDATA ascii\n";
        for (int k = 0; k < 2900; ++k) {
            if (k % 50 == 7)
                text += "nan nan nan 0\n";
            else if (k % 70 == 9)
                text += "1.5 abc 2\n";
            else
                text += std::to_string(k * 0.01) + " " + std::to_string(-k * 0.02) + " 0.5 " + std::to_string(k % 256)
                        + "\n";
        }
        c.add("nan_bad_short.pcd", Bytes(text.begin(), text.end()), P, LIDAR_UNKNOWN);
        const std::string big = dir + "/cloud_1500k.pcd";
        PcdWriter().write(big.c_str(), bench_cloud(1500000, 6));
        c.add_path("cloud_1500k.pcd", big, P, LIDAR_UNKNOWN);
        // Three 4-byte floats for each of 1000 points make 12000 bytes of body.
        std::string bin = "VERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 1000\nHEIGHT 1\n"
                          "POINTS 1000\nDATA binary\n";
        Bytes bb(bin.begin(), bin.end());
        // So the 12000 random bytes fill the declared body exactly.
        const Bytes body = random_bytes(12000, r);
        bb.insert(bb.end(), body.begin(), body.end());
        c.add("binary.pcd", bb, P, LIDAR_UNKNOWN);
        c.add("random.pcd", random_bytes(50000, r), P, LIDAR_UNKNOWN);
        c.add("random.las", random_bytes(50000, r), L, LIDAR_UNKNOWN);
    }
    {
        // Survey files far from the origin: their points come relative to a shift of their own.
        PointShift far;
        // Far from the origin on every axis; the writers are given this shift along with the
        // points.
        far.x = 2445180.0;
        far.y = 5000000.0;
        far.z = -81000.0;
        const std::string las = dir + "/far_100k.las";
        LasWriter().write(las.c_str(), bench_cloud(100000, 8), far);
        c.add_path("far_100k.las", las, L, LIDAR_UNKNOWN);
        const std::string pcd = dir + "/far_100k.pcd";
        PcdWriter().write(pcd.c_str(), bench_cloud(100000, 9), far);
        c.add_path("far_100k.pcd", pcd, P, LIDAR_UNKNOWN);
    }
}

void add_shared(Corpus &c, const std::string &shared)
{
    // Without the folder only the generated corpus is played, and a note goes to stderr.
    if (!fs::is_directory(shared)) {
        std::fprintf(stderr, "no shared data folder at %s: its files are left out\n", shared.c_str());
        return;
    }
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(shared))
        if (e.is_regular_file())
            files.push_back(e.path());
    // The directory walk gives no fixed order, so sorting keeps the list, and with it the output,
    // the same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path &p : files) {
        const std::string ext = p.extension().string();
        // Only the file name is kept, not its subfolder.
        const std::string name = "shared_" + p.filename().string();
        // .las and .laz files are entered as LAS; files with other extensions than these and the
        // capture ones are not entered.
        if (ext == ".las" || ext == ".laz") {
            c.add_path(name, p.string(), PlaybackProc::LOG_LAS, LIDAR_UNKNOWN);
        } else if (ext == ".pcap" || ext == ".pcapng") {
            const int logtype = ext == ".pcap" ? PlaybackProc::LOG_PCAP : PlaybackProc::LOG_PCAPNG;
            // Each capture is played once under every model in device_models().
            for (const DeviceModel &m : device_models())
                c.add_path(name + "_" + std::to_string(m.type), p.string(), logtype, m.type);
            // The same bytes as a raw capture and as a dump.
            c.add_path(name + "_raw", p.string(), PlaybackProc::LOG_RAW, LIDAR_RAXO_E);
        }
    }
}

// ---- playing ----

std::string shift_text(const PointShift &shift)
{
    char text[160];
    const FilePoints *f = shift.file.get();
    // %a prints the shift exactly. The decimals of each axis come from the attached file, and -1
    // for all three when there is none.
    std::snprintf(text, sizeof text, "%a %a %a %d %d %d", shift.x, shift.y, shift.z, f ? f->axis[0].decimals : -1,
                  f ? f->axis[1].decimals : -1, f ? f->axis[2].decimals : -1);
    return text;
}

void play_by_value(const Entry &e, std::FILE *out)
{
    // Runs a PlaybackProc of its own. Every frame reaches the lambdas as a vector, with no cache
    // involved.
    std::fprintf(out, "  by value\n");
    PlaybackProc proc;
    // The receiver of all four connections, so they are dropped when it goes out of scope at
    // return.
    QObject ctx;
    QObject::connect(&proc, &PlaybackProc::sig_CacheData, &ctx,
                     [&](const std::vector<UserPointData> &f, float progress) {
                         std::fprintf(out, "    F %s %s\n", progress_text(progress).c_str(),
                                      frame_text(f.data(), f.size()).c_str());
                     });
    QObject::connect(&proc, &PlaybackProc::sig_data, &ctx, [&](int type, const QByteArray &text) {
        std::fprintf(out, "    M %d %s\n", type, message_text(text).c_str());
    });
    QObject::connect(&proc, &PlaybackProc::sig_pointShift, &ctx,
                     [&](const PointShift &shift) { std::fprintf(out, "    P %s\n", shift_text(shift).c_str()); });
    QObject::connect(&proc, &PlaybackProc::finished, &ctx, [&] { std::fprintf(out, "    finished\n"); });
    // Frames, messages, shifts and the end are written through the connections above as the worker
    // emits them.
    proc.recv_playback(QString::fromStdString(e.path), e.logtype, e.lidartype);
}

void play_in_session(PlaybackSession &s, const Entry &e, std::FILE *out)
{
    // The worker belongs to the session and runs on its own thread, so its signals reach these
    // lambdas only when this thread handles events.
    std::fprintf(out, "  session\n");
    QObject ctx;
    PlaybackProc *worker = s.worker();
    QObject::connect(worker, &PlaybackProc::sig_CacheData, &ctx,
                     [&](const std::vector<UserPointData> &f, float progress) {
                         std::fprintf(out, "    F %s %s\n", progress_text(progress).c_str(),
                                      f.empty() ? "-" : frame_text(f.data(), f.size()).c_str());
                     });
    QObject::connect(worker, &PlaybackProc::sig_data, &ctx, [&](int type, const QByteArray &text) {
        std::fprintf(out, "    M %d %s\n", type, message_text(text).c_str());
    });
    QObject::connect(worker, &PlaybackProc::sig_pointShift, &ctx,
                     [&](const PointShift &shift) { std::fprintf(out, "    P %s\n", shift_text(shift).c_str()); });
    QObject::connect(worker, &PlaybackProc::finished, &ctx, [&] { std::fprintf(out, "    finished\n"); });
    QObject::connect(&s, &PlaybackSession::modelFound, &ctx, [&](int t) { std::fprintf(out, "    model %d\n", t); });
    QObject::connect(&s, &PlaybackSession::cachingFinished, &ctx, [&] { std::fprintf(out, "    cached\n"); });
    QObject::connect(&s, &PlaybackSession::cachedNothing, &ctx, [&] { std::fprintf(out, "    cached nothing\n"); });
    QObject::connect(&s, &PlaybackSession::message, &ctx, [&](int type, const QByteArray &text) {
        std::fprintf(out, "    S %d %s\n", type, message_text(text).c_str());
    });
    // Queues the file's request to the worker and returns.
    s.open(QString::fromStdString(e.path), e.logtype, e.lidartype);
    // The worker takes requests in order: once it has run this, the file's request is done.
    QMetaObject::invokeMethod(
        worker, [] {}, Qt::BlockingQueuedConnection);
    // Signals from the worker are still queued to this thread. A few passes of event handling,
    // then sendPostedEvents, deliver them before the summary is written.
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    // The session's view once the file is done: frames kept, whether it is cached, progress and
    // shift.
    std::fprintf(out, "    kept %u cached %d progress %s shift %s\n", s.frameCount(), int(s.cached()),
                 progress_text(s.cacheProgress()).c_str(), shift_text(s.shift()).c_str());
    // Hashes every kept frame, fetched through s.frame in order.
    for (uint32_t k = 0; k < s.frameCount(); ++k) {
        const FrameRef f = s.frame(k);
        std::fprintf(out, "    K %s\n", frame_text(f.data(), f.size()).c_str());
    }
    // Stops the session before the next file, which reuses it.
    s.stop();
}

} // namespace

int main(int argc, char **argv)
{
    // Debug messages of every category are turned off.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication app(argc, argv);
    // The output file is required; a usage error returns 2 and a failed open returns 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output file> [folder for the corpus]\n", argv[0]);
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // Without a folder argument a temporary one is made and removed at the end; a given folder is
    // kept.
    const bool own = argc < 3;
    const std::string dir = own ? make_bench_folder("qvcorpus") : argv[2];
    fs::create_directories(dir);
    const char *shared_env = std::getenv("QV_SHARED_DATA");
    // QV_SHARED_DATA wins; otherwise the folder is found relative to the source tree.
    const std::string shared = shared_env != nullptr ? shared_env : std::string(QV_SOURCE_DIR) + "/../shared/data";

    // The corpus is built in this fixed order, so the shared generator gives every file the same
    // bytes on each run.
    Corpus c(dir);
    add_dumps(c);
    add_captures(c);
    add_raw(c);
    add_udpp(c);
    add_points(c);
    add_shared(c, shared);
    std::fprintf(stderr, "%zu files in %s\n", c.entries.size(), dir.c_str());

    // A single session serves every file in turn, while each file gets a fresh PlaybackProc of its
    // own for the by-value play.
    PlaybackSession session;
    for (const Entry &e : c.entries) {
        std::fprintf(out, "%s (log type %d, model %d)\n", e.name.c_str(), e.logtype, e.lidartype);
        play_by_value(e, out);
        play_in_session(session, e, out);
        // Flushing after each file means that if a file crashes the program, the output still
        // holds every file before it.
        std::fflush(out);
    }
    std::fclose(out);
    // Only a folder this run made is removed.
    if (own)
        remove_folder(dir);
    return 0;
}
