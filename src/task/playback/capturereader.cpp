#include "capturereader.h"

#include "filechunks.h"
#include "memoryhints.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr size_t kUdpHeader = 8;
constexpr size_t kIpv4MinHeader = 20;

inline unsigned be16(const uint8_t *p)
{
    return unsigned(p[0]) << 8 | p[1];
}

// What ipv4_start gives for a link type whose headers it does not read: none of its packets is
// taken, whatever they carry.
constexpr long kNotRead = -2;

// Offset of the network layer when the link header says IPv4, else -1 (kNotRead for a link
// type whose headers are not read at all).
long ipv4_start(int link_type, const uint8_t *d, size_t n)
{
    switch (link_type) {
    case DLT_EN10MB: {
        size_t off = 12;
        if (n < off + 2)
            return -1;
        unsigned type = be16(d + off);
        while (type == 0x8100 || type == 0x88A8 || type == 0x9100) {
            off += 4;
            if (n < off + 2)
                return -1;
            type = be16(d + off);
        }
        return type == 0x0800 ? long(off + 2) : -1;
    }
    case DLT_LINUX_SLL:
        return n >= 16 && be16(d + 14) == 0x0800 ? 16 : -1;
#ifdef DLT_LINUX_SLL2
    case DLT_LINUX_SLL2:
        return n >= 20 && be16(d) == 0x0800 ? 20 : -1;
#endif
    case DLT_RAW:
#ifdef DLT_IPV4
    case DLT_IPV4:
#endif
        return 0;
    case DLT_NULL:
    case DLT_LOOP: {
        // The family is in the capturing host's byte order (null) or big-endian (loop).
        if (n < 4)
            return -1;
        const bool le = d[0] == 2 && d[1] == 0 && d[2] == 0 && d[3] == 0;
        const bool be = d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 2;
        return le || be ? 4 : -1;
    }
    default:
        return kNotRead;
    }
}

} // namespace

bool CaptureReader::reads_link_type(int link_type)
{
    return ipv4_start(link_type, nullptr, 0) != kNotRead;
}

long CaptureReader::ipv4_payload_offset(int link_type, const uint8_t *data, size_t caplen)
{
    const long ip = ipv4_start(link_type, data, caplen);
    if (ip < 0 || caplen < size_t(ip) + kIpv4MinHeader || (data[ip] >> 4) != 4)
        return -1;
    const size_t ihl = size_t(data[ip] & 0x0F) * 4;
    if (ihl < kIpv4MinHeader)
        return -1;
    return long(size_t(ip) + ihl + kUdpHeader);
}

PacketViews CaptureReader::payloads() const
{
    PacketViews views;
    views.reserve(spans_.size());
    for (const Span &s : spans_)
        views.push_back({bytes_.data() + s.offset, s.size});
    return views;
}

void CaptureReader::release_payloads()
{
    release_lazily(bytes_.data(), bytes_.capacity());
    bytes_.clear();
    spans_.clear();
}

void CaptureReader::start()
{
    bytes_.clear();
    spans_.clear();
    error_.clear();
    packets_read_ = 0;
    payloads_read_ = 0;
    broken_at_ = 0;
    mix_ = Mix::None;
    mix_first_ = 0;
    mix_other_ = 0;
    link_type_ = -1;
}

std::string CaptureReader::link_type_name(unsigned link_type)
{
    const char *name = pcap_datalink_val_to_description_or_dlt(int(link_type));
    return name != nullptr ? name : "DLT " + std::to_string(link_type);
}

