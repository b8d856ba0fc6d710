/*
 * Puts characters into rows 0 to 23 and carries out what they cause: control actions, wrapping,
 * line feeds and scrolling. Bytes taken one at a time pass through begin_output, which may send
 * them to the printer or wait for Scroll Lock, and then reach write_character or put_control. A
 * filled last column and a received line feed both end in line_feed, which alone here decides
 * between moving and scrolling. put_printable_run skips those steps, so it writes only as far as
 * plain_end allows. The remaining functions clear or recolour areas and place the cursor.
 */
#include "display/screen.h"

#include <algorithm>

#include "display/printable_cells.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/keyboard.h"
#include "platform/text_video.h"
#include "printer/printer_support.h"
#include "setup/settings.h"

namespace zarin {

static_assert(kRunStop == kZmodemPad, "a run of text ends where the emulator looks for a header");

namespace {
constexpr unsigned kHoldCheckHundredths = 2;  // how often a held screen looks at Scroll Lock
}  // namespace

// Only references are kept, so the objects passed in must outlive the screen. term_ is the
// emulator's own state, so a mode set by a command applies to the next character.
Screen::Screen(TextVideo& video, const Keyboard& keyboard, Settings& settings, Emulator& emulator,
               StatusLine& status, PrinterSupport& printer, BeepWait& waits, Waiting& waiting,
               Scrollback& history)
    : video_(video),
      keyboard_(keyboard),
      settings_(settings),
      term_(emulator.term),
      emulator_(emulator),
      status_(status),
      printer_(printer),
      waits_(waits),
      waiting_(waiting),
      history_(history) {}

uint8_t Screen::background_attr() const {
  return settings_.screen_reverse() ? kAttrReverse : kAttrNormal;
}

// The high byte of the shape is passed first and the low byte second: 0x0607 goes out as 6 and 7.
void Screen::apply_cursor_shape() {
  const uint16_t s = settings_.block_cursor() ? block_cursor_shape : underline_cursor_shape;
  video_.video_set_cursor_shape(static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s));
}

// Nothing received is interpreted meanwhile, also inside a wait that interprets: the ring
// fills and its XOFF holds the host.
void Screen::hold_screen() {
  const Keyboard& kb = keyboard_;
  // Shows SCR before the wait begins; the same call after the loop takes it away.
  status_.status_update_keyboard();
  while (kb.shift_state() & kScrollLock) {
    status_.status_update_clock_modem();
    waiting_.wait(0, kHoldCheckHundredths);  // keys typed meanwhile wait as type-ahead
  }
  status_.status_update_keyboard();
}

// What every byte given to the writer goes through first: the printer controller diversion,
// the hold, the cursor and the auto print echo. False when the printer took the byte.
inline bool Screen::begin_output(uint8_t b, CursorPos& cur) {
  // Tested first, so a diverted byte neither waits for Scroll Lock nor gets echoed a second time
  // by auto print.
  if (term_.printer_controller == 1) {
    printer_.print_byte(b);
    return false;
  }
  if (keyboard_.shift_state() & kScrollLock) hold_screen();
  // Read after the hold, so that the caller writes at the position valid when the wait is over.
  cur = video_.video_get_cursor();
  if (term_.auto_print == 1) printer_.printer_echo(b);
  return true;
}

// The character ch into the cell at the cursor: insert mode, the margin bell and the wrap.
inline void Screen::write_character(uint8_t ch, int row, int col) {
  TextVideo& v = video_;
  // Cells move from right to left so that each is copied before it is overwritten; the one in
  // column 79 drops out. In column 79 itself there is nothing to shift.
  if (term_.insert_mode == 1 && col < kLastColumn) {
    for (int c = kLastColumn - 1; c >= col; --c) v.put(row, c + 1, v.cell(row, c));
  }
  v.put(row, col, Cell{ch, term_.current_attr});

  const int n = col + 1;
  if (n == kMarginBellColumn && settings_.margin_bell()) waits_.beep();
  if (n == kColumns) {
    if (settings_.auto_wrap()) line_feed(row, 0);
    return;  // without auto wrap the cursor stays in column 79
  }
  v.set_cursor_fast(row, n);
}

// Control bytes are sorted out only after begin_output, so the printer gets them too, and gets
// characters before translation.
void Screen::screen_put_char(uint8_t b) {
  CursorPos cur;
  if (!begin_output(b, cur)) return;
  if (b < 0x20) {
    put_control(b, cur.row, cur.col);
    return;
  }
  write_character(emulator_.translate_character(b), cur.row, cur.col);
}

// In printer controller mode the bell goes to the printer and makes no sound here.
void Screen::put_received_bell() {
  CursorPos cur;
  if (begin_output(kBel, cur)) waits_.received_bell();
}

