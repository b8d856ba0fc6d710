// The 32-bit CRC of ZMODEM's frames: polynomial 04C11DB7h taken least significant bit first
// (EDB88320h), the register starting at all ones and inverted at the end; one table lookup
// a byte, or for runs eight bytes at a time from eight tables (the data phase's CRC costs
// the transfer little beside the line).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarin {

inline constexpr uint32_t kCrc32Reflected = 0xEDB88320u;
inline constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;
// What the register holds after a frame's data and its own (inverted) CRC went through it.
inline constexpr uint32_t kCrc32Residue = 0xDEBB20E3u;

// kCrc32Tables[0] is the register after one byte; [k] after that byte and k zero bytes.
inline constexpr std::array<std::array<uint32_t, 256>, 8> kCrc32Tables = [] {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) != 0 ? (r >> 1) ^ kCrc32Reflected : r >> 1;
    t[0][i] = r;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}();

constexpr uint32_t crc32_feed(uint32_t reg, uint8_t byte) { return kCrc32Tables[0][(reg ^ byte) & 0xFF] ^ (reg >> 8); }

constexpr uint32_t crc32_feed(uint32_t reg, const uint8_t* data, std::size_t n) {
  const auto& t = kCrc32Tables;
  const auto le32 = [](const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  };
  for (; n >= 8; n -= 8, data += 8) {
    const uint32_t a = le32(data) ^ reg;
    const uint32_t b = le32(data + 4);
    reg = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
          t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
  }
  for (std::size_t i = 0; i < n; ++i) reg = crc32_feed(reg, data[i]);
  return reg;
}

// The CRC a sender appends to data (sent least significant byte first).
constexpr uint32_t crc32_of(const uint8_t* data, std::size_t n) { return ~crc32_feed(kCrc32Start, data, n); }

}  // namespace zarin
