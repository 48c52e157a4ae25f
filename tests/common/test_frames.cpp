/*
 * Checks the table-driven checksum routines against bit-by-bit references and known values, then
 * checks how the LH frame builders lay out bytes and how the sum-frame parser reports results. CRC
 * frames pad the payload to a 4-byte multiple and end with a word CRC. Sum frames carry a 4-byte
 * length and end with a one-byte sum. Both kinds are refused when they would exceed 2048 bytes.
 * Parser cases cover short input, wrong magic, a length field that could wrap, and a wrong sum
 * that is reported but still parsed.
 */
#include "checksum.h"
#include "lhframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Literal bit-by-bit forms of the two CRCs, as the devices define them.
uint32_t crc_words_bitwise(const uint8_t *p, size_t words)
{
    // Starts from 0xFFFFFFFF with no final inversion, so zero words returns 0xFFFFFFFF, as checked
    // below.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < words; ++i) {
        // Each 4-byte word is shifted in from bit 31 down to bit 0.
        const uint32_t w = rd_u32(p + 4 * i);
        for (int b = 31; b >= 0; --b) {
            // The feedback bit is the CRC's top bit XOR the current data bit. When it is set, the
            // polynomial is XORed in after the shift.
            const bool top = ((crc >> 31) ^ (w >> b)) & 1;
            crc = (crc << 1) ^ (top ? 0x04C11DB7u : 0);
        }
    }
    return crc;
}

// Takes the running value from the caller and applies no inversion, so calls can be chained over
// pieces, as tested below.
uint32_t crc_reflected_bitwise(uint32_t crc, const uint8_t *p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Runs eight reflected shifts on the low CRC byte XOR the input byte, which is the value a
        // 256-entry table would hold for that index.
        uint32_t c = (crc ^ p[i]) & 0xFF;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        // Folds that value into the remaining upper 24 bits, as the table form does.
        crc = c ^ (crc >> 8);
    }
    return crc;
}

std::vector<uint8_t> bytes_of(const std::string &s)
{
    return {s.begin(), s.end()};
}

} // namespace

