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

uint16_t newSequence()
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
void initReceiver(RecvDataProc &r, const SessionTarget &t)
{
    r.init(t.ip, t.port, t.localPort);
}

template <typename Receiver> void initReceiver(Receiver &r, const SessionTarget &t)
{
    r.init(t.localPort, t.ip, t.port);
}

template <typename Receiver> SensorReceiver *makeReceiver(uint8_t, const SessionTarget &t)
{
    auto *r = new Receiver;
    r->setBindAddress(t.bindAddress);
    initReceiver(*r, t);
    return r;
}

// The Raxo receiver serves both Raxo models and tags its frames with the one it runs for.
SensorReceiver *makeRaxo(uint8_t type, const SessionTarget &t)
{
    auto *r = static_cast<RecvDataProc2 *>(makeReceiver<RecvDataProc2>(type, t));
    r->lidartype = type;
    return r;
}

// ---- what a session does with a family's own receiver ----
// Each is given the receiver its own row made.

RecvDataProc2 &raxo(SensorReceiver &r)
{
    return static_cast<RecvDataProc2 &>(r);
}

void wireRaxo(SensorReceiver &r, DeviceSession &s, const DeviceModel &m)
{
    s.forward(&raxo(r), &RecvDataProc2::sig_framedata_2D, &DeviceSession::frame2D);
    s.forward(&raxo(r), &RecvDataProc2::sig_compensate, &DeviceSession::heightFitted);
    s.forward(&raxo(r), &RecvDataProc2::sig_debug_show, &DeviceSession::debugImage);
    if (m.objectModels)
        s.forward(&raxo(r), &RecvDataProc2::sig_modelData, &DeviceSession::modelFileRead);
}

