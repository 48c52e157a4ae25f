// Playback through the main window: files of every kind opened from the menu, the frame cache
// and the playback toolbar stepping through it, a file left while it still caches, the raw-data
// recording and its dump played back (also of a live session against a fake Raxo-E), a file
// chosen while a session runs, and the snapshot of the cloud to PCD and LAS.

#include "mainwindow.h"

#include "appsettings.h"
#include "boxpacket.h"
#include "capturefiles.h"
#include "component_logoperate.h"
#include "devicemodels.h"
#include "dialog_alldata.h"
#include "dialog_parsedata.h"
#include "fakeraxo.h"
#include "inisettings.h"
#include "lasreader.h"
#include "laswriter.h"
#include "logmanager.h"
#include "mainwindowaccess.h"
#include "modalrecorder.h"
#include "pcdreader.h"
#include "pcdwriter.h"
#include "playbacktestutil.h"
#include "recvdataproc2.h"
#include "sessionfixture.h"
#include "sliderclick.h"
#include "testsupport.h"
#include "widgettexts.h"
#include "windowfit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The model question offers every model of the table (each plays its files: its row has a
// parser), by the name it is shown by, in the table's order.
QString every_model_by_name()
{
    QStringList names;
    for (const DeviceModel &m : device_models())
        names << lidar_type_name(m.type);
    return names.join(",");
}

const char kDoc[] = "main_ini";

std::string setting(const char *key)
{
    return IniSettings::instance()->get_value("Standard", key, "", kDoc);
}

void setSetting(const char *key, const std::string &value)
{
    IniSettings::instance()->set_value("Standard", key, value, kDoc);
}

// Frames as the cache, the views and the worker hold them.
template <typename A, typename B> bool samePoints(const A &a, const B &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].intensity != b[i].intensity)
            return false;
    return true;
}

// The frames the worker makes of a file, played directly in this thread: what the window's
// cache must hold (frames without points are not kept).
std::vector<PointFrame> framesOf(const std::string &path, int lidartype)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    proc.recv_playback(QString::fromStdString(path), proc.DetectLogType(QString::fromStdString(path)), lidartype);
    std::vector<PointFrame> out;
    for (const CachedFrame &f : rec.frames)
        if (!f.points.empty())
            out.push_back(f.points);
    return out;
}

// A frame of one point whose x tells which frame it is.
PointFrame marked(float x)
{
    UserPointData p;
    p.x = x;
    p.y = 1.0f;
    return PointFrame{p};
}

PointFrame cloud()
{
    PointFrame out;
    for (int i = 0; i < 300; ++i) {
        UserPointData p;
        p.x = 1.5f + float(i) * 0.25f;
        p.y = -2.25f + float(i) * 0.5f;
        p.z = 0.125f * float(i % 7);
        p.intensity = float(i * 3);
        out.push_back(p);
    }
    return out;
}

// Where the camera stands and how it looks.
struct CameraPose {
    double position[3];
    double focal[3];
    double up[3];
};

CameraPose poseOf(vtkCamera *c)
{
    CameraPose p;
    c->GetPosition(p.position);
    c->GetFocalPoint(p.focal);
    c->GetViewUp(p.up);
    return p;
}

bool operator==(const CameraPose &a, const CameraPose &b)
{
    for (int c = 0; c < 3; ++c)
        if (a.position[c] != b.position[c] || a.focal[c] != b.focal[c] || a.up[c] != b.up[c])
            return false;
    return true;
}

// A dump file's records: type and payload.
struct DumpRecordRead {
    uint16_t type;
    Bytes payload;
};

std::vector<DumpRecordRead> readDump(const Bytes &file)
{
    std::vector<DumpRecordRead> out;
    size_t at = 0;
    while (at + DUMP_HEADER_SIZE <= file.size()) {
        EXPECT_EQ(std::memcmp(file.data() + at, "LHLOGH", 6), 0) << "record at " << at;
        const uint16_t type = uint16_t(file[at + 16] | file[at + 17] << 8);
        const size_t length = size_t(file[at + 18] | file[at + 19] << 8);
        at += DUMP_HEADER_SIZE;
        if (at + length > file.size())
            break;
        out.push_back({type, Bytes(file.begin() + long(at), file.begin() + long(at + length))});
        at += length;
    }
    EXPECT_EQ(at, file.size());
    return out;
}

QStringList dumpsBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, {"*.dump"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// A wheel turned over the progress bar, notch by notch both ways, and the arrow and paging keys
// on it: what a user does on the way past the bar, or to try it out.
void wheelAndKeysOn(QSlider *s)
{
    const QPoint at = slider_point_for(s, 50);
    for (const int notches : {1, 1, 1, -1, 2}) {
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
    }
    s->setFocus();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End})
        QTest::keyClick(s, key);
}

// The handle pressed where it stands and dragged to `to`, as the user drags it.
void dragHandleTo(QSlider *s, int to)
{
    QTest::mousePress(s, Qt::LeftButton, {}, slider_point_for(s, s->value()));
    // Delivered as it is (QTest's move goes through the X server's pointer, later on a busy one).
    const QPoint at = slider_point_for(s, to);
    QMouseEvent drag(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &drag);
    QTest::mouseRelease(s, Qt::LeftButton, {}, at);
}

// The playback worker's end of the request it is asked next: made before the file is opened, so
// that an end the worker reports at once is not missed.
struct WorkerEnd {
    explicit WorkerEnd(PlaybackProc *worker)
    {
        QObject::connect(
            worker, &PlaybackProc::finished, &context, [this] { done = true; }, Qt::QueuedConnection);
    }
    bool wait()
    {
        return testsupport::wait_until([this] { return done; }, 20000);
    }
    bool done = false;
    QObject context;
};

class PlaybackWindowTest : public WindowSessionFixture {
protected:
    void SetUp() override
    {
        load_test_settings();
        setSetting("CallbackPath", "");
        setSetting("Logpath", "");
        ASSERT_NO_FATAL_FAILURE(makeWindow());
        // The tests tick by hand, so that "at the next tick" is a moment they choose.
        a->tickTimer()->stop();
        a->tick();
        a->log()->clear();
    }
    void TearDown() override
    {
        LogManager::instance()->stop(LogManager::kModeDump);
        LogManager::instance()->wait_stopped();
        LogManager::instance()->set_write_function(nullptr);
        WindowSessionFixture::TearDown();
    }

    QAction *menuAction(const char *name) { return w->findChild<QAction *>(name); }

    // The analysis panel shown with every limit open and "Set range" clicked: every point of the
    // cloud selected, its statistics in the panel.
    Dialog_ParseData *selectEveryPoint(QStackedWidget *stack)
    {
        auto *panel = a->find<Dialog_ParseData>("page_parse_data");
        stack->setCurrentWidget(panel);
        for (QLineEdit *e : panel->findChildren<QLineEdit *>())
            if (e->objectName().startsWith("le_"))
                e->clear();
        panel->findChild<QPushButton *>("pb_select_range")->click();
        a->tick();
        return panel;
    }

    // Opens `path` through the menu and shows its first frame: the frame shown.
    const FrameRef &openShown(const std::string &path)
    {
        open(path);
        EXPECT_TRUE(waitCached());
        a->tick();
        return a->scene().currentFrame();
    }

    // Each view preset and "center" fits `cloud` to the view: every point of it in view, and the
    // middle of it (not a few near points) across a good part of it.
    void expectPresetsFit(const FrameRef &cloud);

    // Chooses `folder` for the recordings in the Config dialog, as a user does; returns what the
    // dialog shows for it then.
    QString chooseLogFolder(const std::string &folder)
    {
        QString shown;
        modal.dialogAction = [&shown](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>("pb_setlogpath"), Qt::LeftButton);
            shown = d->findChild<QLabel *>("lb_logsavepath")->text();
            return 0;
        };
        modal.chooserAnswers.push_back(QString::fromStdString(folder));
        menuAction("action_Config")->trigger();
        modal.dialogAction = nullptr;
        return shown;
    }

    // Opens `path` through the menu; `model` answers the model question (-1: closed).
    void open(const std::string &path, int model = -1)
    {
        modal.chooserAnswers.push_back(QString::fromStdString(path));
        modal.dialogAction = [this, model](QDialog *d) {
            QStringList labels;
            for (const QPushButton *b : d->findChildren<QPushButton *>())
                labels << b->text();
            questionLabels << labels.join(",");
            if (model < 0) {
                d->reject();
                return d->result();
            }
            return model;
        };
        menuAction("actionPlayBack")->trigger();
    }
    // The last frame reaches the window before the worker's end report (the model and the
    // "cache end" line): those are in too once this returns, so that a test that clears the log
    // after it never finds them there later.
    bool waitCached(int ms = 20000)
    {
        if (!testsupport::wait_until(
                [this] {
                    return a->playback()->pendingFile().isEmpty() && a->cacheProgress() == 100.0f
                           && a->playbackRequestsLeft() == 0;
                },
                ms)) {
            // Which of the three never came, for whoever reads a failure.
            std::fprintf(stderr, "waitCached: pending \"%s\", progress %g, requests left %d, frames %u\n",
                         a->playback()->pendingFile().toLocal8Bit().constData(), double(a->cacheProgress()),
                         a->playbackRequestsLeft(), unsigned(a->playback()->frameCount()));
            return false;
        }
        syncWithPlayback();
        return true;
    }
    std::vector<PointFrame> cached() { return a->frameCache(); }
    // The 3D view's pixels, drawn now.
    QImage grabView()
    {
        auto *view = a->find<QVTKOpenGLNativeWidget>("openGLWidget");
        view->renderWindow()->Render();
        return view->grabFramebuffer();
    }
    // A Raxo-E recording of 200 frames played at a frame a second, so that its run goes on for
    // minutes, its first frame drawn (the run shows it at its first step, the window's next tick
    // draws it); `path` is its file.
    void playLongRecording(std::string *path)
    {
        bar()->findChild<QComboBox *>()->setCurrentText("1");
        std::vector<Bytes> records;
        for (const Bytes &p : raxo_packets(400, 2, 30))
            records.push_back(make_dump_record(LIDAR_RAXO_E, p));
        *path = temp_file("long.dump", concat(records));
        open(*path);
        ASSERT_TRUE(waitCached());
        ASSERT_TRUE(bar()->isPlaying());
        ASSERT_TRUE(testsupport::wait_until([this] { return !a->scene().currentFrame().empty(); }, 20000));
        a->tick();
    }
    // A short file can play through at rate 10 before a loaded machine lets a wait see it
    // running: having ended counts as having been started.
    bool startedPlaying()
    {
        if (bar()->isPlaying())
            return true;
        a->tick();
        return a->logLines().join('\n').contains("Playback is end!");
    }
    // Whatever the playback worker was asked before now is done, and what it posted on the way
    // has reached the window: for checks that nothing was asked of it.
    void syncWithPlayback()
    {
        QMetaObject::invokeMethod(
            a->playbackWorker(), [] {}, Qt::BlockingQueuedConnection);
        testsupport::drain_events();
    }
    // A test that steps the frames by hand first stops the toolbar's own timer, which the end
    // of the caching started and which would step them too whenever a wait lets events run;
    // the steps then start at the first frame, wherever that timer had got to.
    void holdPlayTimer()
    {
        bar()->setPlayState(false);
        bar()->setPlayIndex(0);
    }

    // Recording started from the toolbar into a new "Logpath" below the temp folder: the log
    // names the dated folder it writes to, which exists; `folder` is that folder.
    void startRecording(const char *subdir, QString *folder)
    {
        const QString logpath = QString::fromStdString(testsupport::make_temp_subdir(subdir));
        setSetting("Logpath", logpath.toStdString());
        QAction *record = barAction("videoCamera");
        record->trigger();
        ASSERT_TRUE(record->isChecked());
        ASSERT_TRUE(LogManager::instance()->is_recording());
        const QStringList started = a->logLines().filter("writing log");
        ASSERT_EQ(started.size(), 1);
        const QRegularExpression folderLine(
            QString("^\\[ Log \\] writing log,write file path:%1/logdata/\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}/$")
                .arg(QRegularExpression::escape(logpath)));
        EXPECT_TRUE(folderLine.match(started[0]).hasMatch()) << started[0].toStdString();
        *folder = started[0].mid(started[0].indexOf(':') + 1);
        EXPECT_TRUE(QFileInfo(*folder).isDir());
    }
    // The recording below `folder` is one dump of `datagrams` as Raxo-E records, in order.
    void expectOneDumpHolding(const QString &folder, const std::vector<Bytes> &datagrams, QStringList *dumps)
    {
        *dumps = dumpsBelow(folder);
        ASSERT_EQ(dumps->size(), 1) << dumps->join(" ").toStdString();
        const std::vector<DumpRecordRead> recs = readDump(testsupport::read_file((*dumps)[0].toStdString()));
        ASSERT_EQ(recs.size(), datagrams.size());
        for (size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].type, LIDAR_RAXO_E) << "record " << i;
            EXPECT_EQ(recs[i].payload, datagrams[i]) << "record " << i;
        }
    }
    // The stop returns at once; the finish line comes once the recorder's thread has put the
    // last record in its file.
    void stopRecording()
    {
        QAction *record = barAction("videoCamera");
        record->trigger();
        EXPECT_FALSE(record->isChecked());
        EXPECT_FALSE(LogManager::instance()->is_recording());
        EXPECT_TRUE(testsupport::wait_until(
            [this] { return a->logLines().back() == "[ Log ] write log finish,write file path"; }, 10000))
            << a->logLines().back().toStdString();
        EXPECT_EQ(a->logLines().filter("write log finish").size(), 1);
    }

    QStringList questionLabels;
};

// ---- every file kind ----

struct FileKind {
    const char *name;
    const char *file;
    int model;    // the answer to the model question; -1: no question
    int parsedAs; // the lidar type the worker is given
};

std::vector<Bytes> raxoScan()
{
    return raxo_packets(6, 2, 100); // three frames of 200 points
}

std::string buildFile(const FileKind &k)
{
    const std::string name = k.file;
    std::vector<Bytes> records;
    if (name == "scan.dump") {
        for (const Bytes &p : raxoScan())
            records.push_back(make_dump_record(LIDAR_RAXO_E, p));
        return temp_file(name, concat(records));
    }
    if (name == "scan.pcap" || name == "scan.pcapng") {
        const int link = name == "scan.pcap" ? LINK_ETHERNET : LINK_LINUX_SLL;
        for (const Bytes &p : raxoScan())
            records.push_back(make_udp_frame(link, p));
        return temp_file(name, name == "scan.pcap" ? write_pcap(link, records) : write_pcapng(link, records));
    }
    if (name == "scan.bin")
        return temp_file(name, concat(raxoScan()));
    if (name == "scan.vimo") {
        // Records of whole 128-point packets, one byte apart, as the capture tool writes them.
        for (int k = 0; k < 4; ++k) {
            std::vector<VimoPoint> pts;
            for (uint32_t j = 0; j < 128; ++j)
                pts.push_back({1000 + j + uint32_t(k), 90000, 1000 * j, uint8_t(j)});
            records.push_back(make_udpp_record(make_vimo_e_packet(0, pts, 0, 0, 0, uint16_t(k))));
        }
        return temp_file(name, concat(records, 1));
    }
    const std::string path = testsupport::make_temp_subdir("points") + "/" + name;
    PointFrame points;
    for (int i = 0; i < 300; ++i) {
        UserPointData p;
        p.x = float(i) * 0.5f;
        p.y = -float(i) * 0.25f;
        p.z = 2.0f;
        p.intensity = float(i % 200);
        points.push_back(p);
    }
    const bool ok = name == "cloud.las" ? LasWriter().write(path.c_str(), points)
                                        : PcdWriter().write(path.c_str(), points);
    EXPECT_TRUE(ok) << name;
    return path;
}

