/*
 * Classifies Raxo datagrams, builds the unit lookup tables once, and reads IMU and zone-monitor
 * records. Each function checks the length before it reads a field. raxo_unit_tables hands out one
 * static set of tables. raxo_parse_imu and raxo_zone_monitor_record return false rather than read
 * past len.
 */
#include "raxopacket.h"

#include <cstring>

RaxoDatagram raxo_classify(const uint8_t *buf, size_t len)
{
    if (buf == nullptr || len < 2)
        return RaxoDatagram::None;
    if (raxo_has_sync(buf, len)) {
        if (len < 4)
            return RaxoDatagram::None;
        if (buf[3] == RAXO_TYPE_POINTS || buf[3] == RAXO_TYPE_POINTS_HALF)
            return RaxoDatagram::Points;
        if (buf[3] == RAXO_TYPE_IMU)
            return RaxoDatagram::Imu;
        return RaxoDatagram::None;
    }
    if (buf[0] == 'A' && buf[1] == 'M')
        return RaxoDatagram::ZoneMonitor;
    return RaxoDatagram::None;
}

namespace {

struct UnitTables : RaxoUnitTables {
    UnitTables()
    {
        for (uint32_t v = 0; v < 65536; ++v) {
            // Example: the wire value 0xFFFF reads as i16 -1 and gives -0.002 m; 500 gives 1.0 m;
            // in range, 250 gives 2.5 m.
            coord[v] = float(int16_t(uint16_t(v))) / 1000.0f * 2.0f;
            range[v] = float(v) / 100.0f;
        }
    }
};

} // namespace

const RaxoUnitTables &raxo_unit_tables()
{
    // A function-local static, so it is built on the first call only, and C++11 makes that first
    // build thread-safe.
    static const UnitTables tables;
    return tables;
}

bool raxo_parse_imu(const uint8_t *buf, size_t len, ImuRecord *rec)
{
    if (buf == nullptr || len < 20)
        return false;
    const uint8_t kind = buf[8];
    // Any kind other than 2 or 3 passes on 20 bytes and updates only time and kind.
    if ((kind == 3 && len < 58) || (kind == 2 && len < 46))
        return false;
    // Example: a stamp of 2500000 becomes 2.
    rec->time = int64_t(rd_u64(buf + 12)) / 1000000;
    rec->kind = kind;
    if (kind == 3) {
        for (int i = 0; i < 9; ++i)
            rec->m[i] = rd_f32(buf + 22 + 4 * i);
    } else if (kind == 2) {
        for (int i = 0; i < 6; ++i)
            rec->m[3 + i] = rd_f32(buf + 22 + 4 * i);
    }
    return true;
}

bool raxo_zone_monitor_record(const uint8_t *buf, size_t len, const uint8_t **record, size_t *record_len)
{
    if (buf == nullptr || len < 14)
        return false;
    const uint16_t selector = rd_u16(buf + 12);
    size_t size = 0;
    if (selector == 0)
        size = RAXO_OBJECT_LIST_SIZE;
    else if (selector == 1)
        size = RAXO_ZONE_ALARM_SIZE;
    else
        return false;
    if (len < RAXO_ZONE_MONITOR_OFFSET + size)
        return false;
    *record = buf + RAXO_ZONE_MONITOR_OFFSET;
    *record_len = size;
    return true;
}
