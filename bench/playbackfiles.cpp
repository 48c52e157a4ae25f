/*
 * Builds the benchmark input files from synthetic sensor traffic and measures the baselines those
 * benchmarks are compared against. Raxo-S scans and a Vimo-E sweep are each generated once and
 * cached. The writers walk the cached packets endlessly and stop when the next record would pass
 * the byte budget, so a file's size, not a packet count, decides its length. write_records is the
 * shared size-capped writer for the dump, udpp and raw formats. The floor functions read the same
 * files by plain read, by libpcap or with from_chars, and status_bytes and reset_peak read and
 * reset the process's memory counters from /proc.
 */
#include "playbackfiles.h"

#include "capturefiles.h"
#include "laswriter.h"
#include "memoryhints.h"
#include "pcdwriter.h"
#include "raxoscene.h"
#include "userpointdata.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Twenty scans of a room 12 m deep with somebody walking through it: the traffic cycles
// through them, as a sensor's scans differ from one to the next.
const std::vector<std::vector<Bytes>> &scans()
{
    // Runs once, on the first call; later calls reuse the same 20 scans. The object's arguments
    // grow with s, so no two scans carry the same packets.
    static const std::vector<std::vector<Bytes>> all = [] {
        std::vector<std::vector<Bytes>> out;
        for (int s = 0; s < 20; ++s) {
            RaxoScene scene;
            scene.wall(12.0);
            scene.object(40, 120, 100 + 5 * s, 130 + 5 * s, 4.0 + 0.1 * s);
            out.push_back(scene.packets());
        }
        return out;
    }();
    return all;
}

// Visits packets without end until `each` returns false, so every caller must stop it. Packet k
// comes from scan (k / kPackets) % 20 at position k % kPackets; for example, k = kPackets + 3 is
// packet 3 of scan 1, and k = 20 * kPackets wraps back to packet 0 of scan 0.
template <typename Each> void for_each_packet(Each each)
{
    for (size_t k = 0;; ++k) {
        const std::vector<Bytes> &scan = scans()[(k / RaxoScene::kPackets) % scans().size()];
        if (!each(scan[k % RaxoScene::kPackets]))
            return;
    }
}

} // namespace

PointFrame bench_cloud(size_t points, unsigned seed)
{
    PointFrame f(points);
    // A fixed seed gives the same cloud on every run, so runs stay comparable.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-60.0f, 60.0f);
    for (UserPointData &p : f) {
        p.x = c(rng);
        p.y = c(rng);
        // z is a tenth of the spread, giving [-6, 6) against [-60, 60) for x and y.
        p.z = c(rng) / 10.0f;
        // Only the low 8 bits are kept, so intensity stays within 0..255.
        p.intensity = uint16_t(rng() & 0xFF);
    }
    return f;
}

RaxoTrafficFiles write_raxo_traffic(const std::string &dir, size_t max_bytes, const char *stem)
{
    RaxoTrafficFiles out;
    out.pcap = dir + "/" + stem + ".pcap";
    out.dump = dir + "/" + stem + ".dump";
    std::ofstream pcap(out.pcap, std::ios::binary);
    std::ofstream dump(out.dump, std::ios::binary);
    // With no packets, write_pcap yields only the file header. Each record written below is the
    // output of a one-packet write_pcap with that header stripped off its front.
    const Bytes header = write_pcap(LINK_ETHERNET, {});
    pcap.write(reinterpret_cast<const char *>(header.data()), long(header.size()));
    out.pcap_bytes = header.size();
    for_each_packet([&](const Bytes &packet) {
        const Bytes record = write_pcap(LINK_ETHERNET, {make_udp_frame(LINK_ETHERNET, packet)});
        const Bytes rec = make_dump_record(LIDAR_RAXO_S, packet);
        const size_t pcap_add = record.size() - header.size();
        // Each file is checked against the budget on its own. One file can stop growing while the
        // other still fills, and the walk ends only when neither has room.
        const bool pcap_fits = out.pcap_bytes + pcap_add <= max_bytes;
        const bool dump_fits = out.dump_bytes + rec.size() <= max_bytes;
        if (pcap_fits) {
            pcap.write(reinterpret_cast<const char *>(record.data() + header.size()), long(pcap_add));
            out.pcap_bytes += pcap_add;
        }
        if (dump_fits) {
            dump.write(reinterpret_cast<const char *>(rec.data()), long(rec.size()));
            out.dump_bytes += rec.size();
        }
        return pcap_fits || dump_fits;
    });
    return out;
}

