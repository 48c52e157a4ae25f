#pragma once
// One row per device model: what the session, the connection dialog and playback decide by
// model, and the model's name. The session (live/devicesession.h) reads which receiver a model
// runs and how, what it asks when its receiver starts, which reader reads its replies, which of
// its settings end or refresh it, and how it reaches the family's own settings and signals; the
// connection dialog lists the sensors whose heartbeats carry the row's wire name; playback reads
// its scans and parser. What the window shows of a model (its side page, the property buttons
// that page brings, its entry in "data source", the point table's columns) is the window's own
// row of it, keyed by the same model (modellayout.h).
//
// This header is what every part reads of a model and names no family; the rows themselves are
// the table (devicemodeltable.cpp), the one place that names every family. A model added is
// this, and nothing else:
// - a family folder of its own (src/task/<family>/, in the CMake list beside the others): its
//   receiver (a DatagramReceiver, live/datagramreceiver.h: its sockets and what it does with the
//   device's datagrams, no loop of its own), its reply reader (live/replyreader.h; a family
//   whose replies are text frames takes live/textreplyreader.h, as Vimo-E does), its scan of
//   raw files (a PacketScanner, playback/playbackscans.h) and its parser (a PacketParser,
//   playback/playbackparsers.h), which reports what it finds wrong in a file through the sink in
//   its own words (playback/playbacksink.h);
// - its wire format's constants in src/common/<family>protocol.h, beside the other families'
//   (and in that folder's CMake list of headers);
// - its LidarType value (userpointdata.h), numbered before LIDAR_UNKNOWN;
// - its rows: here (devicemodeltable.cpp: its name and, for a sensor, the wire name its
//   heartbeats carry, and what the session and playback make of it) and in the window's table
//   (modellayout.cpp: its side page, a sensor's entry in "data source"); a page of its own is
//   also a SidePage value with its row (modellayout.h, modellayout.cpp: its button) and a page
//   of the side stack in the window's form, at that value's place (mainwindow.ui);
// - its page (src/page_<family>.h, .cpp, .ui, in src's CMake list; its class named as its files,
//   as page_vimo_e.h holds Page_Vimo_E, since the form tests find its form by that name): a
//   ParametersPage (parameterspage.h) with the signals sig_sendcmd and sig_upgrade, which the
//   window wires to the session itself, its texts in both translations, and a line that makes
//   it alone for the form-fit test (tests/app/test_form_fit.cpp), which its form's widths are
//   checked on;
// - its parser's fuzz target, as every family's parser has one (fuzz/fuzz_parser_<name>.cpp,
//   beside fuzz_parser_raxo.cpp, and named in QV_FUZZ_TARGETS of fuzz/CMakeLists.txt): the
//   parser fed packets cut from any bytes, starting from its seed (fuzz/make_seeds.cpp);
// - its packets' builder (tests/fakes/devicepackets.h, .cpp, where every family's packet layout
//   is written for the tests) and its samples (tests/fakes/devicesamples.cpp: a frame as its
//   device sends it, and the points it holds), which its receiver and its playback must turn
//   into those points under its model;
// - its tests in tests/task/<family>/ (its frames, its receiver, its playback), each a binary
//   named in tests/task/CMakeLists.txt beside the other families'.
// A table whose row is missing, a row that leaves out its name, wire name or page, or a device's
// row without its receiver, reply reader, scan or parser does not build; the tests go through
// the tables, so the new model is in every one of them (every text of the program in both
// languages, its page's commands sent for it, its page among the forms fitted, its samples
// through its receiver and its playback, its parser among the fuzz targets, its names spelled
// in the tests that pin every model's). Its receiver tags what it posts and records with the
// model of the row that made it (lidartype).
//
// Beside the tables, a family is named where a thing is its own by what it is: the algorithm
// box's start (its configurator asks for a box session), the Raxo page's object tools, and the
// parse_data_* entries of PlaybackProc (each defined in its family's folder).

#include "tablerows.h"
#include "userpointdata.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DeviceSession;
class PacketParser;
class PacketScanner;
class PlaybackSink;
class ReplyReader;
class ReplySession;
class SensorReceiver;
struct DeviceModel;

// Where a live session's receiver talks: the device's address and port, the host's port and
// the local address to bind (empty: any).
struct SessionTarget {
    QString ip;
    int port = 0;
    int localPort = 0;
    QString bindAddress;
};

// What a session does with a family's own receiver besides what every receiver does
// (sensorreceiver.h): the signals only it has, and the settings only it takes. Each is given the
// receiver its row made; nullptr where the family has none of it.
struct OwnReceiver {
    // Wires the receiver's own signals to the session's (DeviceSession::forward).
    void (*wire)(SensorReceiver &receiver, DeviceSession &session, const DeviceModel &model) = nullptr;
    void (*showObjects)(SensorReceiver &receiver, bool on) = nullptr;
    void (*ignoreErrors)(SensorReceiver &receiver, int seconds) = nullptr;
    void (*showMode)(SensorReceiver &receiver, int mode) = nullptr;
    void (*mountingHeight)(SensorReceiver &receiver, float height) = nullptr;
    void (*resetCompensation)(SensorReceiver &receiver) = nullptr;
    void (*voxelFilter)(SensorReceiver &receiver, bool on, float unitSize, int minNum) = nullptr;
    // The zones go to the device and come back as a file in the user's scratch folder
    // (zone_cfg.bin), which must be usable before either is asked.
    bool zonesAsFile = false;
};