void Screen::screen_put_glyph(uint8_t ch) {
  CursorPos cur;
  if (!begin_output(ch, cur)) return;
  write_character(ch, cur.row, cur.col);
}

// A result of 0 means that the first byte needs the general path; a caller that merely tried again
// would not advance.
std::size_t Screen::put_printable_run(std::span<const uint8_t> bytes) {
  if (bytes.empty() || run_stops_at(bytes.data(), 0, bytes.size())) return 0;
  const CursorPos cur = video_.video_get_cursor();
  // With the cursor in column 10 plain_end gives 71, so at most 61 bytes go into columns 10 to 70.
  // The next call starts in column 71 and returns 0, leaving the margin bell to write_character.
  const std::size_t most = std::min<std::size_t>(bytes.size(), plain_end(cur.col) - cur.col);
  if (most == 0) return 0;
  Cell* const cells = video_.row_for_writing(cur.row) + cur.col;
  const uint8_t attr = term_.current_attr;
  std::size_t n = 0;
  // The character set is looked at once for the run, not for each byte of it.
  if (const uint8_t set = term_.active_charset(); set == kAsciiSet) {
    n = write_printable_cells(cells, bytes.data(), most, bytes.size(), kColumns - cur.col, attr);
  } else {
    // The first byte was checked on entry and most is at least 1, so the test can follow the
    // write.
    do {
      cells[n] = Cell{Emulator::translate_in(set, bytes[n]), attr};
    } while (++n < most && !run_stops_at(bytes.data(), n, bytes.size()));
  }
  video_.set_cursor_fast(cur.row, cur.col + static_cast<int>(n));
  return n;
}

// Backspace stops at column 0 without going up a row; control bytes not listed do nothing.
void Screen::put_control(uint8_t b, int row, int col) {
  switch (b) {
    case 0x08: if (col > 0) video_.set_cursor_fast(row, col - 1); break;
    case 0x0D: video_.set_cursor_fast(row, 0); break;
    case 0x0A: line_feed(row, col); break;
    case 0x07: waits_.beep(); break;
    default: break;
  }
}

// Only the bottom margin scrolls. With margins at rows 5 and 20, row 4 stays put, row 20 scrolls,
// row 22 moves to 23 and row 23 stays, so the cursor enters neither the region from above nor the
// status row.
void Screen::line_feed(int r, int k) {
  const TerminalState& t = term_;
  TextVideo& v = video_;
  if (r < t.scroll_top) {
    if (r + 1 != t.scroll_top) ++r;
  } else if (r < t.scroll_bottom) {
    ++r;
  } else if (r == t.scroll_bottom) {
    v.set_cursor_fast(r, k);
    scroll_region_up();
  } else if (r + 1 < kStatusRow) {
    ++r;
  }
  v.set_cursor_fast(r, k);
}

// Scrolling by 0 lines blanks the whole window, as in the PC's video BIOS; all four bounds are
// inclusive.
void Screen::video_clear_window(int top, int left, int bottom, int right) {
  video_.video_scroll_up(top, left, bottom, right, 0, background_attr());
}

void Screen::cursor_home() { video_.video_set_cursor(term_.origin_top, 0); }

void Screen::cursor_to_top_margin() { video_.video_set_cursor(term_.scroll_top, 0); }

// Clears only the rows that cursor addressing can reach, which may be fewer than 24.
void Screen::clear_screen_area() {
  const TerminalState& t = term_;
  video_clear_window(t.origin_top, 0, t.origin_bottom, kLastColumn);
  apply_cursor_shape();
}

// Uses the fixed status attribute, so the row stays the same on a reverse screen.
void Screen::clear_status_row() {
  video_.video_scroll_up(kStatusRow, 0, kStatusRow, kLastColumn, 0, kStatusAttr);
}

// Keeps only the blink and intensity bits of each cell and takes the colours from the background:
// 0x0F on a reverse screen becomes 0x08 | 0x70 = 0x78. The cursor visits every cell, hence the
// save and restore.
void Screen::refresh_screen_background() {
  TextVideo& v = video_;
  const CursorPos saved = v.video_get_cursor();
  const uint8_t base = background_attr();
  for (int r = 0; r <= kLastEmulationRow; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      v.video_set_cursor(r, c);
      const Cell cell = v.video_read_cell();
      v.video_write_cell(cell.ch, static_cast<uint8_t>((cell.attr & 0x88) | base));
    }
  }
  v.video_set_cursor(saved.row, saved.col);
}

// Each cell keeps its own colours, passed through swap, and is reached directly, so the cursor is
// not moved.
void Screen::swap_screen_colours(uint8_t (*swap)(uint8_t)) {
  TextVideo& v = video_;
  for (int r = 0; r <= kLastEmulationRow; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell cell = v.cell(r, c);
      v.put(r, c, Cell{cell.ch, swap(cell.attr)});
    }
  }
}

}  // namespace zarin
