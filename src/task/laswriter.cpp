/*
 * Writes point frames as LAS 1.2 files with point format 3. The scale and offset come from the
 * shift's grid when it is valid, and otherwise from the shift itself. Every point is quantized
 * once to check it and find the box before the file is opened, and again when its record is
 * written. Records fill one buffer that is flushed in large blocks. Any write or close failure
 * removes the file.
 */
#include "laswriter.h"

#include "dirhelpers.h"
#include "lhframe.h"

#include <algorithm>
#include <climits>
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

LasWriter::Layout LasWriter::shift_layout_for(const PointShift &shift)
{
    Layout l;
    // A zero shift keeps Layout's default scale and offset.
    if (shift.isZero())
        return l;
    // When the shift gives no decimals, 3 decimals are used.
    const double scale = scale_of_decimals(shift.decimals >= 0 ? shift.decimals : 3);
    const double offset[3] = {shift.x, shift.y, shift.z};
    for (int k = 0; k < 3; ++k) {
        l.scale[k] = scale;
        l.offset[k] = offset[k];
    }
    return l;
}

LasWriter::Layout LasWriter::layout_for(const PointShift &shift)
{
    if (!shift.grid.valid())
        return shift_layout_for(shift);
    Layout l;
    for (int k = 0; k < 3; ++k) {
        l.scale[k] = shift.grid.scale[k];
        l.offset[k] = shift.grid.offset[k];
    }
    return l;
}

bool LasWriter::box_of(const PointFrame &frame, const PointShift &shift, const Layout &layout, Box *box)
{
    // Points that do not quantize to 32-bit integers are left out of the box. The result says
    // whether every point fitted.
    const Quantizer quantize(shift, layout);
    bool all = true;
    for (const UserPointData &p : frame) {
        int32_t q[3];
        if (!quantize(p, q)) {
            all = false;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            box->lo[c] = std::min(box->lo[c], q[c]);
            box->hi[c] = std::max(box->hi[c], q[c]);
        }
    }
    return all;
}

void LasWriter::make_header(const PointFrame &frame, const PointShift &shift, uint8_t *out)
{
    const Layout layout = layout_for(shift);
    Box box;
    box_of(frame, shift, layout, &box);
    make_header(frame.size(), layout, box, out);
}

void LasWriter::make_header(size_t points, const Layout &layout, const Box &box, uint8_t *out)
{
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, "LASF", 4);
    // The header fields sit at their LAS 1.2 offsets: header size at 94, offset to the point data
    // at 96, point format at 104, record length at 105, point count at 107, scales at 131 and
    // offsets at 155.
    out[24] = 1; // version 1.2
    out[25] = 2;
    wr_u16(out + 94, uint16_t(kHeaderSize));
    wr_u32(out + 96, uint32_t(kHeaderSize)); // no variable-length records
    out[104] = 3;
    wr_u16(out + 105, uint16_t(kRecordLength));
    wr_u32(out + 107, uint32_t(points));
    for (int c = 0; c < 3; ++c) {
        wr_f64(out + 131 + 8 * c, layout.scale[c]);
        wr_f64(out + 155 + 8 * c, layout.offset[c]);
    }
    // A box rounded apart from the points leaves the outermost ones outside it: it is the
    // integers', as a reader gets them back.
    for (int c = 0; c < 3; ++c) {
        // A box with lo above hi is treated as holding no points, and 0.0 bounds are written for
        // it.
        const bool any = box.lo[c] <= box.hi[c];
        // The maximum goes at 179 and the minimum at 187, with 16 bytes between X, Y and Z.
        wr_f64(out + 179 + 16 * c, any ? double(box.hi[c]) * layout.scale[c] + layout.offset[c] : 0.0);
        wr_f64(out + 187 + 16 * c, any ? double(box.lo[c]) * layout.scale[c] + layout.offset[c] : 0.0);
    }
}

bool LasWriter::write(const char *path, const PointFrame &frame, const PointShift &shift)
{
    error_ = LasWriteError::None;
    if (frame.empty())
        return fail(LasWriteError::Empty);
    // The LAS 1.2 point count is 32 bits.
    if (frame.size() > UINT32_MAX)
        return fail(LasWriteError::OutOfRange);
    // Every point is checked, and the box taken, before the file is touched.
    Layout layout = layout_for(shift);
    Box box;
    if (!box_of(frame, shift, layout, &box)) {
        // Points that are not all the file's own: written as any other points are.
        if (!shift.grid.valid())
            return fail(LasWriteError::OutOfRange);
        // The retry uses the shift's own scale and offset. If the points still do not fit, the
        // write fails before the file is created.
        layout = shift_layout_for(shift);
        box = Box();
        if (!box_of(frame, shift, layout, &box))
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
    make_header(frame.size(), layout, box, header);
    bool ok = write_all_fd(fd, header, kHeaderSize);
    const Quantizer quantize(shift, layout);
    size_t used = 0;
    for (size_t i = 0; i < frame.size() && ok; ++i) {
        uint8_t *r = buf.data() + used * kRecordLength;
        const UserPointData &p = frame[i];
        int32_t q[3] = {0, 0, 0};
        // box_of has already checked every point against this layout, so the result is not needed
        // here.
        quantize(p, q);
        wr_u32(r, uint32_t(q[0]));
        wr_u32(r + 4, uint32_t(q[1]));
        wr_u32(r + 8, uint32_t(q[2]));
        wr_u16(r + 12, p.intensity);
        // Each full block of 32768 records is written out and the buffer is reused from its start.
        // The bytes other than the coordinates and intensity remain zero.
        if (++used == kRecords) {
            ok = write_all_fd(fd, buf.data(), used * kRecordLength);
            used = 0;
        }
    }
    if (ok && used > 0)
        ok = write_all_fd(fd, buf.data(), used * kRecordLength);
    // A failed close counts as a failed write, since buffered data may not have reached the file.
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(path); // a half-written point file is worse than none
        return fail(LasWriteError::Write);
    }
    return true;
}
