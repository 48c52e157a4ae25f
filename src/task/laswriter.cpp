#include "laswriter.h"

#include "dirhelpers.h"
#include "lhframe.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

const char *LasWriter::error_text() const
{
    switch (error_) {
    case LasWriteError::None: return "";
    case LasWriteError::Empty: return "no points to write";
    case LasWriteError::OutOfRange: return "a coordinate does not fit the LAS scaled integers";
    case LasWriteError::Open: return "cannot create the file";
    case LasWriteError::Write: return "cannot write the file";
    }
    return "";
}

LasWriter::Layout LasWriter::layout_for(const PointShift &shift)
{
    Layout l;
    if (shift.isZero())
        return l;
    l.scale = scale_of_decimals(shift.decimals >= 0 ? shift.decimals : 3);
    l.offset[0] = shift.x;
    l.offset[1] = shift.y;
    l.offset[2] = shift.z;
    return l;
}

void LasWriter::make_header(const PointFrame &frame, const PointShift &shift, uint8_t *out)
{
    const Layout layout = layout_for(shift);
    const double shifted[3] = {shift.x, shift.y, shift.z};
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, "LASF", 4);
    out[24] = 1; // version 1.2
    out[25] = 2;
    wr_u16(out + 94, uint16_t(kHeaderSize));
    wr_u32(out + 96, uint32_t(kHeaderSize)); // no variable-length records
    out[104] = 3;
    wr_u16(out + 105, uint16_t(kRecordLength));
    wr_u32(out + 107, uint32_t(frame.size()));
    for (int c = 0; c < 3; ++c) {
        wr_f64(out + 131 + 8 * c, layout.scale);
        wr_f64(out + 155 + 8 * c, layout.offset[c]); // 0 without a shift
    }
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    for (size_t i = 0; i < frame.size(); ++i) {
        const double v[3] = {double(frame[i].x) + shifted[0], double(frame[i].y) + shifted[1],
                             double(frame[i].z) + shifted[2]};
        for (int c = 0; c < 3; ++c) {
            if (i == 0 || v[c] < lo[c])
                lo[c] = v[c];
            if (i == 0 || v[c] > hi[c])
                hi[c] = v[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        wr_f64(out + 179 + 16 * c, hi[c]);
        wr_f64(out + 187 + 16 * c, lo[c]);
    }
}

bool LasWriter::write(const char *path, const PointFrame &frame, const PointShift &shift)
{
    error_ = LasWriteError::None;
    if (frame.empty())
        return fail(LasWriteError::Empty);
    if (frame.size() > UINT32_MAX)
        return fail(LasWriteError::OutOfRange);
    // The offset is the shift itself: a point's record is its value relative to the shift.
    const double scale = layout_for(shift).scale;
    for (const UserPointData &p : frame) {
        int32_t X, Y, Z;
        if (!quantize(p.x, scale, &X) || !quantize(p.y, scale, &Y) || !quantize(p.z, scale, &Z))
            return fail(LasWriteError::OutOfRange);
    }

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(LasWriteError::Open);
    // Records go straight into one zeroed buffer of whole records, written as it fills; only
    // X, Y, Z and the intensity are ever non-zero in them.
    constexpr size_t kRecords = 32768;
    std::vector<uint8_t> buf(kRecords * kRecordLength, 0);
    uint8_t header[kHeaderSize];
    make_header(frame, shift, header);
    bool ok = write_all_fd(fd, header, kHeaderSize);
    size_t used = 0;
    for (size_t i = 0; i < frame.size() && ok; ++i) {
        uint8_t *r = buf.data() + used * kRecordLength;
        const UserPointData &p = frame[i];
        int32_t X = 0, Y = 0, Z = 0;
        quantize(p.x, scale, &X);
        quantize(p.y, scale, &Y);
        quantize(p.z, scale, &Z);
        wr_u32(r, uint32_t(X));
        wr_u32(r + 4, uint32_t(Y));
        wr_u32(r + 8, uint32_t(Z));
        wr_u16(r + 12, p.intensity);
        if (++used == kRecords) {
            ok = write_all_fd(fd, buf.data(), used * kRecordLength);
            used = 0;
        }
    }
    if (ok && used > 0)
        ok = write_all_fd(fd, buf.data(), used * kRecordLength);
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(path); // a half-written point file is worse than none
        return fail(LasWriteError::Write);
    }
    return true;
}
