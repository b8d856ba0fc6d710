// The block CRC against the published check values of CRC-16/XMODEM, and the receiver's rule:
// the data followed by its CRC, high byte first, leaves the register at 0; the table's byte at
// a time against the division bit by bit.
#include <gtest/gtest.h>

#include <string_view>

#include "transfer/crc16.h"

namespace zarin::test {
namespace {

uint16_t crc_of(std::string_view s) { return crc16_of(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

TEST(Crc16, MatchesThePublishedCheckValues) {
  struct Case {
    std::string_view data;
    uint16_t crc;
  };
  constexpr Case kCases[] = {
      {"123456789", 0x31C3},
      {"", 0x0000},
      {"A", 0x58E5},
      {std::string_view("\xFF\xFF", 2), 0x1D0F},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.data));
    EXPECT_EQ(crc_of(c.data), c.crc);
  }
  constexpr uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  static_assert(crc16_of(kCheck, sizeof kCheck) == 0x31C3, "usable at compile time too");
}

TEST(Crc16, DataFollowedByItsCrcLeavesTheRegisterClear) {
  uint8_t block[128];
  for (int i = 0; i < 128; ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
  const uint16_t crc = crc16_of(block, sizeof block);
  uint16_t reg = 0;
  for (uint8_t b : block) reg = crc16_feed(reg, b);
  reg = crc16_feed(crc16_feed(reg, static_cast<uint8_t>(crc >> 8)), static_cast<uint8_t>(crc));
  EXPECT_EQ(reg, 0);
  // Any single flipped bit, in the data or in the CRC itself, leaves it set.
  for (int bit = 0; bit < 130 * 8; ++bit) {
    uint8_t bytes[130];
    std::copy(block, block + 128, bytes);
    bytes[128] = static_cast<uint8_t>(crc >> 8);
    bytes[129] = static_cast<uint8_t>(crc);
    bytes[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
    uint16_t r = 0;
    for (uint8_t b : bytes) r = crc16_feed(r, b);
    ASSERT_NE(r, 0) << "bit " << bit;
  }
}

// The table's byte at a time is the division bit by bit, for every register.
TEST(Crc16, FeedingAByteDividesItBitByBit) {
  for (unsigned reg = 0; reg < 0x10000; ++reg)
    for (const unsigned byte : {0x00u, 0x01u, 0x5Au, 0x80u, 0xA5u, 0xFFu, reg & 0xFFu, reg >> 8})
      ASSERT_EQ(crc16_feed(static_cast<uint16_t>(reg), static_cast<uint8_t>(byte)),
                crc16_divide_bits(static_cast<uint16_t>(reg), static_cast<uint8_t>(byte)))
          << "register " << reg << ", byte " << byte;
}

}  // namespace
}  // namespace zarin::test
