/*
 * Implements the fake box's command channel. The peer's thread hands each datagram to on_datagram,
 * which parses it with parse_box_command, appends it to commands_ and picks the answers: silence,
 * an override, or answer() working on state_. The replies are framed by reply() and sent back to
 * the sender. Test threads read the log and the state through the same mutex_, and block on cv_
 * until the receiving thread records what they wait for. The default host is set and stamped_ is
 * fixed before the peer's thread starts.
 */
#include "fakeboxcommand.h"

#include "checksum.h"
#include "devicepackets.h"
#include "lhframe.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

bool starts_with(const std::string &s, const char *prefix)
{
    // If s is shorter than the prefix, compare sees only the shorter substring and returns
    // non-zero, so a short string never matches.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Each separator closes one part and the rest after the last separator is always added, so
    // "a||b" gives {"a", "", "b"} and "" gives {""}.
    for (size_t pos; (pos = s.find(sep, start)) != std::string::npos; start = pos + 1)
        out.push_back(s.substr(start, pos - start));
    out.push_back(s.substr(start));
    return out;
}

std::string join(const std::vector<std::string> &parts, const char *sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i > 0 ? sep : "") + parts[i];
    return out;
}

// "X:valueH" -> "value"
std::string value_of(const std::string &text, size_t prefix)
{
    // Only one trailing 'H' is removed, and a value without it comes back unchanged; for example
    // "LQUUID:SN1H" with prefix 7 gives "SN1".
    std::string v = text.substr(prefix);
    if (!v.empty() && v.back() == 'H')
        v.pop_back();
    return v;
}

} // namespace

bool parse_box_command(const std::vector<uint8_t> &bytes, BoxCommand *out)
{
    // Rejects anything too short for the header or without the 'L', 'H' magic; nothing is written
    // to *out in that case.
    if (bytes.size() < LH_CRC_HEADER || bytes[0] != 'L' || bytes[1] != 'H')
        return false;
    BoxCommand c;
    c.cmd = rd_u16(&bytes[2]);
    c.seq = rd_u16(&bytes[4]);
    c.length = rd_u16(&bytes[6]);
    // A length field larger than what arrived is capped to the bytes present, so a claim of 100
    // with 12 bytes after the header reads 12.
    const size_t payload = std::min<size_t>(c.length, bytes.size() - LH_CRC_HEADER);
    const auto *text = reinterpret_cast<const char *>(bytes.data() + LH_CRC_HEADER);
    // strnlen stops at the first zero byte, which drops the zero padding; with no zero byte the
    // text runs to the end of the capped payload.
    c.text.assign(text, strnlen(text, payload));
    // The CRC result is only recorded: a damaged frame is still logged and answered, and tests can
    // check crc_ok themselves.
    c.crc_ok = crc_frame_intact(bytes);
    *out = std::move(c);
    return true;
}

FakeBoxCommand::FakeBoxCommand(const std::string &ip, int port) : peer_(ip, port)
{
    peer_.set_host("127.0.0.1", kPort);
    peer_.set_handler([this](FakePeer &peer, const Datagram &d) { on_datagram(peer, d); });
    // If the peer's socket could not be set up, no thread is started, stamped_ stays false and the
    // fake never answers; ok() reports this.
    if (peer_.ok()) {
        stamped_ = peer_.stamp_arrivals();
        peer_.start();
    }
}

FakeBoxCommand::~FakeBoxCommand()
{
    // peer_ is declared first and so destroyed last, after mutex_, state_ and commands_; stopping
    // its thread here keeps the handler from touching those members after they are gone.
    peer_.stop();
}

FakeBoxCommand::State FakeBoxCommand::state()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller holds a snapshot that later commands do not change.
    return state_;
}

void FakeBoxCommand::set_state(const State &s)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = s;
}

void FakeBoxCommand::set_override(Override o)
{
    std::lock_guard<std::mutex> lock(mutex_);
    override_ = std::move(o);
}

void FakeBoxCommand::set_silent(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = on;
}

std::vector<BoxCommand> FakeBoxCommand::commands()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<std::string> FakeBoxCommand::command_texts()
{
    std::vector<std::string> out;
    // commands() copies the log under one lock, so the texts come from a single consistent
    // snapshot.
    for (const BoxCommand &c : commands())
        out.push_back(c.text);
    return out;
}

bool FakeBoxCommand::wait_for(size_t count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before waiting, so this returns true at once if enough commands are
    // already logged; false means the time-out ended. Counts start again from zero after clear().
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return commands_.size() >= count; });
}

bool FakeBoxCommand::wait_for_text(const std::string &text, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        // The match is exact, with no trimming and no case folding.
        return std::any_of(commands_.begin(), commands_.end(), [&](const BoxCommand &c) { return c.text == text; });
    });
}

void FakeBoxCommand::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing the peer's raw record as well keeps its datagram counts in step with this log.
    commands_.clear();
    peer_.clear_received();
}

