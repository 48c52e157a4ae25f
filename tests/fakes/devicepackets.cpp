/*
 * Builds each device's datagrams in zero-filled byte vectors sized from the point count, writing
 * only the fields the caller sets, so every other byte stays 0. The short Raxo and box overloads
 * fill the field struct and call the full builder. A Fenk-U plane is cut by make_lp_plane into a
 * header sub-package and content chunks. make_lp_subpackage wraps each of these with its own
 * CRC-32 trailer, and the CRC of the whole content goes into the header. Replies and the CRC-frame
 * check go through the lhframe and checksum helpers.
 */
#include "devicepackets.h"

#include "checksum.h"
#include "lhframe.h"

#include <algorithm>
#include <cstring>

RaxoPoint raxo_point(uint16_t range_cm, int16_t x, int16_t y, int16_t z, uint8_t intensity, uint8_t second)
{
    RaxoPoint p;
    p.range_cm = range_cm;
    p.x = x;
    p.y = y;
    p.z = z;
    p.intensity = intensity;
    p.second = second;
    return p;
}

Bytes make_raxo_packet(const RaxoPacketFields &f, const std::vector<RaxoPoint> &points)
{
    // The packet is the 45-byte header plus 10 bytes per point, so 4 points give 85 bytes; byte 2
    // and every unset header byte stay 0.
    Bytes b(45 + 10 * points.size(), 0);
    b[0] = 0x5A;
    b[1] = 0xA5;
    b[3] = f.type;
    wr_u16(&b[7], f.index);
    wr_u16(&b[12], f.column);
    wr_u16(&b[14], f.row);
    // Any negative count_a writes the real point count. A non-negative count_a is written as
    // given, cut to 16 bits, so a packet can claim points it lacks.
    wr_u16(&b[16], uint16_t(f.count_a >= 0 ? f.count_a : int(points.size())));
    b[19] = f.count_b;
    b[20] = f.frame_flag;
    wr_u64(&b[37], f.stamp);
    for (size_t j = 0; j < points.size(); ++j) {
        uint8_t *q = &b[45 + 10 * j];
        wr_u16(q, points[j].range_cm);
        // Negative coordinates are stored as their 16-bit two's-complement pattern, so -1 becomes
        // 0xFFFF.
        wr_u16(q + 2, uint16_t(points[j].x));
        wr_u16(q + 4, uint16_t(points[j].y));
        wr_u16(q + 6, uint16_t(points[j].z));
        q[8] = points[j].intensity;
        q[9] = points[j].second;
    }
    return b;
}

// Column and row stay 0 and count_a stays -1, so count A is the number of points.
Bytes make_raxo_packet(uint8_t type, uint16_t index, const std::vector<RaxoPoint> &points, uint8_t frame_flag,
                       uint64_t stamp, uint8_t count_b)
{
    RaxoPacketFields f;
    f.type = type;
    f.index = index;
    f.count_b = count_b;
    f.frame_flag = frame_flag;
    f.stamp = stamp;
    return make_raxo_packet(f, points);
}

Bytes make_vimo_e_packet(uint8_t kind, const std::vector<VimoPoint> &points, uint8_t status, uint16_t mirror,
                         uint16_t motor, uint16_t sequence)
{
    Bytes b(36 + 10 * points.size(), 0);
    b[0] = kind;
    b[1] = 0x24;
    // Unlike Raxo count A, this count is always the real number of points.
    wr_u16(&b[5], uint16_t(points.size()));
    wr_u16(&b[7], sequence);
    wr_u16(&b[12], mirror);
    wr_u16(&b[14], motor);
    b[16] = status;
    for (size_t j = 0; j < points.size(); ++j) {
        // The packed polar u64 fills bytes 0-7 of the point and the intensity fills byte 8; byte 9
        // stays 0.
        wr_u64(&b[36 + 10 * j], vimo_pack_point(points[j]));
        b[36 + 10 * j + 8] = points[j].intensity;
    }
    return b;
}

uint64_t vimo_pack_point(const VimoPoint &p)
{
    // Each field is masked to its width before shifting, so it cannot spill into its neighbour.
    // Elevation 90000 (0x15F90) puts 0x15 at bits 24-31 and 0xF90 at bits 32-43. A range above 24
    // bits wraps.
    return uint64_t(p.range_mm & 0xFFFFFF) | uint64_t((p.elevation >> 12) & 0xFF) << 24
           | uint64_t(p.elevation & 0xFFF) << 32 | uint64_t(p.azimuth & 0xFFFFF) << 44;
}

Bytes make_lhab(const LhabSpec &s)
{
    Bytes d(54 + 13 * s.points.size(), 0);
    std::memcpy(&d[0], "LHAB", 4);
    d[4] = s.object_id;
    // A negative `announced` writes the point count. Either value is cut to a byte, so 300 writes
    // 44. Bytes 9, 10 and 26-53 stay 0.
    d[5] = uint8_t(s.announced >= 0 ? s.announced : int(s.points.size()));
    d[6] = s.byte6;
    d[7] = s.byte7;
    d[8] = s.upload_type;
    d[11] = s.frame_flag;
    wr_u16(&d[12], s.clean_word);
    wr_f32(&d[14], s.cx);
    wr_f32(&d[18], s.cy);
    wr_f32(&d[22], s.cz);
    for (size_t i = 0; i < s.points.size(); ++i) {
        uint8_t *p = &d[54 + 13 * i];
        wr_f32(p, s.points[i].x);
        wr_f32(p + 4, s.points[i].y);
        wr_f32(p + 8, s.points[i].z);
        p[12] = s.points[i].intensity;
    }
    return d;
}

