#pragma once
// Reads uncompressed LAS files, versions 1.0 to 1.4, point formats 0 to 10: the header's scale,
// offset, bounding box and point count, and per point X, Y, Z and intensity (which sit at the
// same place in every point format). Compressed files (LAZ) are refused.

#include "filevalues.h"
#include "lhframe.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class LasError {
    None,
    TooShort,     // shorter than its public header
    Signature,    // not "LASF"
    Compressed,   // LAZ: point data compressed by LASzip
    Version,      // not a 1.x file
    HeaderSize,   // header size below 227 or past the end of the file
    PointFormat,  // point format outside 0..10
    RecordLength, // point record shorter than its format's fields
    PointOffset,  // point data offset inside the header or past the end of the file
};

struct LasHeader {
    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    uint16_t global_encoding = 0;
    uint16_t header_size = 0;
    uint32_t point_offset = 0;
    uint32_t vlr_count = 0;
    uint8_t point_format = 0;
    uint16_t record_length = 0;
    uint64_t point_count = 0; // the legacy count, or the 64-bit count of 1.4 when that is 0
    double scale[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    double min[3] = {0, 0, 0};
    // LAS 1.4: the extended variable-length records after the point data.
    uint64_t evlr_start = 0;
    uint32_t evlr_count = 0;
};

struct LasPoint {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    uint16_t intensity = 0;
};

class LasReader {
public:
    // Reads the header of a LAS file held in memory (the bytes must outlive the reader).
    bool open(const uint8_t *data, size_t size);
    // The same for a file of `file_size` bytes of which only the first `size` are in memory:
    // they must reach the point data (head_bytes()) for the header and its records to be read.
    bool open(const uint8_t *data, size_t size, uint64_t file_size);
    // The bytes open() needs in memory: the header and its variable-length records, up to the
    // point data; from the first 375 bytes of a file (fewer when the file is shorter). 0 when
    // those bytes are not a LAS header.
    static uint64_t head_bytes(const uint8_t *data, size_t size);

    LasError error() const { return error_; }
    std::string error_text() const;
    // The words for `error`, as error_text() says them.
    static std::string error_text(LasError error);
    const LasHeader &header() const { return header_; }

    // The variable-length records after the header, as far as they are in memory and whole.
    std::vector<LasRecord> records() const;
    // The bytes of an extended record's header (LAS 1.4), and its record read from them: false
    // where `size` is short of one.
    static constexpr size_t kExtendedHeader = 60;
    static bool extended_record_header(const uint8_t *data, size_t size, LasRecord *record, uint64_t *length);
    // A record of the file's coordinate reference system: GeoTIFF keys, their double and text
    // parameters, or WKT.
    static bool is_crs_record(const LasRecord &record);
    // One of them in WKT (the coordinate system or its math transform).
    static bool is_wkt_record(const LasRecord &record);

    // Points the file really holds: the header's count, cut to the whole records present.
    uint64_t available_points() const { return available_; }

    // Point i (< available_points()); false past the end. Only for a file wholly in memory.
    bool read_point(uint64_t i, LasPoint *out) const;
    // The point of a record read from the file (record_length bytes). Inline: a file of
    // millions of points calls it once a point, and a call that hands the point back through
    // memory costs more than the decoding.
    static void decode_point(const uint8_t *record, LasPoint *out)
    {
        out->X = int32_t(rd_u32(record));
        out->Y = int32_t(rd_u32(record + 4));
        out->Z = int32_t(rd_u32(record + 8));
        out->intensity = rd_u16(record + 12);
    }

private:
    bool fail(LasError e)
    {
        error_ = e;
        return false;
    }
    bool has_laszip_vlr() const;

    const uint8_t *data_ = nullptr;
    size_t size_ = 0; // bytes in memory
    uint64_t file_size_ = 0;
    LasHeader header_;
    uint64_t available_ = 0;
    LasError error_ = LasError::None;
};