constexpr OwnReceiver kRaxoOwn = [] {
    OwnReceiver o;
    o.wire = wireRaxo;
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

void wireBox(SensorReceiver &r, DeviceSession &s, const DeviceModel &)
{
    s.forward(&box(r), &RecvBoxDataProc::sig_progress, &DeviceSession::progress);
    s.forward(&box(r), &RecvBoxDataProc::sig_uploadtype, &DeviceSession::uploadTypeReported);
    s.forward(&box(r), &RecvBoxDataProc::sig_cacheclean, &DeviceSession::cacheCleaned);
}

constexpr OwnReceiver kBoxOwn = [] {
    OwnReceiver o;
    o.wire = wireBox;
    o.showObjects = [](SensorReceiver &r, bool on) { box(r).SetShowObjects(on); };
    return o;
}();

// ---- start queries ----

std::vector<QByteArray> fenkQueries(uint8_t)
{
    const uint8_t zero = 0;
    return {bytes(lh_make_sum_frame(0, newSequence(), FENK_GET_PARAM, &zero, 1))};
}

std::vector<QByteArray> raxoQueries(uint8_t)
{
    const uint8_t zero = 0;
    return {bytes(lh_make_sum_frame(0, newSequence(), RAXO_GET_PARAM, &zero, 1))};
}

// The algorithm block is a Raxo-S setting: asked for after the parameters.
std::vector<QByteArray> raxoSQueries(uint8_t type)
{
    std::vector<QByteArray> out = raxoQueries(type);
    out.push_back(bytes(lh_make_sum_frame(0, newSequence(), RAXO_GET_ALG_PARAM, nullptr, 0)));
    return out;
}

std::vector<QByteArray> vimoQueries(uint8_t)
{
    return {bytes(lh_make_crc_frame(QUERY_PACK, newSequence(), VIMO_PARAM_QUERY, VIMO_PARAM_QUERY_SIZE))};
}

// ---- replies ----

std::unique_ptr<ReplyReader> fenkReplies(ReplySession &session)
{
    return std::make_unique<FenkReplyReader>(session);
}

std::unique_ptr<ReplyReader> raxoReplies(ReplySession &session)
{
    return std::make_unique<RaxoReplyReader>(session);
}

// The Vimo-E answers in text, and its parameter query with a record.
std::unique_ptr<ReplyReader> vimoReplies(ReplySession &session)
{
    return std::make_unique<TextReplyReader>(session, VIMO_PARAM_SIZE);
}

int vimoAnswer(const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    return frame.size() >= 4 && rd_u16(p) == LH_MAGIC && rd_u16(p + 2) == QUERY_PACK ? ANSWER_PARAM_RECORD
                                                                                     : ANSWER_TEXT;
}

// The box answers every command with a text.
std::unique_ptr<ReplyReader> boxReplies(ReplySession &session)
{
    return std::make_unique<TextReplyReader>(session, 0);
}

int boxAnswer(const QByteArray &)
{
    return ANSWER_TEXT;
}

// ---- playback ----

std::unique_ptr<PacketScanner> rawFenk(uint64_t file_size)
{
    return std::make_unique<LpStreamScanner>(file_size);
}

std::unique_ptr<PacketScanner> rawRaxo(uint64_t)
{
    return std::make_unique<RawRaxoScanner>();
}

std::unique_ptr<PacketScanner> rawVimo(uint64_t)
{
    return std::make_unique<RawVimoScanner>();
}

std::unique_ptr<PacketScanner> rawBox(uint64_t)
{
    return std::make_unique<RawBoxScanner>();
}

std::unique_ptr<PacketScanner> udppVimo()
{
    return std::make_unique<UdppScanner>();
}

std::unique_ptr<PacketParser> parseFenk(PlaybackSink &sink)
{
    return std::make_unique<FenkPacketParser>(sink);
}

std::unique_ptr<PacketParser> parseRaxo(PlaybackSink &sink)
{
    return std::make_unique<RaxoPacketParser>(sink);
}

std::unique_ptr<PacketParser> parseVimo(PlaybackSink &sink)
{
    return std::make_unique<VimoPacketParser>(sink);
}

std::unique_ptr<PacketParser> parseBox(PlaybackSink &sink)
{
    return std::make_unique<BoxPacketParser>(sink);
}

// ---- the rows ----

constexpr DeviceModel fenkU()
{
    DeviceModel m(LIDAR_FENK_U, QT_TRANSLATE_NOOP("QObject", "LDS-Fenk-U"), DeviceModel::Wire::Named);
    m.makeReceiver = makeReceiver<RecvDataProc>;
    m.repeatStop = true;
    m.startQueries = fenkQueries;
    m.makeReplies = fenkReplies;
    m.answerOf = FenkReplyReader::answer;
    m.setFrameType = FENK_SET;
    m.addressSetCode = FENK_SET_ADDRESS;
    m.dataTypeSetCode = FENK_SET_DATA_TYPE;
    m.rawScanner = rawFenk;
    m.makeParser = parseFenk;
    return m;
}

constexpr DeviceModel raxoFamily(LidarType type, const char *name)
{
    DeviceModel m(type, name, DeviceModel::Wire::Named);
    m.makeReceiver = makeRaxo;
    m.repeatStop = true;
    m.startQueries = raxoQueries;
    m.makeReplies = raxoReplies;
    m.answerOf = RaxoReplyReader::answer;
    m.setFrameType = RAXO_SET;
    m.addressSetCode = RAXO_SET_ADDRESS;
    m.voxelFilter = true;
    m.own = kRaxoOwn;
    m.rawScanner = rawRaxo;
    m.makeParser = parseRaxo;
    return m;
}

constexpr DeviceModel raxoE()
{
    return raxoFamily(LIDAR_RAXO_E, QT_TRANSLATE_NOOP("QObject", "LDS-Raxo-E"));
}

constexpr DeviceModel raxoS()
{
    DeviceModel m = raxoFamily(LIDAR_RAXO_S, QT_TRANSLATE_NOOP("QObject", "LDS-Raxo-S"));
    m.startQueries = raxoSQueries;
    m.zones = true;
    m.objectModels = true;
    return m;
}

constexpr DeviceModel vimoE()
{
    DeviceModel m(LIDAR_VIMO_E, QT_TRANSLATE_NOOP("QObject", "LDS-Vimo-E"), DeviceModel::Wire::Named);
    m.makeReceiver = makeReceiver<RecvDataProc3>;
    m.repeatStop = true;
    m.startQueries = vimoQueries;
    m.makeReplies = vimoReplies;
    m.answerOf = vimoAnswer;
    m.framesKept = 10;
    m.framesKeptKey = kFramesKeptKey;
    m.keepsDialogRows = true;
    m.freeTextCommands = true;
    m.own = kVimoOwn;
    m.rawScanner = rawVimo;
    m.makeParser = parseVimo;
    m.udppScanner = udppVimo;
    return m;
}

constexpr DeviceModel algorithmBox()
{
    DeviceModel m(LIDAR_ALG_BOX, QT_TRANSLATE_NOOP("QObject", "Algorithm Box"), DeviceModel::Wire::Unnamed);
    m.makeReceiver = makeReceiver<RecvBoxDataProc>;
    m.makeReplies = boxReplies;
    m.answerOf = boxAnswer;
    m.zones = true;
    m.own = kBoxOwn;
    m.rawScanner = rawBox;
    m.makeParser = parseBox;
    return m;
}

// No device: nothing but its name.
constexpr DeviceModel unknown()
{
    return DeviceModel(LIDAR_UNKNOWN, QT_TRANSLATE_NOOP("QObject", "Unknown lidar model"), DeviceModel::Wire::Unnamed);
}

// One row per LidarType, in its order: a model without its row, or a row out of its place,
// does not build.
constexpr DeviceModel kModels[] = {fenkU(), raxoE(), raxoS(), vimoE(), algorithmBox(), unknown()};
static_assert(std::size(kModels) == LIDAR_UNKNOWN + 1, "one row per LidarType");
static_assert(rows_at_their_numbers(kModels, &DeviceModel::type), "each row at its LidarType");

// A device's row has everything a device is: a session without a reader drops every reply,
// and a model without its scan and parser plays its files as nothing, neither saying so.
constexpr bool device_rows_whole()
{
    for (const DeviceModel &m : kModels) {
        if (m.type == LIDAR_UNKNOWN)
            continue;
        if (m.makeReceiver == nullptr || m.makeReplies == nullptr || m.answerOf == nullptr ||
            m.rawScanner == nullptr || m.makeParser == nullptr)
            return false;
    }
    return true;
}
static_assert(device_rows_whole(), "a device's row names its receiver, reply reader, answers, scan and parser");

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
