/*
 * Classifies heartbeat datagrams by exact length, checks the sensor records' CRCs, copies checked
 * records into their packed structs and formats address and version fields as text. Each decode
 * function runs heartbeat_classify first. A record is therefore copied only when its length
 * matches and, for the two sensor layouts, its stored CRC matches too. The static_asserts pin
 * every field to the byte offset at which the devices send it, so a change to a struct fails the
 * build instead of misreading datagrams.
 */
#include "heartbeat.h"

#include "checksum.h"
#include "lhframe.h"

#include <cstddef>
#include <cstring>

// The layouts are the wire format; keep every field where the devices put it.
static_assert(offsetof(Heartbeat104, seconds) == 4, "");
static_assert(offsetof(Heartbeat104, nanoseconds) == 8, "");
static_assert(offsetof(Heartbeat104, sn) == 12, "");
static_assert(offsetof(Heartbeat104, model) == 32, "");
static_assert(offsetof(Heartbeat104, version) == 48, "");
static_assert(offsetof(Heartbeat104, id) == 52, "");
static_assert(offsetof(Heartbeat104, ip) == 56, "");
static_assert(offsetof(Heartbeat104, mask) == 60, "");
static_assert(offsetof(Heartbeat104, gateway) == 64, "");
static_assert(offsetof(Heartbeat104, listen_port) == 68, "");
static_assert(offsetof(Heartbeat104, upload_ip) == 70, "");
static_assert(offsetof(Heartbeat104, upload_port) == 74, "");
static_assert(offsetof(Heartbeat104, crc) == 100, "");

// The 112-byte layout starts its fields four bytes later than the 104-byte one and puts the upload
// address and port before the listen port.
static_assert(offsetof(Heartbeat112, seconds) == 8, "");
static_assert(offsetof(Heartbeat112, nanoseconds) == 12, "");
static_assert(offsetof(Heartbeat112, sn) == 16, "");
static_assert(offsetof(Heartbeat112, model) == 36, "");
static_assert(offsetof(Heartbeat112, version) == 52, "");
static_assert(offsetof(Heartbeat112, id) == 56, "");
static_assert(offsetof(Heartbeat112, ip) == 60, "");
static_assert(offsetof(Heartbeat112, mask) == 64, "");
static_assert(offsetof(Heartbeat112, gateway) == 68, "");
static_assert(offsetof(Heartbeat112, upload_ip) == 72, "");
static_assert(offsetof(Heartbeat112, upload_port) == 76, "");
static_assert(offsetof(Heartbeat112, listen_port) == 78, "");
static_assert(offsetof(Heartbeat112, rpm2) == 82, "");
static_assert(offsetof(Heartbeat112, rpm1) == 84, "");
static_assert(offsetof(Heartbeat112, motor_temp) == 88, "");
static_assert(offsetof(Heartbeat112, crc) == 108, "");

// lidar_port at 74 and status at 76 leave flags at the odd offset 77, which holds only because the
// struct is packed.
static_assert(offsetof(BoxHeartbeat, box_ip) == 8, "");
static_assert(offsetof(BoxHeartbeat, box_mask) == 24, "");
static_assert(offsetof(BoxHeartbeat, box_gateway) == 40, "");
static_assert(offsetof(BoxHeartbeat, lidar_ip) == 58, "");
static_assert(offsetof(BoxHeartbeat, lidar_port) == 74, "");
static_assert(offsetof(BoxHeartbeat, status) == 76, "");
static_assert(offsetof(BoxHeartbeat, flags) == 77, "");

uint32_t heartbeat104_crc(const uint8_t *record)
{
    // Covers bytes 0..99, everything before the CRC stored at offset 100, starting from 0.
    return crc32_reflected(0, record, 100);
}

uint32_t heartbeat112_crc(const uint8_t *record)
{
    // 27 words are 108 bytes, everything before the CRC stored at offset 108.
    return crc32_words(record, 27);
}

HeartbeatKind heartbeat_classify(const uint8_t *data, size_t length)
{
    if (data == nullptr)
        return HeartbeatKind::Other;
    // Only datagrams of exactly 104, 112 or 91 bytes are considered, so the CRC routines never
    // read past the datagram.
    switch (length) {
    case HEARTBEAT104_SIZE:
        return heartbeat104_crc(data) == rd_u32(data + 100) ? HeartbeatKind::Sensor104 : HeartbeatKind::BadCrc;
    case HEARTBEAT112_SIZE:
        return heartbeat112_crc(data) == rd_u32(data + 108) ? HeartbeatKind::Sensor112 : HeartbeatKind::BadCrc;
    case BOX_HEARTBEAT_SIZE:
        // The box record carries no checksum, so its length alone makes it a Box.
        return HeartbeatKind::Box;
    default:
        return HeartbeatKind::Other;
    }
}

bool heartbeat104_decode(const uint8_t *data, size_t length, Heartbeat104 *out)
{
    if (heartbeat_classify(data, length) != HeartbeatKind::Sensor104)
        return false;
    // A null out still lets the caller learn whether the datagram is a valid record.
    if (out != nullptr)
        std::memcpy(out, data, sizeof(*out));
    return true;
}

bool heartbeat112_decode(const uint8_t *data, size_t length, Heartbeat112 *out)
{
    if (heartbeat_classify(data, length) != HeartbeatKind::Sensor112)
        return false;
    if (out != nullptr)
        std::memcpy(out, data, sizeof(*out));
    return true;
}

bool box_heartbeat_decode(const uint8_t *data, size_t length, BoxHeartbeat *out)
{
    if (heartbeat_classify(data, length) != HeartbeatKind::Box)
        return false;
    if (out != nullptr)
        std::memcpy(out, data, sizeof(*out));
    return true;
}

std::string heartbeat_address_text(const uint8_t address[4])
{
    // Each byte is printed as a decimal number from 0 to 255; for example, bytes 10, 0, 0, 1 give
    // 10.0.0.1.
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "."
           + std::to_string(address[3]);
}

std::string heartbeat_version_text(uint32_t version)
{
    // Top 6 bits, the next 6 bits, then the low 20 bits; for example, 0x04300005 gives "1 3 5".
    return std::to_string(version >> 26) + " " + std::to_string((version >> 20) & 63) + " "
           + std::to_string(version & 0xFFFFF);
}