const FileKind kKinds[] = {
    {"dump", "scan.dump", -1, LIDAR_UNKNOWN},
    {"pcap", "scan.pcap", LIDAR_RAXO_E, LIDAR_RAXO_E},
    {"pcapng", "scan.pcapng", LIDAR_RAXO_S, LIDAR_RAXO_S},
    {"raw", "scan.bin", LIDAR_RAXO_E, LIDAR_RAXO_E},
    {"vimo", "scan.vimo", -1, LIDAR_VIMO_E},
    {"las", "cloud.las", -1, LIDAR_UNKNOWN},
    {"pcd", "cloud.pcd", -1, LIDAR_UNKNOWN},
};

TEST_F(PlaybackWindowTest, EveryFileKindFillsTheCacheAndPlays)
{
    std::string previous = QDir::homePath().toStdString(); // nothing opened yet
    for (const FileKind &k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string path = buildFile(k);
        const std::vector<PointFrame> expected = framesOf(path, k.parsedAs);
        ASSERT_FALSE(expected.empty());

        questionLabels.clear();
        a->tick(); // the previous file's queued lines
        a->log()->clear();
        open(path, k.model);
        EXPECT_EQ(modal.chooserRequests.back().dir.toStdString(), previous) << "starts at the last file";
        previous = path;
        ASSERT_TRUE(waitCached());
        const std::vector<PointFrame> got = cached();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(samePoints(got[i], expected[i])) << "frame " << i;

        if (k.model >= 0)
            EXPECT_EQ(questionLabels, QStringList({every_model_by_name()}));
        else
            EXPECT_TRUE(questionLabels.isEmpty());
        EXPECT_EQ(a->playback()->frameCount(), uint32_t(expected.size()));
        EXPECT_TRUE(startedPlaying()) << "the last frame started the timer";
        // A short file may have played to its end already (startedPlaying): the display is
        // paused then, and only then.
        EXPECT_EQ(a->displayPaused(), !bar()->isPlaying()) << "the display follows the run";
        EXPECT_EQ(a->playbackFile(), QString::fromStdString(path));
        EXPECT_EQ(setting("CallbackPath"), path);
        // A packet file's model comes with its end report, which sets the frames kept anew.
        if (k.parsedAs == LIDAR_UNKNOWN && std::string(k.file) != "scan.dump") {
            EXPECT_EQ(a->scene().framesKept(), 1);
        }
    }
    const ChooserRequest &r = modal.chooserRequests.back();
    EXPECT_EQ(r.kind, ChooserKind::OpenFile);
    EXPECT_EQ(r.caption, "Open File");
    EXPECT_EQ(r.filter, "custom format (*.dump);;wireshark data(*.pcap);;wireshark data (*.pcapng);;LAS data "
                        "(*.las);;PCL data (*.pcd)");
    EXPECT_TRUE(modal.warnings.empty());
}

// Files copied from systems that write names in capitals (VEG.LAS, X.PCD, A.PCAP, B.DUMP) play
// as the same files in lower case do: a LAS file is not asked a model and played as packets
// ("Nothing to play: 1 packets"), a capture is asked one as every capture is.
TEST_F(PlaybackWindowTest, NamesInCapitalsPlayAsTheirKind)
{
    const std::string dir = testsupport::make_temp_subdir("capitals");
    const struct {
        const FileKind &kind;
        const char *name;
    } cases[] = {
        {kKinds[5], "VEG.LAS"},  {kKinds[6], "X.PCD"},  {kKinds[1], "A.PCAP"},
        {kKinds[2], "A.PcapNG"}, {kKinds[0], "B.DUMP"}, {kKinds[4], "SCAN.VIMO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lower = buildFile(c.kind);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(QFile::copy(QString::fromStdString(lower), QString::fromStdString(path)));
        const std::vector<PointFrame> expected = framesOf(lower, c.kind.parsedAs);
        ASSERT_FALSE(expected.empty());

        questionLabels.clear();
        a->tick();
        a->log()->clear();
        open(path, c.kind.model);
        ASSERT_TRUE(waitCached());
        EXPECT_EQ(questionLabels.isEmpty(), c.kind.model < 0) << "the model is asked of captures alone";
        const std::vector<PointFrame> got = cached();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(samePoints(got[i], expected[i])) << "frame " << i;
        a->tick();
        EXPECT_TRUE(a->logLines().filter("Nothing to play").isEmpty()) << a->logLines().join("\n").toStdString();
    }
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
}

// The question closed: nothing stops, nothing is sent, what was shown stays.
TEST_F(PlaybackWindowTest, ClosedModelQuestionLeavesEverythingAsItWas)
{
    const std::string first = buildFile(kKinds[0]);
    open(first);
    ASSERT_TRUE(waitCached());
    const std::vector<PointFrame> before = cached();
    a->currentModel() = LIDAR_RAXO_E;
    // Paused by the user, so that its own run says nothing meanwhile: the run the end of the
    // caching started may have ended already, and the pause starts from its first frame.
    holdPlayTimer();
    barAction("play")->trigger();
    barAction("play")->trigger();
    ASSERT_FALSE(bar()->isPlaying());
    a->tick();
    a->log()->clear();

    const std::string capture = buildFile(kKinds[1]);
    open(capture, -1);
    EXPECT_EQ(modal.dialogTitles.back(), "lidar model select|Dialog_Question");
    syncWithPlayback();
    a->tick();
    EXPECT_EQ(setting("CallbackPath"), capture) << "the chosen file is remembered all the same";
    EXPECT_EQ(a->playbackFile(), QString::fromStdString(first));
    EXPECT_EQ(a->currentModel(), LIDAR_RAXO_E);
    EXPECT_EQ(a->playbackRequestsLeft(), 0) << "no stop message";
    EXPECT_TRUE(a->displayPaused());
    EXPECT_EQ(a->playback()->frameCount(), uint32_t(before.size()));
    const std::vector<PointFrame> after = cached();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(a->logLines().isEmpty()) << a->logLines().join("\n").toStdString();
}

TEST_F(PlaybackWindowTest, NoFileChosenOrUnreadableFileDoesNothing)
{
    menuAction("actionPlayBack")->trigger(); // the chooser answers "" (cancelled)
    EXPECT_EQ(modal.chooserRequests.size(), 1u);
    EXPECT_EQ(a->playbackRequestsLeft(), 0);

    const std::string gone = testsupport::make_temp_subdir("gone") + "/gone.dump";
    open(gone);
    a->tick();
    EXPECT_EQ(a->playbackRequestsLeft(), 0) << "no stop message";
    EXPECT_TRUE(modal.dialogTitles.isEmpty());
    EXPECT_TRUE(a->logLines().contains("[ log infomation ] The playback file is open failed!"))
        << a->logLines().join("\n").toStdString();
}

// ---- files that do not play as they are ----

// Outside the size bounds, or a compressed LAS file (LAZ, which the chooser offers no filter
// for but a user can type): refused at once with the worker's own words, before the model is
// asked (an empty dump cannot say it is one; a LAZ file would be played as raw packets) and
// before anything stops.
struct SizeRefusal {
    const char *file;
    long long size;
    const char *content;
    const char *line;
};

const char kTooSmall[] = "[ error infomation ] The playback file is  too small,minmum 4K";
const char kNotLaz[] = "[ error infomation ] can not open las file: compressed LAS (LAZ) files are not read";

const SizeRefusal kSizeRefusals[] = {
    {"empty.dump", 0, "", kTooSmall},
    {"three.dump", 3, "LHL", kTooSmall},
    {"sixteen.dump", 16, "LHLOGH", kTooSmall},
    {"floor.bin", 4096, "", kTooSmall},
    {"tiny.pcap", 100, "", kTooSmall},
    {"huge.bin", PlaybackProc::kMaxBytes, "", "[ error infomation ] The playback file is  too large,maximum 100M"},
    {"plane.laz", 8192, "LASF", kNotLaz},
    {"PLANE.LAZ", 8192, "LASF", kNotLaz},
    {"scan.Laz", 8192, "", kNotLaz},
    {"tiny.laz", 100, "LASF", kNotLaz},
};

TEST_F(PlaybackWindowTest, FilesOutsideTheSizeBoundsOrCompressedAreRefusedBeforeAnyQuestion)
{
    const std::string first = buildFile(kKinds[0]);
    open(first);
    ASSERT_TRUE(waitCached());
    const std::vector<PointFrame> before = cached();
    barAction("play")->trigger(); // paused, so that its own run says nothing meanwhile
    a->tick();

    for (const SizeRefusal &c : kSizeRefusals) {
        SCOPED_TRACE(c.file);
        // Sparse, so that the largest costs no disk; the first bytes tell a dump from others.
        const std::string path = testsupport::make_temp_subdir("size") + "/" + c.file;
        {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            ASSERT_TRUE(f.resize(c.size));
        }
        questionLabels.clear();
        a->log()->clear();
        open(path, LIDAR_RAXO_E);
        a->tick();
        EXPECT_EQ(a->logLines().join("\n").toStdString(), c.line);
        EXPECT_TRUE(questionLabels.isEmpty()) << "asked: " << questionLabels.join("|").toStdString();
        EXPECT_EQ(a->playbackRequestsLeft(), 0) << "no stop message";
        EXPECT_EQ(a->playbackFile().toStdString(), first);
        EXPECT_EQ(cached().size(), before.size());
        EXPECT_EQ(a->cacheProgress(), 100.0f);
    }
}

// Damaged files: the message log says what is wrong with each, beside what it played.
// What the playback toolbar shows and holds: its labels (the percent and the file), the
// progress bar, the run state and the frames it has.
QStringList barState(Component_LogOperate *bar, PlaybackSession *session)
{
    QStringList out;
    for (const QLabel *l : bar->findChildren<QLabel *>())
        out << l->objectName() + "=" + l->text();
    out << QString("slider=%1").arg(bar->findChild<QSlider *>()->value());
    out << QString("playing=%1 frames=%2 file=%3")
               .arg(bar->isPlaying())
               .arg(session->frameCount())
               .arg(session->file());
    return out;
}

// The point table's rows as the user reads them: "x y z" of each row.
QStringList pointTableRows(MainWindowTestAccess &a)
{
    auto *table = a.find<Dialog_AllData>("page_spandata");
    const QAbstractItemModel *model = table->findChild<QTableView *>("tableView")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 3; ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(' ');
    }
    return rows;
}

// What a user sees of the window and what runs in it: the cloud, the point table, the analysis
// panel, the playback toolbar and its run, and the file the session plays.
struct WindowShows {
    std::vector<UserPointData> cloud;
    QStringList tableRows;
    QStringList panel;
    QStringList bar;
    bool running = false;
    bool timerActive = false;
    QString file;

    static WindowShows of(MainWindowTestAccess &a, Component_LogOperate *bar)
    {
        WindowShows s;
        s.cloud = a.scene().accumulatedCloud();
        s.tableRows = pointTableRows(a);
        auto *panel = a.find<Dialog_ParseData>("page_parse_data");
        for (const QLabel *l : panel->findChildren<QLabel *>())
            s.panel << l->objectName() + "=" + l->text();
        s.panel << QString("run=%1").arg(panel->isRun());
        s.bar = barState(bar, a.playback());
        s.running = a.playback()->isRunning();
        s.timerActive = a.playback()->timer().isActive();
        s.file = a.playbackFile();
        return s;
    }
    bool operator==(const WindowShows &o) const
    {
        return samePoints(cloud, o.cloud) && tableRows == o.tableRows && panel == o.panel && bar == o.bar
               && running == o.running && timerActive == o.timerActive && file == o.file;
    }
    std::string text() const
    {
        return QString("cloud %1 points, table %2 rows, running %3, timer %4, file %5\nbar: %6\npanel: %7")
            .arg(cloud.size())
            .arg(tableRows.size())
            .arg(running)
            .arg(timerActive)
            .arg(file)
            .arg(bar.join(" | "))
            .arg(panel.join(" | "))
            .toStdString();
    }
};

struct DamagedKind {
    const char *name;
    const char *file;
    int model; // the answer to the model question; -1: none is asked
    std::function<Bytes()> make;
    QStringList lines;            // in the log, in this order, among others
    bool cached;                  // the file's last frame comes (and "Caching is finish!" once it gave points)
    const char *absent = nullptr; // no line of the log holds this text
    bool plays = true;            // it gives points, and replaces the file shown before
};