TEST(Checksums, KnownVectors)
{
    // Checks a one-word input, and that zero words with a null pointer returns the start value.
    EXPECT_EQ(crc32_words("abcd", 1), 0xA62F1C36u);
    EXPECT_EQ(crc32_words(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(crc32_reflected(0, "abc", 3), 0xCA6598D0u);
    EXPECT_EQ(crc32_reflected(0, nullptr, 0), 0u);
    // bytes taken as signed: 0x80 + 0x7F + 0x01 = -128 + 127 + 1 = 0
    const uint8_t s[] = {0x80, 0x7F, 0x01, 0xFF};
    // Only the low byte is compared. With the fourth byte the sum becomes 0 + (-1), whose low byte
    // is 0xFF.
    EXPECT_EQ(sum8(s, 3) & 0xFF, 0);
    EXPECT_EQ(sum8(s, 4) & 0xFF, 0xFF);
}

TEST(Checksums, TableFormsMatchTheBitwiseDefinitions)
{
    // A fixed seed keeps the buffer the same on every run. 4099 bytes is deliberately not a
    // multiple of 4.
    std::mt19937 rng(7);
    std::vector<uint8_t> buf(4099);
    for (auto &b : buf)
        b = uint8_t(rng());
    // The word CRC gets n / 4 words, so 1 to 3 tail bytes are dropped (1023 gives 255 words). The
    // reflected CRC gets all n bytes.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 64u, 1023u, 4099u}) {
        EXPECT_EQ(crc32_words(buf.data(), n / 4), crc_words_bitwise(buf.data(), n / 4)) << n;
        EXPECT_EQ(crc32_reflected(0, buf.data(), n), crc_reflected_bitwise(0, buf.data(), n)) << n;
    }
    // continuing a reflected CRC over two pieces equals one pass
    EXPECT_EQ(crc32_reflected(crc32_reflected(0, buf.data(), 1001), buf.data() + 1001, 3098),
              crc32_reflected(0, buf.data(), 4099));
}

TEST(Frames, CrcFrameLayout)
{
    // Expected length is the 8-byte header + payload padded to 4 + a 4-byte CRC. For example, 5
    // pads to 8 for 20 bytes, and 2033 pads to 2036 for 2048. 2037 pads to 2040, which would make
    // 2052, so it is refused.
    struct Case {
        size_t payload;
        size_t length; // datagram length, 0 = refused
    } cases[] = {{0, 12}, {1, 16}, {4, 16}, {5, 20}, {2036, 2048}, {2033, 2048}, {2037, 0}};
    for (const auto &c : cases) {
        std::vector<uint8_t> payload(c.payload, 0xAB);
        const auto f = lh_make_crc_frame(0x4753, 0x1234, payload.data(), payload.size());
        ASSERT_EQ(f.size(), c.length) << c.payload;
        if (f.empty())
            continue;
        // L is the padded payload length, the datagram minus header and CRC.
        const size_t L = c.length - 12;
        EXPECT_EQ(rd_u16(&f[0]), 0x484C);
        EXPECT_EQ(f[0], 'L');
        EXPECT_EQ(f[1], 'H');
        EXPECT_EQ(rd_u16(&f[2]), 0x4753);
        EXPECT_EQ(rd_u16(&f[4]), 0x1234);
        // The length field holds the padded length, not the caller's payload size.
        EXPECT_EQ(rd_u16(&f[6]), L);
        for (size_t i = c.payload; i < L; ++i)
            EXPECT_EQ(f[8 + i], 0) << "padding byte " << i;
        // The CRC covers the two header words plus every padded payload word, L / 4 + 2 words in
        // all.
        EXPECT_EQ(rd_u32(&f[8 + L]), crc32_words(f.data(), L / 4 + 2));
    }
}

TEST(Frames, SumFrameLayout)
{
    // Header is 8 bytes plus a 4-byte length at offset 8, then the payload, then one sum byte over
    // everything before it. An empty payload gives 13 bytes.
    const auto empty = lh_make_sum_frame(0, 7, 0x0001, nullptr, 0);
    ASSERT_EQ(empty.size(), 13u);
    EXPECT_EQ(empty[12], uint8_t(sum8(empty.data(), 12)));

    const auto p = bytes_of("hello");
    const auto f = lh_make_sum_frame(0, 0x0102, 0x0010, p.data(), p.size());
    ASSERT_EQ(f.size(), 18u);
    // The three leading arguments land at offsets 2, 4 and 6 in that order.
    EXPECT_EQ(rd_u16(&f[2]), 0);
    EXPECT_EQ(rd_u16(&f[4]), 0x0102);
    EXPECT_EQ(rd_u16(&f[6]), 0x0010);
    EXPECT_EQ(rd_u32(&f[8]), 5u);
    EXPECT_EQ(std::memcmp(&f[12], "hello", 5), 0);
    EXPECT_EQ(f[17], uint8_t(sum8(f.data(), 17)));

    std::vector<uint8_t> big(2036);
    // 12 + 2035 + 1 = 2048 fits exactly; one more payload byte gives 2049 and is refused.
    EXPECT_TRUE(lh_make_sum_frame(0, 1, 1, big.data(), 2035).size() == 2048);
    EXPECT_TRUE(lh_make_sum_frame(0, 1, 1, big.data(), 2036).empty());
}

TEST(Frames, ParseSumFrameResults)
{
    const auto p = bytes_of("abc");
    const auto good = lh_make_sum_frame(0, 9, 0x8003, p.data(), p.size());

    auto claims_one = lh_make_sum_frame(0, 1, 1, nullptr, 0); // 13 bytes ...
    wr_u32(&claims_one[8], 1);                                // ... claiming 1 payload byte
    auto not_h = good;
    not_h[1] = 'X';
    auto huge = good;
    // 12 + 0xFFFFFFFF + 1 is 12 in 32-bit arithmetic, which is below the real 16 bytes.
    wr_u32(&huge[8], 0xFFFFFFFFu); // must not wrap into "long enough"

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        size_t n;
        int result;
    } cases[] = {
        {"12 bytes", good, 12, PROTOCOL_RET_TOO_SHORT},
        {"not H", not_h, not_h.size(), PROTOCOL_RET_NOT_LH},
        {"claims more", claims_one, claims_one.size(), PROTOCOL_RET_TOO_SHORT},
        {"huge length", huge, huge.size(), PROTOCOL_RET_TOO_SHORT},
        {"good", good, good.size(), PROTOCOL_RET_OK},
    };
    for (const auto &c : cases) {
        SumFrameData out;
        EXPECT_EQ(lh_parse_sum_frame(c.bytes.data(), c.n, &out), c.result) << c.name;
    }

    SumFrameData out;
    ASSERT_EQ(lh_parse_sum_frame(good.data(), good.size(), &out), PROTOCOL_RET_OK);
    // The type argument 0x8003 comes back as 3.
    EXPECT_EQ(out.type, 3u) << "bit 15 is cleared";
    EXPECT_EQ(out.len, 3);
    EXPECT_EQ(out.data, p);
}

TEST(Frames, CommandsAllowedToLeave)
{
    // Refused only when byte 0 is not "L" and byte 1 is not "H".
    const std::pair<std::string, bool> cases[] = {
        {"LHxx", true}, {"LXZ", true}, {"XHZ", true}, {"L", true},
        {"XYZ", false}, {"H", false},  {"xL", false}, {"HL", false},
    };
    // "L" alone passes because byte 0 matches. "H" alone fails because byte 0 is not 'L' and there
    // is no byte 1.
    for (const auto &c : cases)
        EXPECT_EQ(lh_command_allowed(c.first.data(), c.first.size()), c.second) << c.first;
    // A zero length or a null pointer is refused whatever the bytes.
    EXPECT_FALSE(lh_command_allowed("LH", 0)) << "no bytes";
    EXPECT_FALSE(lh_command_allowed(nullptr, 4));
}

TEST(Frames, WrongSumIsReportedButParsed)
{
    const auto p = bytes_of("xyz");
    auto f = lh_make_sum_frame(0, 1, 2, p.data(), p.size());
    // Corrupts only the sum byte, so header, length and payload stay valid.
    f.back() ^= 0x5A;
    testing::internal::CaptureStdout();
    SumFrameData out;
    const int r = lh_parse_sum_frame(f.data(), f.size(), &out);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "check err\r\n");
    EXPECT_EQ(r, PROTOCOL_RET_OK);
    EXPECT_EQ(out.data, p);
}
