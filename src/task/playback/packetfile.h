#pragma once
// A file of device packets read for playback: the program's own dump, a pcap or pcapng capture,
// a raw device capture or a "udpp" file. It is read a part at a time through FileChunks, and its
// packets are cut as the parts come and handed on one by one: a file of 95 MB is never in memory
// whole, whatever its kind. Each kind keeps what its reader reports at the end (a dump's damaged
// tail and the model its records name, where a capture breaks, whether a raw file holds nothing
// but zeros). Plain C++: the playback worker reads a file through it, and so does the count of
// its packets on a thread of its own.

#include "capturereader.h"
#include "playbackscans.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FileChunks;

class PacketFile {
public:
    enum class Kind { Dump, Capture, Raw, Udpp };
    // `lidartype`: the model the request names (a dump names its own; a raw file is cut by its
    // model's scan; a "udpp" file holds packets only of the model that records them).
    PacketFile(Kind kind, int lidartype);
    ~PacketFile();
    PacketFile(const PacketFile &) = delete;
    PacketFile &operator=(const PacketFile &) = delete;

    Kind kind() const { return kind_; }
    int lidartype() const { return lidartype_; }
    // The model whose parser plays the packets: a dump's records name it (the last record
    // examined); a "udpp" file holds packets only of the model that records them (LIDAR_UNKNOWN
    // for any other); a capture's and a raw file's is the request's.
    int model() const;

    // Reads the file through `in` (closed again, its memory given back, on return) and hands each
    // packet to `each` as it is cut (valid during the call only); a false from `each` stops the
    // read there. False when the file cannot be opened or read on (errno, or for a capture
    // capture().error(), says why); what came before was handed on.
    using Each = std::function<bool(const uint8_t *data, size_t size)>;
    bool read(const char *path, FileChunks &in, const Each &each);

    // ---- what the read found ----
    // The file's bytes as read (where it ended, if it shrank meanwhile).
    uint64_t size() const { return size_; }
    // A dump: the type of the last record header examined (DUMP_NO_RECORD before any); true while
    // every header named the same type; and its end (playbackscans.h).
    int dumpType() const;
    bool mixed() const;
    uint64_t cutTail() const;
    uint64_t looseTail() const;
    uint64_t zeroedTail() const;
    // A capture: the reader, with what libpcap said (capturereader.h).
    const CaptureReader &capture() const { return capture_; }
    // A raw file without a single packet: true when it holds nothing but zeros.
    bool onlyZeros() const { return zeros_; }
    // The command replies a raw file holds between its packets (a Fenk-U stream's), in their
    // order.
    const std::vector<std::vector<uint8_t>> &replies() const { return replies_; }

private:
    class Replies;
    bool scanParts(FileChunks &in, PacketScanner &scanner, const Each &each);

    Kind kind_;
    int lidartype_;
    uint64_t size_ = 0;
    std::unique_ptr<DumpScanner> dump_;
    CaptureReader capture_;
    bool zeros_ = false;
    std::vector<std::vector<uint8_t>> replies_;
};
