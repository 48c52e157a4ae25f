// The window's layout of each model: a session shows the button of its model's page and of the
// pages every session shows, and no other device's; every device's page is some model's, so its
// button can be shown; a sensor has an entry in "data source"; numbers that name no model get
// the unknown model's layout.

#include "devicemodels.h"
#include "modellayout.h"
#include "userpointdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Every model, and the unknown one (no session: a file played, the window's start).
std::vector<int> everyModel()
{
    std::vector<int> out;
    for (const DeviceModel &m : device_models())
        out.push_back(m.type);
    out.push_back(LIDAR_UNKNOWN);
    return out;
}

TEST(ModelLayout, RowsByNumber)
{
    for (int type : everyModel()) {
        const ModelLayout *l = find_model_layout(type);
        ASSERT_NE(l, nullptr) << type;
        EXPECT_EQ(l->type, type);
        EXPECT_EQ(&model_layout(type), l);
        EXPECT_GT(l->rowsPerBlock, 0);
    }
    for (int stranger : {-1, int(LIDAR_UNKNOWN) + 1, 255}) {
        EXPECT_EQ(find_model_layout(stranger), nullptr);
        EXPECT_EQ(model_layout(stranger).page, kPagePoints);
        EXPECT_FALSE(model_layout(stranger).frameView);
    }
}

TEST(ModelLayout, SidePagesByNumber)
{
    int next = 0;
    std::set<std::string> forms;
    for (const SidePageRow &p : side_pages()) {
        EXPECT_EQ(p.id, next++) << "the rows follow the ids";
        EXPECT_EQ(find_side_page(p.id), &p);
        ASSERT_NE(p.button, nullptr);
        ASSERT_NE(p.form, nullptr);
        EXPECT_TRUE(forms.insert(p.form).second) << p.form << " is one page";
    }
    EXPECT_EQ(next, int(kSidePageCount));
    EXPECT_EQ(find_side_page(-1), nullptr);
    EXPECT_EQ(find_side_page(kSidePageCount), nullptr);
}

// Whichever model a session is of, its own page's button and those of the pages shown always,
// and never another device's page.
TEST(ModelLayout, ASessionShowsItsOwnPageAndThoseOfEverySession)
{
    for (int type : everyModel()) {
        SCOPED_TRACE(type);
        const ModelLayout &l = model_layout(type);
        ASSERT_NE(find_side_page(l.page), nullptr);
        for (const SidePageRow &p : side_pages()) {
            const bool always = p.shown == SidePageRow::Shown::Always;
            EXPECT_EQ(shows_button(l, p.id), always || p.id == l.page) << p.form;
        }
    }
    // The pages shown always are the points and the analysis; the unknown model shows the points.
    EXPECT_EQ(find_side_page(kPagePoints)->shown, SidePageRow::Shown::Always);
    EXPECT_EQ(find_side_page(kPageAnalysis)->shown, SidePageRow::Shown::Always);
    EXPECT_EQ(model_layout(LIDAR_UNKNOWN).page, kPagePoints);
    EXPECT_FALSE(shows_button(model_layout(LIDAR_UNKNOWN), -1));
    EXPECT_FALSE(shows_button(model_layout(LIDAR_UNKNOWN), kSidePageCount));
}

// A model has a device's page of its own, and every device's page belongs to a model: a page no
// model names would never show its button.
TEST(ModelLayout, EveryDevicePageIsAModelsAndEveryModelHasOne)
{
    std::set<int> named;
    for (const DeviceModel &m : device_models()) {
        const SidePageRow *p = find_side_page(model_layout(m.type).page);
        ASSERT_NE(p, nullptr) << m.name;
        EXPECT_EQ(p->shown, SidePageRow::Shown::ByItsModels) << m.name;
        named.insert(p->id);
    }
    for (const SidePageRow &p : side_pages()) {
        if (p.shown == SidePageRow::Shown::ByItsModels) {
            EXPECT_EQ(named.count(p.id), 1u) << p.form << " is no model's page";
        }
    }
}

// A sensor, named by its heartbeats, is connected from its entry in "data source"; a model no
// heartbeat names (the box, started by its configurator) has none.
TEST(ModelLayout, EverySensorHasItsEntry)
{
    std::set<std::string> actions;
    for (const DeviceModel &m : device_models()) {
        const ModelLayout &l = model_layout(m.type);
        if (m.wireName == nullptr) {
            EXPECT_EQ(l.connectEntry, nullptr) << m.name;
            continue;
        }
        ASSERT_NE(l.connectEntry, nullptr) << m.name;
        ASSERT_NE(l.connectAction, nullptr) << m.name;
        EXPECT_TRUE(actions.insert(l.connectAction).second) << l.connectAction;
    }
    EXPECT_EQ(model_layout(LIDAR_UNKNOWN).connectEntry, nullptr);
}

// What the window shows of each model beside its buttons: the Raxo-S alone shows the view
// switch and says a zone's alarm words; the Raxo page serves both Raxo models.
TEST(ModelLayout, EachModelsPageAndFrames)
{
    const struct {
        int type;
        bool frameView;
        int page;
    } rows[] = {
        {LIDAR_FENK_U, false, kPageFenkU}, {LIDAR_RAXO_E, false, kPageRaxo}, {LIDAR_RAXO_S, true, kPageRaxo},
        {LIDAR_VIMO_E, false, kPageVimoE}, {LIDAR_ALG_BOX, false, kPageBox}, {LIDAR_UNKNOWN, false, kPagePoints},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(model_layout(r.type).frameView, r.frameView);
        EXPECT_EQ(model_layout(r.type).page, r.page);
        EXPECT_EQ(model_layout(r.type).raxoPage, r.page == kPageRaxo);
    }
    EXPECT_TRUE(model_layout(LIDAR_RAXO_S).alarmWords);
    EXPECT_FALSE(model_layout(LIDAR_RAXO_E).alarmWords);
    // A model added says here what its page is.
    for (const DeviceModel &m : device_models())
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), [&m](const auto &r) { return r.type == m.type; }))
            << m.name << " has no row here";
}

} // namespace
