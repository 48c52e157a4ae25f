#pragma once
// What the window shows of each device model, keyed by the model as the model table
// (devicemodels.h) is: the side page with its property button and the view-options frame (the
// page also shows the parameters its session reads: parameterspage.h), the sensor's entry in
// "data source", the point table's columns and blocks, and the words of a zone's alarm in the 2D
// view. The side pages are a table of their own: the window makes its property buttons from it
// and takes each page from its form by the row's name. devicemodels.h lists what a new model
// brings.

#include "tablerows.h"

#include <cstdint>

class QByteArray;

// Property buttons and side pages, by id: the buttons' ids and the pages' places in the side
// stack of the window's form.
enum SidePage : int {
    kPageFenkU = 0,
    kPageRaxo = 1,
    kPageVimoE = 2,
    kPagePoints = 3,
    kPageAnalysis = 4,
    kPageBox = 5,
    kSidePageCount
};

// A side page: its property button and the page of the window's form it shows.
struct SidePageRow {
    enum class Shown {
        // A device's page: its button is shown in the sessions of the models whose page it is;
        // it sends its device's commands (sig_sendcmd) and firmware (sig_upgrade) and shows
        // the parameters its session reads (a ParametersPage).
        ByItsModels,
        // Shown in every session and without one (the points, the analysis).
        Always,
    };
    SidePage id;
    const char *button; // the button's text, translated as the window's (MainWindow)
    const char *form;   // the page's object name in the form's side stack
    Shown shown;
};

// The side pages in id order.
TableRows<SidePageRow> side_pages();
// The row of a side page, nullptr for a number that names none.
const SidePageRow *find_side_page(int id);

// A row is made with its model and its side page, and names every other field it sets.
struct ModelLayout {
    constexpr ModelLayout(int model, SidePage sidePage) : type(uint8_t(model)), page(sidePage) {}

    uint8_t type; // LidarType

    // ---- the side page ----
    // The page of the side stack, also the button checked. A session of the model shows the
    // button of this page and of every page shown always; every other page's button is hidden.
    SidePage page;
    bool frameView = false; // the view-options frame is shown
    bool raxoPage = false;  // the Raxo page is told the model (its Raxo-S parts)

    // ---- "data source" ----
    // A sensor's entry (its wire name is its row's in devicemodels.h): the text, translated as
    // the window's, and the entry's object name; the entry connects a session through the
    // connection dialog. nullptr for a model without one.
    const char *connectEntry = nullptr;
    const char *connectAction = nullptr;

    // ---- the point table ----
    bool tablePoints = true;    // x, y, z and intensity columns (otherwise the index alone)
    bool tableDistance = false; // the distance column
    bool tablePlanes = false;   // the depth and deep-field columns
    // The data-type mask in the parameters the session reads (the kind of answer that carried
    // them, their body), -1 when they hold none; the distance and plane columns follow it.
    // nullptr: the distance column of a model that has one is always shown.
    int (*tableMask)(int answer, const QByteArray &parameters) = nullptr;
    int rowsPerBlock = 150; // rows of the sensor's grid a block button stands for

    // ---- the 2D view ----
    bool alarmWords = false; // a zone's alarm says which areas are set
};

// The layout of a model; the unknown model's (the points and analysis pages) for any other number.
const ModelLayout &model_layout(int type);
// The layout of a model, nullptr for a number that names none.
const ModelLayout *find_model_layout(int type);

// True when a session of the model shows the property button of side page `id`.
bool shows_button(const ModelLayout &layout, int id);
