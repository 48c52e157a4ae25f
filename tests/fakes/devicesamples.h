#pragma once
// One frame of each device model as its device sends it, and the points that frame holds as the
// program shows them: what every model's receiver and playback are tried with. A model is given
// its samples here when it is added; a model without them fails the test of every model's row.

#include "devicepackets.h"

#include <cstdint>
#include <vector>

// A point as the views show it: metres in the sensor's frame, the intensity as shown.
struct SamplePoint {
    float x = 0, y = 0, z = 0;
    uint16_t intensity = 0;
};

struct DeviceSamples {
    // The datagrams, in the order the device sends them. A family whose receiver or parser
    // completes a frame only on the next measurement sends two alike.
    std::vector<Bytes> packets;
    // The frame they end with, point for point.
    std::vector<SamplePoint> points;
};

// The samples of `model` (a LidarType); none for a number that has none.
DeviceSamples device_samples(int model);
