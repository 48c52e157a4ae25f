// The model table: one row per model, made of its family's parts. The one file that names
// every family; every other part reads the rows (devicemodels.h).

#include "devicemodels.h"

#include "devicesession.h"
#include "lhframe.h"
#include "settingsdocument.h"
#include "textreplyreader.h"

#include "fenkpacketparser.h"
#include "fenkprotocol.h"
#include "fenkreplyreader.h"
#include "lpstreamscanner.h"
#include "recvdataproc.h"

#include "rawraxoscanner.h"
#include "raxopacketparser.h"
#include "raxoprotocol.h"
#include "raxoreplyreader.h"
#include "recvdataproc2.h"

#include "rawvimoscanner.h"
#include "recvdataproc3.h"
#include "udppscanner.h"
#include "vimopacketparser.h"
#include "vimoprotocol.h"

#include "boxpacketparser.h"
#include "rawboxscanner.h"
#include "recvboxdataproc.h"

#include <QObject>

#include <cstdlib>
#include <iterator>

namespace {

uint16_t new_sequence()
{
    return uint16_t(std::rand() & 0x7FFF);
}

QByteArray bytes(const std::vector<uint8_t> &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}

// ---- receivers ----

// RecvDataProc::init takes the device's address first; the other receivers take the host's
// port first.
void init_receiver(RecvDataProc &r, const SessionTarget &t)
{
    r.init(t.ip, t.port, t.localPort);
}

template <typename Receiver> void init_receiver(Receiver &r, const SessionTarget &t)
{
    r.init(t.localPort, t.ip, t.port);
}

// A receiver tags its frames and records with the model of the row that made it (the Raxo
// receiver serves both Raxo models), never with a family's number of its own.
template <typename Receiver> SensorReceiver *make_receiver(uint8_t type, const SessionTarget &t)
{
    auto *r = new Receiver;
    r->lidartype = type;
    r->setBindAddress(t.bindAddress);
    init_receiver(*r, t);
    return r;
}

// ---- what a session does with a family's own receiver ----
// Each is given the receiver its own row made.

RecvDataProc2 &raxo(SensorReceiver &r)
{
    return static_cast<RecvDataProc2 &>(r);
}

void wire_raxo(SensorReceiver &r, DeviceSession &s, const DeviceModel &m)
{
    s.forward(&raxo(r), &RecvDataProc2::sig_framedata_2D, &DeviceSession::frame2D);
    s.forward(&raxo(r), &RecvDataProc2::sig_compensate, &DeviceSession::heightFitted);
    s.forward(&raxo(r), &RecvDataProc2::sig_debug_show, &DeviceSession::debugImage);
    if (m.objectModels)
        s.forward(&raxo(r), &RecvDataProc2::sig_modelData, &DeviceSession::modelFileRead);
}

constexpr OwnReceiver kRaxoOwn = [] {
    OwnReceiver o;
    o.wire = wire_raxo;
    o.showMode = [](SensorReceiver &r, int mode) { raxo(r).SetShowMode(mode); };
    o.mountingHeight = [](SensorReceiver &r, float height) { raxo(r).SetMountingHeight(height); };
    o.resetCompensation = [](SensorReceiver &r) { raxo(r).ResetCompensate(); };
    o.voxelFilter = [](SensorReceiver &r, bool on, float unitSize, int minNum) {
        raxo(r).SetVoxelFilter(on, unitSize, minNum);
    };
    o.zonesAsFile = true;
    return o;
}();

constexpr OwnReceiver kVimoOwn = [] {
    OwnReceiver o;
    o.ignoreErrors = [](SensorReceiver &r, int seconds) { static_cast<RecvDataProc3 &>(r).IgnoreErr(seconds); };
    return o;
}();

RecvBoxDataProc &box(SensorReceiver &r)
{
    return static_cast<RecvBoxDataProc &>(r);
}

void wire_box(SensorReceiver &r, DeviceSession &s, const DeviceModel &)
{
    s.forward(&box(r), &RecvBoxDataProc::sig_progress, &DeviceSession::progress);
    s.forward(&box(r), &RecvBoxDataProc::sig_uploadtype, &DeviceSession::uploadTypeReported);
    s.forward(&box(r), &RecvBoxDataProc::sig_cacheclean, &DeviceSession::cacheCleaned);
}

constexpr OwnReceiver kBoxOwn = [] {
    OwnReceiver o;
    o.wire = wire_box;
    o.showObjects = [](SensorReceiver &r, bool on) { box(r).SetShowObjects(on); };
    return o;
}();

// ---- start queries ----

std::vector<QByteArray> fenk_queries(uint8_t)
{
    const uint8_t zero = 0;
    return {bytes(lh_make_sum_frame(0, new_sequence(), FENK_GET_PARAM, &zero, 1))};
}

std::vector<QByteArray> raxo_queries(uint8_t)
{
    const uint8_t zero = 0;
    return {bytes(lh_make_sum_frame(0, new_sequence(), RAXO_GET_PARAM, &zero, 1))};
}

// The algorithm block is a Raxo-S setting: asked for after the parameters.
std::vector<QByteArray> raxo_s_queries(uint8_t type)
{
    std::vector<QByteArray> out = raxo_queries(type);
    out.push_back(bytes(lh_make_sum_frame(0, new_sequence(), RAXO_GET_ALG_PARAM, nullptr, 0)));
    return out;
}

std::vector<QByteArray> vimo_queries(uint8_t)
{
    return {bytes(lh_make_crc_frame(QUERY_PACK, new_sequence(), VIMO_PARAM_QUERY, VIMO_PARAM_QUERY_SIZE))};
}

// ---- replies ----

std::unique_ptr<ReplyReader> fenk_replies(ReplySession &session)
{
    return std::make_unique<FenkReplyReader>(session);
}

std::unique_ptr<ReplyReader> raxo_replies(ReplySession &session)
{
    return std::make_unique<RaxoReplyReader>(session);
}

// The Vimo-E answers in text, and its parameter query with a record.
std::unique_ptr<ReplyReader> vimo_replies(ReplySession &session)
{
    return std::make_unique<TextReplyReader>(session, VIMO_PARAM_SIZE);
}

int vimo_answer(const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    return frame.size() >= 4 && rd_u16(p) == LH_MAGIC && rd_u16(p + 2) == QUERY_PACK ? ANSWER_PARAM_RECORD
                                                                                     : ANSWER_TEXT;
}

// The box answers every command with a text.
std::unique_ptr<ReplyReader> box_replies(ReplySession &session)
{
    return std::make_unique<TextReplyReader>(session, 0);
}

int box_answer(const QByteArray &)
{
    return ANSWER_TEXT;
}

// ---- playback ----

std::unique_ptr<PacketScanner> raw_fenk(uint64_t file_size)
{
    return std::make_unique<LpStreamScanner>(file_size);
}

std::unique_ptr<PacketScanner> raw_raxo(uint64_t)
{
    return std::make_unique<RawRaxoScanner>();
}

std::unique_ptr<PacketScanner> raw_vimo(uint64_t)
{
    return std::make_unique<RawVimoScanner>();
}

std::unique_ptr<PacketScanner> raw_box(uint64_t)
{
    return std::make_unique<RawBoxScanner>();
}

std::unique_ptr<PacketScanner> udpp_vimo()
{
    return std::make_unique<UdppScanner>();
}

std::unique_ptr<PacketParser> parse_fenk(PlaybackSink &sink)
{
    return std::make_unique<FenkPacketParser>(sink);
}

std::unique_ptr<PacketParser> parse_raxo(PlaybackSink &sink)
{
    return std::make_unique<RaxoPacketParser>(sink);
}

std::unique_ptr<PacketParser> parse_vimo(PlaybackSink &sink)
{
    return std::make_unique<VimoPacketParser>(sink);
}

std::unique_ptr<PacketParser> parse_box(PlaybackSink &sink)
{
    return std::make_unique<BoxPacketParser>(sink);
}

// ---- the rows ----

constexpr DeviceModel fenk_u()
{
    DeviceModel m(LIDAR_FENK_U, QT_TRANSLATE_NOOP("QObject", "LDS-Fenk-U"), DeviceModel::Wire::Named);
    m.makeReceiver = make_receiver<RecvDataProc>;
    m.repeatStop = true;
    m.startQueries = fenk_queries;
    m.makeReplies = fenk_replies;
    m.answerOf = FenkReplyReader::answer;
    m.setFrameType = FENK_SET;
    m.addressSetCode = FENK_SET_ADDRESS;
    m.dataTypeSetCode = FENK_SET_DATA_TYPE;
    m.rawScanner = raw_fenk;
    m.makeParser = parse_fenk;
    return m;
}

constexpr DeviceModel raxo_family(LidarType type, const char *name)
{
    DeviceModel m(type, name, DeviceModel::Wire::Named);
    m.makeReceiver = make_receiver<RecvDataProc2>;
    m.repeatStop = true;
    m.startQueries = raxo_queries;
    m.makeReplies = raxo_replies;
    m.answerOf = RaxoReplyReader::answer;
    m.setFrameType = RAXO_SET;
    m.addressSetCode = RAXO_SET_ADDRESS;
    m.voxelFilter = true;
    m.own = kRaxoOwn;
    m.rawScanner = raw_raxo;
    m.makeParser = parse_raxo;
    return m;
}

constexpr DeviceModel raxo_e()
{
    return raxo_family(LIDAR_RAXO_E, QT_TRANSLATE_NOOP("QObject", "LDS-Raxo-E"));
}

constexpr DeviceModel raxo_s()
{
    DeviceModel m = raxo_family(LIDAR_RAXO_S, QT_TRANSLATE_NOOP("QObject", "LDS-Raxo-S"));
    m.startQueries = raxo_s_queries;
    m.zones = true;
    m.objectModels = true;
    return m;
}

constexpr DeviceModel vimo_e()
{
    DeviceModel m(LIDAR_VIMO_E, QT_TRANSLATE_NOOP("QObject", "LDS-Vimo-E"), DeviceModel::Wire::Named);
    m.makeReceiver = make_receiver<RecvDataProc3>;
    m.repeatStop = true;
    m.startQueries = vimo_queries;
    m.makeReplies = vimo_replies;
    m.answerOf = vimo_answer;
    m.framesKept = 10;
    m.framesKeptKey = kFramesKeptKey;
    m.keepsDialogRows = true;
    m.freeTextCommands = true;
    m.own = kVimoOwn;
    m.rawScanner = raw_vimo;
    m.makeParser = parse_vimo;
    m.udppScanner = udpp_vimo;
    return m;
}

constexpr DeviceModel algorithm_box()
{
    DeviceModel m(LIDAR_ALG_BOX, QT_TRANSLATE_NOOP("QObject", "Algorithm Box"), DeviceModel::Wire::Unnamed);
    m.makeReceiver = make_receiver<RecvBoxDataProc>;
    m.makeReplies = box_replies;
    m.answerOf = box_answer;
    m.zones = true;
    m.own = kBoxOwn;
    m.rawScanner = raw_box;
    m.makeParser = parse_box;
    return m;
}

// No device: nothing but its name.
constexpr DeviceModel unknown_model()
{
    return DeviceModel(LIDAR_UNKNOWN, QT_TRANSLATE_NOOP("QObject", "Unknown lidar model"), DeviceModel::Wire::Unnamed);
}

// One row per LidarType, in its order: a model without its row, or a row out of its place,
// does not build.
constexpr DeviceModel kModels[] = {fenk_u(), raxo_e(), raxo_s(), vimo_e(), algorithm_box(), unknown_model()};
static_assert(std::size(kModels) == LIDAR_UNKNOWN + 1, "one row per LidarType");
static_assert(rows_at_their_numbers(kModels, &DeviceModel::type), "each row at its LidarType");

// A device's row has everything a device is: a session without a reader drops every reply,
// and a model without its scan and parser plays its files as nothing, neither saying so.
constexpr bool device_rows_whole()
{
    for (const DeviceModel &m : kModels) {
        if (m.type == LIDAR_UNKNOWN)
            continue;
        if (m.makeReceiver == nullptr || m.makeReplies == nullptr || m.answerOf == nullptr || m.rawScanner == nullptr
            || m.makeParser == nullptr)
            return false;
    }
    return true;
}
// Under UndefinedBehaviorSanitizer GCC does not take the address of a function defined elsewhere
// as known not to be null at compile time; that build checks the rows as its tests run
// (DeviceModels.DeviceRowsAreWhole).
#ifndef QV_UBSAN
static_assert(device_rows_whole(), "a device's row names its receiver, reply reader, answers, scan and parser");
#endif

} // namespace

