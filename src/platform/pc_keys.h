// The PC's keys without a character, by the extended code that DOS console input gives after a
// 0 byte. Tables indexed by the code use code_of.
#pragma once

#include <cstdint>

namespace zarin {

enum class PcKey : uint8_t {
  kCtrlBreak = 0x00,
  kCtrl2 = 0x03,  // the NUL key
  kShiftTab = 0x0F,
  kAltQ = 0x10, kAltW, kAltE, kAltR, kAltT, kAltY, kAltU, kAltI, kAltO, kAltP,
  kAltA = 0x1E, kAltS, kAltD, kAltF, kAltG, kAltH, kAltJ, kAltK, kAltL,
  kAltZ = 0x2C, kAltX, kAltC, kAltV, kAltB, kAltN, kAltM,
  kF1 = 0x3B, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 0x47, kUp, kPgUp,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F, kDown, kPgDn, kIns, kDel,
  kShiftF1 = 0x54, kShiftF2, kShiftF3, kShiftF4, kShiftF5, kShiftF6, kShiftF7, kShiftF8, kShiftF9, kShiftF10,
  kCtrlF1 = 0x5E, kCtrlF2, kCtrlF3, kCtrlF4, kCtrlF5, kCtrlF6, kCtrlF7, kCtrlF8, kCtrlF9, kCtrlF10,
  kAltF1 = 0x68, kAltF2, kAltF3, kAltF4, kAltF5, kAltF6, kAltF7, kAltF8, kAltF9, kAltF10,
  kCtrlPrtSc = 0x72, kCtrlLeft, kCtrlRight, kCtrlEnd, kCtrlPgDn, kCtrlHome,
  kAlt1 = 0x78, kAlt2, kAlt3, kAlt4, kAlt5, kAlt6, kAlt7, kAlt8, kAlt9, kAlt0, kAltMinus, kAltEquals,
  kCtrlPgUp = 0x84,
  // Beyond every key of the PC's keyboard: Shift-PgUp where the user's terminal tells it from
  // PgUp (the PC does not: everything but the history's keys takes it as PgUp, see
  // pc_keyboard_key), and a character typed outside ASCII (see Keyboard).
  kShiftPgUp = 0xFE,
  kTypedCharacter = 0xFF,
};

// Extended codes 00h-84h: the keys of the PC's keyboard, each with an entry in the key tables.
inline constexpr int kKeyCodes = 0x85;

constexpr uint8_t code_of(PcKey key) { return static_cast<uint8_t>(key); }
constexpr PcKey pc_key(uint8_t code) { return static_cast<PcKey>(code); }
constexpr bool has_key_entry(PcKey key) { return code_of(key) < kKeyCodes; }
// The key as the PC's keyboard gives it: Shift-PgUp is PgUp.
constexpr PcKey pc_keyboard_key(PcKey key) { return key == PcKey::kShiftPgUp ? PcKey::kPgUp : key; }

}  // namespace zarin
