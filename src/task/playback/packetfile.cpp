/*
 * Reads a packet file for playback and hands its packets on one at a time. A capture goes whole to
 * CaptureReader, which reads the parts itself. Every other kind is opened through FileChunks and
 * cut by a scanner picked by kind: a DumpScanner, kept after the read so its tail and type can be
 * asked for, or the model's "udpp" or raw scanner, dropped when the read ends. scanParts feeds the
 * scanner part by part and gathers the command replies it reports into replies_.
 */
#include "packetfile.h"

#include "devicemodels.h"
#include "filechunks.h"

// The replies a raw file holds between its packets (a Fenk-U stream's), kept in their order.
class PacketFile::Replies : public PlaybackSink {
public:
    // Keeps a reference to the PacketFile's own vector, so each reply is copied straight into
    // replies_ in the order the scanner reports it.
    explicit Replies(std::vector<std::vector<uint8_t>> &to) : to_(to) {}
    void command_reply(const uint8_t *data, size_t size) override { to_.emplace_back(data, data + size); }

private:
    std::vector<std::vector<uint8_t>> &to_;
};

PacketFile::PacketFile(Kind kind, int lidartype) : kind_(kind), lidartype_(lidartype) {}

PacketFile::~PacketFile() = default;

int PacketFile::model() const
{
    switch (kind_) {
    case Kind::Dump:
        return dumpType();
    case Kind::Udpp:
        // A model whose row has no "udpp" scanner is reported as LIDAR_UNKNOWN; read() then cuts
        // no packets from such a file.
        return device_model(lidartype_).udppScanner != nullptr ? lidartype_ : int(LIDAR_UNKNOWN);
    default:
        return lidartype_;
    }
}

int PacketFile::dumpType() const
{
    // dump_ exists only once a dump has been read, so before that the answer is DUMP_NO_RECORD.
    return dump_ != nullptr ? dump_->last_type() : DUMP_NO_RECORD;
}

bool PacketFile::mixed() const
{
    return dump_ != nullptr && !dump_->one_type();
}

uint64_t PacketFile::cutTail() const
{
    return dump_ != nullptr ? dump_->cut_tail() : 0;
}

uint64_t PacketFile::looseTail() const
{
    return dump_ != nullptr ? dump_->loose_tail() : 0;
}

uint64_t PacketFile::zeroedTail() const
{
    return dump_ != nullptr ? dump_->zeroed_tail() : 0;
}

bool PacketFile::read(const char *path, FileChunks &in, const Each &each)
{
    // Findings of an earlier read are reset, so one PacketFile can read again; dump_ is replaced
    // only when a dump is read.
    size_ = 0;
    zeros_ = false;
    replies_.clear();
    if (kind_ == Kind::Capture) {
        // libpcap reads the parts itself, through a stream over them (capturereader.cpp).
        const bool read = capture_.read_file(path, each, &in);
        // The size comes from the chunks the capture's stream read through.
        size_ = in.size();
        return read;
    }
    if (!in.open(path))
        return false;
    std::unique_ptr<PacketScanner> scanner;
    switch (kind_) {
    case Kind::Dump:
        // The scanner is told where trailing zeros begin, so it can report a zeroed tail apart
        // from a cut one.
        dump_.reset(new DumpScanner(in.size(), in.trailing_zeros_start()));
        break;
    case Kind::Udpp: {
        const DeviceModel &model = device_model(lidartype_);
        if (model.udppScanner != nullptr)
            scanner = model.udppScanner();
        break;
    }
    default: {
        const DeviceModel &model = device_model(lidartype_);
        if (model.rawScanner != nullptr)
            scanner = model.rawScanner(in.size());
        break;
    }
    }
    PacketScanner *scan = dump_ != nullptr ? static_cast<PacketScanner *>(dump_.get()) : scanner.get();
    size_t packets = 0;
    // With no scanner for the model, the read succeeds with no packets; packets is counted for the
    // zero check below.
    const bool read = scan == nullptr || scanParts(in, *scan, [&](const uint8_t *data, size_t size) {
                          ++packets;
                          return each(data, size);
                      });
    size_ = in.size();
    // A raw file of zeros (what a power cut can leave of a recording) holds nothing whatever the
    // model: said as such, not as a file of another model.
    if (read && kind_ == Kind::Raw && packets == 0)
        zeros_ = in.trailing_zeros_start() == 0;
    in.close();
    return read;
}

bool PacketFile::scanParts(FileChunks &in, PacketScanner &scanner, const Each &each)
{
    Replies replies(replies_);
    PacketViews views;
    // About one view per 256 bytes of a part, plus 16, so a part full of small packets rarely
    // grows the vector.
    views.reserve(FileChunks::kPartBytes / 256 + 16);
    size_t done = 0;
    size_t want = 0;
    while (!scanner.done()) {
        // Told how much of the last part the scanner used and how much more it wants; false ends
        // the read as failed.
        if (!in.next(done, want))
            return false;
        views.clear();
        const bool last = in.last();
        done = scanner.scan(in.data(), in.length(), in.at(), last, views, replies);
        want = scanner.want();
        for (const PacketView &v : views)
            if (!each(v.data, v.size))
                return true;
        // After the last part the loop ends even when the scanner is not done.
        if (last)
            break;
    }
    return true;
}
