/*
 * Keeps the device side of one upload at a time. take() is called from a peer's thread for each
 * transfer payload and updates upload_ under mutex_. Meanwhile the test thread sets rejects,
 * dropped replies and the end status, and reads snapshots with upload(). wait_end() sleeps on cv_,
 * which take() signals after every answered message.
 */
#include "fakeupload.h"

#include "lhframe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

void FakeUploadTarget::set_silent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

bool FakeUploadTarget::silent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return silent_;
}

void FakeUploadTarget::reject_chunk(uint16_t index, uint16_t status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reject_[index] = status;
}

void FakeUploadTarget::drop_chunk_replies(uint16_t index, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    drop_replies_[index] = times;
}

void FakeUploadTarget::set_end_status(uint16_t status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    end_status_ = status;
}

FakeUpload FakeUploadTarget::upload()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return upload_;
}

bool FakeUploadTarget::wait_end(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return upload_.ended; });
}

int FakeUploadTarget::messages()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

FakeUploadTarget::Result FakeUploadTarget::take(const std::vector<uint8_t> &p, uint16_t seq, int from_port,
                                                std::vector<uint8_t> *answer)
{
    answer->clear();
    // A payload too short to hold an op is not counted in messages_.
    if (p.size() < 2)
        return Result::NoReply;
    const uint16_t op = rd_u16(p.data());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the op is known, so unknown ops count too.
        ++messages_;
        switch (op) {
        case 1: { // info: a new upload
            // Op 1 starts over, discarding the data and counters of any earlier upload.
            upload_ = FakeUpload();
            upload_.info_messages = 1;
            upload_.from_port = from_port;
            if (p.size() >= 4) {
                const size_t l = std::min<size_t>(rd_u16(&p[2]), p.size() - 4);
                upload_.info_text.assign(reinterpret_cast<const char *>(&p[4]), l);
                char name[1024] = {0};
                unsigned size = 0, crc = 0;
                // The text "app.bin 2048 0000ABCD" gives name app.bin, size 2048 and CRC 0xABCD;
                // if any field fails to parse, all three keep their reset values.
                if (std::sscanf(upload_.info_text.c_str(), "%1023s %u %8X", name, &size, &crc) == 3) {
                    upload_.name = name;
                    upload_.size = size;
                    upload_.crc = crc;
                }
            }
            *answer = {0, 0};
            break;
        }
        case 2: { // chunk
            // Counted even when the chunk is too short or rejected.
            ++upload_.chunk_messages;
            if (p.size() < 6)
                return Result::NoReply;
            const uint16_t index = rd_u16(&p[2]);
            const size_t n = std::min<size_t>(rd_u16(&p[4]), p.size() - 6);
            auto rejected = reject_.find(index);
            // A rejected chunk is answered with its status, low byte first, and its bytes are
            // never stored.
            if (rejected != reject_.end()) {
                *answer = {uint8_t(rejected->second), uint8_t(rejected->second >> 8)};
                break;
            }
            // Index 3 with 100 bytes lands at 1536 and grows data to 1636; chunks may arrive in
            // any order, and repeats overwrite.
            const size_t at = size_t(index) * 512;
            if (upload_.data.size() < at + n)
                upload_.data.resize(at + n);
            std::memcpy(upload_.data.data() + at, &p[6], n);
            auto drop = drop_replies_.find(index);
            // A dropped reply still stores the bytes, and that frame's sequence number is not
            // logged.
            if (drop != drop_replies_.end() && drop->second > 0) {
                --drop->second;
                return Result::NoReply;
            }
            *answer = {0, 0};
            break;
        }
        case 3: // end
            upload_.ended = true;
            *answer = {uint8_t(end_status_), uint8_t(end_status_ >> 8)};
            break;
        default:
            return Result::NotAnUploadOp;
        }
        // Only answered frames reach sequences.
        upload_.sequences.push_back(seq);
    }
    cv_.notify_all();
    return Result::Reply;
}
