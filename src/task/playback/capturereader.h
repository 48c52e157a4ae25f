#pragma once
// Reads the packets of a pcap or pcapng capture (libpcap tells the two apart by their content)
// and keeps the UDP payload of every packet that holds an IPv4 layer.
//
// Whether a packet holds IPv4 is decided by the link type: Ethernet type 0x0800 (after any VLAN
// tags), Linux cooked (SLL, SLL2) protocol 0x0800, raw IP with version nibble 4, BSD
// loopback/null family 2; the IPv4 header must be there (20 bytes or more, version 4). The
// payload starts after the link header, the IPv4 header (its own length) and an 8-byte UDP
// header: byte 42 for plain Ethernet. A packet too short for that gives an empty payload.

#include "playbacksink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileChunks;

class CaptureReader {
public:
    // Reads every packet of the file or buffer; false when it cannot be opened as a capture
    // (error() says why). A capture that breaks in the middle keeps the packets read before
    // the damaged one and is still true: broken_at() names that packet and error() says why.
    // A pcapng capture whose interfaces differ in link type or snapshot length is no damage:
    // libpcap reads only captures whose interfaces all match the first one, and stops at the
    // first that does not. That is still true, with the packets read before it kept and
    // interface_mix() saying what differs (broken_at() stays 0).
    bool read_file(const char *path);
    bool read_memory(const uint8_t *data, size_t size);

    // Hands each payload on as it is read instead of keeping it (valid during the call only); a
    // false from `each` stops the read there, as if the file ended. Nothing of the capture stays
    // in memory.
    // With `ahead`, the file's bytes come through it: read on its own thread while libpcap and
    // `each` work on what came before.
    using PayloadHandler = std::function<bool(const uint8_t *data, size_t size)>;
    bool read_file(const char *path, const PayloadHandler &each, FileChunks *ahead = nullptr);
    // Payloads handed on by the last streamed read.
    size_t payloads_read() const { return payloads_read_; }

    const std::string &error() const { return error_; }
    int link_type() const { return link_type_; }
    size_t packets_read() const { return packets_read_; }
    // The packet (counted from 1) at which libpcap gave up on the capture, 0 when it read to
    // the end.
    size_t broken_at() const { return broken_at_; }

    // What made libpcap stop at an interface of a pcapng capture.
    enum class Mix {
        None,
        LinkType,       // an interface of another link type than the first interface's
        SnapshotLength, // an interface of another snapshot length than the first interface's
    };
    Mix interface_mix() const { return mix_; }
    // The first interface's value and the other interface's, of what interface_mix() names.
    unsigned mix_first() const { return mix_first_; }
    unsigned mix_other() const { return mix_other_; }
    // A link type's name for the user ("Ethernet", "Linux cooked v1", or "DLT n").
    static std::string link_type_name(unsigned link_type);

    // The payloads, in file order, as views into this reader (valid while it lives).
    size_t payload_count() const { return spans_.size(); }
    PacketViews payloads() const;

    // Offset of the UDP payload in a captured packet of this link type, or -1 when the packet
    // does not hold an IPv4 layer. The offset may lie past the captured bytes.
    static long ipv4_payload_offset(int link_type, const uint8_t *data, size_t caplen);
    // Whether IPv4 packets are read from captures of this link type (a DLT value, as
    // link_type() gives it) at all: not from Frame Relay, say, whatever its packets carry.
    static bool reads_link_type(int link_type);

    // The payloads are no longer needed: their memory stays with the reader for the next
    // capture, but the kernel may take it back meanwhile (release_lazily). The payloads read
    // last are gone (no packets are left).
    void release_payloads();

private:
    void start(); // forgets everything of the capture read before
    bool open_file(const char *path, void **file, size_t *size);
    // Every payload to `each` when given, else into the kept payloads.
    bool read_stream(void *file, size_t size_hint, const PayloadHandler *each);

    struct Span {
        size_t offset;
        size_t size;
    };
    std::vector<uint8_t> bytes_; // every kept payload, back to back
    std::vector<Span> spans_;
    std::string error_;
    int link_type_ = -1;
    size_t packets_read_ = 0;
    size_t payloads_read_ = 0;
    size_t broken_at_ = 0;
    Mix mix_ = Mix::None;
    unsigned mix_first_ = 0;
    unsigned mix_other_ = 0;
};