Bytes cutAt(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

Bytes lasFile(size_t points, uint32_t count)
{
    const std::string path = testsupport::make_temp_subdir("las") + "/w.las";
    PointFrame frame = cloud();
    frame.resize(points, frame.back());
    EXPECT_TRUE(LasWriter().write(path.c_str(), frame));
    Bytes file = testsupport::read_file(path);
    wr_u32(&file[107], count);
    return file;
}

Bytes pcdFile(size_t lines, size_t count)
{
    std::string s = "FIELDS x y z intensity\nPOINTS " + std::to_string(count) + "\nDATA ascii\n";
    for (size_t i = 0; i < lines; ++i)
        s += std::to_string(i % 100) + " 1.5 -2 " + std::to_string(i % 200) + "\n";
    return Bytes(s.begin(), s.end());
}

// Thirty Raxo packets of 20 points, a frame every five; a 287-byte Ethernet frame each.
std::vector<Bytes> thirtyPackets()
{
    return raxo_packets(30, 5, 20);
}

const char kCacheFinished[] = "[ log infomation ] Caching is finish!";

const DamagedKind kDamagedKinds[] = {
    {"no capture",
     "text.pcap",
     LIDAR_RAXO_E,
     [] { return Bytes(5000, 0x42); },
     {"[ error infomation ] The capture file could not be read: unknown file format"},
     false,
     nullptr,
     false},
    {"pcap cut in a packet",
     "cut.pcap",
     LIDAR_RAXO_E,
     [] {
         return cutAt(write_pcap(LINK_ETHERNET, make_udp_frames(LINK_ETHERNET, thirtyPackets())),
                      24 + 20 * (16 + 287) + 16 + 100);
     },
     {kCacheFinished,
      "[ warm infomation ] The capture file breaks at packet 21 (truncated dump file; tried to read 287 captured "
      "bytes, only got 100): the packets before it are played",
      "[ log infomation ] playback cache end, package num:20 framenum:4 "},
     true},
    {"las short of points",
     "short.las",
     -1,
     [] { return lasFile(200, 1065); },
     {"[ warm infomation ] The LAS file holds fewer points than its header says: 200 of 1065 points read"},
     true},
    {"pcd short of lines",
     "short.pcd",
     -1,
     [] { return pcdFile(600, 1000); },
     {"[ warm infomation ] The PCD file holds fewer points than its header says: 600 of 1000 points read"},
     true},
    {"dump cut in a record",
     "cut.dump",
     -1,
     [] {
         std::vector<Bytes> records;
         for (const Bytes &p : thirtyPackets())
             records.push_back(make_dump_record(LIDAR_RAXO_E, p));
         const Bytes file = concat(records);
         return cutAt(file, file.size() - 100);
     },
     {kCacheFinished,
      "[ warm infomation ] The dump file ends inside a record: 29 whole records read, the last record is cut off "
      "(the last 165 bytes hold no whole record)",
      "[ log infomation ] playback cache end, package num:29 framenum:5 "},
     true},
    // What a power cut can leave: a recording whose last blocks are zeros, or nothing but zeros
    // (which does not begin with a record, so the model is asked).
    {"dump ending in zeros",
     "zerotail.dump",
     -1,
     [] {
         std::vector<Bytes> records;
         for (const Bytes &p : thirtyPackets())
             records.push_back(make_dump_record(LIDAR_RAXO_E, p));
         Bytes file = concat(records);
         file.resize(file.size() + 256 * 1024, 0);
         return file;
     },
     {kCacheFinished,
      "[ warm infomation ] The dump file ends in bytes that hold no record: 30 whole records read "
      "(the last 262144 bytes hold no whole record)",
      "[ log infomation ] playback cache end, package num:30 framenum:6 "},
     true},
    {"dump of zeros",
     "zeros.dump",
     LIDAR_RAXO_E,
     [] { return Bytes(1 << 20, 0); },
     {"[ lidar type ] lidar type:LDS-Raxo-E",
      "[ warm infomation ] The file holds no records, only zeros: none of its 1048576 bytes is played",
      "[ log infomation ] playback cache end, package num:0 framenum:0 "},
     true,
     nullptr,
     false},
    // Sound files that play in part, or hold points without a position: no word of damage.
    {"pcapng on Ethernet and loopback",
     "two.pcapng",
     LIDAR_RAXO_E,
     [] {
         const std::vector<Bytes> eth = make_udp_frames(LINK_ETHERNET, thirtyPackets());
         const std::vector<Bytes> sll = make_udp_frames(LINK_LINUX_SLL, thirtyPackets());
         std::vector<InterfaceFrame> frames;
         for (size_t k = 0; k < eth.size(); ++k) {
             if (k >= 20)
                 frames.push_back({1, sll[k]});
             frames.push_back({0, eth[k]});
         }
         return write_pcapng_interfaces({{LINK_ETHERNET}, {LINK_LINUX_SLL}}, frames, false);
     },
     {kCacheFinished,
      "[ warm infomation ] The capture mixes interface types (Ethernet, then Linux cooked v1), which the capture "
      "library cannot read: the 20 packets before the second are played",
      "[ log infomation ] playback cache end, package num:20 framenum:4 "},
     true,
     "breaks"},
    {"pcd with rows without a position",
     "nan.pcd",
     -1,
     [] {
         std::string s = "FIELDS x y z intensity\nPOINTS 1200\nDATA ascii\n";
         for (size_t i = 0; i < 1200; ++i)
             s += i % 10 == 9 ? std::string("nan nan nan 0\n")
                              : std::to_string(i % 100) + " 1.5 -2 " + std::to_string(i % 200) + "\n";
         return Bytes(s.begin(), s.end());
     },
     {kCacheFinished, "[ log infomation ] The PCD file holds 120 points without a position (nan): they are not shown"},
     true,
     "fewer points"},
};

TEST_F(PlaybackWindowTest, DamagedFilesSayWhatIsWrongInTheLog)
{
    for (const DamagedKind &k : kDamagedKinds) {
        SCOPED_TRACE(k.name);
        const std::string path = temp_file(k.file, k.make());
        // The worker's signals reach the window in the order it sent them: once its
        // finished is here, so is everything it said before.
        WorkerEnd ended(a->playbackWorker());
        questionLabels.clear();
        holdPlayTimer();
        a->tick();
        a->log()->clear();
        const WindowShows before = WindowShows::of(*a, bar());
        open(path, k.model);
        EXPECT_EQ(questionLabels.size(), k.model < 0 ? 0 : 1);
        ASSERT_TRUE(ended.wait());
        a->tick();
        const QStringList lines = a->logLines();
        const QString all = lines.join("\n");
        int from = 0;
        for (const QString &line : k.lines) {
            const int at = lines.indexOf(line, from);
            EXPECT_GE(at, 0) << "missing or out of order: " << line.toStdString() << "\nlog:\n" << all.toStdString();
            from = at < 0 ? from : at + 1;
        }
        // Said of a file whose frames are in, not of one that gave none.
        EXPECT_EQ(lines.contains(kCacheFinished), k.cached && k.plays) << all.toStdString();
        if (k.absent != nullptr) {
            EXPECT_FALSE(all.contains(QLatin1String(k.absent))) << all.toStdString();
        }
        if (!k.cached) {
            EXPECT_TRUE(lines.filter("playback cache end").isEmpty()) << all.toStdString();
        }
        if (k.plays) {
            EXPECT_EQ(a->playbackFile(), QString::fromStdString(path));
            EXPECT_EQ(a->cacheProgress() == 100.0f, k.cached);
        } else {
            // The file shown before stays as it was (the first file: nothing).
            const WindowShows after = WindowShows::of(*a, bar());
            EXPECT_TRUE(after == before) << "before: " << before.text() << "\nafter: " << after.text();
        }
    }
    EXPECT_TRUE(modal.warnings.empty());
}

// Captures with nothing to show, opened as a site engineer opens them: ordinary traffic
// answered as the algorithm box (whose playback read any datagram as points, 3.4e-36 and the
// like, and ran it to 100 %), and sensor packets on a Frame Relay link, which no model reads.
// Each says why in the message log, loads nothing and leaves the window with the file played
// before as it was.
TEST_F(PlaybackWindowTest, CapturesWithNothingToShowSayWhy)
{
    std::vector<Bytes> traffic;
    for (int i = 0; i < 39; ++i) {
        UdpFrameOptions o;
        o.src_port = uint16_t(40000 + i);
        o.dst_port = i % 2 == 0 ? 6002 : 5353;
        // Small numbers as most traffic has them: read as floats they are points near the origin.
        Bytes payload(size_t(90 + i), 0);
        payload[0] = uint8_t(i);
        payload[5] = 3;
        payload[11] = i % 4 == 3 ? 2 : 0;
        for (size_t k = 54; k < payload.size(); k += 4)
            payload[k] = uint8_t(k + i);
        std::vector<UserPointData> unchecked;
        ASSERT_GT(box_append_points(payload.data(), payload.size(), unchecked), 0u) << "the fixture makes points";
        traffic.push_back(make_udp_frame(LINK_ETHERNET, payload, o));
    }
    const Bytes trafficFile = write_pcap(LINK_ETHERNET, traffic);
    const Bytes frameRelay = write_pcap(LINK_FRAME_RELAY, make_udp_frames(LINK_FRAME_RELAY, raxoScan()));
    const struct {
        const char *name;
        Bytes file;
        int model;
        QStringList lines;
    } cases[] = {
        {"OTHER.PCAP",
         trafficFile,
         LIDAR_ALG_BOX,
         {"[ lidar type ] lidar type:Algorithm Box",
          "[ log infomation ] playback cache end, package num:39 framenum:0 ",
          QString("[ warm infomation ] Nothing to play: 39 packets (%1 bytes) were read, and none of them holds "
                  "Algorithm Box points")
              .arg(trafficFile.size())}},
        {"OSPF.pcap",
         frameRelay,
         LIDAR_RAXO_E,
         {"[ lidar type ] lidar type:LDS-Raxo-E", "[ log infomation ] playback cache end, package num:0 framenum:0 ",
          "[ warm infomation ] Nothing to play: the capture's 6 packets are of link type Frame Relay, which is not "
          "read: only captures on Ethernet, Linux cooked, raw IP and BSD loopback links are played"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A file played before, stepped to its second frame.
        open(buildFile(kKinds[0]));
        ASSERT_TRUE(waitCached());
        holdPlayTimer();
        barAction("next")->trigger();
        a->tick();
        a->log()->clear();
        questionLabels.clear();
        const WindowShows before = WindowShows::of(*a, bar());
        ASSERT_FALSE(before.cloud.empty());

        open(temp_file(c.name, c.file), c.model);
        ASSERT_EQ(questionLabels.size(), 1);
        ASSERT_TRUE(waitCached());
        a->tick();
        EXPECT_EQ(a->logLines(), c.lines) << a->logLines().join("\n").toStdString();
        const WindowShows after = WindowShows::of(*a, bar());
        EXPECT_TRUE(after == before) << "before: " << before.text() << "\nafter: " << after.text();
        EXPECT_FALSE(bar()->isPlaying());
    }
}

TEST_F(PlaybackWindowTest, PlayWithAnEmptyCacheWarns)
{
    barAction("play")->trigger();
    ASSERT_EQ(modal.warnings.size(), 1u);
    EXPECT_EQ(modal.warnings[0].title, "error");
    EXPECT_EQ(modal.warnings[0].text, "No data can be playeback!");
    EXPECT_FALSE(bar()->isPlaying());
}

// Before any file was opened nothing can be played: a wheel turned over the progress bar and
// the keys on it do nothing and open no box; a drag says why it cannot move, once.
TEST_F(PlaybackWindowTest, TheProgressBarWithNothingCachedTakesNoWheelOrKey)
{
    ASSERT_TRUE(windowfit::resize(*w, QSize(1366, 768)));
    auto *slider = bar()->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());

    wheelAndKeysOn(slider);
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->sliderPosition(), 0);
    EXPECT_EQ(a->cacheIndex(), 0);
    EXPECT_FALSE(bar()->isPlaying());

    dragHandleTo(slider, 60);
    EXPECT_EQ(modal.warningLines(), QStringList({"error|No data can be playeback!"}));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isSliderDown());
}

// The first file is left while it still caches: none of its frames reaches the new cache, and
// none of them starts its timer.
TEST_F(PlaybackWindowTest, SecondFileReplacesOneStillCaching)
{
    std::vector<Bytes> records;
    for (const Bytes &p : raxo_packets(40000, 2, 20, 1))
        records.push_back(make_dump_record(LIDAR_RAXO_E, p));
    const std::string large = temp_file("large.dump", concat(records));
    const std::string small = buildFile(kKinds[0]);
    const std::vector<PointFrame> expected = framesOf(small, LIDAR_UNKNOWN);

    // No event runs between the two: whatever the worker has done of the first by then is
    // still on its way to the window.
    open(large);
    open(small);
    ASSERT_TRUE(waitCached());
    syncWithPlayback();
    const std::vector<PointFrame> got = cached();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(samePoints(got[i], expected[i])) << "frame " << i;
    a->tick();
    const QStringList lines = a->logLines();
    EXPECT_EQ(lines.filter("Caching is finish!").size(), 1);
    EXPECT_EQ(a->playbackFile(), QString::fromStdString(small));
}

// ---- point files of every size, and those their reader refuses ----

// A snapshot a few points big, a LAS file of one point (247 bytes), and one of one point behind
// 390 records of metadata: each opens without a question, plays, and shows its points in the
// view's cloud and the point table.
TEST_F(PlaybackWindowTest, SmallPointFilesOpenAndShowTheirPoints)
{
    const struct {
        const char *file;
        Bytes bytes;
        std::vector<std::array<float, 4>> points; // x, y, z, intensity
    } cases[] = {
        {"one.las", small_las({{150, -250, 300, 77}}), {{1.5f, -2.5f, 3.0f, 77}}},
        {"vlrs.las", small_las({{-420, 1000, 25, 9}}, 390, 16), {{-4.2f, 10.0f, 0.25f, 9}}},
        {"three.pcd",
         [] {
             const std::string s = "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z intensity\n"
                                   "SIZE 4 4 4 1\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 3\nHEIGHT 1\n"
                                   "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS 3\nDATA ascii\n1.5 -2 0.25 7\n3 4 5 8\n-1 0 2 9\n";
             return Bytes(s.begin(), s.end());
         }(),
         {{1.5f, -2.0f, 0.25f, 7}, {3, 4, 5, 8}, {-1, 0, 2, 9}}},
    };
    EXPECT_EQ(cases[0].bytes.size(), 247u);
    EXPECT_LT(cases[2].bytes.size(), size_t(PlaybackProc::kMinBytes));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = temp_file(c.file, c.bytes);
        questionLabels.clear();
        a->tick();
        a->log()->clear();
        open(path);
        ASSERT_TRUE(waitCached());
        EXPECT_TRUE(questionLabels.isEmpty());
        ASSERT_EQ(cached().size(), 1u);
        ASSERT_TRUE(startedPlaying());
        a->tick();
        const std::vector<UserPointData> cloud = a->scene().accumulatedCloud();
        ASSERT_EQ(cloud.size(), c.points.size());
        for (size_t i = 0; i < cloud.size(); ++i) {
            EXPECT_FLOAT_EQ(cloud[i].x, c.points[i][0]) << i;
            EXPECT_FLOAT_EQ(cloud[i].y, c.points[i][1]) << i;
            EXPECT_FLOAT_EQ(cloud[i].z, c.points[i][2]) << i;
            EXPECT_EQ(float(cloud[i].intensity), c.points[i][3]) << i;
        }
        const QStringList rows = pointTableRows(*a);
        ASSERT_EQ(rows.size(), int(c.points.size())) << rows.join("\n").toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList cells = rows[i].split(' ');
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(cells[k].toFloat(), c.points[size_t(i)][size_t(k)]) << rows[i].toStdString();
        }
        EXPECT_EQ(a->playbackFile(), QString::fromStdString(path));
        const QStringList lines = a->logLines();
        EXPECT_TRUE(lines.contains(kCacheFinished)) << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.filter("error infomation").isEmpty()) << lines.join("\n").toStdString();
    }
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
}