std::vector<uint8_t> FakeBoxCommand::reply(const std::string &text, uint16_t seq)
{
    // Rounds the text length up to whole 4-byte words: 6 bytes give 8 and 0 gives 0. The
    // zero-filled buffer also holds the header and a 4-byte CRC, so the padding is zeros.
    const size_t padded = (text.size() + 3) / 4 * 4;
    std::vector<uint8_t> d(LH_CRC_HEADER + padded + 4, 0);
    wr_u16(&d[0], LH_MAGIC);
    wr_u16(&d[2], kReply);
    wr_u16(&d[4], seq);
    // The length field holds the unpadded size, 6 in the example above, not 8.
    wr_u16(&d[6], uint16_t(text.size()));
    std::memcpy(&d[LH_CRC_HEADER], text.data(), text.size());
    // The CRC covers the header and the padded text as 32-bit words and is written right after
    // them.
    wr_u32(&d[LH_CRC_HEADER + padded], crc32_words(d.data(), (LH_CRC_HEADER + padded) / 4));
    return d;
}

void FakeBoxCommand::set_host(const std::string &ip, int port)
{
    peer_.set_host(ip, port);
}

int FakeBoxCommand::send_to_host(const std::vector<uint8_t> &datagram)
{
    return peer_.send_to_host(datagram);
}

void FakeBoxCommand::on_datagram(FakePeer &peer, const Datagram &d)
{
    BoxCommand c;
    // Unparseable datagrams are neither logged nor answered.
    if (!parse_box_command(d.bytes, &c))
        return;
    c.from_ip = d.from_ip;
    c.from_port = d.from_port;
    c.at_us = d.stamp_us;
    std::vector<std::string> replies;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every parsed command is logged, even when the box stays silent or gives no answer.
        commands_.push_back(c);
        std::optional<std::vector<std::string>> chosen;
        // The override runs under mutex_. Because std::mutex is not recursive, it must not call
        // this fake's locking methods such as state() or commands(), or the receiving thread
        // deadlocks.
        if (override_)
            chosen = override_(c.text);
        // Silence wins over everything, including an override's answer. An override's nullopt
        // falls through to answer(), but only for command 117; any other command code gets no
        // reply unless the override gives one.
        if (silent_)
            replies.clear();
        else if (chosen)
            replies = *chosen;
        else if (c.cmd == kCommand)
            replies = answer(c.text);
    }
    // Waiters are woken after the lock is released, so they can take it straight away.
    cv_.notify_all();
    // Replies are sent outside the lock, each as its own datagram carrying the command's sequence
    // number.
    for (const std::string &r : replies)
        peer.reply(d, reply(r, c.seq));
}

// The healthy box; called under the lock.
std::vector<std::string> FakeBoxCommand::answer(const std::string &text)
{
    // A reference, so changes made by the set commands persist in state_.
    State &s = state_;
    if (text == "REBOOT")
        return {"REBOOT"};
    if (text == "LSGETS")
        return {"LSGETS:" + join(s.served, "|")};
    // The entries after the 6-character prefix are '|'-separated. Adding an entry already served
    // or deleting one that is absent changes nothing, so repeated adds never duplicate. The reply
    // is OK either way.
    if (starts_with(text, "LSADD:") || starts_with(text, "LSDEL:")) {
        const bool add = starts_with(text, "LSADD:");
        for (const std::string &entry : split(text.substr(6), '|')) {
            const auto at = std::find(s.served.begin(), s.served.end(), entry);
            if (add && at == s.served.end())
                s.served.push_back(entry);
            else if (!add && at != s.served.end())
                s.served.erase(at);
        }
        return {text.substr(0, 6) + "OK"};
    }
    if (text == "LSNETS")
        return {"LSNETS:" + s.ip + " " + s.mask + " " + s.gateway};
    if (starts_with(text, "LSNET:")) {
        // Needs exactly three parts split on single spaces; a double space makes four and yields
        // NG with the state left unchanged.
        const std::vector<std::string> parts = split(text.substr(6), ' ');
        if (parts.size() != 3)
            return {"LSNET:NG"};
        s.ip = parts[0];
        s.mask = parts[1];
        s.gateway = parts[2];
        return {"LSNET:OK"};
    }
    if (text == "LVERSH")
        return {"LVERSH:" + s.version};
    if (starts_with(text, "LSMAC:")) {
        // Stored without the trailing 'H'; LQMACH adds it back when reporting.
        s.mac = value_of(text, 6);
        return {"LSMAC:OK"};
    }
    if (text == "LQMACH")
        return {"LQMACH:" + s.mac + "H"};
    if (text == "LUUIDH")
        return {"LUUIDH:" + s.sn + "H"};
    if (starts_with(text, "LQUUID:")) {
        s.sn = value_of(text, 7);
        return {"LQUUID:OK"};
    }
    // Unknown texts get an empty list, which means no reply.
    return {};
}
