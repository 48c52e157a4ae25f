// The window's layout of each model against the table of what the window shows for it: the
// view-options frame, the property buttons hidden and shown, the side page and the button
// checked; numbers that name no model get the unknown model's layout.

#include "modellayout.h"
#include "userpointdata.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> ids(const int *list, int n)
{
    std::set<int> out;
    for (int i = 0; i < n; ++i)
        if (list[i] >= 0)
            out.insert(list[i]);
    return out;
}

TEST(ModelLayout, EachModelsRowAsTheWindowShowsIt)
{
    struct Row {
        int type;
        bool frameView;
        std::set<int> hidden;
        std::set<int> shown;
        int page; // also the button checked
    };
    const Row rows[] = {
        {LIDAR_FENK_U, false, {1, 2, 5}, {0, 3, 4}, 0},
        {LIDAR_RAXO_E, false, {0, 2, 5}, {1, 3, 4}, 1},
        {LIDAR_RAXO_S, true, {0, 2, 5}, {1, 3, 4}, 1},
        {LIDAR_VIMO_E, false, {0, 1, 5}, {2, 3, 4}, 2},
        {LIDAR_ALG_BOX, false, {0, 1, 2}, {5, 3, 4}, 5},
        {LIDAR_UNKNOWN, false, {0, 1, 2, 5}, {3, 4}, 3},
    };
    static_assert(sizeof rows / sizeof rows[0] == LIDAR_UNKNOWN + 1, "a row per model");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        const ModelLayout *l = find_model_layout(r.type);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->frameView, r.frameView);
        EXPECT_EQ(ids(l->hiddenButtons, 4), r.hidden);
        EXPECT_EQ(ids(l->shownButtons, 3), r.shown);
        EXPECT_EQ(l->page, r.page);
        EXPECT_GT(l->rowsPerBlock, 0);
    }
    EXPECT_TRUE(model_layout(LIDAR_RAXO_S).alarmWords);
    EXPECT_FALSE(model_layout(LIDAR_RAXO_E).alarmWords);
    for (int stranger : {-1, int(LIDAR_UNKNOWN) + 1, 255}) {
        EXPECT_EQ(find_model_layout(stranger), nullptr);
        EXPECT_EQ(model_layout(stranger).page, kPagePoints);
        EXPECT_FALSE(model_layout(stranger).frameView);
    }
}

} // namespace
