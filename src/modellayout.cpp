#include "modellayout.h"

#include "dialog_alldata.h"
#include "fenkprotocol.h"
#include "lhframe.h"
#include "page_hoby_u.h"
#include "page_raxo_e.h"
#include "page_vimo_e.h"
#include "raxoprotocol.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QStackedWidget>

namespace {

template <typename Page> Page *sidePage(QStackedWidget *sidePages, int page)
{
    return qobject_cast<Page *>(sidePages->widget(page));
}

// ---- where parameters go ----

// The Fenk-U's parameters fill its page; the data-type mask they carry decides the point
// table's distance and plane columns.
void fenkParameters(QStackedWidget *sidePages, int, const QByteArray &body)
{
    if (auto *page = sidePage<Page_Hoby_U>(sidePages, kPageFenkU))
        page->recv_params(body);
    if (auto *table = sidePage<Dialog_AllData>(sidePages, kPagePoints);
        table != nullptr && body.size() >= int(fenk_param::kDataType + 2))
        table->setDataType(rd_u16(reinterpret_cast<const uint8_t *>(body.constData()) + fenk_param::kDataType));
}

// The Raxo page takes the sensor's parameters and the Raxo-S's algorithm block.
void raxoParameters(QStackedWidget *sidePages, int answer, const QByteArray &body)
{
    auto *page = sidePage<Page_Raxo_E>(sidePages, kPageRaxo);
    if (page == nullptr)
        return;
    if (answer == RAXO_REPLY_ALG_PARAM)
        page->recv_algParams(body);
    else
        page->recv_params(body);
}

void vimoParameters(QStackedWidget *sidePages, int, const QByteArray &record)
{
    if (auto *page = sidePage<Page_Vimo_E>(sidePages, kPageVimoE))
        page->recv_params(record);
}

// ---- the rows ----

// A device's side: its own page beside the points and the analysis, the other devices' pages
// hidden.
ModelLayout devicePage(int page)
{
    ModelLayout l;
    int hidden = 0;
    for (int other : {kPageFenkU, kPageRaxo, kPageVimoE, kPageBox})
        if (other != page)
            l.hiddenButtons[hidden++] = other;
    l.shownButtons[0] = page;
    l.shownButtons[1] = kPagePoints;
    l.shownButtons[2] = kPageAnalysis;
    l.page = page;
    return l;
}

ModelLayout fenkU()
{
    ModelLayout l = devicePage(kPageFenkU);
    l.tableDistance = true;
    l.tablePlanes = true;
    l.tableMaskColumns = true;
    l.rowsPerBlock = 40;
    l.showParameters = fenkParameters;
    return l;
}

ModelLayout raxoE()
{
    ModelLayout l = devicePage(kPageRaxo);
    l.raxoPage = true;
    l.showParameters = raxoParameters;
    l.tableDistance = true;
    return l;
}

ModelLayout raxoS()
{
    ModelLayout l = raxoE();
    l.frameView = true;
    l.alarmWords = true;
    return l;
}

ModelLayout vimoE()
{
    ModelLayout l = devicePage(kPageVimoE);
    l.showParameters = vimoParameters;
    l.rowsPerBlock = 128;
    return l;
}

// The box sends no frames of the 2D view: the view switch stays hidden.
ModelLayout algorithmBox()
{
    return devicePage(kPageBox);
}

// No session: the points and the analysis, nothing of a device.
ModelLayout unknown()
{
    ModelLayout l;
    l.hiddenButtons[0] = kPageFenkU;
    l.hiddenButtons[1] = kPageRaxo;
    l.hiddenButtons[2] = kPageVimoE;
    l.hiddenButtons[3] = kPageBox;
    l.shownButtons[0] = kPagePoints;
    l.shownButtons[1] = kPageAnalysis;
    l.page = kPagePoints;
    return l;
}

// One row per LidarType, in its order.
const ModelLayout *layouts()
{
    static const ModelLayout kLayouts[] = {fenkU(), raxoE(), raxoS(), vimoE(), algorithmBox(), unknown()};
    static_assert(sizeof kLayouts / sizeof kLayouts[0] == LIDAR_UNKNOWN + 1, "one row per LidarType");
    return kLayouts;
}

} // namespace

const ModelLayout *find_model_layout(int type)
{
    return type >= 0 && type <= int(LIDAR_UNKNOWN) ? &layouts()[type] : nullptr;
}

const ModelLayout &model_layout(int type)
{
    const ModelLayout *l = find_model_layout(type);
    return l != nullptr ? *l : layouts()[LIDAR_UNKNOWN];
}
