/*
 * Reads a LAS file's header from bytes held in memory, checking it field by field and keeping the
 * first failure in error_ for error_text(). open() fills header_ and available_, which
 * read_point() and records() then read from the same bytes without copying them. head_bytes()
 * tells a caller how many leading bytes must be in memory before open() can see the header and its
 * records. The extended-record and CRS helpers are static and work on records a caller has read.
 */
#include "lasreader.h"

#include "lhframe.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// The header size of LAS 1.0 to 1.2, the least open() accepts and the bytes it reads before
// checking anything else.
constexpr size_t kLegacyHeader = 227;
constexpr size_t kCount64Offset = 247; // LAS 1.4: u64 number of point records
// Each variable-length record's header: user id at byte 2 (16 bytes), record id at 18, data length
// (u16) at 20, description at 22 (32 bytes).
constexpr size_t kVlrHeader = 54;
constexpr size_t kEvlrStartOffset = 235; // LAS 1.4: u64 start of the first extended record
constexpr size_t kEvlrCountOffset = 243; // u32 number of extended records

// A fixed-width text field without the zeros that pad it.
std::string text_field(const uint8_t *p, size_t n)
{
    // Stops at the first zero or at n: a 16-byte field holding "LASF_Projection" and one zero
    // gives 15 characters.
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char *>(p), len);
}

// Length of the fields each point format defines; a record may be longer (extra bytes).
constexpr uint16_t kMinRecord[11] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};

} // namespace

std::string LasReader::error_text() const
{
    return error_text(error_);
}

std::string LasReader::error_text(LasError error)
{
    switch (error) {
    case LasError::None:
        return "";
    case LasError::TooShort:
        // QT_TRANSLATE_NOOP only marks the text for translation and yields it unchanged; it is
        // translated in the "PointFileReader" context where it is shown.
        return QT_TRANSLATE_NOOP("PointFileReader", "file too short for a LAS header");
    case LasError::Signature:
        return QT_TRANSLATE_NOOP("PointFileReader", "not a LAS file (no LASF signature)");
    case LasError::Compressed:
        return QT_TRANSLATE_NOOP("PointFileReader", "compressed LAS (LAZ) files are not read");
    case LasError::Version:
        return QT_TRANSLATE_NOOP("PointFileReader", "unsupported LAS version");
    case LasError::HeaderSize:
        return QT_TRANSLATE_NOOP("PointFileReader", "invalid LAS header size");
    case LasError::PointFormat:
        return QT_TRANSLATE_NOOP("PointFileReader", "unsupported LAS point format");
    case LasError::RecordLength:
        return QT_TRANSLATE_NOOP("PointFileReader", "LAS point record too short for its format");
    case LasError::PointOffset:
        return QT_TRANSLATE_NOOP("PointFileReader", "invalid LAS point data offset");
    }
    // Reached only for a value outside the enum.
    return "";
}

bool LasReader::has_laszip_vlr() const
{
    // The records follow the header, each 54 bytes plus its data. A record whose header runs past
    // the bytes in memory ends the search as not LASzip.
    uint64_t pos = header_.header_size;
    for (uint32_t k = 0; k < header_.vlr_count; ++k) {
        if (pos + kVlrHeader > size_)
            return false;
        const uint8_t *v = data_ + pos;
        // A 14-byte prefix of the 16-byte user id field.
        if (std::memcmp(v + 2, "laszip encoded", 14) == 0)
            return true;
        pos += kVlrHeader + rd_u16(v + 20); // its record length after the header
    }
    return false;
}

bool LasReader::open(const uint8_t *data, size_t size)
{
    return open(data, size, size);
}

uint64_t LasReader::head_bytes(const uint8_t *data, size_t size)
{
    if (size < kLegacyHeader || std::memcmp(data, "LASF", 4) != 0)
        return 0;
    // Example: header 375 bytes, point data at 1200 gives 1200, so open() sees the header and
    // every record before the points.
    return std::max<uint64_t>(rd_u32(data + 96), rd_u16(data + 94));
}

