// Writing characters into the 24-line emulation area at the display's cursor, and the small
// screen operations the emulator's commands, the status line and the local screens share.
#pragma once

#include <cstdint>

#include "platform/text_video.h"

namespace zarin {

class System;
class Emulator;
class Keyboard;
struct SettingsRecord;
struct TerminalState;

inline constexpr int kLastEmulationRow = 23;
inline constexpr int kStatusRow = 24;
inline constexpr int kLastColumn = 79;
inline constexpr int kMarginBellColumn = 72;  // n = c + 1 after writing into column 71
inline constexpr uint8_t kStatusAttr = 0x07;

class Screen {
 public:
  explicit Screen(System& sys);

  void screen_put_char(uint8_t b);
  // screen_put_char for a printable byte, with the common case inline: no printer, no hold,
  // no insert mode, and a column where neither the margin bell nor the wrap can happen.
  inline void put_printable(uint8_t b);
  // The line-feed step at row r, column k (the cursor ends at column k).
  void line_feed(int r, int k);
  void video_clear_window(int top, int left, int bottom, int right);
  void cursor_home();
  void cursor_to_top_margin();
  void clear_screen_area();
  void clear_status_row();
  void refresh_screen_background();
  // Every cell of rows 0-23 exchanges its foreground and background colours.
  void swap_screen_colours();

  // The screen background attribute: 70h on a light screen, else 07h.
  uint8_t background_attr() const;
  // block_cursor_shape when block_cursor is 1, else underline_cursor_shape.
  void apply_cursor_shape();

  uint16_t block_cursor_shape = 0x0007;
  uint16_t underline_cursor_shape = 0x0607;

 private:
  void hold_screen();
  void put_control(uint8_t b, int row, int col);

  System& sys_;
  // What every character touches, reached directly: the screen writer runs once per byte.
  TextVideo& video_;
  const Keyboard& keyboard_;
  SettingsRecord& settings_;
  TerminalState& term_;
  const Emulator& emulator_;
};

}  // namespace zarin

#include "emulator/emulator.h"
#include "platform/keyboard.h"
#include "setup/settings_record.h"

namespace zarin {

inline void Screen::put_printable(uint8_t b) {
  const TerminalState& t = term_;
  const CursorPos cur = video_.video_get_cursor();
  const bool plain = (t.printer_controller | t.auto_print | t.insert_mode) == 0 &&
                     (keyboard_.shift_state() & kScrollLock) == 0 &&
                     cur.col != kMarginBellColumn - 1 && cur.col != kLastColumn;
  if (!plain) {
    screen_put_char(b);
    return;
  }
  video_.put(cur.row, cur.col, Cell{emulator_.translate_character(b), t.current_attr});
  video_.set_cursor_fast(cur.row, cur.col + 1);
}

}  // namespace zarin
