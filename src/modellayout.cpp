#include "modellayout.h"

#include "fenkprotocol.h"
#include "lhframe.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <iterator>

namespace {

// ---- the side pages ----

using Shown = SidePageRow::Shown;

// One row per SidePage, in its order: a page without its row, or a row out of its place, does
// not build.
constexpr SidePageRow kSidePages[] = {
    {kPageFenkU, QT_TRANSLATE_NOOP("MainWindow", "Fenk-U property"), "page_fenku", Shown::ByItsModels},
    {kPageRaxo, QT_TRANSLATE_NOOP("MainWindow", "Raxo-E property"), "page_raxo_e", Shown::ByItsModels},
    {kPageVimoE, QT_TRANSLATE_NOOP("MainWindow", "Vimo-E property"), "page_vimo_e", Shown::ByItsModels},
    {kPagePoints, QT_TRANSLATE_NOOP("MainWindow", "Points data"), "page_spandata", Shown::Always},
    {kPageAnalysis, QT_TRANSLATE_NOOP("MainWindow", "Parse data"), "page_parse_data", Shown::Always},
    {kPageBox, QT_TRANSLATE_NOOP("MainWindow", "alarm zone property"), "page_box_v0", Shown::ByItsModels},
};
static_assert(std::size(kSidePages) == kSidePageCount, "one row per side page");
static_assert(rows_at_their_numbers(kSidePages, &SidePageRow::id), "each side page's row at its id");

// ---- the models ----

// The data-type mask in the Fenk-U's parameters.
int fenk_mask(int, const QByteArray &parameters)
{
    if (parameters.size() < int(fenk_param::kDataType + 2))
        return -1;
    return rd_u16(reinterpret_cast<const uint8_t *>(parameters.constData()) + fenk_param::kDataType);
}

// A sensor: its page, and its entry in "data source".
constexpr ModelLayout sensor(LidarType model, SidePage page, const char *entry, const char *action)
{
    ModelLayout l(model, page);
    l.connectEntry = entry;
    l.connectAction = action;
    return l;
}

constexpr ModelLayout fenk_u()
{
    ModelLayout l = sensor(LIDAR_FENK_U, kPageFenkU, QT_TRANSLATE_NOOP("MainWindow", "Fenk-U"), "actionFenk_U");
    l.tableDistance = true;
    l.tablePlanes = true;
    l.tableMask = fenk_mask;
    l.rowsPerBlock = 40;
    return l;
}

// Both Raxo models share the Raxo page, told which of the two it serves.
constexpr ModelLayout raxo_family(LidarType model, const char *entry, const char *action)
{
    ModelLayout l = sensor(model, kPageRaxo, entry, action);
    l.raxoPage = true;
    l.tableDistance = true;
    return l;
}

constexpr ModelLayout raxo_e()
{
    return raxo_family(LIDAR_RAXO_E, QT_TRANSLATE_NOOP("MainWindow", "Raxo-E"), "actionRaxo_E");
}

constexpr ModelLayout raxo_s()
{
    ModelLayout l = raxo_family(LIDAR_RAXO_S, QT_TRANSLATE_NOOP("MainWindow", "Raxo-S"), "actionRaxo_S");
    l.frameView = true;
    l.alarmWords = true;
    return l;
}

constexpr ModelLayout vimo_e()
{
    ModelLayout l = sensor(LIDAR_VIMO_E, kPageVimoE, QT_TRANSLATE_NOOP("MainWindow", "Vimo-E"), "actionVimo_E");
    l.rowsPerBlock = 128;
    return l;
}

// The box sends no frames of the 2D view: the view switch stays hidden. Its configurator, not
// the connection dialog, starts its session.
constexpr ModelLayout algorithm_box()
{
    return ModelLayout(LIDAR_ALG_BOX, kPageBox);
}

// No session: the points and the analysis, nothing of a device.
constexpr ModelLayout unknown_model()
{
    return ModelLayout(LIDAR_UNKNOWN, kPagePoints);
}

// One row per LidarType, in its order: a model without its row, or a row out of its place, does
// not build.
constexpr ModelLayout kLayouts[] = {fenk_u(), raxo_e(), raxo_s(), vimo_e(), algorithm_box(), unknown_model()};
static_assert(std::size(kLayouts) == LIDAR_UNKNOWN + 1, "one row per LidarType");
static_assert(rows_at_their_numbers(kLayouts, &ModelLayout::type), "each row at its LidarType");

} // namespace

TableRows<SidePageRow> side_pages()
{
    return {kSidePages, kSidePages + std::size(kSidePages)};
}

const SidePageRow *find_side_page(int id)
{
    return id >= 0 && size_t(id) < std::size(kSidePages) ? &kSidePages[id] : nullptr;
}

const ModelLayout *find_model_layout(int type)
{
    return type >= 0 && size_t(type) < std::size(kLayouts) ? &kLayouts[type] : nullptr;
}

const ModelLayout &model_layout(int type)
{
    const ModelLayout *l = find_model_layout(type);
    return l != nullptr ? *l : kLayouts[LIDAR_UNKNOWN];
}

bool shows_button(const ModelLayout &layout, int id)
{
    const SidePageRow *row = find_side_page(id);
    return row != nullptr && (row->shown == SidePageRow::Shown::Always || row->id == layout.page);
}
