#pragma once
// Object lists of a zone monitor as the window takes them (MSG_ZONE_MONITOR), for the tests of
// the 3D markers.

#include "zonemonitor.h"

#include <QByteArray>

#include <cstdint>

// A zone monitor's list of one object, 2 m a side, at (x, y, 1).
inline QByteArray oneObject(uint8_t id, float x, float y)
{
    ObjectListMsg m{};
    TrackedObject &t = m.objects[m.count++];
    t.id = id;
    t.center_x = x;
    t.center_y = y;
    t.center_z = 1;
    t.length = t.width = t.height = 2;
    t.class_index = 99;
    return QByteArray(reinterpret_cast<const char *>(&m), sizeof m);
}
