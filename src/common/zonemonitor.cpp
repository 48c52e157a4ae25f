/*
 * Decodes the zone monitor's object list and zone alarm records from raw bytes. Each decoder
 * checks the exact length first, then copies the packed wire bytes with memcpy instead of casting
 * the buffer. The object list keeps at most 16 entries and drops objects whose centre or size
 * fails the device range. An alarm record is refused whole when its zone id is 16 or more.
 */
#include "zonemonitor.h"

#include "viewrange.h"

#include <algorithm>
#include <cstring>

// For example, class_index sits at byte 1 only because id is one byte and packing adds no padding.
static_assert(offsetof(TrackedObject, class_index) == 1, "");
static_assert(offsetof(TrackedObject, alarm_flags) == 5, "");
static_assert(offsetof(TrackedObject, length) == 8, "");
static_assert(offsetof(TrackedObject, width) == 12, "");
static_assert(offsetof(TrackedObject, height) == 16, "");
static_assert(offsetof(TrackedObject, center_x) == 20, "");
static_assert(offsetof(TrackedObject, center_y) == 24, "");
static_assert(offsetof(TrackedObject, center_z) == 28, "");
static_assert(offsetof(ObjectListMsg, objects) == 2, "");
static_assert(offsetof(ZoneAlarmMsg, zone_id) == 2, "");
static_assert(offsetof(ZoneAlarmMsg, alarm_flags) == 4, "");

bool tracked_object_ok(const TrackedObject &o)
{
    // Each value is checked against the default device limit of 1e4 m.
    const float values[6] = {o.center_x, o.center_y, o.center_z, o.length, o.width, o.height};
    for (const float v : values)
        if (!coordinate_ok(v))
            return false;
    return true;
}

bool object_list_decode(const uint8_t *data, size_t length, std::vector<TrackedObject> *out)
{
    // Cleared before the length check, so a refused record leaves `out` empty.
    if (out != nullptr)
        out->clear();
    if (data == nullptr || length != OBJECT_LIST_MSG_SIZE)
        return false;
    // A count byte of 20 reads 16 objects; a count of 3 reads bytes 2 to 97.
    const size_t count = std::min<size_t>(data[0], OBJECT_LIST_MAX);
    // With a null `out`, the call only checks the length and returns true.
    if (out != nullptr) {
        out->reserve(count);
        for (size_t i = 0; i < count; ++i) {
            TrackedObject o;
            std::memcpy(&o, data + offsetof(ObjectListMsg, objects) + i * TRACKED_OBJECT_SIZE, TRACKED_OBJECT_SIZE);
            // An object no view could place or size is left out, the rest of the list kept.
            if (tracked_object_ok(o))
                out->push_back(o);
        }
    }
    return true;
}

bool zone_alarm_decode(const uint8_t *data, size_t length, ZoneAlarmMsg *out)
{
    if (data == nullptr || length != ZONE_ALARM_MSG_SIZE)
        return false;
    // The zone id is byte 2: a value of 16 fails here.
    if (data[offsetof(ZoneAlarmMsg, zone_id)] >= ZONE_COUNT)
        return false;
    if (out != nullptr)
        std::memcpy(out, data, sizeof(*out));
    return true;
}
