// What the user's terminal sends for the PC's keys, as data: the escape sequences of the
// terminal families, the PC code of each key alone and with Shift, Ctrl or Alt, and the Alt
// letters.
#pragma once

#include <cstdint>
#include <span>

namespace zarin {

// The keys the sequences name, before modifiers.
enum class TermKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kBackTab, kBegin,
  kCount
};

// Modifier bits as the xterm parameter carries them (parameter - 1); Meta counts as Alt.
inline constexpr uint8_t kModShift = 0x01;
inline constexpr uint8_t kModAlt = 0x02;
inline constexpr uint8_t kModCtrl = 0x04;
inline constexpr uint8_t kModMeta = 0x08;

// Terminal families whose sequences differ.
inline constexpr uint8_t kFamilyXterm = 0x01;    // xterm and those that follow it, tmux, screen
inline constexpr uint8_t kFamilyRxvt = 0x02;     // rxvt and its followers
inline constexpr uint8_t kFamilyConsole = 0x04;  // the Linux console
inline constexpr uint8_t kAllFamilies = kFamilyXterm | kFamilyRxvt | kFamilyConsole;

enum class Introducer : uint8_t {
  kCsi,      // ESC [
  kSs3,      // ESC O
  kConsole,  // ESC [ [ : the Linux console's F1-F5
};

struct SequenceRow {
  Introducer intro;
  uint8_t number;  // the first parameter of a "~" form; 0 for a letter form
  char final;
  TermKey key;
  uint8_t mods;      // modifiers the sequence itself stands for
  uint8_t families;  // a row for some families only matches the sequence without modifiers
};

// What a key gives the PC: 0 = nothing (the PC has no such key), a code below 100h = 0 and
// that extended code, kToggleScrollLock = the emulated Scroll Lock.
inline constexpr uint16_t kNoPcKey = 0;
inline constexpr uint16_t kToggleScrollLock = 0x100;

struct PcKeyCodes {
  uint16_t plain, shift, ctrl, alt;
};

std::span<const SequenceRow> key_sequences();
const PcKeyCodes& pc_key_codes(TermKey key);
// The extended code of Alt with a typed character (a letter, a digit, "-" or "="); 0 if none.
uint8_t alt_key_code(uint8_t ch);

}  // namespace zarin
