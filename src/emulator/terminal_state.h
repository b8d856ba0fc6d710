// The emulator's run-time variables: character sets, attributes, key table in force, margins
// and addressing range, modes, the saved cursor and the sequence being parsed. Not saved.
// The cursor itself is the display's (TextVideo), never a copy here.
#pragma once

#include <array>
#include <cstdint>

#include "emulator/charsets.h"

namespace zarin {

enum class CharsetSlot : uint8_t { kG0 = 0, kG1 = 1 };

// The four key-string tables.
enum class KeyTableId : uint8_t { kAnsiNormal, kAnsiKeypad, kVt52Normal, kVt52Keypad };

// Where the parser stands in a sequence received in part. Escape sequences count their
// intermediates by state: only the final after exactly one can be a designation.
enum class ParseState : uint8_t {
  kGround,                // no sequence: bytes are text and control characters
  kEscape,                // after ESC
  kEscapeIntermediate,    // after ESC and one intermediate
  kEscapeIntermediates,   // after ESC and two or more
  kControlSequence,       // after ESC [: parameters up to the final
  kAddressLine,           // VT52 ESC Y: the line comes next
  kAddressColumn,         // VT52 ESC Y and its line: the column comes next
};

inline constexpr int kMaxParams = 14;
inline constexpr uint8_t kNothingSaved = 0xFF;
inline constexpr uint8_t kAttrNormal = 0x07;
inline constexpr uint8_t kAttrReverse = 0x70;
inline constexpr uint8_t kAttrBold = 0x08;
inline constexpr uint8_t kAttrBlink = 0x80;
inline constexpr uint8_t kAttrBoldBlink = kAttrBold | kAttrBlink;
inline constexpr uint8_t kAttrForeground = 0x07;
inline constexpr int kAttrBackgroundShift = 4;
inline constexpr uint8_t kFirstScreenRow = 0;
inline constexpr uint8_t kLastScreenRow = 23;

// The attribute with its foreground and background colours exchanged; bold and blink kept.
constexpr uint8_t swap_colours(uint8_t attr) {
  const uint8_t fg = attr & kAttrForeground;
  const uint8_t bg = attr >> kAttrBackgroundShift & kAttrForeground;
  return static_cast<uint8_t>((attr & kAttrBoldBlink) | fg << kAttrBackgroundShift | bg);
}
static_assert(swap_colours(kAttrNormal) == kAttrReverse && swap_colours(0x78) == 0x0F);

// The host's colours (--color), PC colour numbers: the foreground 0-15 (8 and on: a bright
// colour), the background 0-7, each or kDefaultColour, which a dark screen shows as light grey
// on black and a light screen as black on light grey; and whether reverse video is in force.
inline constexpr uint8_t kDefaultColour = 0xFF;
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kLightGrey = 7;
struct HostColours {
  uint8_t fg = kDefaultColour;
  uint8_t bg = kDefaultColour;
  bool reverse = false;
  bool operator==(const HostColours&) const = default;
};

// A cell of a dark screen as the light screen shows it, and back, under the host's colours:
// black and light grey change places in its foreground and its background, as the default
// colours do; the other colours stay, bold and blink too.
constexpr uint8_t exchange_default_colours(uint8_t attr) {
  constexpr auto other = [](int c) { return c == kBlack ? kLightGrey : c == kLightGrey ? kBlack : c; };
  const int fg = attr & kAttrForeground;
  const int bg = attr >> kAttrBackgroundShift & kAttrForeground;
  return static_cast<uint8_t>((attr & kAttrBoldBlink) | other(bg) << kAttrBackgroundShift | other(fg));
}
static_assert(exchange_default_colours(kAttrNormal) == kAttrReverse && exchange_default_colours(0x0C) == 0x7C &&
              exchange_default_colours(0x14) == 0x14);

struct SavedCursor {
  uint8_t row = 0;
  uint8_t col = 0;
  uint8_t saved_attr = kNothingSaved;
  HostColours saved_colours;
  CharsetSlot saved_active_set = CharsetSlot::kG0;
  uint8_t saved_origin_top = 0;
  uint8_t saved_origin_bottom = 23;
  bool operator==(const SavedCursor&) const = default;
};

struct TerminalState {
  uint8_t g0_set = kAsciiSet;
  uint8_t g1_set = kAsciiSet;
  CharsetSlot active_set = CharsetSlot::kG0;
  uint8_t normal_attr = kAttrNormal;
  uint8_t reverse_attr = kAttrReverse;
  uint8_t current_attr = kAttrNormal;
  HostColours colours;  // under --color only
  KeyTableId key_table = KeyTableId::kAnsiNormal;
  KeyTableId mode_key_table = KeyTableId::kAnsiNormal;
  uint8_t scroll_top = 0;
  uint8_t scroll_bottom = 23;
  uint8_t origin_top = 0;
  uint8_t origin_bottom = 23;
  uint8_t keyboard_locked = 0;
  uint8_t auto_print = 0;
  uint8_t printer_controller = 0;
  uint8_t cursor_key_mode = 0;
  uint8_t insert_mode = 0;
  SavedCursor saved_cursor;
  // The sequence being parsed. While parameters are read, param_count is the place of the one
  // being read (kMaxParams: past the store); at the final it is the count of those stored.
  ParseState parse_state = ParseState::kGround;
  std::array<uint8_t, kMaxParams> params{};
  uint16_t param_count = 0;
  uint8_t intermediate = 0;
  uint8_t intermediate2 = 0;
  uint8_t address_line = 0;  // VT52 ESC Y's line byte, until its column comes
  uint8_t led_state = 0;
  uint8_t last_received = 0;

  bool operator==(const TerminalState&) const = default;
  bool keypad_application() const {
    return key_table != KeyTableId::kAnsiNormal && key_table != KeyTableId::kVt52Normal;
  }
  uint8_t active_charset() const { return active_set == CharsetSlot::kG0 ? g0_set : g1_set; }
  // The three attributes for a light (1) or dark (0) screen, renditions dropped.
  void set_attributes_for_screen(bool screen_reverse) {
    current_attr = normal_attr = screen_reverse ? kAttrReverse : kAttrNormal;
    reverse_attr = screen_reverse ? kAttrNormal : kAttrReverse;
    colours = HostColours{};
  }
};

}  // namespace zarin
