#include "mainwindow.h"

#include "appresources.h"
#include "colorhelpers.h"
#include "component_logoperate.h"
#include "dialog_config.h"
#include "dialog_connect.h"
#include "dialog_fix_point_detect.h"
#include "dialog_objecttrack.h"
#include "dialog_software_info.h"
#include "dialog_alldata.h"
#include "dialog_traindata.h"
#include "devicesession.h"
#include "heartbeatproc.h"
#include "inisettings.h"
#include "logmanager.h"
#include "messagelog.h"
#include "messagebox.h"
#include "modellayout.h"
#include "page_drawzone.h"
#include "page_raxo_e.h"
#include "page_vimo_e.h"
#include "parameterspage.h"
#include "playbacksession.h"
#include "pointcloudanomalydetector.h"
#include "pointcloudui.h"
#include "programfiles.h"
#include "algorithmbox.h"
#include "settingsdocument.h"
#include "sidescrollarea.h"
#include "tracelog.h"
#include "ui_mainwindow.h"
#include "zonetable.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPersistentModelIndex>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <cerrno>
#include <cstring>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>

namespace {

MainWindow *g_instance = nullptr;

// The store's path joins the folder and "/QuorvelView3D.ini"; the user reads it cleaned.
QString settings_file_text(const std::string &path)
{
    return QDir::cleanPath(QString::fromLocal8Bit(path.c_str()));
}

QString error_text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Pixel size of the view toolbar's icons.
constexpr int kViewIconSize = 20;
// Rows of the message log that stay in view however low the window is.
constexpr int kLogRowsShown = 6;
// Width the view keeps beside the side pages in a window restored from maximised.
constexpr int kRestoredViewWidth = 320;

// One action of the view toolbar, in toolbar order.
struct ToolAction {
    QAction *MainWindow::*member;
    const char *name;
    const char *icon;
    const char *tip;
    bool checkable;
    bool checked;
    void (MainWindow::*slot)(bool);
};

} // namespace

MainWindow *MainWindow::instance()
{
    if (g_instance == nullptr)
        new MainWindow(nullptr); // registers itself as the instance
    return g_instance;
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    if (g_instance == nullptr)
        g_instance = this;
    init_app_resources();

    ui->setupUi(this);
    // A side page lower than the window scrolls; a short one is not stretched to the tallest.
    ui->scrollArea_side->followCurrentPage(ui->stackedWidget_2);
    messageLog = new MessageLog(ui->logList);
    session_ = new DeviceSession();
    playback_ = new PlaybackSession(this);

    // The widget keeps the render window; the window needs no reference of its own.
    vtkNew<vtkGenericOpenGLRenderWindow> renderWindow;
    ui->openGLWidget->setRenderWindow(renderWindow);

    // Frames, zone tables and item-model hints cross threads in queued connections.
    register_point_meta_types();
    register_zone_meta_types();
    qRegisterMetaType<QList<QPersistentModelIndex>>("QList<QPersistentModelIndex>");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>("QAbstractItemModel::LayoutChangeHint");

    setupViewToolbar();
    setupMenus();
    setupPlaybackToolbar();
    setupViewSwitch();
    setupSidePageButtons();
    setupLog();
    setup2DView();
    setupThreads();
    initView3D();
    setupConnections();
    // Warnings from the network that are not shown while one is open go to the message log.
    previousWarningLog = set_warning_log_handler(
        [this](const QString &title, const QString &text, int repeats, WarningRepeat when) {
            logNetworkWarning(title, text, repeats, when);
        });
    // A setting the user changed that cannot be kept in its file is said at once, whoever wrote it.
    previousSettingsFailure = IniSettings::instance()->set_failure_handler(
        [this](const std::string &path, int error) { settingsNotSaved(path, error); });
    // The recorder reports from its own thread: through the event loop, like the workers.
    LogManager::instance()->set_event_handler([this](const RecorderEvent &e) {
        QMetaObject::invokeMethod(
            this, [this, e] { recordingEvent(e); }, Qt::QueuedConnection);
    });
    // A window never resized would be restored from maximised at its least size, the view a
    // strip beside the side pages.
    setGeometry(restoredGeometry(screen()->availableGeometry()));
    showMaximized();
}

