// The frame cache the window keeps the frames of a played file in, and the playback worker
// decoding straight into it.

#include "framecache.h"
#include "pcdwriter.h"
#include "playbackproc.h"
#include "playbacktestutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

namespace {

constexpr size_t kSmallBlock = size_t(2) << 20; // a few frames per block: frames move across

bool same_points(const UserPointData *a, const PointFrame &b)
{
    return b.empty() || std::memcmp(a, b.data(), b.size() * sizeof(UserPointData)) == 0;
}

// Every field of every point set, so that a field the decoder forgets shows.
PointFrame garbage(size_t n)
{
    PointFrame f(n);
    std::memset(static_cast<void *>(f.data()), 0xA5, n * sizeof(UserPointData));
    return f;
}

// One capture per device family (and a PCD file for the whole-file readers), each with frames
// across several cache blocks.
struct PlayedFile {
    const char *name;
    int log_type;
    int lidar_type;
    std::string path;
};

// A pcap capture of the device packets, each in its own UDP datagram.
std::string capture_of(const char *name, const std::vector<Bytes> &packets)
{
    std::vector<Bytes> frames;
    for (const Bytes &p : packets)
        frames.push_back(make_udp_frame(LINK_ETHERNET, p));
    return temp_file(name, write_pcap(LINK_ETHERNET, frames));
}

std::vector<PlayedFile> played_files()
{
    std::vector<PlayedFile> out;
    // Raxo: frames of 60 packets of 300 points (414 KB each).
    out.push_back({"raxo", PlaybackProc::LOG_PCAP, LIDAR_RAXO_E, capture_of("raxo.pcap", raxo_packets(600, 60, 300))});
    // Vimo-E: 128-point packets, a frame above 23040 points.
    std::vector<Bytes> vimo;
    for (int k = 0; k < 500; ++k) {
        std::vector<VimoPoint> pts(128);
        for (int j = 0; j < 128; ++j)
            pts[size_t(j)] = {uint32_t(1000 + k * 3 + j), uint32_t(30000 + j * 900),
                              uint32_t((k * 128 + j) * 7 % 360000), uint8_t(j + k)};
        vimo.push_back(make_vimo_e_packet(0, pts, 0, 0, 0, uint16_t(k)));
    }
    out.push_back({"vimo", PlaybackProc::LOG_PCAP, LIDAR_VIMO_E, capture_of("vimo.pcap", vimo)});
    // Algorithm box: 200-point datagrams, a frame end every 50th.
    std::vector<Bytes> box;
    for (int k = 0; k < 300; ++k) {
        std::vector<BoxPoint> pts(200);
        for (int j = 0; j < 200; ++j)
            pts[size_t(j)] = {float(k), float(j), 0.5f * float(j - k), uint8_t(k ^ j)};
        box.push_back(make_box_packet(pts, k % 50 == 49 ? 2 : 0, 0));
    }
    out.push_back({"box", PlaybackProc::LOG_PCAP, LIDAR_ALG_BOX, capture_of("box.pcap", box)});
    {
        // PCD: one frame of 150000 points, larger than a block.
        out.push_back({"pcd", PlaybackProc::LOG_PCD, LIDAR_UNKNOWN, ""});
        PointFrame f(150000);
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> c(-50.0f, 50.0f);
        for (UserPointData &p : f) {
            p.x = c(rng);
            p.y = c(rng);
            p.z = c(rng);
            p.intensity = uint16_t(rng());
        }
        out.back().path = temp_file("points.pcd", {});
        EXPECT_TRUE(PcdWriter().write(out.back().path.c_str(), f));
    }
    return out;
}

} // namespace