Bytes make_box_packet(const std::vector<BoxPoint> &points, uint8_t frame_flag, uint8_t upload_type)
{
    // The object id, centre, clean word and bytes 6 and 7 stay 0, and announced stays -1.
    LhabSpec s;
    s.points = points;
    s.frame_flag = frame_flag;
    s.upload_type = upload_type;
    return make_lhab(s);
}

Bytes make_lp_subpackage(uint32_t total, uint32_t offset, const Bytes &data)
{
    // The sub-package is a 16-byte header, then the data, then a 4-byte CRC, so 100 data bytes
    // give 120 bytes.
    Bytes b(16 + data.size() + 4, 0);
    b[0] = 'L';
    b[1] = 'P';
    wr_u32(&b[4], total);
    wr_u32(&b[8], offset);
    wr_u32(&b[12], uint32_t(data.size()));
    std::copy(data.begin(), data.end(), b.begin() + 16);
    // The CRC starts from 0 and covers the header and data but not the trailer itself; bytes 2-3
    // stay 0.
    wr_u32(&b[16 + data.size()], crc32_reflected(0, b.data(), 16 + data.size()));
    return b;
}

Bytes make_lp_header(int16_t type, uint32_t frame_index, uint16_t width, uint16_t height, uint32_t plane_crc)
{
    Bytes h(44, 0);
    wr_u16(&h[2], uint16_t(type));
    wr_u32(&h[12], frame_index);
    wr_u16(&h[16], width);
    wr_u16(&h[18], height);
    wr_u32(&h[24], plane_crc);
    return h;
}

std::vector<Bytes> make_lp_plane(int16_t type, uint32_t frame_index, uint16_t width, uint16_t height,
                                 const Bytes &content, size_t chunk)
{
    // `total` counts the 44-byte header sub-package too. That is why content offsets start at 44.
    const uint32_t total = uint32_t(44 + content.size());
    std::vector<Bytes> out;
    // The plane CRC in the header covers the content alone.
    out.push_back(make_lp_subpackage(total, 0,
                                     make_lp_header(type, frame_index, width, height,
                                                    crc32_reflected(0, content.data(), content.size()))));
    // Content of 2500 bytes with chunk 1200 gives chunks of 1200, 1200 and 100 at offsets 44, 1244
    // and 2444. Empty content yields only the header sub-package. A chunk of 0 never advances
    // `at`.
    for (size_t at = 0; at < content.size(); at += chunk) {
        const size_t n = std::min(chunk, content.size() - at);
        out.push_back(make_lp_subpackage(total, uint32_t(44 + at),
                                         Bytes(content.begin() + long(at), content.begin() + long(at + n))));
    }
    return out;
}

Bytes lp_xyz_content(const std::vector<float> &xyz_mm)
{
    Bytes b(4 * xyz_mm.size());
    for (size_t i = 0; i < xyz_mm.size(); ++i)
        wr_f32(&b[4 * i], xyz_mm[i]);
    return b;
}

Bytes lp_xyz_content(const std::vector<std::array<float, 3>> &points_mm)
{
    // Each point is flattened as x, y, z in turn.
    std::vector<float> flat;
    flat.reserve(3 * points_mm.size());
    for (const auto &p : points_mm)
        flat.insert(flat.end(), p.begin(), p.end());
    return lp_xyz_content(flat);
}

Bytes lp_u16_content(const std::vector<uint16_t> &values)
{
    Bytes b(2 * values.size());
    for (size_t i = 0; i < values.size(); ++i)
        wr_u16(&b[2 * i], values[i]);
    return b;
}

Bytes make_sum_reply(uint16_t type, const Bytes &payload)
{
    return lh_make_sum_frame(0, 1, type, payload.data(), payload.size());
}

Bytes make_command_reply(uint16_t type, const Bytes &payload)
{
    // Setting the top bit turns type 0x0012 into 0x8012.
    return lh_make_sum_frame(0, 0, uint16_t(type | 0x8000), payload.data(), payload.size());
}

Bytes make_cut_lh_frame(uint16_t cmd, uint16_t length_field, size_t size, uint8_t fill)
{
    // Each field is written only once the datagram reaches its last byte. A size of 5 gets "LH"
    // and the command, with byte 4 left as `fill`.
    Bytes d(size, fill);
    if (size >= 1)
        d[0] = 'L';
    if (size >= 2)
        d[1] = 'H';
    if (size >= 4)
        wr_u16(&d[2], cmd);
    if (size >= 8)
        wr_u16(&d[6], length_field);
    return d;
}

bool crc_frame_intact(const Bytes &frame)
{
    // A frame too short for its header fails before the length field at 6 is read.
    if (frame.size() < LH_CRC_HEADER)
        return false;
    const size_t length = rd_u16(&frame[6]);
    const size_t framed = LH_CRC_HEADER + length;
    // With the 8-byte header, length 12 gives framed 20. The datagram must then be exactly 24
    // bytes, with the CRC over 5 words.
    return length % 4 == 0 && frame.size() == framed + 4
           && crc32_words(frame.data(), framed / 4) == rd_u32(&frame[framed]);
}
