// The character sets that G0 and G1 can hold: ASCII, UK (pound for "#") and line drawing, whose
// 32 bytes 60h-7Fh show as PC box and symbol characters.
#pragma once

#include <array>
#include <cstdint>

namespace zarin {

inline constexpr uint8_t kAsciiSet = 1;
inline constexpr uint8_t kLineDrawingSet = 2;
inline constexpr uint8_t kUkSet = 3;

inline constexpr uint8_t kUkPoundFrom = 0x23;  // "#"
inline constexpr uint8_t kUkPoundTo = 0x9C;    // the PC's pound sign

inline constexpr uint8_t kLineDrawingFirst = 0x60;
inline constexpr uint8_t kLineDrawingCount = 32;

extern const std::array<uint8_t, kLineDrawingCount> line_drawing_table;

}  // namespace zarin