TEST(FrameCache, TheWorkerDecodesEveryFileKindStraightIntoIt)
{
    FrameCache cache(kSmallBlock);
    for (const PlayedFile &file : played_files()) {
        SCOPED_TRACE(file.name);
        // What the worker posts without a cache: the frames themselves.
        PlaybackProc plain;
        PlaybackRecorder expected(plain);
        plain.recv_playback(QString::fromStdString(file.path), file.log_type, file.lidar_type);
        size_t kept = 0;
        for (const CachedFrame &f : expected.frames)
            kept += f.points.empty() ? 0 : 1;
        ASSERT_GE(kept, 1u);

        // With the cache, after frames that leave every byte of the memory set: the same frames,
        // no field left from before, and signals that carry empty frames at the same progress.
        cache.clear();
        cache.append(garbage(cache.reserved_bytes() / sizeof(UserPointData) + 1000));
        cache.clear();
        PlaybackProc proc;
        proc.setFrameCache(&cache);
        PlaybackRecorder rec(proc);
        proc.recv_playback(QString::fromStdString(file.path), file.log_type, file.lidar_type);
        ASSERT_EQ(rec.frames.size(), expected.frames.size());
        for (size_t i = 0; i < rec.frames.size(); ++i) {
            EXPECT_TRUE(rec.frames[i].points.empty());
            EXPECT_EQ(rec.frames[i].progress, expected.frames[i].progress);
        }
        EXPECT_EQ(rec.final_frames(), 1);
        EXPECT_EQ(rec.messages.size(), expected.messages.size()) << "the same reports";
        ASSERT_EQ(cache.size(), kept);
        size_t k = 0;
        for (const CachedFrame &f : expected.frames) {
            if (f.points.empty())
                continue;
            ASSERT_EQ(cache.points(k), f.points.size()) << k;
            EXPECT_TRUE(same_points(cache.frame(k).data(), f.points)) << k;
            ++k;
        }
    }
}

TEST(FrameCache, ClearedWhileARequestRunsKeepsNoneOfItsLaterFrames)
{
    const std::string path = capture_of("scan.pcap", raxo_packets(400, 40, 200));
    FrameCache cache(kSmallBlock);
    PlaybackProc proc;
    proc.setFrameCache(&cache);
    // The window empties its cache (the stop message) after the third frame has come.
    int frames = 0;
    QObject::connect(&proc, &PlaybackProc::sig_CacheData, [&](const PointFrame &, float) {
        if (++frames == 3)
            cache.clear();
    });
    ASSERT_TRUE(proc.WiressharkReader(path.c_str(), false, LIDAR_RAXO_E));
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.total_points(), 0u);
    EXPECT_EQ(cache.reserved_bytes(), 0u) << "the memory of the frames left goes back";

    // The next request fills it as usual.
    ASSERT_TRUE(proc.WiressharkReader(path.c_str(), false, LIDAR_RAXO_E));
    EXPECT_EQ(cache.size(), 10u);
    EXPECT_EQ(cache.total_points(), 400u * 200u);
}