std::string write_raxo_dump(const std::string &dir, size_t max_bytes, const char *name)
{
    const std::string path = dir + "/" + name;
    std::ofstream dump(path, std::ios::binary);
    size_t bytes = 0;
    for_each_packet([&](const Bytes &packet) {
        const Bytes rec = make_dump_record(LIDAR_RAXO_S, packet);
        // Stops at the first record that would pass `max_bytes`, so the file never exceeds it.
        if (bytes + rec.size() > max_bytes)
            return false;
        dump.write(reinterpret_cast<const char *>(rec.data()), long(rec.size()));
        bytes += rec.size();
        return true;
    });
    return path;
}

namespace {

// Writes `record(k)` for k = 0, 1, ... into a new file `dir`/`name` while it stays within
// `max_bytes`.
template <typename Record>
std::string write_records(const std::string &dir, size_t max_bytes, const char *name, Record record)
{
    // `record` must accept any k. If the very first record is larger than `max_bytes`, the file is
    // left empty.
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    size_t bytes = 0;
    for (size_t k = 0;; ++k) {
        const Bytes rec = record(k);
        if (bytes + rec.size() > max_bytes)
            break;
        out.write(reinterpret_cast<const char *>(rec.data()), long(rec.size()));
        bytes += rec.size();
    }
    return path;
}

// One sweep of Vimo-E packets, repeated: the decoder's work does not depend on the values.
const std::vector<Bytes> &vimo_sweep()
{
    // Builds 2000 packets of 128 points each, once. Range falls in 2000..31999, and elevation in
    // 45000..133900 because j * 700 stays below 90000 for every j up to 127.
    static const std::vector<Bytes> packets = [] {
        std::vector<Bytes> out;
        for (uint32_t k = 0; k < 2000; ++k) {
            std::vector<VimoPoint> points(128);
            for (uint32_t j = 0; j < 128; ++j) {
                VimoPoint &p = points[j];
                p.range_mm = 2000 + (k * 37 + j * 11) % 30000;
                p.elevation = 45000 + (j * 700) % 90000;
                p.azimuth = (k * 180 + j) % 360000;
                p.intensity = uint8_t(k + j);
            }
            out.push_back(make_vimo_e_packet(uint8_t(k % 2), points));
        }
        return out;
    }();
    return packets;
}

} // namespace

std::string write_vimo_dump(const std::string &dir, size_t max_bytes, const char *name)
{
    return write_records(dir, max_bytes, name, [](size_t k) {
        // k cycles through the 2000-packet sweep, so a large budget repeats it.
        return make_dump_record(LIDAR_VIMO_E, vimo_sweep()[k % vimo_sweep().size()]);
    });
}

std::string write_vimo_udpp(const std::string &dir, size_t max_bytes, const char *name)
{
    return write_records(dir, max_bytes, name, [](size_t k) {
        Bytes rec = make_udpp_record(vimo_sweep()[k % vimo_sweep().size()]);
        // Each udpp record is followed by a single 0x0A byte.
        rec.push_back(0x0A);
        return rec;
    });
}

std::string write_raxo_raw(const std::string &dir, size_t max_bytes, const char *name)
{
    std::vector<Bytes> packets;
    // Takes exactly 20 * kPackets packets, one pass over every scan, because the callback turns
    // false once that many are held.
    for_each_packet([&](const Bytes &packet) {
        packets.push_back(packet);
        return packets.size() < 20 * RaxoScene::kPackets;
    });
    return write_records(dir, max_bytes, name, [&](size_t k) {
        Bytes rec = packets[k % packets.size()];
        rec[3] = 1; // a raw capture's point packets are of type 1
        // Each raw record ends with one extra 0xAB byte after the packet.
        rec.push_back(0xAB);
        return rec;
    });
}

