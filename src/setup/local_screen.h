// What the local full-screen editors (setup, macro keys, dialing directory) share: a local page
// over the terminal screen, reading menu keys, writing on the local page.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/saved_screen.h"
#include "platform/pc_keys.h"
#include "platform/text_video.h"

namespace zarin {

class System;

// Characters the local screens act on; their other keys are PcKeys.
namespace menu_key {
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kSpace = 0x20;
}  // namespace menu_key

inline constexpr uint8_t kScreenTextNormal = 0x07;
inline constexpr uint8_t kScreenTextReverse = 0x70;
inline constexpr uint8_t kScreenTextBlinkReverse = 0xF0;

// A key as read_menu_key gives it: a character, or character 0 and a PC key. The local
// screens' key tables bind actions to these.
struct MenuKey {
  uint8_t ch = 0;
  PcKey code{};  // when ch is 0

  constexpr MenuKey() = default;
  constexpr MenuKey(uint8_t c) : ch(c) {}
  constexpr MenuKey(PcKey key) : code(key) {}

  bool extended() const { return ch == 0; }
  bool is_char(uint8_t c) const { return ch == c && c != 0; }
  bool is_extended(PcKey key) const { return ch == 0 && code == key; }
  friend constexpr bool operator==(MenuKey a, MenuKey b) {
    return a.ch == b.ch && (a.ch != 0 || a.code == b.code);
  }
};

class LocalScreen {
 public:
  // page: the display page the screen is drawn on (1 on colour, 0 on a monochrome adapter).
  LocalScreen(System& sys, int page) : sys_(sys), page_(page) {}

  // Puts the terminal screen aside and shows the local page; the terminal screen comes back
  // when the returned scope is restored or ends.
  [[nodiscard]] SavedScreen enter_local_screen();
  // Waits for a key. Ctrl-C comes as the character it is, which every local screen takes as
  // its way out.
  MenuKey read_menu_key();
  // Writes a text (up to a "$") at the cursor with screen_text_attr; LF is skipped, CR starts
  // the next row, every other byte is a cell.
  void write_screen_text(std::string_view text);
  void clear_row(int row);

  // Blanks rows 0-24 with attribute 07h and puts the cursor at the top left.
  void clear_page();
  // Writes one cell at the cursor, any byte shown as its glyph; the cursor does not move.
  void write_glyph(uint8_t ch, uint8_t attr);
  void set_cursor(int row, int col);
  CursorPos cursor() const;
  int page() const { return page_; }

  uint8_t screen_text_attr = kScreenTextNormal;

 private:
  System& sys_;
  int page_;
};

}  // namespace zarin