// A frame the view holds stays as it was while the cache is emptied and filled again with
// other points in memory the kernel may hand out anew; the cache's own memory goes back at
// the clear.
TEST(FrameCache, AFrameHeldOutlivesTheClearAndTheNextFile)
{
    FrameCache cache(kSmallBlock);
    // Frames of 40000 points (920 KB): two to a block, the third starts the next block.
    for (int f = 0; f < 9; ++f) {
        PointFrame frame(40000);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i].x = float(f * 100000 + int(i));
        cache.append(frame);
    }
    EXPECT_GE(cache.reserved_bytes(), 5 * kSmallBlock);
    const FrameRef held = cache.frame(4);
    ASSERT_EQ(held.size(), 40000u);
    const PointFrame before = held.copy();

    cache.clear();
    EXPECT_EQ(cache.reserved_bytes(), 0u) << "what no held frame lies in goes back";
    EXPECT_EQ(cache.size(), 0u);
    for (int f = 0; f < 12; ++f)
        cache.append(garbage(40000));
    EXPECT_TRUE(same_points(held.data(), before)) << "the held frame is unchanged";

    // Memory handed out anew comes cleared, whatever lay there before.
    cache.clear();
    {
        FrameCache::Writer writer(cache);
        UserPointData *room = writer.grow(10);
        for (int i = 0; i < 10; ++i) {
            const float x = room[i].x;
            const uint16_t depth = room[i].depth;
            ASSERT_EQ(x, 0.0f);
            ASSERT_EQ(depth, 0);
            room[i].x = float(i);
        }
        EXPECT_TRUE(writer.commit());
    }
    EXPECT_EQ(cache.size(), 1u);
    const float x9 = cache.frame(0)[9].x;
    EXPECT_EQ(x9, 9.0f);
    EXPECT_EQ(cache.reserved_bytes(), kSmallBlock);

    // A frame larger than a block gets a block of its own size, and grows across blocks; one
    // whose size is known is given its room at once.
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved);
        cache.clear();
        {
            FrameCache::Writer writer(cache);
            if (reserved)
                writer.reserve(250000);
            for (int part = 0; part < 5; ++part) {
                UserPointData *p = writer.grow(50000);
                for (int i = 0; i < 50000; ++i)
                    p[i].intensity = uint16_t(part);
            }
            EXPECT_TRUE(writer.commit());
        }
        ASSERT_EQ(cache.size(), 1u);
        ASSERT_EQ(cache.points(0), 250000u);
        const FrameRef big = cache.frame(0);
        for (int part = 0; part < 5; ++part) {
            const uint16_t first = big[size_t(part) * 50000].intensity;
            const uint16_t last = big[size_t(part) * 50000 + 49999].intensity;
            EXPECT_EQ(first, part);
            EXPECT_EQ(last, part);
        }
        EXPECT_EQ(cache.reserved_bytes(),
                  (250000 * sizeof(UserPointData) + kSmallBlock - 1) / kSmallBlock * kSmallBlock)
            << "one block, of the frame's size";
        EXPECT_EQ(cache.frame(1).size(), 0u);
        EXPECT_EQ(cache.frame(1).data(), nullptr);
    }
}

// A writer that starts over forgets what it kept; one the cache was cleared under stays left.
TEST(FrameCache, ARestartForgetsTheWritersFramesUnlessTheCacheWasCleared)
{
    FrameCache cache(kSmallBlock);
    {
        FrameCache::Writer writer(cache);
        writer.grow(5);
        ASSERT_TRUE(writer.commit());
        EXPECT_TRUE(writer.restart());
        EXPECT_EQ(cache.size(), 0u);
        writer.grow(7)[0].x = 3.0f;
        EXPECT_TRUE(writer.commit());
    }
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.points(0), 7u);

    {
        FrameCache::Writer writer(cache);
        cache.clear();
        EXPECT_FALSE(writer.restart()) << "cleared meanwhile: its frames stay dropped";
        writer.grow(4);
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(cache.size(), 0u);
}

// A frame appended as a copy (the session's by-value frame, on the GUI thread) while a writer
// decodes into the cache on its thread: each keeps to memory of its own, every frame of both is
// kept whole, and the writer's frames stay in their order.
TEST(FrameCache, ACopyAppendedWhileAWriterWritesStaysApartFromIt)
{
    FrameCache cache(kSmallBlock);
    constexpr int kWritten = 400;
    constexpr int kAppended = 300;
    std::thread writer([&cache] {
        FrameCache::Writer w(cache);
        for (int f = 0; f < kWritten; ++f) {
            // A frame grown in steps, as a parser grows it packet by packet.
            for (int step = 0; step < 4; ++step) {
                UserPointData *p = w.grow(1000);
                for (int i = 0; i < 1000; ++i) {
                    p[i].x = float(f);
                    p[i].depth = uint16_t(step);
                }
            }
            ASSERT_TRUE(w.commit());
        }
    });
    for (int f = 0; f < kAppended; ++f) {
        PointFrame frame(700 + size_t(f % 5) * 100);
        for (UserPointData &p : frame)
            p.x = float(100000 + f);
        cache.append(frame);
    }
    writer.join();

    ASSERT_EQ(cache.size(), size_t(kWritten + kAppended));
    int nextWritten = 0;
    int nextAppended = 0;
    for (size_t k = 0; k < cache.size(); ++k) {
        const FrameRef f = cache.frame(k);
        ASSERT_FALSE(f.empty());
        const float mark = f[0].x;
        for (size_t i = 0; i < f.size(); ++i) {
            const float x = f[i].x; // the points are packed: no reference into them
            ASSERT_EQ(x, mark) << "frame " << k << " point " << i;
        }
        if (mark >= 100000.0f) {
            ASSERT_EQ(mark, float(100000 + nextAppended)) << k;
            ASSERT_EQ(f.size(), 700 + size_t(nextAppended % 5) * 100);
            ++nextAppended;
        } else {
            ASSERT_EQ(mark, float(nextWritten)) << k;
            ASSERT_EQ(f.size(), 4000u);
            for (size_t i = 0; i < f.size(); ++i) {
                const uint16_t depth = f[i].depth;
                ASSERT_EQ(depth, i / 1000) << k;
            }
            ++nextWritten;
        }
    }
    EXPECT_EQ(nextWritten, kWritten);
    EXPECT_EQ(nextAppended, kAppended);
}