TableRows<DeviceModel> device_models()
{
    return {kModels, kModels + LIDAR_UNKNOWN};
}

const DeviceModel *find_device_model(int type)
{
    return type >= 0 && size_t(type) < std::size(kModels) ? &kModels[type] : nullptr;
}

const DeviceModel &device_model(int type)
{
    const DeviceModel *m = find_device_model(type);
    return m != nullptr ? *m : kModels[LIDAR_UNKNOWN];
}

QString lidar_type_name(int type)
{
    const DeviceModel *m = find_device_model(type);
    return m != nullptr ? QObject::tr(m->name) : QString();
}

const char *lidar_wire_name(int type)
{
    const DeviceModel *m = find_device_model(type);
    return m != nullptr ? m->wireName : nullptr;
}

int udpp_model()
{
    for (const DeviceModel &m : device_models())
        if (m.udppScanner != nullptr)
            return m.type;
    return LIDAR_UNKNOWN;
}

bool same_receiver(int a, int b)
{
    const DeviceModel &ma = device_model(a);
    return ma.makeReceiver != nullptr && ma.makeReceiver == device_model(b).makeReceiver;
}

int device_set_code(const DeviceModel &model, const QByteArray &frame)
{
    if (model.setFrameType < 0 || frame.size() < int(LH_SUM_HEADER + 2))
        return -1;
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    if (rd_u16(p) != LH_MAGIC || rd_u16(p + LH_SUM_TYPE_AT) != model.setFrameType)
        return -1;
    return rd_u16(p + LH_SUM_HEADER);
}

int device_answer(const DeviceModel &model, const QByteArray &frame)
{
    return model.answerOf != nullptr ? model.answerOf(frame) : ANSWER_NONE;
}