// A point file its reader would refuse, or that holds no point, is refused before anything stops:
// the cloud, the point table, the analysis panel, the toolbar with the file it names, and the
// run of the file playing stay as they were; the message log says why in the reader's words.
TEST_F(PlaybackWindowTest, ARefusedPointFileLeavesTheWindowAsItWas)
{
    // A recording of many frames, playing while the refused files are chosen.
    std::string playing;
    ASSERT_NO_FATAL_FAILURE(playLongRecording(&playing));
    a->log()->clear();
    // No event runs from here to the last check: the run stays where it is, running.
    const WindowShows before = WindowShows::of(*a, bar());
    ASSERT_FALSE(before.cloud.empty());
    ASSERT_FALSE(before.tableRows.isEmpty());
    ASSERT_TRUE(before.running);
    ASSERT_TRUE(before.timerActive);
    ASSERT_EQ(before.file, QString::fromStdString(playing));
    ASSERT_TRUE(before.bar.contains("lb_sourcepath=" + QString::fromStdString(playing)))
        << before.bar.join("\n").toStdString();

    const auto text = [](const std::string &s) { return Bytes(s.begin(), s.end()); };
    Bytes largeBadVersion = small_las({{1, 2, 3, 4}}, 100, 40);
    largeBadVersion[24] = 2;
    Bytes lazNamedLas = small_las({{1, 2, 3, 4}});
    lazNamedLas[104] = 0x80; // LASzip's mark in the point format
    const struct {
        const char *file;
        Bytes bytes;
        const char *line;
    } cases[] = {
        {"binary.pcd", text("FIELDS x y z intensity\nPOINTS 500\nDATA binary\n" + std::string(8000, '\x11')),
         "[ error infomation ] can not open pcd file: only ASCII PCD data is supported"},
        {"compressed.pcd", text("FIELDS x y z\nPOINTS 3\nDATA binary_compressed\n" + std::string(40, '\x22')),
         "[ error infomation ] can not open pcd file: only ASCII PCD data is supported"},
        {"nodata.pcd", text("FIELDS x y z\nPOINTS 3\n1 2 3\n4 5 6\n"),
         "[ error infomation ] can not open pcd file: invalid PCD header"},
        {"header.pcd", text("FIELDS x y z\nPOINTS 3\nDATA ascii\n"),
         "[ error infomation ] can not open pcd file: the file holds no point"},
        {"nosig.las", text(std::string(300, 'x')),
         "[ error infomation ] can not open las file: not a LAS file (no LASF signature)"},
        {"version2.las", largeBadVersion, "[ error infomation ] can not open las file: unsupported LAS version"},
        {"header.las", small_las({}), "[ error infomation ] can not open las file: the file holds no point"},
        {"laz.las", lazNamedLas, "[ error infomation ] can not open las file: compressed LAS (LAZ) files are not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = temp_file(c.file, c.bytes);
        questionLabels.clear();
        open(path);
        EXPECT_TRUE(questionLabels.isEmpty()) << "no model is asked";
        EXPECT_EQ(a->playbackRequestsLeft(), 0) << "no stop message";
        EXPECT_EQ(setting("CallbackPath"), path) << "the chosen file is remembered all the same";
        const WindowShows after = WindowShows::of(*a, bar());
        EXPECT_TRUE(after == before) << "before: " << before.text() << "\nafter: " << after.text();
        a->tick();
        EXPECT_EQ(a->logLines(), QStringList{c.line});
        a->log()->clear();
    }
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
}

// The models the question offers, in its order: the answer to give for each.
std::vector<int> questionModels()
{
    std::vector<int> out;
    for (const DeviceModel &m : device_models())
        if (m.makeParser != nullptr)
            out.push_back(m.type);
    return out;
}

// A survey on screen: a LAS file far out (drawn relative to its shift), framed, its coordinates
// in the point table and its statistics in the analysis panel. A capture of other traffic picked
// by mistake, answered with each model the question offers, turns out to hold nothing to play:
// the window stays as it was, the cloud and its pixels, the camera, the shift, the point table,
// the panel, the toolbar and the file it names. The log says why in one plain line per file,
// counting every packet of the file (the ARP frames among them), after the model the file was
// read as; nothing in red, no line per packet.
TEST_F(PlaybackWindowTest, ACaptureWithNothingToPlayLeavesTheWindowAsItWas)
{
    vtkRenderer *r = w->renderer();
    const std::string survey =
        temp_file("town.las", survey_las({636000, 850000, 0}, 450, {110, 170}, 0.01, {636000, 850000, 0}, 400).bytes());
    open(survey);
    ASSERT_TRUE(waitCached());
    ASSERT_TRUE(startedPlaying());
    a->tick();
    ASSERT_FALSE(pointTableRows(*a).isEmpty()) << "the point table, on screen, is filled";
    selectEveryPoint(a->find<QStackedWidget>("stackedWidget_2"));
    ASSERT_EQ(a->find<QLabel>("lb_testnum")->text(), "1");
    a->log()->clear();
    const WindowShows before = WindowShows::of(*a, bar());
    const CameraPose pose = poseOf(r->GetActiveCamera());
    const PointShift shift = a->scene().s.shift();
    const QImage image = grabView();
    ASSERT_EQ(before.cloud.size(), 400u);
    ASSERT_FALSE(before.tableRows.isEmpty());
    ASSERT_EQ(before.file, QString::fromStdString(survey));
    ASSERT_FALSE(shift.isZero());

    const struct {
        const char *name;
        Bytes bytes;
        int read; // every packet of the file
        int ipv4; // those handed on to the model's parser
    } captures[] = {
        {"office.pcap", arp_and_dhcp_capture(), 54, 42},
        {"ospf.pcapng", ospf_capture(), 19, 19},
    };
    const std::vector<int> models = questionModels();
    for (const auto &c : captures) {
        const std::string path = temp_file(c.name, c.bytes);
        for (size_t answer = 0; answer < models.size(); ++answer) {
            const QString model = lidar_type_name(models[answer]);
            SCOPED_TRACE(std::string(c.name) + " as " + model.toStdString());
            WorkerEnd ended(a->playbackWorker());
            questionLabels.clear();
            open(path, int(answer));
            ASSERT_EQ(questionLabels.size(), 1);
            ASSERT_TRUE(ended.wait());
            syncWithPlayback();
            a->tick();
            EXPECT_EQ(a->logLines(),
                      QStringList(
                          {"[ lidar type ] lidar type:" + model,
                           QString("[ log infomation ] playback cache end, package num:%1 framenum:0 ").arg(c.ipv4),
                           QString("[ warm infomation ] Nothing to play: %1 packets (%2 bytes) were read, and "
                                   "none of them holds %3 points")
                               .arg(c.read)
                               .arg(c.bytes.size())
                               .arg(model)}))
                << a->logLines().join("\n").toStdString();
            const WindowShows after = WindowShows::of(*a, bar());
            EXPECT_TRUE(after == before) << "before: " << before.text() << "\nafter: " << after.text();
            EXPECT_TRUE(poseOf(r->GetActiveCamera()) == pose) << "the camera stays where it was";
            EXPECT_TRUE(a->scene().s.shift() == shift);
            EXPECT_TRUE(grabView() == image) << "the view as it was";
            EXPECT_TRUE(a->playback()->pendingFile().isEmpty());
            a->log()->clear();
        }
    }
    // The survey is still the file played: a step shows its frame.
    barAction("first")->trigger();
    a->tick();
    EXPECT_EQ(a->scene().accumulatedCloud().size(), 400u);
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
}

// A recording of many frames playing, a frame a second: captures with nothing to play and a dump
// of zeros chosen meanwhile leave it playing, its file named, its frames in the cache, the view
// framed as it was; the next file with points replaces it as ever.
TEST_F(PlaybackWindowTest, AFileWithNothingToPlayLeavesTheFilePlaying)
{
    std::string playing;
    ASSERT_NO_FATAL_FAILURE(playLongRecording(&playing));
    const uint32_t frames = a->playback()->frameCount();
    const CameraPose pose = poseOf(w->renderer()->GetActiveCamera());
    ASSERT_EQ(frames, 200u);
    const struct {
        const char *name;
        Bytes bytes;
        int model;
    } nothing[] = {
        {"office.pcap", arp_and_dhcp_capture(), LIDAR_VIMO_E},
        {"ospf.pcap", ospf_capture(), LIDAR_RAXO_S},
        {"zeros.dump", Bytes(1 << 16, 0), LIDAR_RAXO_E}, // no record at its head: the model is asked
    };
    for (const auto &n : nothing) {
        SCOPED_TRACE(n.name);
        WorkerEnd ended(a->playbackWorker());
        open(temp_file(n.name, n.bytes), n.model);
        ASSERT_TRUE(ended.wait());
        syncWithPlayback();
        a->tick();
        EXPECT_TRUE(bar()->isPlaying());
        EXPECT_TRUE(a->playback()->timer().isActive());
        EXPECT_FALSE(a->displayPaused());
        EXPECT_EQ(a->playbackFile(), QString::fromStdString(playing));
        EXPECT_EQ(bar()->findChild<QLabel *>("lb_sourcepath")->text(), QString::fromStdString(playing));
        EXPECT_EQ(a->playback()->frameCount(), frames);
        EXPECT_EQ(a->currentModel(), LIDAR_RAXO_E) << "the model of a file that did not play is not taken";
        EXPECT_TRUE(poseOf(w->renderer()->GetActiveCamera()) == pose);
        EXPECT_FALSE(a->scene().currentFrame().empty());
        EXPECT_TRUE(a->logLines().filter("error infomation").isEmpty()) << a->logLines().join("\n").toStdString();
    }
    // A file with points takes over.
    const std::string next = buildFile(kKinds[5]);
    open(next);
    ASSERT_TRUE(waitCached());
    EXPECT_EQ(a->playbackFile(), QString::fromStdString(next));
    EXPECT_EQ(a->playback()->frameCount(), 1u);
}

// A file of one frame (a LAS cloud) is taken into the analysis panel's statistics once, and its
// run ends once: a line the log writes draws nothing, play has nothing more to run through, and a
// step that cannot move draws the frame no second time. So whether the limits are set after the
// file opened or were set before.
TEST_F(PlaybackWindowTest, AOneFrameFileIsOneFrameAndOneEnd)
{
    const std::string path = temp_file("one.las", small_las({{150, -250, 300, 77}, {100, 200, 300, 5}}));
    const QString end = "[ log infomation ] Playback is end!";
    auto *frames = a->find<QLabel>("lb_testnum");
    const auto ended = [&] {
        return testsupport::wait_until(
            [&] {
                a->tick();
                return a->timesLogged(end) >= 1;
            },
            20000);
    };
    const auto expectOneFrameAndOneEnd = [&](const char *after) {
        SCOPED_TRACE(after);
        for (int i = 0; i < 3; ++i)
            a->tick();
        EXPECT_EQ(frames->text(), "1");
        EXPECT_EQ(a->timesLogged(end), 1) << a->logLines().join("\n").toStdString();
        EXPECT_FALSE(bar()->isPlaying());
        EXPECT_FALSE(a->playback()->timer().isActive()) << "no run left to end";
    };

    open(path);
    ASSERT_TRUE(waitCached());
    ASSERT_TRUE(ended());
    selectEveryPoint(a->find<QStackedWidget>("stackedWidget_2"));
    expectOneFrameAndOneEnd("the limits set");
    barAction("play")->trigger();
    expectOneFrameAndOneEnd("play");
    for (const char *step : {"first", "previous", "next", "last"})
        barAction(step)->trigger();
    expectOneFrameAndOneEnd("the steps");

    // The file again, the limits set already: its frame drawn once, the end's line drawing
    // nothing.
    a->log()->clear();
    open(path);
    ASSERT_TRUE(waitCached());
    ASSERT_TRUE(ended());
    expectOneFrameAndOneEnd("opened with the limits set");
    barAction("play")->trigger();
    expectOneFrameAndOneEnd("opened with the limits set, then play");
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
}

// After a file with nothing to play, the next file chosen is said to be cached once its frames
// are in, and not before: no "Caching is finish!" of the file before stands in the log meanwhile
// (it read as the new file's), nor comes twice on one row.
TEST_F(PlaybackWindowTest, AfterAFileWithNothingToPlayTheNextIsSaidCachedOnlyWhenItIs)
{
    std::vector<Bytes> traffic;
    for (int i = 0; i < 39; ++i) {
        UdpFrameOptions o;
        o.src_port = uint16_t(40000 + i);
        o.dst_port = 53;
        traffic.push_back(make_udp_frame(LINK_ETHERNET, Bytes(size_t(48 + 9 * i), uint8_t('a' + i % 26)), o));
    }
    std::string noPosition = "FIELDS x y z\nPOINTS 600\nDATA ascii\n";
    for (int i = 0; i < 600; ++i)
        noPosition += "nan nan nan\n";
    const struct {
        const char *name;
        std::string path;
        int model;
    } nothing[] = {
        {"ordinary traffic as a capture", temp_file("traffic.pcap", write_pcap(LINK_ETHERNET, traffic)), LIDAR_RAXO_S},
        {"a PCD file of points without a position", temp_file("nan.pcd", Bytes(noPosition.begin(), noPosition.end())),
         -1},
        {"a dump of zeros", temp_file("zeros.dump", Bytes(1 << 16, 0)), LIDAR_RAXO_E},
        {"a LAS file of points no view can place",
         temp_file("far.las",
                   [] {
                       // The header's offset puts its points beyond any view.
                       Bytes b = small_las({{1, 2, 3, 4}, {5, 6, 7, 8}});
                       wr_f64(&b[155], std::numeric_limits<double>::infinity());
                       return b;
                   }()),
         -1},
    };
    const std::string next = buildFile(kKinds[0]);
    for (const auto &n : nothing) {
        SCOPED_TRACE(n.name);
        WorkerEnd ended(a->playbackWorker());
        a->log()->clear();
        open(n.path, n.model);
        ASSERT_TRUE(ended.wait());
        syncWithPlayback();
        a->tick();
        ASSERT_NE(a->playbackFile(), QString::fromStdString(n.path)) << "nothing to play";
        EXPECT_TRUE(a->logLines().filter("Caching is finish!").isEmpty()) << a->logLines().join("\n").toStdString();

        // The worker is held, so that the next file cannot be cached before the log is read; it
        // goes on whatever this test finds.
        const auto hold = std::make_shared<QSemaphore>();
        struct Release {
            std::shared_ptr<QSemaphore> s;
            ~Release() { s->release(); }
        } release{hold};
        QMetaObject::invokeMethod(
            a->playbackWorker(), [hold] { hold->acquire(); }, Qt::QueuedConnection);
        open(next);
        testsupport::drain_events();
        a->tick();
        ASSERT_EQ(a->playback()->pendingFile(), QString::fromStdString(next)) << "not read yet";
        EXPECT_TRUE(a->logLines().filter("Caching is finish!").isEmpty()) << a->logLines().join("\n").toStdString();

        hold->release();
        ASSERT_TRUE(waitCached());
        a->tick();
        EXPECT_EQ(a->logLines().filter("Caching is finish!"), QStringList{kCacheFinished})
            << a->logLines().join("\n").toStdString();
        EXPECT_GT(a->playback()->frameCount(), 0u);
    }
}

// ---- the frame cache and the toolbar ----

class CachedWindowTest : public PlaybackWindowTest {
protected:
    void SetUp() override
    {
        PlaybackWindowTest::SetUp();
        bar()->setSourcePath("eleven frames");
        for (int k = 0; k < 11; ++k)
            w->recv_CacheData(marked(float(k)), k == 10 ? 100.0f : float(k) * 9.0f);
        // An empty final frame would not be kept either.
        w->recv_CacheData({}, 42.0f);
    }
    float shown() { return a->scene().currentFrame().empty() ? -1.0f : a->scene().currentFrame()[0].x; }
    QStringList flushed()
    {
        a->log()->clear();
        a->tick();
        return a->logLines();
    }
};

TEST_F(CachedWindowTest, RunAtRateTenShowsEachFrameThenEnds)
{
    EXPECT_EQ(cached().size(), 11u);
    EXPECT_EQ(a->playback()->frameCount(), 11u);
    EXPECT_TRUE(bar()->isPlaying());
    EXPECT_EQ(bar()->playTimer().interval(), 100);
    for (int k = 0; k < 10; ++k) {
        bar()->recv_timeout();
        EXPECT_EQ(shown(), float(k));
        EXPECT_EQ(a->cacheIndex(), k);
        EXPECT_TRUE(a->redrawFlag());
    }
    EXPECT_FALSE(flushed().contains("[ log infomation ] Playback is end!"));
    bar()->recv_timeout();
    EXPECT_EQ(shown(), 9.0f) << "the run ends on the tick after frame 9";
    EXPECT_FALSE(bar()->isPlaying());
    EXPECT_TRUE(flushed().contains("[ log infomation ] Playback is end!"));
}

TEST_F(CachedWindowTest, StepsAndScrubsThroughTheToolbar)
{
    // One write of the run state per click: the toolbar's, which the window follows.
    QSignalSpy runs(a->playback(), &PlaybackSession::runStateChanged);
    barAction("play")->trigger(); // pause
    EXPECT_FALSE(bar()->isPlaying());
    EXPECT_TRUE(a->displayPaused());
    EXPECT_EQ(runs.count(), 1);

    struct Step {
        const char *action;
        float shown;
        bool ends;
    };
    const Step steps[] = {
        {"next", 1, false}, {"next", 2, false},  {"previous", 1, false}, {"first", 0, false}, {"previous", 0, false},
        {"last", 10, true}, {"next", 10, false}, {"previous", 9, false}, {"next", 10, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.action) + " to " + std::to_string(s.shown));
        a->redrawFlag() = false;
        const float from = shown();
        barAction(s.action)->trigger();
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(a->cacheIndex(), int(s.shown));
        // A step that cannot move leaves the frame drawn as it is.
        EXPECT_EQ(a->redrawFlag(), s.shown != from);
        EXPECT_EQ(flushed().contains("[ log infomation ] Playback is end!"), s.ends);
    }

    bar()->recv_sliderMoved(50);
    EXPECT_EQ(shown(), 5.0f);
    EXPECT_EQ(a->cacheIndex(), 5);

    runs.clear();
    barAction("play")->trigger(); // resumes from frame 5
    EXPECT_TRUE(bar()->isPlaying());
    EXPECT_FALSE(a->displayPaused());
    EXPECT_EQ(runs.count(), 1);
    bar()->recv_timeout();
    EXPECT_EQ(shown(), 5.0f);
    bar()->recv_timeout();
    EXPECT_EQ(shown(), 6.0f);
}