TEST(FrameCache, OneWorkerPlaysFileAfterFileAsAFreshWorkerWould)
{
    // A worker that has played other files (a larger after a smaller, a smaller after a larger,
    // each kind after another) posts exactly what a worker that never read anything posts.
    std::vector<PlayedFile> files = played_files();
    // Two dumps, the longer one's frames running on past where the shorter one ends.
    for (int packets : {240, 480}) {
        Bytes dump;
        for (const Bytes &p : raxo_packets(packets, 40, 200, uint16_t(packets)))
            for (const uint8_t b : make_dump_record(LIDAR_RAXO_E, p))
                dump.push_back(b);
        const std::string name = "raxo" + std::to_string(packets) + ".dump";
        files.push_back({"dump", PlaybackProc::LOG_DUMP, LIDAR_RAXO_E, temp_file(name, dump)});
    }

    std::vector<std::vector<CachedFrame>> fresh;
    for (const PlayedFile &file : files) {
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        proc.recv_playback(QString::fromStdString(file.path), file.log_type, file.lidar_type);
        ASSERT_GE(rec.frames.size(), 1u) << file.name;
        fresh.push_back(rec.frames);
    }
    const size_t order[] = {0, 1, 2, 3, 4, 5, 4, 5, 3, 2, 1, 0, 2, 5, 0, 4};
    {
        PlaybackProc proc;
        PlaybackRecorder rec(proc);
        for (size_t i : order) {
            SCOPED_TRACE(files[i].name);
            rec.frames.clear();
            proc.recv_playback(QString::fromStdString(files[i].path), files[i].log_type, files[i].lidar_type);
            ASSERT_EQ(rec.frames.size(), fresh[i].size());
            for (size_t k = 0; k < rec.frames.size(); ++k) {
                ASSERT_EQ(rec.frames[k].points.size(), fresh[i][k].points.size()) << k;
                EXPECT_TRUE(same_points(rec.frames[k].points.data(), fresh[i][k].points)) << k;
                EXPECT_EQ(rec.frames[k].progress, fresh[i][k].progress) << k;
            }
        }
    }
    // The same through the frame cache, emptied before each file as the window empties it.
    FrameCache cache(kSmallBlock);
    PlaybackProc proc;
    proc.setFrameCache(&cache);
    PlaybackRecorder rec(proc);
    for (size_t i : order) {
        SCOPED_TRACE(std::string("cached ") + files[i].name);
        rec.frames.clear();
        cache.clear();
        proc.recv_playback(QString::fromStdString(files[i].path), files[i].log_type, files[i].lidar_type);
        ASSERT_EQ(rec.frames.size(), fresh[i].size());
        size_t kept = 0;
        for (size_t k = 0; k < fresh[i].size(); ++k) {
            EXPECT_EQ(rec.frames[k].progress, fresh[i][k].progress) << k;
            if (fresh[i][k].points.empty())
                continue;
            ASSERT_EQ(cache.points(kept), fresh[i][k].points.size()) << k;
            EXPECT_TRUE(same_points(cache.frame(kept).data(), fresh[i][k].points)) << k;
            ++kept;
        }
        EXPECT_EQ(cache.size(), kept);
    }
}