std::string write_las_cloud(const std::string &dir, size_t points)
{
    const std::string path = dir + "/cloud.las";
    // A failed write ends the process instead of returning a path to a bad file.
    if (!LasWriter().write(path.c_str(), bench_cloud(points)))
        std::abort();
    return path;
}

std::string write_pcd_cloud(const std::string &dir, size_t points)
{
    const std::string path = dir + "/cloud.pcd";
    if (!PcdWriter().write(path.c_str(), bench_cloud(points)))
        std::abort();
    return path;
}

std::string make_bench_folder(const char *stem)
{
    const char *t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, which is why the
    // string's own buffer is passed.
    std::string tmpl = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/" + stem + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    return tmpl;
}

void remove_folder(const std::string &dir)
{
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing, and the error is ignored.
    std::filesystem::remove_all(dir, ec);
}

namespace {

// `size` counts the bytes actually read, which can be fewer than the file holds if a read stops
// early.
struct WholeFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

WholeFile read_whole(const std::string &path)
{
    WholeFile f;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // An unopenable file yields a null buffer with size 0.
    if (fd < 0)
        return f;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    // One byte more than the file size is allocated, so an empty file still gets a buffer.
    f.bytes.reset(new uint8_t[size_t(size) + 1]);
    advise_huge_pages(f.bytes.get(), size_t(size));
    // Loops over short reads, and stops at end of file or on an error.
    while (f.size < size_t(size)) {
        const ssize_t r = ::read(fd, f.bytes.get() + f.size, size_t(size) - f.size);
        if (r <= 0)
            break;
        f.size += size_t(r);
    }
    ::close(fd);
    return f;
}

} // namespace

unsigned bare_read(const std::string &path)
{
    const WholeFile f = read_whole(path);
    // Returns the middle byte, for example byte 5 of a 10-byte file, and 0 when nothing was read.
    return f.size > 0 ? f.bytes[f.size / 2] : 0;
}

size_t bare_pcap_loop(const std::string &path)
{
    char err[PCAP_ERRBUF_SIZE];
    pcap_t *p = pcap_open_offline(path.c_str(), err);
    if (p == nullptr)
        return 0;
    pcap_pkthdr *h;
    const u_char *d;
    size_t bytes = 0;
    // pcap_next_ex returns 1 for each packet read; end of file and errors both stop the loop.
    while (pcap_next_ex(p, &h, &d) == 1)
        bytes += h->caplen + d[h->caplen - 1];
    pcap_close(p);
    return bytes;
}

long long bare_pcd_parse(const std::string &path)
{
    const WholeFile f = read_whole(path);
    const char *p = reinterpret_cast<const char *>(f.bytes.get());
    const char *end = p + f.size;
    // The data section starts after the "DATA" line.
    for (const char *line = p; line < end;) {
        const char *eol = std::find(line, end, '\n');
        // Only the first four characters are compared, so a line such as "DATA ascii" matches. If
        // no DATA line is found, p stays at the file's start.
        const bool data = eol - line >= 4 && std::string(line, 4) == "DATA";
        line = eol < end ? eol + 1 : end;
        if (data) {
            p = line;
            break;
        }
    }
    long long sum = 0;
    while (p < end) {
        // Skips the separators between numbers. from_chars accepts no leading whitespace.
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        float v = 0;
        const auto r = std::from_chars(p, end, v);
        // The parse ends at the end of the buffer or at the first text that is not a number.
        if (r.ec != std::errc())
            break;
        // The cast truncates toward zero, so -3.7 adds -3.
        sum += (long long)v;
        p = r.ptr;
    }
    return sum;
}

double status_bytes(const char *key)
{
    std::ifstream s("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(s, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) * 1024.0;
    return 0;
}

void reset_peak()
{
    // On Linux, writing 5 to clear_refs resets the peak resident size that VmHWM reports.
    std::ofstream("/proc/self/clear_refs") << "5";
}
