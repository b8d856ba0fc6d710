#include "platform/cp437_unicode.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace zarin {

namespace {

struct PcCharacter {
  char32_t ch;
  uint8_t pc;
};

// Characters the table does not name that the PC shows with a glyph of the same look.
constexpr PcCharacter kLookAlikes[] = {
    {0x00A0, 0xFF},  // no-break space: the blank at FFh
    {0x03B2, 0xE1},  // Greek beta: the sharp s
    {0x03BC, 0xE6},  // Greek mu: the micro sign
    {0x03D5, 0xED},  // phi symbol: phi
    {0x2126, 0xEA},  // ohm sign: Omega
    {0x2205, 0xED},  // empty set: phi
    {0x2208, 0xEE},  // element of: epsilon
    {0x2211, 0xE4},  // summation: Sigma
    {0x256D, 0xDA},  // the rounded box corners: the square ones
    {0x256E, 0xBF},
    {0x256F, 0xD9},
    {0x2570, 0xC0},
};

constexpr uint8_t kFirstNamed = 0x01;  // 00h and FFh are blanks, not the space
constexpr uint8_t kLastNamed = 0xFE;
constexpr std::size_t kNamed = kLastNamed - kFirstNamed + 1;

// Sorted by character, for a binary search: 266 entries, nine probes at most.
constexpr auto kByCharacter = [] {
  std::array<PcCharacter, kNamed + std::size(kLookAlikes)> t{};
  std::size_t n = 0;
  for (int pc = kFirstNamed; pc <= kLastNamed; ++pc) t[n++] = {kCp437Unicode[pc], static_cast<uint8_t>(pc)};
  for (const PcCharacter& a : kLookAlikes) t[n++] = a;
  std::sort(t.begin(), t.end(), [](const PcCharacter& a, const PcCharacter& b) { return a.ch < b.ch; });
  return t;
}();

constexpr bool each_character_once() {
  for (std::size_t i = 1; i < kByCharacter.size(); ++i)
    if (kByCharacter[i - 1].ch == kByCharacter[i].ch) return false;
  return true;
}
static_assert(each_character_once(), "a character with two PC codes");

}  // namespace

int unicode_to_cp437(char32_t ch) {
  const auto* it = std::lower_bound(kByCharacter.begin(), kByCharacter.end(), ch,
                                    [](const PcCharacter& e, char32_t c) { return e.ch < c; });
  return it != kByCharacter.end() && it->ch == ch ? it->pc : kNoCp437;
}

}  // namespace zarin