// Three quarters of the screen, centred, but wide enough that the view keeps a useful width
// beside the side pages (which keep theirs) and high enough for the whole view toolbar; never
// more than the screen, never less than the window's least size.
QRect MainWindow::restoredGeometry(const QRect &available) const
{
    const int besideView = sizeHint().width() - ui->stackedWidget->sizeHint().width();
    // The view toolbar stands beside the central widget, below the menu and the playback toolbar.
    const auto *viewBar = findChild<QToolBar *>("toolBar");
    const int toolbarHeight = menuBar()->sizeHint().height() + logOperate->sizeHint().height()
                              + (viewBar != nullptr ? viewBar->sizeHint().height() : 0)
                              + statusBar()->sizeHint().height();
    QSize size(available.width() * 3 / 4, available.height() * 3 / 4);
    size = size.expandedTo(QSize(besideView + kRestoredViewWidth, toolbarHeight));
    size = size.boundedTo(available.size()).expandedTo(minimumSizeHint().expandedTo(minimumSize()));
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available);
}

MainWindow::~MainWindow()
{
    set_warning_log_handler(std::move(previousWarningLog));
    IniSettings::instance()->set_failure_handler(std::move(previousSettingsFailure));
    LogManager::instance()->set_event_handler(nullptr);
    recv_data(MSG_STOP, QByteArray());
    LogManager::instance()->stop(LogManager::kModeDestroy);
    // The scene goes before the view it draws into, its markers with it.
    delete scene_;
    scene_ = nullptr;
    delete messageLog;
    messageLog = nullptr;
    // Stopped by the stop message above: nothing of it runs any more.
    delete session_;
    session_ = nullptr;
    delete ui;
    ui = nullptr;

    // The program never destroys its window; tests do, and then nothing the window started may
    // keep running: a running QThread must not be destroyed.
    if (!heartBeat.isNull()) {
        heartBeat->stop();
        heartBeat->wait();
        heartBeat.clear(); // deletes itself on finished
    }
    delete tickTimer;
    delete dialogConnect;
    delete objectTable;
    // The factory test is a child: it goes with the window, which filters no more events.
    removeEventFilter(this);
    delete algorithmBox;
    // Its worker's thread ends with it; what it still posts finds no window.
    delete playback_;
    playback_ = nullptr;
    if (g_instance == this)
        g_instance = nullptr;
}

// The view toolbar on the left: the camera's presets and the view's switches.
void MainWindow::setupViewToolbar()
{
    static const ToolAction kToolActions[] = {
        {&MainWindow::actionUp, "actionUp", "up", QT_TRANSLATE_NOOP("MainWindow", "Z Top"), false, false,
         &MainWindow::recv_actionUp},
        {&MainWindow::actionBottom, "actionBottom", "bottom", QT_TRANSLATE_NOOP("MainWindow", "Z Bottom"), false, false,
         &MainWindow::recv_actionBottom},
        {&MainWindow::actionFront, "actionFront", "front", QT_TRANSLATE_NOOP("MainWindow", "Z Front"), false, false,
         &MainWindow::recv_actionFront},
        {&MainWindow::actionBack, "actionBack", "back", QT_TRANSLATE_NOOP("MainWindow", "Z Back"), false, false,
         &MainWindow::recv_actionBack},
        {&MainWindow::actionLeft, "actionLeft", "left", QT_TRANSLATE_NOOP("MainWindow", "Z Left"), false, false,
         &MainWindow::recv_actionLeft},
        {&MainWindow::actionRight, "actionRight", "right", QT_TRANSLATE_NOOP("MainWindow", "Z Right"), false, false,
         &MainWindow::recv_actionRight},
        {&MainWindow::actionRotateX, "actionRotateX", "rotate_x", QT_TRANSLATE_NOOP("MainWindow", "rotate x"), false,
         false, &MainWindow::recv_actionRotateX},
        {&MainWindow::actionRotateY, "actionRotateY", "rotate_y", QT_TRANSLATE_NOOP("MainWindow", "rotate y"), false,
         false, &MainWindow::recv_actionRotateY},
        {&MainWindow::actionRotateZ, "actionRotateZ", "rotate_z", QT_TRANSLATE_NOOP("MainWindow", "rotate z"), false,
         false, &MainWindow::recv_actionRotateZ},
        {&MainWindow::actionCoodinate, "actionCoodinate", "coodinate",
         QT_TRANSLATE_NOOP("MainWindow", "Coodinate show/hide"), true, true, &MainWindow::recv_actionCoodinate},
        {&MainWindow::actionGrid, "actionGrid", "grid", QT_TRANSLATE_NOOP("MainWindow", "grid"), true, true,
         &MainWindow::recv_actionGrid},
        {&MainWindow::actionPartHide, "actionPartHide", "part_hide",
         QT_TRANSLATE_NOOP("MainWindow", " no filter part hide"), true, false, &MainWindow::recv_actionPartHide},
        {&MainWindow::actionCircle, "actionCircle", "circle",
         QT_TRANSLATE_NOOP("MainWindow",
                           "Circling the point cloud: After clicking, left mouse button (first point) and then right "
                           "mouse button (second point) in the image, the circling is finished."),
         true, false, &MainWindow::recv_actionCircle},
        {&MainWindow::actionZoomIn, "actionZoomIn", "zoomin2", QT_TRANSLATE_NOOP("MainWindow", "Zoom in"), false, false,
         &MainWindow::recv_actionZoomIn},
        // The zoom-out button carries the zoom-in tooltip; users know it by its icon.
        {&MainWindow::actionZoomOut, "actionZoomOut", "zoomout2", QT_TRANSLATE_NOOP("MainWindow", "Zoom in"), false,
         false, &MainWindow::recv_actionZoomOut},
        {&MainWindow::actionCenter, "actionCenter", "center", QT_TRANSLATE_NOOP("MainWindow", "center"), false, false,
         &MainWindow::recv_actionCenter},
        {&MainWindow::actionColorful, "actionColorful", "colorful",
         QT_TRANSLATE_NOOP("MainWindow", "intensity maps color by min-max"), true, false,
         &MainWindow::recv_actionColorful},
    };
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName("toolBar");
    // Seventeen buttons one above the other: at this size all of them stand beside a window
    // 650 px high (a laptop's screen), none in the toolbar's overflow.
    toolBar->setIconSize(QSize(kViewIconSize, kViewIconSize));
    addToolBar(Qt::LeftToolBarArea, toolBar);
    for (const ToolAction &t : kToolActions) {
        auto *a = new QAction(QIcon(QString(":/resource/images/%1.png").arg(t.icon)), tr(t.tip), this);
        a->setObjectName(t.name);
        a->setToolTip(tr(t.tip));
        a->setCheckable(t.checkable);
        a->setChecked(t.checked);
        this->*t.member = a;
        toolBar->addAction(a);
        connect(a, &QAction::triggered, this, t.slot);
    }
}

