// The 32-bit CRC of ZMODEM's frames: polynomial 04C11DB7h taken least significant bit first
// (EDB88320h), the register starting at all ones and inverted at the end; one table lookup
// a byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarin {

inline constexpr uint32_t kCrc32Reflected = 0xEDB88320u;
inline constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;
// What the register holds after a frame's data and its own (inverted) CRC went through it.
inline constexpr uint32_t kCrc32Residue = 0xDEBB20E3u;

inline constexpr std::array<uint32_t, 256> kCrc32Table = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) != 0 ? (r >> 1) ^ kCrc32Reflected : r >> 1;
    t[i] = r;
  }
  return t;
}();

constexpr uint32_t crc32_feed(uint32_t reg, uint8_t byte) { return kCrc32Table[(reg ^ byte) & 0xFF] ^ (reg >> 8); }

constexpr uint32_t crc32_feed(uint32_t reg, const uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) reg = crc32_feed(reg, data[i]);
  return reg;
}

// The CRC a sender appends to data (sent least significant byte first).
constexpr uint32_t crc32_of(const uint8_t* data, std::size_t n) { return ~crc32_feed(kCrc32Start, data, n); }

}  // namespace zarin