bool CaptureReader::open_file(const char *path, void **file, size_t *size)
{
    start();
    FILE *f = std::fopen(path, "rbe");
    if (f == nullptr) {
        error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    *size = ::fstat(fileno(f), &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
    *file = f;
    return true;
}

bool CaptureReader::read_file(const char *path)
{
    void *f = nullptr;
    size_t size = 0;
    return open_file(path, &f, &size) && read_stream(f, size, nullptr);
}

namespace {

// A stream whose bytes are the parts a FileChunks reads ahead: what libpcap reads from it is
// copied out of memory the reading thread has filled, not out of the system's file cache.
struct AheadStream {
    FileChunks *in;
    size_t pos = 0; // in the part in hand
};

ssize_t read_ahead(void *cookie, char *to, size_t size)
{
    auto *s = static_cast<AheadStream *>(cookie);
    size_t got = 0;
    while (got < size) {
        if (s->pos == s->in->length()) {
            if (s->in->last())
                break;
            if (!s->in->next(s->pos))
                return got > 0 ? ssize_t(got) : -1;
            s->pos = 0;
            continue;
        }
        const size_t n = std::min(size - got, s->in->length() - s->pos);
        std::memcpy(to + got, s->in->data() + s->pos, n);
        s->pos += n;
        got += n;
    }
    return ssize_t(got);
}

int close_ahead(void *cookie)
{
    auto *s = static_cast<AheadStream *>(cookie);
    s->in->close();
    delete s;
    return 0;
}

} // namespace

bool CaptureReader::read_file(const char *path, const PayloadHandler &each, FileChunks *ahead)
{
    if (ahead == nullptr) {
        void *f = nullptr;
        size_t size = 0;
        return open_file(path, &f, &size) && read_stream(f, size, &each);
    }
    start();
    if (!ahead->open(path)) {
        error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    auto *stream = new AheadStream{ahead};
    cookie_io_functions_t io{};
    io.read = read_ahead;
    io.close = close_ahead;
    FILE *f = ::fopencookie(stream, "r", io);
    if (f == nullptr) {
        error_ = std::string("cannot read ") + path;
        close_ahead(stream);
        return false;
    }
    // Larger reads than stdio's own: fewer calls, each a copy of memory that is at hand.
    std::setvbuf(f, nullptr, _IOFBF, size_t(64) << 10);
    return read_stream(f, size_t(ahead->size()), &each);
}

bool CaptureReader::read_memory(const uint8_t *data, size_t size)
{
    start();
    if (size == 0) {
        error_ = "empty capture";
        return false;
    }
    FILE *f = ::fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr) {
        error_ = "cannot read the capture from memory";
        return false;
    }
    return read_stream(f, size, nullptr);
}

bool CaptureReader::read_stream(void *file, size_t size_hint, const PayloadHandler *each)
{
    FILE *f = static_cast<FILE *>(file);
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t *pcap = pcap_fopen_offline(f, errbuf);
    if (pcap == nullptr) {
        std::fclose(f); // libpcap keeps the stream only when it accepts it
        error_ = errbuf;
        return false;
    }
    link_type_ = pcap_datalink(pcap);
    if (each == nullptr) {
        // The kept payloads never exceed the capture itself, so one reservation holds them all.
        bytes_.reserve(size_hint);
        advise_huge_pages(bytes_.data(), bytes_.capacity());
        // Device packets are hundreds of bytes or more: a reservation that most captures never
        // outgrow (its untouched end costs nothing).
        spans_.reserve(size_hint / 256 + 16);
    }
    pcap_pkthdr *header = nullptr;
    const u_char *packet = nullptr;
    int got = 0;
    while ((got = pcap_next_ex(pcap, &header, &packet)) == 1) {
        ++packets_read_;
        const size_t caplen = header->caplen;
        const long offset = ipv4_payload_offset(link_type_, packet, caplen);
        if (offset < 0)
            continue;
        const size_t from = size_t(offset) < caplen ? size_t(offset) : caplen;
        ++payloads_read_;
        if (each != nullptr) {
            if (!(*each)(packet + from, caplen - from))
                break;
            continue;
        }
        spans_.push_back({bytes_.size(), caplen - from});
        bytes_.insert(bytes_.end(), packet + from, packet + caplen);
    }
    // -2 is the end of the file; -1 a packet libpcap could not read (a record cut off or with
    // a length no capture has): what came before it is kept, but the caller must not take
    // this for the whole capture.
    if (got == -1) {
        error_ = pcap_geterr(pcap);
        // Or a pcapng interface that libpcap will not mix with the first one: its own words
        // are the only sign of it (libpcap 1.10, pcap-ng.c). The file itself is sound.
        unsigned other = 0;
        if (std::sscanf(error_.c_str(), "an interface has a type %u different from the type of the first", &other)
            == 1) {
            mix_ = Mix::LinkType;
            mix_first_ = unsigned(link_type_);
            // The file's number; pcap_datalink gave the first one's as a DLT, which differs
            // only for raw IP among the types captures carry.
            mix_other_ = other == 101 ? unsigned(DLT_RAW) : other;
        } else if (std::sscanf(error_.c_str(),
                               "an interface has a snapshot length %u different from the snapshot length of the first",
                               &other)
                   == 1) {
            mix_ = Mix::SnapshotLength;
            mix_first_ = unsigned(pcap_snapshot(pcap));
            mix_other_ = other;
        } else {
            broken_at_ = packets_read_ + 1;
        }
    }
    pcap_close(pcap); // closes the stream too
    return true;
}