// A click on the progress bar, three times as on site: the frame near the place clicked is
// shown, the percentage says where, and the run goes on from there.
TEST_F(CachedWindowTest, AClickOnTheProgressBarSeeksThere)
{
    ASSERT_TRUE(windowfit::resize(*w, QSize(1366, 768)));
    barAction("play")->trigger(); // pause: the test steps the run itself
    auto *slider = bar()->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    QLabel *percent = nullptr;
    for (QLabel *l : bar()->findChildren<QLabel *>())
        if (l->text().endsWith('%') || l->text().startsWith('%'))
            percent = l;
    ASSERT_NE(percent, nullptr);

    for (const int target : {90, 20, 60}) {
        SCOPED_TRACE(target);
        a->redrawFlag() = false;
        QTest::mouseClick(slider, Qt::LeftButton, {}, slider_point_for(slider, target));
        const int v = slider->value();
        EXPECT_NEAR(v, target, 2);
        EXPECT_EQ(percent->text(), QString("%1%").arg(v));
        EXPECT_EQ(shown(), float(v * 10 / 100));
        EXPECT_EQ(a->cacheIndex(), v * 10 / 100);
        EXPECT_TRUE(a->redrawFlag());
    }
    // The run goes on from the frame clicked, the handle with it.
    barAction("play")->trigger();
    bar()->recv_timeout();
    EXPECT_EQ(shown(), 6.0f);
    EXPECT_EQ(slider->value(), 60);
    bar()->recv_timeout();
    EXPECT_EQ(shown(), 7.0f);
    EXPECT_EQ(slider->value(), 70);
    EXPECT_EQ(percent->text(), "70%");
}

// ---- recording ----

// What a receiver does with every datagram it accepts while recording runs, then the dump
// played back through the window.
TEST_F(PlaybackWindowTest, RecordedDatagramsPlayBackFrameByFrame)
{
    QString folder;
    ASSERT_NO_FATAL_FAILURE(startRecording("logpath", &folder));
    EXPECT_EQ(a->logLines().size(), 1) << "the folder line alone";

    const std::vector<Bytes> datagrams = raxo_packets(22, 2, 30);
    for (const Bytes &d : datagrams)
        log_dump_record(0, d.data(), d.size(), LIDAR_RAXO_E);
    stopRecording();

    QStringList dumps;
    ASSERT_NO_FATAL_FAILURE(expectOneDumpHolding(folder, datagrams, &dumps));

    // Played back: eleven frames of 60 points, the end report's lines in their order.
    a->log()->clear();
    open(dumps[0].toStdString());
    ASSERT_TRUE(waitCached());
    holdPlayTimer();
    ASSERT_TRUE(testsupport::wait_until([this] { return a->currentModel() == LIDAR_RAXO_E; }));
    testsupport::drain_events();
    QStringList lines = a->logLines();
    EXPECT_EQ(lines, QStringList({"[ log infomation ] Caching is finish!", "[ lidar type ] lidar type:LDS-Raxo-E"}));
    a->tick();
    lines = a->logLines();
    EXPECT_EQ(lines.mid(2), QStringList({"[ log infomation ] playback cache end, package num:22 framenum:11 "}));

    const std::vector<PointFrame> expected = framesOf(dumps[0].toStdString(), LIDAR_UNKNOWN);
    ASSERT_EQ(cached().size(), 11u);
    ASSERT_EQ(expected.size(), 11u);
    for (size_t k = 0; k + 1 < expected.size(); ++k) {
        bar()->recv_timeout();
        EXPECT_TRUE(samePoints(a->scene().currentFrame(), expected[k])) << "tick " << k;
    }
    bar()->recv_timeout();
    a->log()->clear();
    a->tick();
    EXPECT_TRUE(a->logLines().contains("[ log infomation ] Playback is end!"));
    barAction("last")->trigger();
    EXPECT_TRUE(samePoints(a->scene().currentFrame(), expected.back()));
    barAction("previous")->trigger();
    EXPECT_TRUE(samePoints(a->scene().currentFrame(), expected[9]));
}

TEST_F(PlaybackWindowTest, RefusedRecordingLeavesTheActionOff)
{
    struct Refusal {
        const char *name;
        std::string logpath;
        std::string warning;
    };
    const std::string file = testsupport::make_temp_subdir("logfile") + "/not-a-folder";
    std::ofstream(file) << "x";
    const std::string readOnly = testsupport::make_temp_subdir("readonly");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    const Refusal refusals[] = {
        {"missing", testsupport::temp_dir() + "/no-such-folder", "The log save path is not exist!"},
        // Root writes anywhere chmod allows; the kernel's process file system takes no file.
        {"unwritable", "/proc", "The log path does not have write permission, please change the path."},
        // Read-only for everybody: refused for root too, as its owner would be.
        {"read-only", readOnly, "The log path does not have write permission, please change the path."},
        {"a file", file, "The log save path is a file, not a folder: " + file},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        modal.clear();
        setSetting("Logpath", r.logpath);
        QAction *record = barAction("videoCamera");
        record->trigger();
        ASSERT_EQ(modal.warnings.size(), 1u);
        EXPECT_EQ(modal.warnings[0].title, "error");
        EXPECT_EQ(modal.warnings[0].text.toStdString(), r.warning);
        EXPECT_FALSE(record->isChecked());
        EXPECT_FALSE(LogManager::instance()->is_recording());
        EXPECT_TRUE(a->logLines().isEmpty());
    }
}

// The settings file cannot be written: it is read-only, or its folder is. The message log says
// which file holds the settings and that it cannot be written; the folder chosen in the Config
// dialog is shown there and recordings go to it for this run; every choice says in a warning
// that the file cannot keep it, once however many keys the action writes; the file is read,
// never replaced. Read-only counts for root too (who could write there anyway), so this holds
// whoever runs it.
TEST_F(PlaybackWindowTest, UnkeptLogFolderIsUsedForThisRunAndWarnedOf)
{
    const std::string ini = load_test_settings();
    const QString iniShown = QDir::cleanPath(QString::fromStdString(ini));
    const std::string folder = QFileInfo(QString::fromStdString(ini)).absolutePath().toStdString();
    const std::string chosen = testsupport::make_temp_subdir("unkept");
    const QString warning = QString("error|The settings file %1 cannot be written (%2): the change holds until "
                                    "the program ends.")
                                .arg(iniShown, QString::fromLocal8Bit(std::strerror(EACCES)));
    struct Case {
        const char *name;
        std::string locked;
        mode_t mode;
    } cases[] = {{"read-only file", ini, 0444}, {"read-only folder", folder, 0555}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct stat was {};
        ASSERT_EQ(::stat(c.locked.c_str(), &was), 0);
        // Whatever fails below, the next test finds its settings writable again.
        struct Unlock {
            std::string path;
            mode_t mode;
            ~Unlock() { ::chmod(path.c_str(), mode); }
        } unlock{c.locked, mode_t(was.st_mode & 07777)};
        ASSERT_EQ(::chmod(c.locked.c_str(), c.mode), 0);
        const std::vector<uint8_t> before = testsupport::read_file(ini);
        struct stat iniWas {};
        ASSERT_EQ(::stat(ini.c_str(), &iniWas), 0);

        a->log()->clear();
        w->logSettingsFile();
        EXPECT_EQ(a->logLines(),
                  QStringList({"[ log infomation ] settings file: " + iniShown,
                               QString("[ error infomation ] The settings file %1 cannot be written (%2): changed "
                                       "settings hold until the program ends.")
                                   .arg(iniShown, QString::fromLocal8Bit(std::strerror(EACCES)))}));

        // Chosen in the Config dialog: warned of, shown, and used by the recording. (A user's
        // action comes in a turn of the event loop of its own.)
        QCoreApplication::processEvents();
        modal.clear();
        const QString shown = chooseLogFolder(chosen);
        EXPECT_EQ(modal.warningLines(), QStringList({warning}));
        EXPECT_EQ(shown.toStdString(), chosen);
        EXPECT_EQ(setting("Logpath"), chosen);
        a->log()->clear();
        QAction *record = barAction("videoCamera");
        record->trigger();
        ASSERT_TRUE(record->isChecked());
        const QStringList started = a->logLines().filter("writing log");
        ASSERT_EQ(started.size(), 1);
        EXPECT_TRUE(started[0].startsWith(
            QString::fromStdString("[ Log ] writing log,write file path:" + chosen + "/logdata/")))
            << started[0].toStdString();
        stopRecording();

        // The next action is warned of again; an action that writes many keys, once.
        QCoreApplication::processEvents();
        modal.clear();
        chooseLogFolder(chosen);
        EXPECT_EQ(modal.warningLines(), QStringList({warning}));
        QCoreApplication::processEvents();
        modal.clear();
        for (const char *key : {"first", "second", "third"})
            IniSettings::instance()->set_value("unkept test", key, c.name, kDoc);
        EXPECT_EQ(modal.warningLines(), QStringList({warning}));
        EXPECT_EQ(IniSettings::instance()->get_value("unkept test", "third", "", kDoc), c.name) << "held for this run";

        // Read, never replaced.
        struct stat iniNow {};
        ASSERT_EQ(::stat(ini.c_str(), &iniNow), 0);
        EXPECT_EQ(iniNow.st_ino, iniWas.st_ino);
        EXPECT_EQ(iniNow.st_mode, iniWas.st_mode);
        EXPECT_EQ(testsupport::read_file(ini), before);
    }
    // Writable again: stored without a word.
    QCoreApplication::processEvents();
    modal.clear();
    setSetting("Logpath", "");
    EXPECT_TRUE(modal.warnings.empty());
    EXPECT_FALSE(testsupport::read_file(ini).empty());
}

// The settings file in a place someone else controls (here, its folder is one every account may
// write). Found at the start, the file is not read and the window has its defaults; found at a
// later change, what was read stays. Either way the message log says once why the file is neither
// read nor written; no change warns of it again, the folder chosen in the Config dialog holds for
// this run, a language choice says why it cannot be kept, and the file stays as it was.
TEST_F(PlaybackWindowTest, SettingsInAPlaceOthersControlAreNeitherReadNorWrittenAndSaidOnce)
{
    const std::string ini = load_test_settings();
    const QString iniShown = QDir::cleanPath(QString::fromStdString(ini));
    const std::string folder = QFileInfo(QString::fromStdString(ini)).absolutePath().toStdString();
    const std::string chosen = testsupport::make_temp_subdir("distrusted");
    const QString why = "every account may write to " + QString::fromStdString(folder);
    const QString mend = "run chmod go-w " + QString::fromStdString(folder);
    struct stat was {};
    ASSERT_EQ(::stat(folder.c_str(), &was), 0);
    // Whatever fails below, the next test finds its settings in a place of its own again.
    struct Restore {
        std::string folder;
        mode_t mode;
        ~Restore()
        {
            ::chmod(folder.c_str(), mode);
            fresh_test_settings();
        }
    } restore{folder, mode_t(was.st_mode & 07777)};

    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "found at the start" : "found at a change");
        ASSERT_EQ(::chmod(folder.c_str(), was.st_mode & 07777), 0);
        fresh_test_settings();
        ASSERT_TRUE(IniSettings::instance()->set_value("distrust test", "kept", "from the file", kDoc));
        a.reset();
        w.reset();
        ASSERT_NO_FATAL_FAILURE(makeWindow());
        a->tickTimer()->stop();
        a->tick();
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        if (atStart) {
            IniSettings::instance()->unload(kDoc);
            IniSettings::instance()->load(folder, "/QuorvelView3D.ini", kDoc);
        }
        const std::vector<uint8_t> before = testsupport::read_file(ini);
        const QString said =
            atStart ? QString("[ error infomation ] The settings file %1 is neither read nor written: %2. Every start "
                              "uses the default settings until this is put right: %3")
                          .arg(iniShown, why, mend)
                    : QString("[ error infomation ] The settings file %1 is no longer read or written: %2. Changed "
                              "settings hold until the program ends, and every start uses the default settings until "
                              "this is put right: %3")
                          .arg(iniShown, why, mend);

        a->log()->clear();
        modal.clear();
        if (atStart) {
            w->logSettingsFile();
            EXPECT_EQ(a->logLines(), QStringList({"[ log infomation ] settings file: " + iniShown, said}));
        }
        EXPECT_EQ(IniSettings::instance()->get_value("distrust test", "kept", "<default>", kDoc),
                  atStart ? "<default>" : "from the file");

        // Chosen in the Config dialog: held for this run, said (once) in the log, never in a box.
        QCoreApplication::processEvents();
        EXPECT_EQ(chooseLogFolder(chosen).toStdString(), chosen);
        EXPECT_EQ(setting("Logpath"), chosen) << "held for this run";
        QCoreApplication::processEvents();
        for (const char *key : {"first", "second"})
            IniSettings::instance()->set_value("distrust test", key, "held", kDoc);
        QCoreApplication::processEvents();
        EXPECT_EQ(modal.warningLines(), QStringList());
        EXPECT_EQ(a->logLines().count(said), 1) << a->logLines().join("\n").toStdString();
        EXPECT_EQ(a->logLines().filter("settings file").size(), atStart ? 2 : 1);

        // The language choice says why it cannot be kept, in its own box as always.
        modal.clear();
        menuAction("action_EN")->trigger();
        EXPECT_EQ(modal.warningLines(),
                  QStringList({QString("error|The settings file %1 cannot be written (%2): the language choice "
                                       "cannot be kept.")
                                   .arg(iniShown, why)}));
        EXPECT_EQ(a->logLines().count(said), 1);
        EXPECT_EQ(testsupport::read_file(ini), before) << "neither replaced nor written";
    }
}

TEST_F(PlaybackWindowTest, RecordingThatCannotStartIsAnError)
{
    // The recorder already runs (another part of the program started it): the window's start
    // is refused by the recorder itself.
    const std::string other = testsupport::make_temp_subdir("other");
    ASSERT_TRUE(LogManager::instance()->start(other, "data", 1, LogManager::kModeDump));
    QAction *record = barAction("videoCamera");
    record->trigger();
    EXPECT_FALSE(record->isChecked());
    const QStringList lines = a->logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[ error infomation ] write log start failed,write file path:"))
        << lines[0].toStdString();
    EXPECT_TRUE(modal.warnings.empty());
}

// A disk far slower than the data: the window is told what the recording loses while it
// runs, its stop returns with the disk still behind, and once the last record is in its file
// the loss in all and then the finish line.
TEST_F(PlaybackWindowTest, SlowDiskRecordingSaysWhatItLost)
{
    testsupport::Gate disk;
    LogManager::instance()->set_write_function([&disk](int fd, const void *data, size_t n) {
        disk.wait();
        return ::write(fd, data, n);
    });
    QString folder;
    ASSERT_NO_FATAL_FAILURE(startRecording("slowlog", &folder));
    constexpr size_t kPayload = 60000;
    constexpr int kRecords = int(LogManager::kMaxWaiting / (kPayload + DUMP_HEADER_SIZE)) + 100;
    Bytes d(kPayload, 0x11);
    for (int i = 0; i < kRecords; ++i)
        log_dump_record(0, d.data(), d.size(), LIDAR_RAXO_E);
    const QString lostSoFar = "^\\[ warm infomation \\] recording lost \\d+ records so far: the disk does not keep "
                              "up with the data$";
    ASSERT_TRUE(testsupport::wait_until([&] { return !a->logLines().filter(QRegularExpression(lostSoFar)).isEmpty(); }))
        << a->logLines().join("\n").toStdString();

    QAction *record = barAction("videoCamera");
    record->trigger();
    EXPECT_FALSE(record->isChecked());
    testsupport::drain_events();
    EXPECT_TRUE(a->logLines().filter("write log finish").isEmpty()) << "the disk has taken nothing yet";
    disk.open();
    ASSERT_TRUE(
        testsupport::wait_until([this] { return a->logLines().back() == "[ Log ] write log finish,write file path"; },
                                60000));
    const LogManager::Stats st = LogManager::instance()->stats();
    EXPECT_GT(st.lost, 0u);
    EXPECT_EQ(st.written + st.lost, st.taken);
    EXPECT_EQ(st.taken, uint64_t(kRecords));
    const QStringList lines = a->logLines();
    EXPECT_EQ(lines[lines.size() - 2],
              QString("[ warm infomation ] recording lost %1 of %2 records: the disk did not keep up with the data")
                  .arg(st.lost)
                  .arg(st.taken));
    size_t inFiles = 0;
    for (const QString &dump : dumpsBelow(folder)) // more than 50 MB kept: two files
        inFiles += readDump(testsupport::read_file(dump.toStdString())).size();
    EXPECT_EQ(inFiles, size_t(st.written));
}

