#pragma once
// The scans that cut a file into device packets for playback. Each is a PacketScanner, fed the
// file a part at a time as the reader of parts (FileChunks) holds it; the functions that cut a
// whole file at once are one call of it. None reads a byte that is not there, and every length
// from the file is added in 64 bits. The program's own dump is cut here; each family's raw
// captures are cut by its own scan (rawraxoscanner.h, rawvimoscanner.h, rawboxscanner.h,
// lpstreamscanner.h, udppscanner.h), which its model's row names (devicemodels.h).

#include "playbacksink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int DUMP_NO_RECORD = -1;

// Room for the packets of a file of `size` bytes: device packets are hundreds of bytes or more,
// so the list rarely outgrows this (its untouched end costs nothing), and a long list is not
// copied again and again as it grows.
inline void reserve_packet_views(PacketViews &out, size_t size)
{
    out.reserve(out.size() + size / 256 + 16);
}

// A scan over a file read part by part: a file of 95 MB is never in memory whole. Each call takes
// the bytes of the file from offset `at` that are in memory, appends the packets among them
// (views into `data`) and returns how many of the bytes it is done with; the caller keeps the
// rest and calls again with them followed by what comes next in the file, `last` once they reach
// the end of the file. want() then says how many bytes from there the next call needs in hand (a
// packet longer than what is kept and a part), 0 when the next part does. What a scan finds
// beside packets (a Fenk-U stream's command replies) goes to `sink`.
class PacketScanner {
public:
    virtual ~PacketScanner() = default;
    virtual size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out,
                        PlaybackSink &sink) = 0;
    // True once the scan has found its end: nothing more of the file is needed.
    bool done() const { return done_; }
    size_t want() const { return want_; }

protected:
    PacketScanner() = default;
    // The loop of the raw scans: `step(p)` at each place with more than `Look` bytes from it in
    // hand moves p on (past the bytes in hand, for a skip), or says how many bytes from p it needs
    // to go on; the scan then waits for them with the next part, or ends at the end of the file.
    template <size_t Look, typename Step>
    size_t steps(const uint8_t *data, size_t size, uint64_t at, bool last, Step step)
    {
        uint64_t p = 0;
        if (!resume(at, &p))
            return size;
        while (p + Look < size) {
            const size_t need = step(p);
            if (need > 0)
                return wait_at(p, size, at, last, need);
        }
        return wait_at(p, size, at, last);
    }
    // Where the scan goes on in bytes from offset `at`, or false when it is done with the file.
    bool resume(uint64_t at, uint64_t *p)
    {
        want_ = 0;
        *p = next_ > at ? next_ - at : 0;
        return !done_;
    }
    // The scan stops at `p` of these bytes: for good at the end of the file, else to go on there
    // with the next part, which must hold `need` bytes from `p` on.
    size_t wait_at(uint64_t p, size_t size, uint64_t at, bool last, size_t need = 0);
    // Where the scan goes on, as a file offset (a skip may take it past the bytes in hand).
    uint64_t next_ = 0;
    bool done_ = false;
    size_t want_ = 0;
};

// DumpRecords ("LHLOGH", 0x00, header length h, u64 ms, u16 type, u16 length L, payload at h):
// appends each record's payload. Bytes that do not start a record, and headers shorter than
// 20 bytes, are skipped one byte at a time, so a file that starts inside a record (an old
// recording that split a record across files) plays from its first whole record. A record
// whose payload runs past the end stops the scan. Returns the type of the last record header
// examined (the cut-off one, if any), or DUMP_NO_RECORD. `cut_tail`, when given, receives the
// length of a last record that the file does not hold whole (its header or its payload cut
// off by the end of the file), 0 when the file ends after a whole record. `loose_tail`, when
// given, receives the number of bytes after the end of the file's last whole record (the whole
// file when it holds none): a cut record, zeros, stray bytes, anything that holds no record.
// An empty record (20 bytes, length 0) that ends the file is a whole record there, although
// the scan stops short of it and appends no payload for it. A header whose length and all that
// follows it to the end of the file are zeros is no record but the start of those zeros (what a
// power cut can leave): the scan stops there and its type chooses nothing. `zeroed_tail`, when
// given, receives the number of zero bytes that end the payload of the last whole record when
// they are taken for the zeros a power cut leaves (they begin inside it, run to the end of the
// file, reach over a 512-byte boundary of the file before the record's end, and no earlier
// record of its length ends in as many zeros), else 0: that record may be incomplete.
int scan_dump_records(const uint8_t *data, size_t size, PacketViews &out, size_t *cut_tail = nullptr,
                      size_t *loose_tail = nullptr, size_t *zeroed_tail = nullptr);

// Where the run of zero bytes that ends `data` begins (`size` when its last byte is not 0).
size_t trailing_zeros_start(const uint8_t *data, size_t size);

// The same scan over a file that is read part by part (scan_dump_records is one call of it over
// the whole file), appending the payloads of the whole records. A record is never longer than
// 65,790 bytes, so a part of a few megabytes always holds one. A file that has shrunk since its
// size was taken ends where its last part ends.
class DumpScanner : public PacketScanner {
public:
    // `zeros_from`: where the run of zeros that ends the file begins (the file's size when it
    // does not end in 0).
    DumpScanner(uint64_t file_size, uint64_t zeros_from);
    ~DumpScanner();
    DumpScanner(const DumpScanner &) = delete;
    DumpScanner &operator=(const DumpScanner &) = delete;

    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out);
    size_t scan(const uint8_t *data, size_t size, uint64_t at, bool last, PacketViews &out, PlaybackSink &) override
    {
        return scan(data, size, at, last, out);
    }
    // Type of the last record header examined, DUMP_NO_RECORD before any.
    int last_type() const { return last_type_; }
    // True while every record header examined named the same type.
    bool one_type() const { return one_type_; }
    // As scan_dump_records gives them, once done().
    uint64_t cut_tail() const { return cut_; }
    uint64_t loose_tail() const { return size_ - whole_end_; }
    uint64_t zeroed_tail() const;

private:
    // A whole record's payload at file offset `at`.
    void whole_record(const uint8_t *payload, size_t length, uint64_t at);
    // The end of the file, from offset `at + p` of the bytes in memory: a record cut off there,
    // or an empty record that closes it.
    void tail(const uint8_t *data, size_t size, uint64_t at, size_t p);

    uint64_t size_;
    uint64_t zeros_from_;
    int last_type_ = DUMP_NO_RECORD;
    bool one_type_ = true;
    uint64_t cut_ = 0;
    uint64_t whole_end_ = 0; // where the last whole record ends
    // The last whole record (payload offset and length, the zeros it ends in), and of the
    // records before it the most zeros that one of each length ends in.
    bool has_last_ = false;
    uint64_t last_at_ = 0;
    size_t last_length_ = 0;
    size_t last_zeros_ = 0;
    std::unique_ptr<uint32_t[]> zeros_by_length_; // 65536 entries, made at the first record
};
