// Every device model's row tried with its model's samples (devicesamples.h), live and played
// back: the receiver the row makes, fed the samples over a real socket by a device on
// 127.0.0.2, posts their points under the row's model and records them under it; the row's
// parser gives the same points from the same packets, and so does playback of what the
// receiver recorded, which names the row's model. A model without samples, a receiver that
// posts or records under another model's number, or a parser that gives nothing fails here.

#include "capturefiles.h"
#include "devicemodels.h"
#include "devicesamples.h"
#include "fakepeer.h"
#include "logmanager.h"
#include "playbackparsers.h"
#include "playbackproc.h"
#include "receiverprobe.h"
#include "sensorreceiver.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char *kDevice = "127.0.0.2";
constexpr int kWaitMs = 30000;

// The samples' points, each where the views show it and with its intensity. Coordinates are
// compared to a tenth of a millimetre: the families turn their wire units into metres in float.
testing::AssertionResult same_points(const PointFrame &got, const std::vector<SamplePoint> &want)
{
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " points where the samples hold " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
        // Copied out: the points are packed, and a reference to a field is misaligned.
        const float g[3] = {got[i].x, got[i].y, got[i].z};
        const float w[3] = {want[i].x, want[i].y, want[i].z};
        const uint16_t intensity = got[i].intensity;
        bool same = intensity == want[i].intensity;
        for (int k = 0; k < 3; ++k)
            same = same && std::fabs(g[k] - w[k]) <= 1e-4f;
        if (!same)
            return testing::AssertionFailure() << "point " << i << " is (" << g[0] << ", " << g[1] << ", " << g[2]
                                               << ") of intensity " << intensity << ", the samples' (" << w[0] << ", "
                                               << w[1] << ", " << w[2] << ") of intensity " << want[i].intensity;
    }
    return testing::AssertionSuccess();
}

// The last frame with points, empty when there is none: a parse ends with a final frame that
// may be empty.
PointFrame last_with_points(const std::vector<PointFrame> &frames)
{
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (!it->empty())
            return *it;
    return {};
}

// The frames a parser hands on.
struct FrameSink : PlaybackSink {
    std::vector<PointFrame> frames;
    void frame(const PointFrame &points, float) override { frames.push_back(points); }
};

// The dump files a recording wrote below `dir`, in the order written, as one dump: each file
// starts with a whole record.
Bytes recorded_dump(const std::string &dir)
{
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    Bytes dump;
    for (const std::string &f : files)
        append(dump, testsupport::read_file(f));
    return dump;
}

// A row of the table, shown by its model's name where a test names its parameter.
struct Row {
    const DeviceModel *model;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.model->name;
}

std::vector<Row> device_rows()
{
    std::vector<Row> rows;
    for (const DeviceModel &m : device_models())
        rows.push_back({&m});
    return rows;
}

class DeviceSamplesOfEachRow : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(DeviceSamplesOfEachRow, GiveTheirPointsLiveAndPlayedBackUnderTheRowsModel)
{
    const DeviceModel &m = *GetParam().model;
    SCOPED_TRACE(m.name);
    const DeviceSamples samples = device_samples(m.type);
    ASSERT_FALSE(samples.packets.empty()) << m.name << " has no samples (devicesamples.cpp)";
    ASSERT_FALSE(samples.points.empty()) << m.name << "'s samples name no points";

    // ---- live, and recorded ----
    FakePeer device(kDevice);
    ASSERT_TRUE(device.ok());
    device.start();
    const int hostPort = free_udp_port();
    const std::string dir = testsupport::make_temp_subdir("samples") + "/";
    ASSERT_NE(m.makeReceiver, nullptr) << m.name;
    std::unique_ptr<SensorReceiver> receiver(m.makeReceiver(m.type, {kDevice, device.port(), hostPort, "127.0.0.1"}));
    ASSERT_NE(receiver, nullptr) << m.name;
    ReceiverProbe probe;
    probe.watch(receiver.get());
    ASSERT_TRUE(LogManager::instance()->start(dir, "data", 1, LogManager::kModeDump));
    receiver->start();
    // Bound: what the device sends from here on waits in the socket for the loop.
    const bool bound = wait_until([&] { return udp_receive_queue(hostPort) >= 0; }, kWaitMs);
    // Sent in bursts that the loop has read before the next: none is lost to a full buffer.
    const bool read = bound && send_in_bursts(hostPort, samples.packets.size(), 16, [&](size_t i) {
                          device.send_to("127.0.0.1", hostPort, samples.packets[i]);
                      });
    // What the loop has read it handles before it ends, and what it posts arrives by the wait.
    receiver->stop();
    const bool ended = receiver->wait(kWaitMs);
    drain_events();
    LogManager::instance()->stop(LogManager::kModeDump);
    LogManager::instance()->wait_stopped();
    ASSERT_TRUE(bound) << m.name << "'s receiver did not bind its port";
    ASSERT_TRUE(read) << m.name << "'s receiver did not read what was sent";
    ASSERT_TRUE(ended);
    receiver.reset();

    ASSERT_FALSE(probe.frames.empty()) << m.name << "'s receiver posted no frame";
    for (size_t f = 0; f < probe.frame_types.size(); ++f)
        EXPECT_EQ(probe.frame_types[f], int(m.type))
            << m.name << "'s receiver posted frame " << f << " under another model";
    EXPECT_TRUE(same_points(probe.frames.back(), samples.points)) << m.name << "'s receiver, its last frame";

    const std::vector<Bytes> recorded = dump_payloads(dir, m.type); // every record under the row's model
    EXPECT_EQ(recorded, samples.packets) << m.name << "'s receiver recorded other than what came";

    // ---- played back: the row's parser over the packets ----
    ASSERT_NE(m.makeParser, nullptr) << m.name;
    FrameSink sink;
    const std::unique_ptr<PacketParser> parser = m.makeParser(sink);
    for (size_t i = 0; i < samples.packets.size(); ++i)
        parser->packet(samples.packets[i].data(), samples.packets[i].size(),
                       playback_progress(i, samples.packets.size()));
    parser->finish();
    EXPECT_TRUE(same_points(last_with_points(sink.frames), samples.points)) << m.name << "'s parser";

    // ---- played back: the recording, whose records choose the parser ----
    PlaybackProc proc;
    std::vector<PointFrame> played;
    QByteArray playedAs;
    QObject::connect(&proc, &PlaybackProc::sig_CacheData,
                     [&played](const std::vector<UserPointData> &frame, float) { played.push_back(frame); });
    QObject::connect(&proc, &PlaybackProc::sig_data, [&playedAs](int type, QByteArray text) {
        if (type == MSG_LIDAR_TYPE)
            playedAs = text;
    });
    ASSERT_TRUE(proc.LogReader(write_temp_file("samples.dump", recorded_dump(dir)).c_str()));
    EXPECT_EQ(playedAs, QByteArray::number(m.type)) << m.name << "'s recording plays as another model";
    EXPECT_TRUE(same_points(last_with_points(played), samples.points)) << m.name << "'s recording";
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceSamplesOfEachRow, testing::ValuesIn(device_rows()),
                         [](const testing::TestParamInfo<Row> &info) {
                             std::string name = info.param.model->name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