// A write that fails ends the recording: the log names the file and the error, the record
// action is off again, and no finish line claims a success.
// A write that fails ends the recording with a line that says why. A recording that could not
// write its first record (a start on a full disk) leaves no empty file or folder behind; one
// that had written records keeps them, in its renamed folder.
TEST_F(PlaybackWindowTest, FailedWriteEndsTheRecordingInTheLog)
{
    std::atomic<bool> diskFull{true};
    LogManager::instance()->set_write_function([&](int fd, const void *data, size_t n) -> ssize_t {
        if (diskFull) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, n);
    });
    QString folder;
    ASSERT_NO_FATAL_FAILURE(startRecording("fulllog", &folder));
    const std::string file = LogManager::instance()->current_file(0);
    const Bytes d(100, 0x22);
    log_dump_record(0, d.data(), d.size(), LIDAR_RAXO_E);
    QAction *record = barAction("videoCamera");
    ASSERT_TRUE(testsupport::wait_until([&] { return !record->isChecked(); }, 10000));
    EXPECT_FALSE(LogManager::instance()->is_recording());
    LogManager::instance()->wait_stopped();
    testsupport::drain_events();
    QStringList lines = a->logLines();
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[1], QString("[ error infomation ] recording stopped: writing %1 failed: %2; nothing was recorded, "
                                "and the empty file and its folder are removed")
                            .arg(QString::fromStdString(file), QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing left behind";
    EXPECT_TRUE(lines.filter("write log finish").isEmpty());

    // The next click starts a new recording; this one fails after its first record.
    diskFull = false;
    a->log()->clear();
    record->trigger();
    EXPECT_TRUE(record->isChecked());
    EXPECT_TRUE(LogManager::instance()->is_recording());
    EXPECT_EQ(a->logLines().filter("writing log").size(), 1);
    const std::string second = LogManager::instance()->current_file(0);
    log_dump_record(0, d.data(), d.size(), LIDAR_RAXO_E);
    LogManager::instance()->flush();
    diskFull = true;
    log_dump_record(0, d.data(), d.size(), LIDAR_RAXO_E);
    ASSERT_TRUE(testsupport::wait_until([&] { return !record->isChecked(); }, 10000));
    LogManager::instance()->wait_stopped();
    testsupport::drain_events();
    lines = a->logLines();
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").toStdString();
    // The folder is renamed as a stop renames it; the line names the file where it now is.
    const QRegularExpression failed(
        QString(
            "^\\[ error infomation \\] recording stopped: writing %1-\\d{8}_\\d{6}/%2 failed: %3; 1 records written$")
            .arg(QRegularExpression::escape(QFileInfo(QString::fromStdString(second)).path()),
                 QRegularExpression::escape(QFileInfo(QString::fromStdString(second)).fileName()),
                 QRegularExpression::escape(QString::fromLocal8Bit(std::strerror(ENOSPC)))));
    EXPECT_TRUE(failed.match(lines[1]).hasMatch()) << lines[1].toStdString();
    const QString recording = QFileInfo(QFileInfo(QString::fromStdString(second)).path()).path();
    EXPECT_EQ(dumpsBelow(recording).size(), 1) << "what was written stays";
}

// ---- a live session beside playback and recording ----

// The window connected to a fake Raxo-E as a user would connect it; the window's sockets bind
// 127.0.0.1, the fake sits on 127.0.0.2.
class LiveSessionTest : public PlaybackWindowTest {
protected:
    void SetUp() override
    {
        PlaybackWindowTest::SetUp();
        ASSERT_TRUE(fake.ok());
    }

    // Returns once the parameter query has reached the fake, so that nothing the session sends
    // by itself is still on its way.
    void connectRaxoE()
    {
        answerConnect(fake.ip(), fake.listen_port(), local, "RAXO-E-REC");
        trigger("actionRaxo_E");
        ASSERT_NE(a->session().raxoReceiver(), nullptr);
        ASSERT_EQ(a->currentModel(), LIDAR_RAXO_E);
        ASSERT_TRUE(waitCommands(fake, 1));
        fake.set_host("127.0.0.1", local);
    }

    // A Raxo-E session with its parameters read and a frame of 2 points drawn: its receiver, the
    // commands sent by then and the side page shown.
    struct Running {
        QPointer<RecvDataProc2> receiver;
        size_t commands = 0;
        int sidePage = -1;
    };
    void startSession(Running *r)
    {
        ASSERT_NO_FATAL_FAILURE(connectRaxoE());
        ASSERT_TRUE(
            testsupport::wait_until([this] { return a->logLines().contains("[ Info ] get lidar parameters  OK"); },
                                    10000));
        ASSERT_NO_FATAL_FAILURE(sendFrameOf(2));
        r->receiver = a->session().raxoReceiver();
        r->commands = fake.commands().size();
        r->sidePage = a->find<QStackedWidget>("stackedWidget_2")->currentIndex();
    }
    // The session goes on as it was: the same receiver running, nothing more sent, the model, the
    // display and its page, and no file played.
    void expectGoesOn(const Running &r)
    {
        EXPECT_EQ(fake.commands().size(), r.commands);
        ASSERT_FALSE(r.receiver.isNull());
        EXPECT_EQ(a->session().raxoReceiver(), r.receiver.data());
        EXPECT_TRUE(r.receiver->isRunning());
        EXPECT_EQ(a->currentModel(), LIDAR_RAXO_E);
        EXPECT_FALSE(a->displayPaused());
        EXPECT_TRUE(bar()->isPlaying());
        EXPECT_TRUE(a->playback()->isLive());
        EXPECT_EQ(a->find<QStackedWidget>("stackedWidget_2")->currentIndex(), r.sidePage);
        EXPECT_TRUE(a->playbackFile().isEmpty());
    }

    // One frame of `n` points from the fake, waited for and drawn at a tick.
    void sendFrameOf(int n)
    {
        std::vector<RaxoPoint> pts;
        for (int j = 0; j < n; ++j)
            pts.push_back(raxo_point(uint16_t(300 + j), int16_t(50 + j), int16_t(j), 0, 9));
        const Bytes packet = raxo_point_packet(1, 0, 0, pts, RAXO_FRAME_END);
        ASSERT_EQ(fake.send_data(packet), int(packet.size()));
        ASSERT_TRUE(testsupport::wait_until([&] { return a->scene().currentFrame().size() == size_t(n); }, 10000));
        a->tick();
    }

    FakeRaxo fake;
    const int local = testsupport::free_udp_port();
};

// Every datagram a live session takes while recording runs lands in the dump as it came off the
// wire, and the dump plays back the frames the session showed.
TEST_F(LiveSessionTest, RecordedSessionPlaysBackTheSameFrames)
{
    ASSERT_NO_FATAL_FAILURE(connectRaxoE());
    // The frames the session posts, as the window receives them.
    std::vector<PointFrame> live;
    QObject liveContext;
    QObject::connect(a->session().raxoReceiver(), &RecvDataProc2::sig_framedata, &liveContext,
                     [&live](std::vector<UserPointData> f, int) { live.push_back(std::move(f)); });

    a->log()->clear();
    QString folder;
    ASSERT_NO_FATAL_FAILURE(startRecording("livelog", &folder));

    // Some 10 kB in all: far below what the receiver's socket buffer holds, so none is lost.
    const std::vector<Bytes> datagrams = raxo_packets(24, 3, 40);
    size_t recordBytes = 0;
    for (const Bytes &d : datagrams) {
        recordBytes += DUMP_HEADER_SIZE + d.size();
        ASSERT_EQ(fake.send_data(d), int(d.size()));
    }
    // The receiver writes each datagram to the dump before it decodes it.
    const std::string file = LogManager::instance()->current_file(0);
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(
        testsupport::wait_until([&] { return QFileInfo(QString::fromStdString(file)).size() >= qint64(recordBytes); },
                                10000))
        << QFileInfo(QString::fromStdString(file)).size() << " of " << recordBytes << " bytes";
    ASSERT_TRUE(testsupport::wait_until([&] { return live.size() == 8; }, 10000)) << live.size();
    stopRecording();

    QStringList dumps;
    ASSERT_NO_FATAL_FAILURE(expectOneDumpHolding(folder, datagrams, &dumps));

    // The dump opened through the menu ends the session and fills the cache with the frames
    // the session posted, one by one.
    QPointer<RecvDataProc2> receiver(a->session().raxoReceiver());
    open(dumps[0].toStdString());
    ASSERT_TRUE(waitCached());
    EXPECT_TRUE(startedPlaying());
    holdPlayTimer();
    EXPECT_EQ(a->session().raxoReceiver(), nullptr);
    ASSERT_TRUE(testsupport::wait_until([&] { return receiver.isNull(); }, 10000));
    EXPECT_FALSE(a->playback()->isLive());
    const std::vector<PointFrame> expected = framesOf(dumps[0].toStdString(), LIDAR_UNKNOWN);
    const std::vector<PointFrame> got = cached();
    ASSERT_EQ(expected.size(), 8u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_TRUE(samePoints(got[k], expected[k])) << "frame " << k;
        EXPECT_TRUE(samePoints(got[k], live[k])) << "frame " << k << " as the session showed it";
    }
    for (size_t k = 0; k + 1 < expected.size(); ++k) {
        bar()->recv_timeout();
        EXPECT_TRUE(samePoints(a->scene().currentFrame(), expected[k])) << "tick " << k;
    }
}

// A capture file chosen and its model question closed while a session runs: the session goes
// on as if nothing had been chosen.
TEST_F(LiveSessionTest, ClosedModelQuestionKeepsTheSessionRunning)
{
    Running running;
    ASSERT_NO_FATAL_FAILURE(startSession(&running));
    ASSERT_EQ(a->scene().cloud()->GetNumberOfPoints(), 2);

    const std::string capture = buildFile(kKinds[1]);
    open(capture, -1);
    ASSERT_FALSE(modal.dialogTitles.isEmpty());
    EXPECT_EQ(modal.dialogTitles.back(), "lidar model select|Dialog_Question");
    syncWithPlayback();
    ASSERT_TRUE(fake.sync()) << "whatever the window sent has reached the fake";
    a->tick();

    ASSERT_NO_FATAL_FAILURE(expectGoesOn(running));
    EXPECT_EQ(a->scene().framesKept(), 1);
    EXPECT_EQ(a->playbackRequestsLeft(), 0) << "no stop message";
    EXPECT_TRUE(a->frameCache().empty());
    EXPECT_EQ(a->playback()->frameCount(), 0u);

    // The session still draws what the sensor sends.
    ASSERT_NO_FATAL_FAILURE(sendFrameOf(3));
    EXPECT_EQ(a->scene().cloud()->GetNumberOfPoints(), 3);
    EXPECT_EQ(fake.commands().size(), running.commands);
}

// A capture of other traffic chosen while a session runs, answered with a model: it turns out to
// hold nothing to play, and the session goes on as if nothing had been chosen, the sensor's
// frames drawn as before. A file with points then ends the session as ever.
TEST_F(LiveSessionTest, ACaptureWithNothingToPlayKeepsTheSessionRunning)
{
    Running running;
    ASSERT_NO_FATAL_FAILURE(startSession(&running));
    a->log()->clear();

    WorkerEnd ended(a->playbackWorker());
    const Bytes office = arp_and_dhcp_capture();
    open(temp_file("office.pcap", office), LIDAR_VIMO_E);
    ASSERT_TRUE(ended.wait());
    syncWithPlayback();
    ASSERT_TRUE(fake.sync()) << "whatever the window sent has reached the fake";
    a->tick();
    EXPECT_EQ(a->logLines(),
              QStringList({"[ lidar type ] lidar type:LDS-Vimo-E",
                           "[ log infomation ] playback cache end, package num:42 framenum:0 ",
                           QString("[ warm infomation ] Nothing to play: 54 packets (%1 bytes) were read, and none of "
                                   "them holds LDS-Vimo-E points")
                               .arg(office.size())}))
        << a->logLines().join("\n").toStdString();
    ASSERT_NO_FATAL_FAILURE(expectGoesOn(running));
    EXPECT_EQ(a->scene().cloud()->GetNumberOfPoints(), 2);

    // The session still draws what the sensor sends.
    ASSERT_NO_FATAL_FAILURE(sendFrameOf(3));
    EXPECT_EQ(a->scene().cloud()->GetNumberOfPoints(), 3);

    // A file with points ends it.
    open(buildFile(kKinds[5]));
    ASSERT_TRUE(waitCached());
    EXPECT_EQ(a->session().raxoReceiver(), nullptr);
    EXPECT_FALSE(a->playback()->isLive());
    EXPECT_EQ(a->playback()->frameCount(), 1u);
}

// A live session caches nothing: the wheel and the keys on the progress bar leave the display
// running, without a box.
TEST_F(LiveSessionTest, TheProgressBarTakesNoWheelOrKeyInALiveSession)
{
    ASSERT_NO_FATAL_FAILURE(connectRaxoE());
    ASSERT_NO_FATAL_FAILURE(sendFrameOf(30));
    ASSERT_TRUE(windowfit::resize(*w, QSize(1366, 768)));
    auto *slider = bar()->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    ASSERT_TRUE(a->playback()->isLive());

    wheelAndKeysOn(slider);
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->sliderPosition(), 0);
    EXPECT_TRUE(bar()->isPlaying());
    EXPECT_FALSE(a->displayPaused());
    // The display still takes the device's frames.
    ASSERT_NO_FATAL_FAILURE(sendFrameOf(31));
}

// A live session after a file played: the toolbar names no file, the live cloud is the
// sensor's, and the play action only pauses the display.
TEST_F(LiveSessionTest, ALiveSessionAfterAPlaybackNamesNoFile)
{
    const std::string file = buildFile(kKinds[5]); // a LAS file: no model question
    open(file);
    ASSERT_TRUE(waitCached());
    auto *path = bar()->findChild<QLabel *>("lb_sourcepath");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->text(), QString::fromStdString(file));

    ASSERT_NO_FATAL_FAILURE(connectRaxoE());
    EXPECT_EQ(path->text(), QString());
    EXPECT_EQ(path->toolTip(), QString());
    EXPECT_TRUE(a->playbackFile().isEmpty());
    EXPECT_TRUE(a->playback()->isLive());
    barAction("play")->trigger();
    EXPECT_TRUE(a->displayPaused());
    EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("; ").toStdString();
}

// ---- snapshot ----

PointFrame readPcd(const std::string &path)
{
    const Bytes bytes = testsupport::read_file(path);
    PointFrame out;
    PcdReader reader;
    EXPECT_TRUE(reader.read(reinterpret_cast<const char *>(bytes.data()), bytes.size(), out));
    return out;
}

