// The 16-bit CRC of XMODEM blocks and ZMODEM frames: polynomial 1021h, register starting at 0,
// bits most significant first, no reflection and no final inversion: plain division, a byte at
// a time through a table of what the register's high byte contributes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarin {

inline constexpr uint16_t kCrcPolynomial = 0x1021;

// One byte divided into the register bit by bit, most significant first: each bit enters at
// bit 0 as the register shifts left, and a 1 shifted out of bit 15 XORs in the polynomial.
constexpr uint16_t crc16_divide_bits(uint16_t reg, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const bool out = (reg & 0x8000) != 0;
    reg = static_cast<uint16_t>((reg << 1) | ((byte >> bit) & 1));
    if (out) reg ^= kCrcPolynomial;
  }
  return reg;
}

// The division is linear: over a byte, the register's low byte and the new byte only move up
// (none of their bits leaves bit 15), and the high byte adds what it adds whatever they are.
inline constexpr std::array<uint16_t, 256> kCrc16Table = [] {
  std::array<uint16_t, 256> t{};
  for (unsigned h = 0; h < 256; ++h) t[h] = crc16_divide_bits(static_cast<uint16_t>(h << 8), 0);
  return t;
}();

// crc16_divide_bits, a table look-up per byte: the receivers and transmitters feed every byte.
constexpr uint16_t crc16_feed(uint16_t reg, uint8_t byte) {
  return static_cast<uint16_t>(kCrc16Table[reg >> 8] ^ static_cast<uint16_t>((reg << 8) | byte));
}

// The CRC a sender appends to data: the data, then two zero bytes, divided into a clear register.
constexpr uint16_t crc16_of(const uint8_t* data, std::size_t n) {
  uint16_t reg = 0;
  for (std::size_t i = 0; i < n; ++i) reg = crc16_feed(reg, data[i]);
  return crc16_feed(crc16_feed(reg, 0), 0);
}

// The table in the form that keeps the register as the CRC of the bytes so far (as crc16_of
// gives it), with no zero bytes to divide in at the end: ZMODEM's frames.
constexpr uint16_t crc16_step(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

constexpr uint16_t crc16_step(uint16_t crc, const uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) crc = crc16_step(crc, data[i]);
  return crc;
}

}  // namespace zarin