QAction *MainWindow::addMenuEntry(QMenu *menu, const QString &text, const char *name, void (MainWindow::*slot)(bool))
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

// The menus, left to right: "data source", "tool" (the language first), "help".
void MainWindow::setupMenus()
{
    auto *source = new QMenu(tr("data source"), ui->menubar);
    source->setObjectName("menu_connect_type");
    // Each sensor's entry comes with its row: what connecting one does is the same for every
    // model (connectSensor).
    for (const DeviceModel &m : device_models()) {
        const ModelLayout &l = model_layout(m.type);
        if (l.connectEntry == nullptr)
            continue;
        auto *a = new QAction(tr(l.connectEntry), this);
        a->setObjectName(l.connectAction);
        source->addAction(a);
        const uint8_t model = m.type;
        connect(a, &QAction::triggered, this, [this, model] { connectSensor(model); });
    }
    addMenuEntry(source, tr("Algorithm Box"), "actionAlgorithmBox", &MainWindow::recv_actionAlgorithmBox);
    addMenuEntry(source, tr("playback file"), "actionPlayBack", &MainWindow::recv_actionPlayBack);
    ui->menubar->addMenu(source);

    auto *tool = new QMenu(tr("tool"), ui->menubar);
    tool->setObjectName("menu_tool");
    auto *language = new QMenu(tr("language"), tool);
    language->setObjectName("menu_language");
    addMenuEntry(language, tr("CN"), "action_CN", &MainWindow::recv_action_CN);
    addMenuEntry(language, tr("EN"), "action_EN", &MainWindow::recv_action_EN);
    tool->addMenu(language);
    addMenuEntry(tool, tr("backgroud color"), "actionBGColor", &MainWindow::recv_actionBGColor);
    addMenuEntry(tool, tr("log config"), "action_Config", &MainWindow::recv_action_Config);
    addMenuEntry(tool, tr("big screen"), "action_BigScreen", &MainWindow::recv_action_BigScreen);
    addMenuEntry(tool, tr("fix point edit"), "action_FixPointEdit", &MainWindow::recv_action_FixPointEdit);
    addMenuEntry(tool, tr("model train"), "action_Train", &MainWindow::recv_action_train);
    // The voxel filter is the Raxo receiver's: both entries wait for a Raxo session.
    actionVoxelSet = addMenuEntry(tool, tr("voxel filter setting"), "action_voxel_set",
                                  &MainWindow::recv_actionOutlierFiltration);
    actionVoxelReset = addMenuEntry(tool, tr("voxel filter reset"), "action_voxel_reset",
                                    &MainWindow::recv_actionOutlierFiltration);
    updateVoxelActions();
    connect(tool, &QMenu::aboutToShow, this, &MainWindow::updateVoxelActions);
    ui->menubar->addMenu(tool);

    auto *help = new QMenu(tr("help"), ui->menubar);
    help->setObjectName("menu_help");
    addMenuEntry(help, tr("about"), "actionabout", &MainWindow::recv_actionAbout);
    ui->menubar->addMenu(help);
}

