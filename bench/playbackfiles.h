#pragma once
// The files the playback benchmarks open, written packet by packet into a folder of their own
// (so that writing them costs no memory), and the floors they are measured against: a bare read
// of the same bytes, a bare libpcap loop, a bare parse of a PCD file's numbers.

#include "userpointdata.h"

#include <cstddef>
#include <string>

// Raxo-S traffic at 20 scans a second: type-14 packets of 120 points, 450 to a scan, counted
// from 1 in each scan as the sensor counts them, a person walking through the room from scan to
// scan; as a pcap capture on Ethernet
// and as a dump of the same packets, each of at most `max_bytes`.
struct RaxoTrafficFiles {
    std::string pcap;
    std::string dump;
    size_t pcap_bytes = 0;
    size_t dump_bytes = 0;
};
RaxoTrafficFiles write_raxo_traffic(const std::string &dir, size_t max_bytes, const char *stem = "raxo");

// A dump of the same traffic of at most `max_bytes` (a short recording).
std::string write_raxo_dump(const std::string &dir, size_t max_bytes, const char *name);

// A dump of Vimo-E traffic of at most `max_bytes`: 128-point packets sweeping the room, a frame
// to some 180 of them (the model whose points cost the most to decode).
std::string write_vimo_dump(const std::string &dir, size_t max_bytes, const char *name);

// The same Raxo-S traffic as a raw capture (type-1 packets, each followed by one byte), and the
// Vimo-E traffic as a "udpp" file, each of at most `max_bytes`.
std::string write_raxo_raw(const std::string &dir, size_t max_bytes, const char *name);
std::string write_vimo_udpp(const std::string &dir, size_t max_bytes, const char *name);

// A cloud of `points` points spread over 120 m, the same for the same seed.
PointFrame bench_cloud(size_t points, unsigned seed = 7);

// A LAS 1.2 file of `points` points (point format 3, as the snapshot writes it) and an ASCII
// PCD file with fields x y z intensity, both of a cloud spread over 120 m.
std::string write_las_cloud(const std::string &dir, size_t points);
std::string write_pcd_cloud(const std::string &dir, size_t points);

// A temporary folder below TMPDIR (or /tmp); removed with everything in it by remove_folder.
std::string make_bench_folder(const char *stem);
void remove_folder(const std::string &dir);

// ---- floors ----
// Reads the whole file into a fresh buffer (the worker's own reader hints huge pages the same
// way); returns a byte of it so that nothing is left out.
unsigned bare_read(const std::string &path);
// A libpcap loop over the capture that touches every packet's last byte.
size_t bare_pcap_loop(const std::string &path);
// std::from_chars over every number of a PCD file's data section, read as the bare read reads
// it; returns the sum of the numbers' integer parts.
long long bare_pcd_parse(const std::string &path);

// Resident memory of this process from /proc/self/status ("VmRSS", or "VmHWM", the peak), in
// bytes, and a new start for the peak.
double status_bytes(const char *key);
void reset_peak();