PointFrame readLas(const std::string &path)
{
    const Bytes bytes = testsupport::read_file(path);
    LasReader reader;
    PointFrame out;
    if (!reader.open(bytes.data(), bytes.size())) {
        ADD_FAILURE() << reader.error_text();
        return out;
    }
    const LasHeader &h = reader.header();
    LasPoint p;
    for (uint64_t i = 0; reader.read_point(i, &p); ++i) {
        UserPointData u;
        u.x = float(double(p.X) * h.scale[0] + h.offset[0]);
        u.y = float(double(p.Y) * h.scale[1] + h.offset[1]);
        u.z = float(double(p.Z) * h.scale[2] + h.offset[2]);
        u.intensity = p.intensity;
        out.push_back(u);
    }
    return out;
}

TEST_F(PlaybackWindowTest, SnapshotWritesPcdAndLasThatReadBack)
{
    // A played frame: a point file opened, its one frame shown at once and drawn at the tick.
    const std::string dir = testsupport::make_temp_subdir("snap");
    const std::string source = dir + "/source.pcd";
    ASSERT_TRUE(PcdWriter().write(source.c_str(), cloud()));
    open(source);
    ASSERT_TRUE(waitCached());
    a->tick();
    ASSERT_EQ(a->scene().accumulatedCloud().size(), cloud().size());
    // A name typed in capitals is the same kind of file.
    for (const char *name : {"/SHOT.PCD", "/Shot.Las", "/shot.pcd", "/shot.las"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        modal.chooserAnswers.push_back(QString::fromStdString(path));
        barAction("camera")->trigger();
        EXPECT_TRUE(modal.warnings.empty()) << modal.warningLines().join("\n").toStdString();
        EXPECT_EQ(setting("CallbackPath"), path);
        EXPECT_EQ(a->logLines().back(), QString("[ Log ] point cloud saved,write file path:%1").arg(path.c_str()));
        const PointFrame back = QString(name).endsWith(".pcd", Qt::CaseInsensitive) ? readPcd(path) : readLas(path);
        ASSERT_EQ(back.size(), cloud().size());
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].x, cloud()[i].x, 1e-5) << i;
            EXPECT_NEAR(back[i].y, cloud()[i].y, 1e-5) << i;
            EXPECT_NEAR(back[i].z, cloud()[i].z, 1e-5) << i;
            // Copies: the point record is packed, and a reference to its field may be misaligned.
            const auto got = back[i].intensity, want = cloud()[i].intensity;
            EXPECT_EQ(got, want) << i;
        }
    }
    const ChooserRequest &r = modal.chooserRequests.back();
    EXPECT_EQ(r.kind, ChooserKind::SaveFile);
    EXPECT_EQ(r.caption, "save file");
    EXPECT_EQ(r.filter, "(*.pcd);;(*.las)");
    // Each snapshot chooser starts in the folder of the last file, on a fresh name: never on
    // the played file (of another kind) nor on the last snapshot.
    const QRegularExpression fresh("^\\d{8}_\\d{6}(_\\d+)?\\.pcd$");
    for (size_t i : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(i);
        const QFileInfo start(modal.chooserRequests[i].dir);
        EXPECT_EQ(start.absolutePath().toStdString(), dir);
        EXPECT_TRUE(fresh.match(start.fileName()).hasMatch()) << start.fileName().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(r.dir));

    // The next playback file dialog starts there too.
    menuAction("actionPlayBack")->trigger();
    EXPECT_EQ(modal.chooserRequests.back().dir.toStdString(), dir + "/shot.las");
}

TEST_F(PlaybackWindowTest, SnapshotRefusalsAreReported)
{
    const std::string dir = testsupport::make_temp_subdir("snapfail");
    // A point no grid holds: one without a position (5,000 m is written, on a grid that holds it).
    PointFrame far = cloud();
    far[3].x = std::numeric_limits<float>::quiet_NaN();

    const std::string gone = "The folder does not exist: " + dir + "/gone";
    const std::string plain = "This is a file, not a folder: " + dir + "/plain";
    struct Case {
        const char *name;
        std::string path;
        PointFrame cloud;
        const char *warning; // nullptr: the text starts with `prefix`
        const char *prefix;
        bool remembered;
    };
    const Case cases[] = {
        {"empty cloud", dir + "/empty.pcd", {}, "Point cloud image does not exist!", nullptr, true},
        {"another suffix", dir + "/shot.PLY", cloud(), nullptr, "The point cloud file must end in .pcd or .las", true},
        {"no position", dir + "/far.las", far, nullptr, "The point cloud file could not be written", true},
        {"unwritable folder", "/proc/shot.pcd", cloud(),
         "The log path does not have write permission, please change the path.", nullptr, false},
        // A folder typed in the chooser that is not there, and a file standing where the
        // folder should be: each said as what it is.
        {"missing folder", dir + "/gone/shot.pcd", cloud(), gone.c_str(), nullptr, false},
        {"file as folder", dir + "/plain/shot.pcd", cloud(), plain.c_str(), nullptr, false},
    };
    std::ofstream(dir + "/plain") << "x";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modal.clear();
        setSetting("CallbackPath", "before");
        a->scene().accumulatedCloud() = c.cloud;
        modal.chooserAnswers.push_back(QString::fromStdString(c.path));
        barAction("camera")->trigger();
        ASSERT_EQ(modal.warnings.size(), 1u);
        EXPECT_EQ(modal.warnings[0].title, "error");
        if (c.warning != nullptr)
            EXPECT_EQ(modal.warnings[0].text, c.warning);
        else
            EXPECT_TRUE(modal.warnings[0].text.startsWith(c.prefix)) << modal.warnings[0].text.toStdString();
        EXPECT_EQ(setting("CallbackPath"), c.remembered ? c.path : "before");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/shot.PLY")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/empty.pcd")));
}

// With no file opened or saved yet, and with a stored file whose folder is gone, the snapshot
// chooser starts in the home folder, on a fresh name.
TEST_F(PlaybackWindowTest, SnapshotChooserStartsAtHomeWithNothingStored)
{
    for (const char *stored : {"", "/no/such/folder/shot.pcd"}) {
        SCOPED_TRACE(stored);
        modal.clear();
        setSetting("CallbackPath", stored);
        barAction("camera")->trigger(); // the chooser answers "" (cancelled)
        ASSERT_EQ(modal.chooserRequests.size(), 1u);
        const QFileInfo start(modal.chooserRequests[0].dir);
        EXPECT_EQ(start.absolutePath(), QDir::homePath());
        EXPECT_EQ(start.suffix(), "pcd");
        EXPECT_FALSE(start.exists());
        EXPECT_EQ(setting("CallbackPath"), stored) << "a cancelled chooser changes nothing";
    }
}

} // namespace

// ---- files far from the origin ----

namespace {

// How the camera shows the frame on screen: its points in the camera's view, and the share of
// the view's width or height they span (a cloud fitted beside the grid and the axes was a dot).
struct Framing {
    size_t points = 0;
    size_t inView = 0;
    double span = 0.0;
    // The same for the middle nine tenths of the points on each side of the view: a few points
    // near the camera span the view where the rest of the cloud is a dot.
    double bulkSpan = 0.0;
};

Framing framingOf(vtkRenderer *r, const FrameRef &frame)
{
    Framing f;
    const int *size = r->GetSize();
    double planes[24];
    r->GetActiveCamera()->GetFrustumPlanes(double(size[0]) / double(std::max(size[1], 1)), planes);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    std::vector<double> along[2];
    for (const UserPointData &p : frame) {
        ++f.points;
        bool inside = true;
        for (int k = 0; k < 6; ++k)
            inside = inside
                     && planes[4 * k] * p.x + planes[4 * k + 1] * p.y + planes[4 * k + 2] * p.z + planes[4 * k + 3]
                            >= 0;
        if (!inside)
            continue;
        ++f.inView;
        r->SetWorldPoint(p.x, p.y, p.z, 1.0);
        r->WorldToDisplay();
        const double *d = r->GetDisplayPoint();
        for (int c = 0; c < 2; ++c) {
            lo[c] = std::min(lo[c], d[c]);
            hi[c] = std::max(hi[c], d[c]);
            along[c].push_back(d[c]);
        }
    }
    if (f.inView > 0) {
        f.span = std::max((hi[0] - lo[0]) / size[0], (hi[1] - lo[1]) / std::max(size[1], 1));
        for (int c = 0; c < 2; ++c) {
            std::sort(along[c].begin(), along[c].end());
            const size_t n = along[c].size();
            const double middle = along[c][n - 1 - n / 20] - along[c][n / 20];
            f.bulkSpan = std::max(f.bulkSpan, middle / std::max(size[c], 1));
        }
    }
    return f;
}

// The frame fills a good part of the view, every point of it in view, seen the way the camera
// looked before (`looking`, its direction of projection).
void expectFramed(vtkRenderer *r, const Framing &f, const double looking[3])
{
    EXPECT_EQ(f.inView, f.points) << "every point is in view";
    EXPECT_GT(f.span, 0.3) << "the cloud fills a good part of the view";
    double now[3];
    r->GetActiveCamera()->GetDirectionOfProjection(now);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(now[c], looking[c], 1e-9) << "the view keeps its direction";
}

// The points of a point file as the playback worker gives them.
PointFrame playedPoints(const std::string &path)
{
    PlaybackProc proc;
    PlaybackRecorder rec(proc);
    const bool las = QString::fromStdString(path).endsWith(".las");
    EXPECT_TRUE(las ? proc.LASReader(path.c_str()) : proc.PCDReader(path.c_str()));
    return rec.frames.empty() ? PointFrame() : rec.frames[0].points;
}

// A survey in map coordinates as a PCD file, each coordinate written to the millimetre.
std::string surveyPcd(const SurveyLas &las)
{
    std::string s = "VERSION 0.7\nFIELDS x y z intensity\nSIZE 8 8 8 2\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH "
                    + std::to_string(las.records.size()) + "\nHEIGHT 1\nPOINTS " + std::to_string(las.records.size())
                    + "\nDATA ascii\n";
    char line[128];
    for (size_t i = 0; i < las.records.size(); ++i) {
        const Point3 c = las.coordinate(i);
        std::snprintf(line, sizeof(line), "%.3f %.3f %.3f %d\n", c[0], c[1], c[2], int(i % 200));
        s += line;
    }
    const std::string path = testsupport::make_temp_subdir("farpcd") + "/survey.pcd";
    std::ofstream(path) << s;
    return path;
}

} // namespace

void PlaybackWindowTest::expectPresetsFit(const FrameRef &cloud)
{
    for (const char *preset :
         {"actionUp", "actionBottom", "actionFront", "actionBack", "actionLeft", "actionRight", "actionCenter"}) {
        SCOPED_TRACE(preset);
        menuAction(preset)->trigger();
        const Framing fit = framingOf(w->renderer(), cloud);
        EXPECT_EQ(fit.inView, fit.points);
        EXPECT_GT(fit.span, 0.3);
        EXPECT_GT(fit.bulkSpan, 0.3);
    }
}

// Files played one after the other through the menu, each somewhere the camera left by the one
// before does not look: 44 to 254 m up above the starting camera, a town at 636 km, a northing
// of 5 million metres, and a PCD file west and south of the origin. Each opens to its cloud, in
// view from end to end and filling a good part of it, seen the way the camera looked (down).
TEST_F(PlaybackWindowTest, EveryFileOpensToItsCloudWhereverItLies)
{
    struct Far {
        const char *name;
        std::string path;
    };
    const Far files[] = {
        {"above_the_camera", temp_file("above.las", survey_las({0, 0, 0}, 30, {44, 254}, 0.01, {0, 0, 0}).bytes())},
        {"town_636km",
         temp_file("town.las", survey_las({636650, 1712650, 0}, 100, {80, 120}, 0.01, {636000, 1712000, 0}).bytes())},
        {"northing_5e6",
         temp_file("northing.las",
                   survey_las({2445180, 5001234, 0}, 100, {250, 310}, 0.001, {2445000, 5001000, 0}).bytes())},
        {"pcd_west_south", surveyPcd(survey_las({-98420, -56380, 0}, 50, {-81050, -80950}, 0.001, {0, 0, 0}))},
    };
    vtkRenderer *r = w->renderer();
    double looking[3];
    r->GetActiveCamera()->GetDirectionOfProjection(looking);
    for (const Far &f : files) {
        SCOPED_TRACE(f.name);
        const Framing before = framingOf(r, FrameRef::owning(playedPoints(f.path)));
        open(f.path);
        ASSERT_TRUE(waitCached());
        a->tick();
        const FrameRef &shown = a->scene().currentFrame();
        ASSERT_EQ(shown.size(), 3000u);
        EXPECT_EQ(before.inView, 0u) << "the camera before did not see the file's points";
        expectFramed(r, framingOf(r, shown), looking);
        // And it is drawn: points of the cloud's colours in a view otherwise empty.
        w->recv_actionGrid(false);
        w->recv_actionCoodinate(false);
        auto *view = a->find<QVTKOpenGLNativeWidget>("openGLWidget");
        view->renderWindow()->Render();
        const QImage image = view->grabFramebuffer();
        w->recv_actionGrid(true);
        w->recv_actionCoodinate(true);
        const QRgb background = image.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixel(x, y) != background ? 1 : 0;
        EXPECT_GT(drawn, 1000) << "pixels of the cloud";
    }
}

// A town's survey near 636 km, then a small one in map coordinates of 2.4 million metres: the
// camera the town left sees the second file, as a speck of a few pixels, and it opens framed
// all the same, as the first did. A capture with nothing to show after them leaves the view as
// a fresh window shows it with nothing loaded: the grid and the axes, seen from above.
TEST_F(PlaybackWindowTest, TheSecondFileOpensFramedAsTheFirst)
{
    vtkRenderer *r = w->renderer();
    const CameraPose home = poseOf(r->GetActiveCamera());
    const QImage nothingLoaded = grabView();

    const std::string town =
        temp_file("town.las", survey_las({636000, 850000, 0}, 450, {110, 170}, 0.01, {636000, 850000, 0}).bytes());
    const std::string small =
        temp_file("small.las", survey_las({2400000, 1200000, 0}, 5, {135, 140}, 0.001, {2400000, 1200000, 0}).bytes());
    // Opened through the menu and its first frame shown: how the camera shows it.
    const auto openedFraming = [&](const std::string &path) {
        open(path);
        EXPECT_TRUE(waitCached());
        a->tick();
        return framingOf(r, a->scene().currentFrame());
    };
    const Framing first = openedFraming(town);
    EXPECT_EQ(first.inView, first.points);
    EXPECT_GT(first.span, 0.3);
    double looking[3];
    r->GetActiveCamera()->GetDirectionOfProjection(looking);

    const Framing before = framingOf(r, FrameRef::owning(playedPoints(small)));
    ASSERT_EQ(before.inView, before.points) << "the camera the town left sees the second file";
    ASSERT_LT(before.span, 0.02) << "as a speck";
    expectFramed(r, openedFraming(small), looking);
    // Drawn so: the cloud's pixels reach across a good part of the view, the grid and the
    // axes set aside.
    w->recv_actionGrid(false);
    w->recv_actionCoodinate(false);
    const QImage image = grabView();
    w->recv_actionGrid(true);
    w->recv_actionCoodinate(true);
    const QRgb background = image.pixel(0, 0);
    int lo[2] = {image.width(), image.height()}, hi[2] = {-1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                lo[0] = std::min(lo[0], x);
                hi[0] = std::max(hi[0], x);
                lo[1] = std::min(lo[1], y);
                hi[1] = std::max(hi[1], y);
            }
    ASSERT_GE(hi[0], 0) << "the cloud is drawn";
    EXPECT_GT(std::max(double(hi[0] - lo[0]) / image.width(), double(hi[1] - lo[1]) / image.height()), 0.3);

    // A point file opens framed whatever view the user has set up since: the same file opened
    // again after the view was turned and moved away fills it again, seen the way the user
    // turned it. (A recording keeps the user's view: ASensorRecordingKeepsTheViewTheUserHad.)
    menuAction("actionRotateZ")->trigger();
    r->GetActiveCamera()->Dolly(0.05);
    const CameraPose users = poseOf(r->GetActiveCamera());
    double usersLooking[3];
    r->GetActiveCamera()->GetDirectionOfProjection(usersLooking);
    expectFramed(r, openedFraming(small), usersLooking);
    const CameraPose kept = poseOf(r->GetActiveCamera());
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(kept.up[c], users.up[c], 1e-9) << "the view keeps its up";

    // Ordinary traffic answered as a Raxo-S's: nothing to show, and the view stays as it is,
    // the camera where the user left it.
    const QImage framed = grabView();
    const PointShift shift = a->scene().s.shift();
    std::vector<Bytes> traffic;
    for (int i = 0; i < 39; ++i)
        traffic.push_back(make_udp_frame(LINK_ETHERNET, Bytes(size_t(120 + i), uint8_t('a' + i % 26))));
    open(temp_file("traffic.pcap", write_pcap(LINK_ETHERNET, traffic)), LIDAR_RAXO_S);
    ASSERT_TRUE(waitCached());
    a->tick();
    EXPECT_EQ(a->playbackFile(), QString::fromStdString(small));
    EXPECT_TRUE(poseOf(r->GetActiveCamera()) == kept);
    EXPECT_FALSE(poseOf(r->GetActiveCamera()) == home);
    EXPECT_TRUE(a->scene().s.shift() == shift);
    EXPECT_TRUE(grabView() == framed) << "the view as it was";
    EXPECT_FALSE(grabView() == nothingLoaded);
}