// The playback toolbar at the top.
void MainWindow::setupPlaybackToolbar()
{
    logOperate = new Component_LogOperate();
    logOperate->setSession(playback_);
    connect(logOperate, &Component_LogOperate::sig_data, this, &MainWindow::recv_data);
    // The frame the session names is drawn: the window hears it from the session itself.
    connect(playback_, &PlaybackSession::frameShown, this, [this](uint32_t index) { recv_playprogress(int(index)); });
    addToolBar(Qt::TopToolBarArea, logOperate);
    connect(logOperate, &Component_LogOperate::sig_actionFirst, this, &MainWindow::recv_actionFirst);
    connect(logOperate, &Component_LogOperate::sig_actionPrevious, this, &MainWindow::recv_actionPrevious);
    connect(logOperate, &Component_LogOperate::sig_actionPlayCircle, this, &MainWindow::recv_actionPlayCircle);
    connect(logOperate, &Component_LogOperate::sig_actionNext, this, &MainWindow::recv_actionNext);
    connect(logOperate, &Component_LogOperate::sig_actionLast, this, &MainWindow::recv_actionLast);
    connect(logOperate, &Component_LogOperate::sig_actionVideoCamera, this, &MainWindow::recv_actionVideoCamera);
    connect(logOperate, &Component_LogOperate::sig_actionCamera, this, &MainWindow::recv_actionCamera);
}

// "3D view" / "2D view", hidden until a session of a model with a 2D view shows them.
void MainWindow::setupViewSwitch()
{
    viewGroup_ = new QButtonGroup(this);
    viewGroup_->setExclusive(true);
    const char *const views[] = {QT_TR_NOOP("3D view"), QT_TR_NOOP("2D view")};
    for (int id = 0; id < 2; ++id) {
        auto *b = new QRadioButton(tr(views[id]), ui->frame_view);
        b->setObjectName(QString("rb_view_%1").arg(id));
        viewGroup_->addButton(b, id);
        ui->horizontalLayout_view->addWidget(b);
    }
    viewGroup_->button(0)->setChecked(true);
    ui->stackedWidget->setCurrentIndex(0);
    connect(viewGroup_, &QButtonGroup::idPressed, this, &MainWindow::switchView, Qt::DirectConnection);
    ui->frame_view->hide();
}

// A button per side page, all hidden; a session shows the buttons of its model.
void MainWindow::setupSidePageButtons()
{
    propertyGroup_ = new QButtonGroup(this);
    propertyGroup_->setExclusive(true);
    for (const SidePageRow &p : side_pages()) {
        auto *b = new QRadioButton(tr(p.button), ui->frame_func);
        b->setObjectName(QString("rb_property_%1").arg(p.id));
        propertyGroup_->addButton(b, p.id);
        ui->horizontalLayout_func->addWidget(b);
        b->hide();
        if (sidePage(p.id) == nullptr)
            qWarning("The side stack holds no page \"%s\" for the button \"%s\"", p.form, p.button);
    }
    propertyGroup_->button(kPageFenkU)->setChecked(true);
    ui->stackedWidget_2->setCurrentWidget(sidePage(kPagePoints));
    connect(propertyGroup_, &QButtonGroup::idPressed, this, &MainWindow::switchProperty, Qt::DirectConnection);
    ui->frame_func->hide();
}

// The message log below the side pages.
void MainWindow::setupLog()
{
    ui->logList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every set result and every error is written here: on a low screen the side page above
    // scrolls, the log keeps a few lines in view.
    ui->logList->setMinimumHeight(kLogRowsShown * (ui->logList->fontMetrics().height() + 2)
                                  + 2 * ui->logList->frameWidth());
}

