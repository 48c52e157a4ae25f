/*
 * Checks that UserPointData is packed with no padding between its fields, and that msg_type_text
 * gives each message type number its title, with an empty text for unused and out-of-range
 * numbers.
 */
#include "userpointdata.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(Records, UserPointDataIsPacked)
{
    // The offsets leave no gaps: 23 bytes in all, with the 4-byte distance at the unaligned offset
    // 14, which holds only if the record is packed.
    EXPECT_EQ(sizeof(UserPointData), 23u);
    EXPECT_EQ(offsetof(UserPointData, intensity), 12u);
    EXPECT_EQ(offsetof(UserPointData, distance), 14u);
    EXPECT_EQ(offsetof(UserPointData, depth), 18u);
    EXPECT_EQ(offsetof(UserPointData, deep_field), 20u);
    EXPECT_EQ(offsetof(UserPointData, selected), 22u);

    // Only x and intensity are set here; the fields left untouched are expected to read zero.
    UserPointData vimo;
    vimo.x = 1.f;
    vimo.intensity = 200;
    EXPECT_EQ(float(vimo.distance), 0.f);
    EXPECT_EQ(int(vimo.depth), 0);
    EXPECT_EQ(int(vimo.deep_field), 0);
    EXPECT_EQ(int(vimo.selected), 0);
}

TEST(Records, MessageTitles)
{
    // Numbers with no title, 0 and -1 included, expect an empty text, and each title must match
    // exactly as written here.
    const std::pair<int, const char *> titles[] = {
        {1, "debug infomation"},
        {2, "warm infomation"},
        {3, "error infomation"},
        {4, "run state"},
        {5, ""},
        {6, ""},
        {7, "zone monitor"},
        {8, "firmware motor upgrades"},
        {9, "firmware mcu upgrades"},
        {10, "detect zone  upgrades"},
        {11, ""},
        {12, "model upgrades"},
        {13, ""},
        {14, "algorithm info upgrades"},
        {15, ""},
        {16, "cmd infomation"},
        {17, ""},
        {18, "lidar type"},
        {19, ""},
        {20, ""},
        {21, ""},
        {22, "log infomation"},
        {23, ""},
        {24, ""},
        {25, "system reboot"},
        {26, ""},
        {0, ""},
        {-1, ""},
    };
    // Each failure names the message type number it came from.
    for (const auto &t : titles)
        EXPECT_EQ(msg_type_text(t.first), QString(t.second)) << t.first;
}
