#include "devicesamples.h"

#include "userpointdata.h"

#include <array>
#include <utility>

namespace {

// Two measurements of a 4 x 2 grid, alike: the receiver posts a frame at the end of every
// plane, and playback shows a measurement once its highest data type comes round again. The
// confidence plane holds squares: the intensity shown is its square root.
DeviceSamples fenk_samples()
{
    constexpr uint16_t kWidth = 4, kHeight = 2;
    constexpr size_t kPoints = size_t(kWidth) * kHeight;
    DeviceSamples s;
    std::vector<std::array<float, 3>> xyzMm(kPoints);
    std::array<std::vector<uint16_t>, 4> planes; // distance, confidence, depth, deep field
    for (std::vector<uint16_t> &plane : planes)
        plane.resize(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        xyzMm[i] = {1000.0f + 250.0f * float(i), -500.0f + 125.0f * float(i), 750.0f};
        planes[0][i] = uint16_t(2000 + i);
        planes[1][i] = uint16_t((i + 3) * (i + 3));
        planes[2][i] = uint16_t(4000 + i);
        planes[3][i] = uint16_t(5000 + i);
        s.points.push_back({xyzMm[i][0] / 1000.0f, xyzMm[i][1] / 1000.0f, xyzMm[i][2] / 1000.0f, uint16_t(i + 3)});
    }
    for (uint32_t measurement = 0; measurement < 2; ++measurement) {
        for (Bytes &p : make_lp_plane(1, measurement, kWidth, kHeight, lp_xyz_content(xyzMm), 1200))
            s.packets.push_back(std::move(p));
        for (int16_t type = 2; type <= 5; ++type)
            for (Bytes &p :
                 make_lp_plane(type, measurement, kWidth, kHeight, lp_u16_content(planes[size_t(type - 2)]), 1200))
                s.packets.push_back(std::move(p));
    }
    return s;
}

// One scan of three point packets of four points, numbered from 1; the last ends the scan.
// The coordinates go in units of 2 mm.
DeviceSamples raxo_samples()
{
    DeviceSamples s;
    for (int k = 0; k < 3; ++k) {
        std::vector<RaxoPoint> points;
        for (int j = 0; j < 4; ++j) {
            const int16_t x = int16_t(250 * (k + 1) + 5 * j), y = int16_t(40 * k - 100 * j),
                          z = int16_t(30 * k - 7 * j);
            const uint8_t intensity = uint8_t(20 * k + j);
            points.push_back(raxo_point(uint16_t(150 + 10 * k + j), x, y, z, intensity));
            s.points.push_back({float(x) * 0.002f, float(y) * 0.002f, float(z) * 0.002f, intensity});
        }
        RaxoPacketFields fields;
        fields.type = 1;
        fields.index = uint16_t(k + 1);
        fields.frame_flag = k == 2 ? 2 : 0;
        s.packets.push_back(make_raxo_packet(fields, points));
    }
    return s;
}

// A frame's worth (the receiver posts a frame once it holds 23040 points): 180 packets of 128
// points, each in the horizontal plane on one of the four axes, so that where it lies is plain.
DeviceSamples vimo_samples()
{
    DeviceSamples s;
    for (int k = 0; k < 180; ++k) {
        std::vector<VimoPoint> points(128);
        for (int j = 0; j < 128; ++j) {
            const int i = k * 128 + j;
            VimoPoint &p = points[size_t(j)];
            p.range_mm = uint32_t(1000 + i);
            p.elevation = 90000;
            p.azimuth = uint32_t(i % 4 * 90000);
            p.intensity = uint8_t(i % 200);
            const float r = float(p.range_mm) / 1000.0f;
            const float along[4][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
            s.points.push_back({along[i % 4][0], along[i % 4][1], 0.0f, p.intensity});
        }
        s.packets.push_back(make_vimo_e_packet(0, points, 0, 0, 0, uint16_t(k)));
    }
    return s;
}

// Two point datagrams; the second ends the frame.
DeviceSamples box_samples()
{
    DeviceSamples s;
    const std::vector<BoxPoint> first = {{1.5f, -2.25f, 0.75f, 40}, {3.0f, 0.5f, -1.25f, 41}, {-4.5f, 6.0f, 2.0f, 42}};
    const std::vector<BoxPoint> second = {{0.25f, 0.125f, 8.0f, 200}, {-7.5f, -0.5f, 1.0f, 201}};
    s.packets = {make_box_packet(first, 0), make_box_packet(second, 2)};
    for (const std::vector<BoxPoint> *datagram : {&first, &second})
        for (const BoxPoint &p : *datagram)
            s.points.push_back({p.x, p.y, p.z, p.intensity});
    return s;
}

} // namespace

DeviceSamples device_samples(int model)
{
    switch (model) {
    case LIDAR_FENK_U:
        return fenk_samples();
    case LIDAR_RAXO_E:
    case LIDAR_RAXO_S:
        return raxo_samples();
    case LIDAR_VIMO_E:
        return vimo_samples();
    case LIDAR_ALG_BOX:
        return box_samples();
    default:
        return {};
    }
}