// A row is made with its model, its name and its wire name, and names every other field it
// sets; what a row leaves out is the unknown model's: no session, no replies, no parsers.
struct DeviceModel {
    // Whether the model's heartbeats carry its name (a sensor's do: its wire name, which the
    // connection dialog lists it by), or it has none that names it (the box announces itself in
    // a heartbeat of its own).
    enum class Wire { Named, Unnamed };

    constexpr DeviceModel(LidarType model, const char *shownName, Wire wire)
        : type(uint8_t(model)), name(shownName), wireName(wire == Wire::Named ? shownName : nullptr)
    {
    }

    uint8_t type; // LidarType
    // The name the program shows, through QObject::tr ("LDS-Raxo-E", "Algorithm Box").
    const char *name;
    // The name as the model's heartbeats carry it, never translated; nullptr for none.
    const char *wireName;

    // ---- the live session ----
    // Makes, binds and initialises the session's receiver (not started); nullptr for a model
    // without one. The box's target comes from its configurator, the sensors' from the
    // connection dialog.
    SensorReceiver *(*makeReceiver)(uint8_t type, const SessionTarget &target) = nullptr;
    // The stop is asked again while the receiver winds down (the box reports every stop call,
    // so it is asked once).
    bool repeatStop = false;
    // The complete frames sent when the receiver reports that it started, and again after a
    // data-type change was accepted; nullptr for none.
    std::vector<QByteArray> (*startQueries)(uint8_t type) = nullptr;
    // Makes the reader of the model's command replies for `session` (replyreader.h); nullptr for
    // a model without replies. Models that share the function share one reader in a session.
    std::unique_ptr<ReplyReader> (*makeReplies)(ReplySession &session) = nullptr;
    // The kind of answer (DeviceAnswer) that confirms a command frame sent to the device;
    // nullptr: nothing confirms any.
    int (*answerOf)(const QByteArray &frame) = nullptr;
    // Set commands: their LhSumFrame type and the set codes whose acceptance ends the session
    // (the sensor moves to a new address) or asks the parameters again (-1 none).
    int setFrameType = -1;
    int addressSetCode = -1;
    int dataTypeSetCode = -1;
    // Frames the 3D view keeps, and the settings key (in "Standard") that overrides it at
    // connect time (nullptr none).
    int framesKept = 1;
    const char *framesKeptKey = nullptr;
    // The session edits the device's zones (the zone editor writes and reads them through the
    // receiver, the 2D view shows what it reads back), and reads object models and the page's
    // object tools (mounting height, data shown, tracked objects).
    bool zones = false;
    bool objectModels = false;
    // The connection dialog keeps the rows it has collected (a model that announces itself
    // rarely) instead of starting an empty list.
    bool keepsDialogRows = false;
    // The free-text command window talks to the device.
    bool freeTextCommands = false;
    // The receiver's voxel filter (the "tool" menu's entries) applies to the model's frames.
    bool voxelFilter = false;
    // The family's own signals and settings.
    OwnReceiver own;

    // ---- playback ----
    // The scan that cuts a raw file of `file_size` bytes into packets; nullptr: a raw file of
    // this model holds nothing.
    std::unique_ptr<PacketScanner> (*rawScanner)(uint64_t file_size) = nullptr;
    // A parser that turns the packets into frames in `sink`; nullptr without one. What the
    // parser keeps between packets is its own.
    std::unique_ptr<PacketParser> (*makeParser)(PlaybackSink &sink) = nullptr;
    // The scan of a "udpp" recording, for the model whose packets such a recording holds;
    // nullptr for every other.
    std::unique_ptr<PacketScanner> (*udppScanner)() = nullptr;
};

// The rows of the models, in LidarType order: every model but the unknown one.
TableRows<DeviceModel> device_models();

// The row of a model; LIDAR_UNKNOWN's (no session, no parser) for any other number.
const DeviceModel &device_model(int type);
// The row of a model, nullptr for a number that names none.
const DeviceModel *find_device_model(int type);

// Display name of a model code (its row's name through QObject::tr); empty for a number that
// names no model.
QString lidar_type_name(int type);
// A sensor's model as its heartbeats carry it ("LDS-Raxo-E"), never translated: what heartbeats
// are matched with. Null for the box and for codes that are no sensor.
const char *lidar_wire_name(int type);

// The model whose packets a "udpp" recording holds.
int udpp_model();

// True when both models run the same kind of receiver (Raxo-E and Raxo-S do).
bool same_receiver(int a, int b);

// The key a reply is matched with: the set code of a set command frame of the model, -1 for
// any other frame.
int device_set_code(const DeviceModel &model, const QByteArray &frame);

// The answer (DeviceAnswer, replyreader.h) that confirms a command frame sent to a device of the
// model.
int device_answer(const DeviceModel &model, const QByteArray &frame);