// The 2D view: the Raxo page's zone editor draws in it, its objects carry the detector's class
// names, its background is the stored colour.
void MainWindow::setup2DView()
{
    ui->page_2d->setDrawZone(ui->page_raxo_e->getDrawZone());
    // Object boxes in the 2D view carry the names of the detector's models.
    ui->page_2d->setClassNames([](int classIndex) {
        const PointCloudAnomalyDetector *detector = PointCloudAnomalyDetector::GetInstance();
        return QString::fromStdString(detector != nullptr ? detector->GetModelName(classIndex)
                                                          : std::string("unknown"));
    });

    // A stored colour that is not three channels of 0 to 255 leaves the default.
    int rgb[3] = {0, 0, 0};
    const std::string stored = IniSettings::instance()->get_value("Standard", "Color", "0|0|0", kSettingsDoc);
    if (!parse_color_setting(stored, rgb)) {
        QV_TRACE() << "Color not three channels of 0 to 255:" << QString::fromStdString(stored);
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
    ui->page_2d->setBackground(QColor(rgb[0], rgb[1], rgb[2], 255));
}

// ---- the sensors' connect actions ----

// The entries of "data source" connect a sensor from its row; these slots do the same for the
// sensors that have their own.
void MainWindow::recv_actionFenk_U(bool)
{
    connectSensor(LIDAR_FENK_U);
}

void MainWindow::recv_actionRaxo_E(bool)
{
    connectSensor(LIDAR_RAXO_E);
}

void MainWindow::recv_actionRaxo_S(bool)
{
    connectSensor(LIDAR_RAXO_S);
}

void MainWindow::recv_actionVimo_E(bool)
{
    connectSensor(LIDAR_VIMO_E);
}

void MainWindow::switchView(int b)
{
    if (QAbstractButton *button = viewGroup_->button(b))
        button->setChecked(true);
    ui->stackedWidget->setCurrentIndex(b);
    // Camera presets, axes and circling belong to the 3D view.
    for (QAction *a :
         {actionUp, actionBottom, actionFront, actionBack, actionLeft, actionRight, actionCoodinate, actionCircle})
        a->setEnabled(b == 0);
}

void MainWindow::switchProperty(int a)
{
    showSidePage(a);
    if (a == kPagePoints)
        redrawFlag = true; // the next tick fills the point table
}

QWidget *MainWindow::sidePage(int id) const
{
    const SidePageRow *row = find_side_page(id);
    return row != nullptr ? ui->stackedWidget_2->findChild<QWidget *>(row->form, Qt::FindDirectChildrenOnly) : nullptr;
}

void MainWindow::showSidePage(int id)
{
    if (QAbstractButton *button = propertyGroup_->button(id))
        button->setChecked(true);
    if (QWidget *page = sidePage(id))
        ui->stackedWidget_2->setCurrentWidget(page);
}

void MainWindow::startHeartBeat()
{
    // One that has ended but is not deleted yet is as good as gone.
    if (!heartBeat.isNull() && !heartBeat->isFinished())
        return;
    heartBeat = new HeartBeatProc(HEARTBEAT_PORT);
    connect(heartBeat, &HeartBeatProc::sig_data, this, &MainWindow::recv_data);
    connect(heartBeat, &QThread::finished, heartBeat, &QObject::deleteLater);
    heartBeat->start();
}

void MainWindow::setupThreads()
{
    startHeartBeat();

    // The tick runs from the start and sleeps at the first turn that finds nothing live and
    // nothing left; these wake it besides the redraw flag (windowwake.h).
    connect(tickTimer, &QTimer::timeout, this, &MainWindow::recv_timeout);
    WakeTimer *tick = tickTimer;
    messageLog->setWake([tick] { tick->wake(); });
    connect(session_, &DeviceSession::started, tickTimer, [tick] { tick->wake(); });
    connect(playback_, &PlaybackSession::runStateChanged, tickTimer, [tick](bool running) {
        if (running)
            tick->wake();
    });
    // The point table is filled only while it is on screen: shown again behind a draw, the next
    // tick fills it.
    wake_on_show(ui->page_spandata, tickTimer);

    // Playback: the session reads the file on its worker's thread; what the worker posts of a
    // file the window has left is dropped there, its log lines aside.
    connect(this, &MainWindow::sig_playback, playback_, &PlaybackSession::open);
    connect(playback_, &PlaybackSession::message, this, &MainWindow::recv_data);
    connect(playback_, &PlaybackSession::modelFound, this, &MainWindow::recvLidarType);
    // Said only of a file whose frames are in: a file that gave none says why in its own lines.
    connect(playback_, &PlaybackSession::cachingFinished, this,
            [this] { appendLog(msg_type_text(MSG_LOG), tr("Caching is finish!")); });
    // A file is shown once it has something to show; one that has nothing leaves the window as
    // it was, its model only said.
    connect(playback_, &PlaybackSession::takingOver, this, &MainWindow::playbackTakesOver);
    connect(playback_, &PlaybackSession::modelNotTaken, this, [this](int type) {
        appendLog(msg_type_text(MSG_LIDAR_TYPE), tr("lidar type:%1").arg(lidar_type_name(type)));
    });
    connect(playback_, &PlaybackSession::runStateChanged, this, &MainWindow::runStateChanged);
}

void MainWindow::setupConnections()
{
    // Every device's page sends its commands and firmware through the session; a page that
    // lacks either signal is said at once (and fails the window's tests).
    for (const SidePageRow &p : side_pages()) {
        if (p.shown != SidePageRow::Shown::ByItsModels)
            continue;
        QWidget *page = sidePage(p.id);
        const bool commands = connect(page, SIGNAL(sig_sendcmd(QByteArray, QString, int)), this,
                                      SLOT(recv_sendcmd(QByteArray, QString, int)));
        const bool firmware = connect(page, SIGNAL(sig_upgrade(QString, int, int)), this,
                                      SLOT(recv_upgrade(QString, int, int)));
        if (!commands || !firmware || dynamic_cast<ParametersPage *>(page) == nullptr)
            qWarning("The side page \"%s\" is no device page: it needs sig_sendcmd, sig_upgrade and "
                     "ParametersPage",
                     p.form);
    }
    connect(ui->page_vimo_e, &Page_Vimo_E::sig_showtime, this, &MainWindow::recv_showtime);
    connect(ui->page_vimo_e, &Page_Vimo_E::sig_ignore_err, this, &MainWindow::recv_ignore_err);
    connect(ui->page_raxo_e, &Page_Raxo_E::sig_data, this, &MainWindow::recv_data);
    connect(ui->page_box_v0, &Page_Box_V0::sig_data, this, &MainWindow::recv_data);
    connect(ui->page_box_v0, &Page_Box_V0::sig_iconshow, this, &MainWindow::recv_iconshow);
    connect(ui->page_box_v0, &Page_Box_V0::sig_reset, this, &MainWindow::recv_reset);
    connect(ui->page_parse_data, &Dialog_ParseData::sig_data, this, &MainWindow::recv_data);
    connect(ui->page_parse_data, &Dialog_ParseData::sig_dataLimit, this, &MainWindow::recv_dataLimit);
    connectSession();
}

void MainWindow::connectSession()
{
    DeviceSession *s = session_;
    // What the session's receiver posts beyond what the session reads itself.
    connect(s, &DeviceSession::message, this, &MainWindow::recv_data);
    connect(s, &DeviceSession::started, this, &MainWindow::updateVoxelActions);
    connect(s, &DeviceSession::frame, this, &MainWindow::recv_framedata);
    connect(s, &DeviceSession::frame2D, this, &MainWindow::recv_framedata_2D);
    connect(s, &DeviceSession::debugImage, this, &MainWindow::recv_debug_show);
    connect(s, &DeviceSession::zonesRead, ui->page_2d, &PointCloudUI::recv_zoneData);
    connect(ui->page_raxo_e->getDrawZone(), &Page_DrawZone::sig_zoneCmd, s, &DeviceSession::zoneCommand);
    connect(s, &DeviceSession::heightFitted, ui->page_raxo_e, &Page_Raxo_E::recv_height);
    // The models are read by the GUI thread: they are replaced there too.
    connect(s, &DeviceSession::modelFileRead, this, &MainWindow::onModelData, Qt::QueuedConnection);
    connect(s, &DeviceSession::modelFileRead, ui->page_raxo_e, &Page_Raxo_E::recv_modelData);
    connect(s, &DeviceSession::progress, this, &MainWindow::recv_progress);
    connect(s, &DeviceSession::uploadTypeReported, this, &MainWindow::recv_uploadtype);
    connect(s, &DeviceSession::cacheCleaned, this, &MainWindow::recv_reset);

    // What the replies say goes to the pages and the log: a model's parameters where its
    // layout row shows them.
    connect(s, &DeviceSession::parameters, this, [this](uint8_t model, int answer, QByteArray body) {
        const ModelLayout &layout = model_layout(model);
        if (auto *page = dynamic_cast<ParametersPage *>(sidePage(layout.page)))
            page->showParameters(answer, body);
        else
            QV_TRACE() << "no page shows the parameters of model" << model;
        const int mask = layout.tableMask != nullptr ? layout.tableMask(answer, body) : -1;
        if (mask >= 0)
            ui->page_spandata->setDataType(uint16_t(mask));
    });
    connect(s, &DeviceSession::logLine, this, &MainWindow::appendLog);
    connect(s, &DeviceSession::warning, this,
            [](QString title, QString text) { show_network_warning(nullptr, title, text); });
    // Raised by the user's own connect (or upload), not by the network: shown each time.
    connect(s, &DeviceSession::cannotBind, this, [this](QString text) { show_warning(this, tr("error"), text); });
    connect(s, &DeviceSession::transferRefused, this, [this](QString text) {
        appendLog(msg_type_text(MSG_ERROR), text);
        show_warning(this, tr("error"), text);
    });
    // The device moves to another address: the session ends as a stop message ends it.
    connect(s, &DeviceSession::mustEnd, this, [this] { recv_data(MSG_STOP, QByteArray()); });
    s->setMotorTemperature([this] { return dialogConnect != nullptr ? dialogConnect->motortemp : -1.0f; });
}

Dialog_Connect *MainWindow::connectDialog()
{
    if (dialogConnect == nullptr) {
        dialogConnect = new Dialog_Connect();
        connect(dialogConnect, &Dialog_Connect::sig_lidarOnLine, this, &MainWindow::recv_lidarOnLine);
        connect(dialogConnect, &Dialog_Connect::sig_lidarOffLine, this, &MainWindow::recv_lidarOffLine);
    }
    return dialogConnect;
}

// ---- tool, language and notification actions ----

void MainWindow::recv_action_BigScreen(bool)
{
    const bool entering = !bigScreen;
    bigScreen = !bigScreen;
    const std::initializer_list<QWidget *> sides = {ui->frame_log, ui->stackedWidget_2, ui->frame_func, ui->frame_view,
                                                    ui->label_2};
    for (QWidget *w : sides)
        w->setVisible(!entering);
    // The side pages' scroll area goes with them, or it would keep their room empty.
    ui->scrollArea_side->setVisible(!entering);
}

// Only the menu entry itself stores the language; the running program keeps its own until the
// next start.
void MainWindow::storeLanguage(const char *entry, const char *language, const QString &title)
{
    const QString name = sender() != nullptr ? sender()->objectName() : QString();
    QV_TRACE() << name;
    if (name != QLatin1String(entry))
        return;
    // The choice takes effect only at the next start: one the file cannot keep is lost with this
    // run, so the general warning (the change holds until the program ends) and the restart
    // advice would both be wrong. This write says for itself why it failed.
    IniSettings *settings = IniSettings::instance();
    std::string failedFile = settings->path(kSettingsDoc);
    int failure = ENOENT; // a settings document that was never loaded has no file to keep it
    SettingsFailureHandler general = settings->set_failure_handler([&](const std::string &path, int error) {
        failedFile = path;
        failure = error;
    });
    const bool kept = settings->set_value("Standard", "Language", language, kSettingsDoc);
    settings->set_failure_handler(std::move(general));
    if (!kept && failedFile.empty()) {
        show_warning(nullptr, tr("error"), tr("There is no home folder: the language choice cannot be kept."));
        return;
    }
    if (!kept) {
        const PlaceCheck distrust = settings->distrust(kSettingsDoc);
        show_warning(nullptr, tr("error"),
                     tr("The settings file %1 cannot be written (%2): the language choice cannot be kept.")
                         .arg(settings_file_text(failedFile),
                              distrust.trusted() ? error_text(failure) : place_distrust_text(distrust)));
        return;
    }
    show_warning(nullptr, title, tr("The Language configuration must be rebooted to take effect"));
}

void MainWindow::settingsNotSaved(const std::string &path, int error)
{
    // No file at all (no home): the start has said that the settings last only this run.
    if (path.empty())
        return;
    // A place someone else controls: said once, in the message log, not at every change.
    if (settingsDistrusted())
        return;
    // An action that writes many keys (a dialog storing all its fields) fails for each of them
    // the same way: one warning says it. The next action is warned again.
    const QString file = settings_file_text(path);
    const QString key = file + '\n' + QString::number(error);
    if (settingsWarned.contains(key))
        return;
    const bool first = settingsWarned.isEmpty();
    settingsWarned << key;
    QWidget *parent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
    show_warning(parent, tr("error"),
                 tr("The settings file %1 cannot be written (%2): the change holds until the program ends.")
                     .arg(file, error_text(error)));
    // Forgotten once this action is over: the event loop's next turn is the user's next act.
    // Counted from the box's close, so the keys written after it are still this action's.
    if (first)
        QTimer::singleShot(0, this, [this] { settingsWarned.clear(); });
}

void MainWindow::logSettingsFile()
{
    const std::string path = IniSettings::instance()->path(kSettingsDoc);
    if (path.empty())
        return;
    const QString file = settings_file_text(path);
    appendLog(msg_type_text(MSG_LOG), tr("settings file: %1").arg(file));
    const int error = IniSettings::instance()->save_error(kSettingsDoc);
    if (settingsDistrusted())
        return;
    if (error != 0)
        appendLog(msg_type_text(MSG_ERROR),
                  tr("The settings file %1 cannot be written (%2): changed settings hold until the program ends.")
                      .arg(file, error_text(error)));
}

bool MainWindow::settingsDistrusted()
{
    IniSettings *settings = IniSettings::instance();
    const PlaceCheck distrust = settings->distrust(kSettingsDoc);
    if (distrust.trusted())
        return false;
    if (settingsDistrustSaid)
        return true;
    settingsDistrustSaid = true;
    const QString file = settings_file_text(settings->path(kSettingsDoc));
    // Found at the start, the window has its defaults; found later, what it read stays.
    appendLog(msg_type_text(MSG_ERROR),
              settings->is_read(kSettingsDoc)
                  ? tr("The settings file %1 is no longer read or written: %2. Changed settings hold until the "
                       "program ends, and every start uses the default settings until this is put right: %3")
                        .arg(file, place_distrust_text(distrust), place_remedy_text(distrust))
                  : tr("The settings file %1 is neither read nor written: %2. Every start uses the default settings "
                       "until this is put right: %3")
                        .arg(file, place_distrust_text(distrust), place_remedy_text(distrust)));
    return true;
}

void MainWindow::recv_action_CN(bool)
{
    storeLanguage("action_CN", "Chinese", tr("warm"));
}

void MainWindow::recv_action_EN(bool)
{
    storeLanguage("action_EN", "English", tr("error"));
}

void MainWindow::recv_action_Config(bool)
{
    Dialog_Config dialog;
    run_dialog(&dialog);
}

void MainWindow::recv_action_FixPointEdit(bool)
{
    {
        Dialog_Fix_Point_Detect dialog;
        run_dialog(&dialog);
    }
    QTimer::singleShot(100, this, &MainWindow::onReloadFixPoints);
}

void MainWindow::recv_action_train(bool)
{
    Dialog_TrainData dialog;
    connect(&dialog, &Dialog_TrainData::sig_upgrade, this, &MainWindow::recv_upgrade);
    run_dialog(&dialog);
}

void MainWindow::onReloadFixPoints()
{
    ui->page_parse_data->read_ini();
}

void MainWindow::recv_actionAbout(bool)
{
    Dialog_Software_Info dialog;
    run_dialog(&dialog);
}

void MainWindow::on_pb_clean_clicked()
{
    // The queue is left alone: its lines still come at the next flush.
    ui->logList->clear();
    messageLog->listCleared();
}

void MainWindow::recv_iconshow(bool isopen)
{
    boxObjects = isopen;
    session_->setShowObjects(isopen);
}

void MainWindow::recv_ignore_err(int secord)
{
    session_->ignoreErrors(secord);
}

void MainWindow::recv_lidarOnLine(QString sn)
{
    if (sn != connectedSn)
        return;
    appendLog(msg_type_text(MSG_WARM),
              tr("detected a new lidar online, with the same SN number as the last connected lidar"));
}

void MainWindow::recv_lidarOffLine(QString sn)
{
    if (sn != connectedSn)
        return;
    appendLog(msg_type_text(MSG_WARM), tr("detected that the current lidar heartbeat packet has disappeared"));
    session_->forgetNotes();
}