// A sensor's recording near the origin opens to the view the user had: the camera the user set
// up, which sees the recording's points, is left exactly where it was.
TEST_F(PlaybackWindowTest, ASensorRecordingKeepsTheViewTheUserHad)
{
    const FileKind &dump = kKinds[0];
    const std::string path = buildFile(dump);
    PointFrame first;
    for (const PointFrame &f : framesOf(path, LIDAR_UNKNOWN))
        if (first.empty())
            first = f;
    ASSERT_FALSE(first.empty());
    vtkRenderer *r = w->renderer();
    vtkCamera *camera = r->GetActiveCamera();
    camera->SetFocalPoint(first[0].x, first[0].y, first[0].z);
    camera->SetPosition(first[0].x + 20, first[0].y - 30, first[0].z + 15);
    camera->SetViewUp(0, 0, 1);
    const CameraPose mine = poseOf(camera);
    open(path);
    ASSERT_TRUE(waitCached());
    // The run shows its first frame at the toolbar's first step.
    ASSERT_TRUE(testsupport::wait_until([this] { return !a->scene().currentFrame().empty(); }, 20000));
    a->tick();
    ASSERT_GT(framingOf(r, a->scene().currentFrame()).inView, 0u) << "the user's view shows the recording";
    const CameraPose now = poseOf(camera);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(now.position[c], mine.position[c]);
        EXPECT_EQ(now.focal[c], mine.focal[c]);
        EXPECT_EQ(now.up[c], mine.up[c]);
    }
}

// The point table shows a far file's coordinates with the shift added, to the file's
// resolution in fixed notation: each row its own text, as the file has it (six digits made one
// "2.44518e+06" of every row), and the same text in its tooltip, for a column too narrow for it.
TEST_F(PlaybackWindowTest, ThePointTableShowsAFarFilesCoordinatesToItsResolution)
{
    const SurveyLas las = survey_las({2445180, 5001234, 0}, 100, {250, 310}, 0.001, {2445000, 5001000, 0});
    open(temp_file("northing.las", las.bytes()));
    ASSERT_TRUE(waitCached());
    a->find<QStackedWidget>("stackedWidget_2")->setCurrentIndex(3);
    auto *table = a->find<Dialog_AllData>("page_spandata");
    a->tick();
    ASSERT_TRUE(table->isVisible());
    const QAbstractItemModel *model = table->findChild<QTableView *>("tableView")->model();
    ASSERT_GE(model->rowCount(), 100);
    QSet<QString> xs;
    for (int row = 0; row < 100; ++row) {
        SCOPED_TRACE(row);
        const Point3 want = las.coordinate(size_t(row));
        for (int c = 0; c < 3; ++c) {
            const QString text = QString::number(want[c], 'f', 3);
            EXPECT_EQ(model->index(row, 1 + c).data().toString(), text);
            EXPECT_EQ(model->index(row, 1 + c).data(Qt::ToolTipRole).toString(), text) << "elided, it is whole here";
        }
        xs.insert(model->index(row, 1).data().toString());
    }
    EXPECT_EQ(xs.size(), 100) << "every row its own x";
}

// A millimetre survey 30 km across whose first record lies at its south-west corner: the point
// table shows every one of its coordinates, block after block, and the analysis panel its
// bounds, as the file has them (kept beside the corner, a float 30 km out steps by 2 mm and left
// two in five of them a millimetre off).
TEST_F(PlaybackWindowTest, AWideSurveysEveryCoordinateIsShownToTheMillimetre)
{
    SurveyLas las = survey_las({2445180, 5001234, 0}, 15000, {80, 400}, 0.001, {2445000, 5001000, 0}, 39999);
    las.records.insert(las.records.begin(), {-14820000, -14766000, 80000}); // (2430180, 4986234, 80)
    const size_t n = las.records.size();
    open(temp_file("corridor.las", las.bytes()));
    ASSERT_TRUE(waitCached());
    a->tick();
    ASSERT_EQ(a->scene().accumulatedCloud().size(), n);
    const auto text = [&las](size_t i, int k) { return QString::number(las.coordinate(i)[k], 'f', 3); };

    auto *stack = a->find<QStackedWidget>("stackedWidget_2");
    auto *table = a->find<Dialog_AllData>("page_spandata");
    stack->setCurrentWidget(table);
    a->tick();
    ASSERT_TRUE(table->isVisible());
    const QAbstractItemModel *model = table->findChild<QTableView *>("tableView")->model();
    auto *grid = table->findChild<QGridLayout *>("gridLayout");
    std::vector<char> seen(n, 0);
    size_t seenCount = 0;
    int wrong = 0;
    for (int page = 0; page < 20 && seenCount < n; ++page) {
        std::vector<QPushButton *> blocks;
        for (int i = 0; i < grid->count(); ++i)
            if (auto *b = qobject_cast<QPushButton *>(grid->itemAt(i)->widget()); b != nullptr && b->isEnabled())
                blocks.push_back(b);
        for (QPushButton *block : blocks) {
            block->click();
            for (int row = 0; row < model->rowCount(); ++row) {
                const int position = model->index(row, 0).data().toInt() - 1;
                if (position < 0 || size_t(position) >= n)
                    continue;
                seenCount += seen[size_t(position)] == 0 ? 1 : 0;
                seen[size_t(position)] = 1;
                for (int k = 0; k < 3; ++k)
                    wrong += model->index(row, 1 + k).data().toString() != text(size_t(position), k) ? 1 : 0;
            }
        }
        table->findChild<QPushButton *>("pb_nextPage")->click();
    }
    EXPECT_EQ(seenCount, n) << "every point in the table";
    EXPECT_EQ(wrong, 0) << "coordinates in the table off the file's millimetre";

    // Every point selected (every limit open): the panel's bounds are the file's.
    Dialog_ParseData *panel = selectEveryPoint(stack);
    ASSERT_EQ(a->scene().selection().size(), n);
    const char *axes[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        size_t lo = 0, hi = 0;
        for (size_t i = 1; i < n; ++i) {
            lo = las.records[i][k] < las.records[lo][k] ? i : lo;
            hi = las.records[i][k] > las.records[hi][k] ? i : hi;
        }
        EXPECT_EQ(panel->findChild<QLabel *>(QString("lb_min%1").arg(axes[k]))->text(), text(lo, k));
        EXPECT_EQ(panel->findChild<QLabel *>(QString("lb_max%1").arg(axes[k]))->text(), text(hi, k));
    }
    EXPECT_EQ(panel->findChild<QLabel *>("lb_minx")->text(), "2430180.000") << "the corner";
}

// The file opens to its survey and the presets fit the survey alone: a small cloud a few hundred
// metres from the origin fills the view from every side, where fitted with the grid and the axes
// it was a speck beside them; a survey 2,445 km out whose first record is a failed return at the
// origin fills it as well, where fitted with the stray it was a speck thousands of kilometres
// from it.
TEST_F(PlaybackWindowTest, ThePresetsFitAFarCloudNotTheGridNorAStray)
{
    SurveyLas stray = survey_las({2445180, 5001234, 0}, 200, {100, 300}, 0.01, {0, 0, 0}, 9999);
    stray.records.insert(stray.records.begin(), {0, 0, 0});
    const SurveyLas survey = survey_las({2445180, 5001234, 0}, 200, {100, 300}, 0.01, {0, 0, 0}, 61440);
    SurveyLas sixteenBeams = survey;
    sixteenBeams.records.clear();
    for (size_t i = 0, next = 0; i < 65536; ++i)
        sixteenBeams.records.push_back(i % 16 == 0 ? std::array<int32_t, 3>{0, 0, 0} : survey.records[next++]);
    const struct {
        const char *name;
        std::string path;
        size_t strays; // the file's first records
    } files[] = {
        {"town",
         temp_file("town.las", survey_las({636650, 1712650, 0}, 20, {80, 90}, 0.01, {636000, 1712000, 0}).bytes()), 0},
        {"stray_at_origin", temp_file("stray.las", stray.bytes()), 1},
        // A 16-beam scanner's file whose dead beam writes a failed return at the origin every
        // sixteenth record: every point counts, and the survey is framed, not the origin.
        {"sixteen_beams_one_dead", temp_file("beams.las", sixteenBeams.bytes()), 0},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const FrameRef &shown = openShown(f.path);
        ASSERT_GE(shown.size(), 3000u);
        PointFrame kept(shown.begin() + f.strays, shown.end());
        // The failed returns drawn at the origin are strays the view need not hold.
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const UserPointData &p) {
                                      return std::string(f.name) == "sixteen_beams_one_dead" && std::fabs(p.x) > 1e5f;
                                  }),
                   kept.end());
        const FrameRef survey = FrameRef::owning(std::move(kept));
        const Framing opened = framingOf(w->renderer(), survey);
        EXPECT_EQ(opened.inView, opened.points);
        EXPECT_GT(opened.span, 0.3) << "opened";
        expectPresetsFit(survey);
    }
}

// A point file opens framed whatever its size, the first file of a fresh window as any other: a
// scan of 15 cm at the origin (a speck on the default grid when left in view) and a geographic
// survey a hundredth of a degree wide at 94 degrees west fill the view, and so do the presets.
// The table and the analysis panel give the geographic file's own values, to its 1e-7 degrees.
TEST_F(PlaybackWindowTest, ACloudOfAnySizeOpensFramedAndThePresetsFitIt)
{
    std::string bunny = "VERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 3000\nHEIGHT 1\n"
                        "POINTS 3000\nDATA ascii\n";
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    char row[96];
    for (int i = 0; i < 3000; ++i) {
        std::snprintf(row, sizeof row, "%.6f %.6f %.6f\n", -0.0168 + 0.075 * u(rng), 0.1101 + 0.075 * u(rng),
                      0.0015 + 0.06 * u(rng));
        bunny += row;
    }
    const std::string bunnyPath = testsupport::make_temp_subdir("bunny") + "/bunny.pcd";
    std::ofstream(bunnyPath) << bunny;
    SurveyLas degrees;
    const double scale[3] = {1e-7, 1e-7, 0.01};
    for (int k = 0; k < 3; ++k) {
        degrees.scale[k] = scale[k];
        degrees.offset[k] = 0;
    }
    std::uniform_int_distribution<int32_t> lon(-946700000, -946600000), lat(389600000, 389700000), h(20000, 30000);
    for (int i = 0; i < 3000; ++i)
        degrees.records.push_back({lon(rng), lat(rng), h(rng)});
    degrees.records[0] = {-946639387, 389654321, 25713};
    const struct {
        const char *name;
        std::string path;
    } files[] = {{"bunny_first", bunnyPath}, {"degrees", temp_file("degrees.las", degrees.bytes())}};
    vtkRenderer *r = w->renderer();
    double looking[3];
    r->GetActiveCamera()->GetDirectionOfProjection(looking);
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const FrameRef &shown = openShown(f.path);
        ASSERT_EQ(shown.size(), 3000u);
        const Framing opened = framingOf(r, shown);
        expectFramed(r, opened, looking);
        EXPECT_GT(opened.bulkSpan, 0.3) << "the cloud, not a few points of it, fills the view";
        expectPresetsFit(shown);
    }

    // The geographic file's own values, not its floats' (-94.6639 at six digits).
    auto *stack = a->find<QStackedWidget>("stackedWidget_2");
    auto *table = a->find<Dialog_AllData>("page_spandata");
    stack->setCurrentWidget(table);
    a->tick();
    const QAbstractItemModel *model = table->findChild<QTableView *>("tableView")->model();
    ASSERT_GE(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 1).data().toString(), "-94.6639387");
    EXPECT_EQ(model->index(0, 2).data().toString(), "38.9654321");
    EXPECT_EQ(model->index(0, 3).data().toString(), "257.13");
    Dialog_ParseData *panel = selectEveryPoint(stack);
    ASSERT_EQ(a->scene().selection().size(), 3000u);
    int32_t lo = INT32_MAX;
    for (const auto &rec : degrees.records)
        lo = std::min(lo, rec[0]);
    char want[32];
    std::snprintf(want, sizeof want, "-%d.%07d", -lo / 10000000, -lo % 10000000);
    EXPECT_EQ(panel->findChild<QLabel *>("lb_minx")->text(), want);
}

// A snapshot of a far file's cloud keeps every coordinate to the file's scale: the LAS written
// takes the shift as its offset and the file's scale, the PCD the file's digits.
TEST_F(PlaybackWindowTest, ASnapshotOfAFarFileKeepsItsCoordinates)
{
    const SurveyLas las = survey_las({2445180, 5001234, 0}, 100, {250, 310}, 0.001, {2445000, 5001000, 0});
    open(temp_file("northing.las", las.bytes()));
    ASSERT_TRUE(waitCached());
    a->tick();
    ASSERT_EQ(a->scene().accumulatedCloud().size(), las.records.size());
    const std::string dir = testsupport::make_temp_subdir("farsnap");
    for (const char *name : {"/shot.las", "/shot.pcd"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        modal.chooserAnswers.push_back(QString::fromStdString(path));
        barAction("camera")->trigger();
        ASSERT_TRUE(modal.warnings.empty());
        std::vector<Point3> back;
        if (std::string(name) == "/shot.las") {
            const Bytes bytes = testsupport::read_file(path);
            LasReader reader;
            ASSERT_TRUE(reader.open(bytes.data(), bytes.size())) << reader.error_text();
            const LasHeader &h = reader.header();
            EXPECT_DOUBLE_EQ(h.scale[0], 0.001);
            LasPoint p;
            for (uint64_t i = 0; reader.read_point(i, &p); ++i)
                back.push_back(
                    {p.X * h.scale[0] + h.offset[0], p.Y * h.scale[1] + h.offset[1], p.Z * h.scale[2] + h.offset[2]});
        } else {
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line) && line != "DATA ascii") {
            }
            double x, y, z;
            int intensity;
            while (in >> x >> y >> z >> intensity)
                back.push_back({x, y, z});
        }
        ASSERT_EQ(back.size(), las.records.size());
        int wrong = 0;
        for (size_t i = 0; i < back.size(); ++i)
            for (int c = 0; c < 3; ++c)
                wrong += std::llround((back[i][c] - las.offset[c]) / 0.001) != las.records[i][c] ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "coordinates off the file's millimetre";
    }
}
