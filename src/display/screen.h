// Writing characters into the 24-line emulation area at the display's cursor, and the small
// screen operations the emulator's commands, the status line and the local screens share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "emulator/terminal_state.h"
#include "platform/text_video.h"

namespace zarin {

class BeepWait;
class Emulator;
class Keyboard;
class PrinterSupport;
class Scrollback;
class Settings;
class StatusLine;
struct TerminalState;
class Waiting;

inline constexpr int kLastEmulationRow = 23;
inline constexpr int kStatusRow = 24;
inline constexpr int kLastColumn = 79;
inline constexpr int kMarginBellColumn = 72;  // n = c + 1 after writing into column 71
inline constexpr uint8_t kStatusAttr = 0x07;

class Screen {
 public:
  Screen(TextVideo& video, const Keyboard& keyboard, Settings& settings, Emulator& emulator,
         StatusLine& status, PrinterSupport& printer, BeepWait& waits, Waiting& waiting,
         Scrollback& history);

  void screen_put_char(uint8_t b);
  // screen_put_char of a bell the host sent (its beep is received_bell).
  void put_received_bell();
  // Writes the PC character ch as it stands: never a control action, no character-set
  // translation (a character decoded from a UTF-8 host, the echo of a typed one). Printer
  // controller mode prints it, auto print echoes it, like any other.
  void screen_put_glyph(uint8_t ch);
  // screen_put_char for a printable byte, with the common case inline.
  inline void put_printable(uint8_t b);
  // put_printable for as many of the leading bytes as are printable and written the plain way
  // (plain_write); returns how many that was.
  std::size_t put_printable_run(std::span<const uint8_t> bytes);
  // Whether a printable byte written at column col does nothing but fill its cell and move the
  // cursor on: no printer, no hold, no insert mode, neither the margin bell nor the wrap. The
  // one place that says when the short path may stand in for screen_put_char: printable bytes
  // at col and on are written the plain way up to column plain_end(col), col itself when none.
  bool plain_write(int col) const { return col < plain_end(col); }
  inline int plain_end(int col) const;
  // Every byte by the general path: the short path is never taken.
  void set_general_path_only(bool on) { general_only_ = on ? 1 : 0; }
  // Waits while Scroll Lock is on (the received byte waits in the ring).
  inline void hold_while_scroll_lock();
  // The line-feed step at row r, column k (the cursor ends at column k).
  void line_feed(int r, int k);
  // The scrolling region up by a line; when it is the whole screen, its top line goes into
  // the history. Inline: a flood scrolls on every line.
  inline void scroll_region_up();
  void video_clear_window(int top, int left, int bottom, int right);
  void cursor_home();
  void cursor_to_top_margin();
  void clear_screen_area();
  void clear_status_row();
  void refresh_screen_background();
  // Every cell of rows 0-23 exchanges its foreground and background colours (or, under the
  // host's colours, only the default ones: exchange_default_colours).
  void swap_screen_colours(uint8_t (*swap)(uint8_t) = swap_colours);

  // The screen background attribute: 70h on a light screen, else 07h.
  uint8_t background_attr() const;
  // block_cursor_shape when block_cursor is 1, else underline_cursor_shape.
  void apply_cursor_shape();

  uint16_t block_cursor_shape = 0x0007;
  uint16_t underline_cursor_shape = 0x0607;

 private:
  void hold_screen();
  inline bool begin_output(uint8_t b, CursorPos& cur);
  inline void write_character(uint8_t ch, int row, int col);
  void put_control(uint8_t b, int row, int col);

  // What every character touches, reached directly: the screen writer runs once per byte.
  TextVideo& video_;
  const Keyboard& keyboard_;
  Settings& settings_;
  TerminalState& term_;
  const Emulator& emulator_;
  StatusLine& status_;
  PrinterSupport& printer_;
  BeepWait& waits_;
  Waiting& waiting_;
  Scrollback& history_;
  uint8_t general_only_ = 0;
};

}  // namespace zarin

#include "display/scrollback.h"
#include "emulator/emulator.h"
#include "platform/keyboard.h"
#include "setup/settings.h"

namespace zarin {

inline void Screen::hold_while_scroll_lock() {
  if (keyboard_.shift_state() & kScrollLock) hold_screen();
}

inline void Screen::scroll_region_up() {
  const TerminalState& t = term_;
  TextVideo& v = video_;
  // A smaller region is a full-screen program's own scrolling: nothing leaves the screen.
  if (t.scroll_top == 0 && t.scroll_bottom == kLastEmulationRow) history_.add_line(&v.cell(0, 0));
  v.video_scroll_up(t.scroll_top, 0, t.scroll_bottom, kLastColumn, 1, background_attr());
}

inline int Screen::plain_end(int col) const {
  const TerminalState& t = term_;
  const unsigned diverted = t.printer_controller | t.auto_print | t.insert_mode | general_only_;
  if ((diverted | (keyboard_.shift_state() & kScrollLock)) != 0) return col;
  // Writing into column 71 may ring the margin bell, into column 79 may wrap.
  if (col < kMarginBellColumn - 1) return kMarginBellColumn - 1;
  return col == kMarginBellColumn - 1 ? col : kLastColumn;
}

inline void Screen::put_printable(uint8_t b) {
  const CursorPos cur = video_.video_get_cursor();
  if (!plain_write(cur.col)) {
    screen_put_char(b);
    return;
  }
  video_.put(cur.row, cur.col, Cell{emulator_.translate_character(b), term_.current_attr});
  video_.set_cursor_fast(cur.row, cur.col + 1);
}

}  // namespace zarin