bool LasReader::open(const uint8_t *data, size_t in_memory, uint64_t file_size)
{
    // What is not in memory counts as not there for the header and its records.
    const size_t size = size_t(std::min<uint64_t>(in_memory, file_size));
    data_ = data;
    size_ = size;
    file_size_ = file_size;
    header_ = LasHeader();
    available_ = 0;
    error_ = LasError::None;
    // Checked first, so every fixed-offset read below stays inside the bytes in memory.
    if (size < kLegacyHeader)
        return fail(LasError::TooShort);
    if (std::memcmp(data, "LASF", 4) != 0)
        return fail(LasError::Signature);
    LasHeader &h = header_;
    h.version_major = data[24];
    h.version_minor = data[25];
    h.global_encoding = rd_u16(data + 6);
    h.header_size = rd_u16(data + 94);
    h.point_offset = rd_u32(data + 96);
    h.vlr_count = rd_u32(data + 100);
    h.point_format = data[104];
    h.record_length = rd_u16(data + 105);
    h.point_count = rd_u32(data + 107);
    for (int c = 0; c < 3; ++c) {
        h.scale[c] = rd_f64(data + 131 + 8 * c);
        h.offset[c] = rd_f64(data + 155 + 8 * c);
        // Max and min alternate per axis: max X at 179, min X at 187, max Y at 195.
        h.max[c] = rd_f64(data + 179 + 16 * c);
        h.min[c] = rd_f64(data + 187 + 16 * c);
    }
    if (h.version_major != 1)
        return fail(LasError::Version);
    // With header_size within memory, the 1.4 reads at 472 and 474, gated on header_size, stay in
    // range.
    if (h.header_size < kLegacyHeader || h.header_size > size)
        return fail(LasError::HeaderSize);
    // LASzip marks its files by the two high bits of the point format and by its VLR.
    if ((h.point_format & 0xC0) != 0 || has_laszip_vlr())
        return fail(LasError::Compressed);
    if (h.point_format > 10)
        return fail(LasError::PointFormat);
    if (h.record_length < kMinRecord[h.point_format])
        return fail(LasError::RecordLength);
    // Keeps file_size - point_offset from wrapping below; record_length is at least 20, so the
    // division cannot be by zero.
    if (h.point_offset < h.header_size || h.point_offset > file_size)
        return fail(LasError::PointOffset);
    if (h.point_count == 0 && h.version_minor >= 4 && h.header_size >= kCount64Offset + 8)
        h.point_count = rd_u64(data + kCount64Offset);
    if (h.version_minor >= 4 && h.header_size >= kEvlrCountOffset + 4) {
        h.evlr_start = rd_u64(data + kEvlrStartOffset);
        h.evlr_count = rd_u32(data + kEvlrCountOffset);
    }
    // Never trust the count beyond what the file holds.
    const uint64_t room = (file_size - h.point_offset) / h.record_length;
    available_ = std::min<uint64_t>(h.point_count, room);
    return true;
}

bool LasReader::read_point(uint64_t i, LasPoint *out) const
{
    if (i >= available_)
        return false;
    const uint64_t at = header_.point_offset + i * header_.record_length;
    if (at + header_.record_length > size_)
        return false; // not in memory
    decode_point(data_ + at, out);
    return true;
}

std::vector<LasRecord> LasReader::records() const
{
    std::vector<LasRecord> out;
    uint64_t pos = header_.header_size;
    for (uint32_t k = 0; k < header_.vlr_count; ++k) {
        // A break keeps the records read so far; one that would reach into the point data ends the
        // list.
        if (pos + kVlrHeader > size_ || pos + kVlrHeader > header_.point_offset)
            break;
        const uint8_t *v = data_ + pos;
        const uint16_t length = rd_u16(v + 20);
        if (pos + kVlrHeader + length > size_)
            break; // not whole in memory: the file is damaged there
        LasRecord r;
        r.user = text_field(v + 2, 16);
        r.id = rd_u16(v + 18);
        r.description = text_field(v + 22, 32);
        r.data.assign(v + kVlrHeader, v + kVlrHeader + length);
        out.push_back(std::move(r));
        pos += kVlrHeader + length;
    }
    return out;
}

bool LasReader::extended_record_header(const uint8_t *data, size_t size, LasRecord *record, uint64_t *length)
{
    // 60 bytes: user id at 2, record id at 18, data length as u64 at 20, description at 28.
    if (size < kExtendedHeader)
        return false;
    record->user = text_field(data + 2, 16);
    record->id = rd_u16(data + 18);
    *length = rd_u64(data + 20);
    record->description = text_field(data + 28, 32);
    record->data.clear();
    return true;
}

bool LasReader::is_wkt_record(const LasRecord &record)
{
    return record.user == "LASF_Projection" && (record.id == 2111 || record.id == 2112);
}

bool LasReader::is_crs_record(const LasRecord &record)
{
    return record.user == "LASF_Projection"
           && (record.id == 34735 || record.id == 34736 || record.id == 34737 || record.id == 2111
               || record.id == 2112);
}
