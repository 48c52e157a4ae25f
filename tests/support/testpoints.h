#pragma once
// The points the tests write frames of: a position and an intensity, every other field as a
// device leaves it.

#include "userpointdata.h"

#include <cstdint>

namespace testsupport {

inline UserPointData point(float x, float y, float z, uint16_t intensity = 0)
{
    UserPointData p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.intensity = intensity;
    return p;
}

} // namespace testsupport
