// Cursor moves, index and reverse index, save and restore cursor, and the scrolling margins.
// Up, down, index and reverse index are bounded by the margin ahead of the cursor, or by the
// screen's edge once the cursor is past that margin; positioning by the addressing range.
#include "emulator/emulator.h"

#include <algorithm>

#include "display/screen.h"
#include "platform/text_video.h"

namespace zarin {

namespace {
constexpr int kDefaultBottomLine = 24;
}  // namespace

void Emulator::cursor_up() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  const int top = cur.row >= term.scroll_top ? term.scroll_top : kFirstScreenRow;
  v.video_set_cursor(std::max(cur.row - count_param(), top), cur.col);
}

void Emulator::cursor_down() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  const int bottom = cur.row <= term.scroll_bottom ? term.scroll_bottom : kLastScreenRow;
  v.video_set_cursor(std::min(cur.row + count_param(), bottom), cur.col);
}

void Emulator::cursor_forward() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  v.video_set_cursor(cur.row, std::min(cur.col + count_param(), kLastColumn));
}

void Emulator::cursor_backward() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  v.video_set_cursor(cur.row, std::max(cur.col - count_param(), 0));
}

void Emulator::cursor_position() {
  const int line = term.params[0] == 0 ? 1 : term.params[0];
  const int column = term.params[1] == 0 ? 1 : term.params[1];
  video_.video_set_cursor(std::min(term.origin_top + line - 1, int{term.origin_bottom}),
                                 std::min(column - 1, kLastColumn));
}

void Emulator::scroll_region_up() { screen_.scroll_region_up(); }

void Emulator::scroll_region_down() {
  video_.video_scroll_down(term.scroll_top, 0, term.scroll_bottom, kLastColumn, 1,
                                  screen_.background_attr());
}

// Only the cursor on the bottom margin scrolls the region; unlike a line feed, index moves a
// cursor above the region into it.
void Emulator::index() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  if (cur.row == term.scroll_bottom) scroll_region_up();
  else if (cur.row < kLastScreenRow) v.video_set_cursor(cur.row + 1, cur.col);
}

void Emulator::next_line() {
  index();
  TextVideo& v = video_;
  v.video_set_cursor(v.video_get_cursor().row, 0);
}

void Emulator::reverse_index() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  if (cur.row == term.scroll_top) scroll_region_down();
  else if (cur.row > kFirstScreenRow) v.video_set_cursor(cur.row - 1, cur.col);
}

void Emulator::save_cursor() {
  const CursorPos cur = video_.video_get_cursor();
  SavedCursor& s = term.saved_cursor;
  s.row = cur.row;
  s.col = cur.col;
  s.saved_attr = term.current_attr;
  s.saved_colours = term.colours;
  s.saved_active_set = term.active_set;
  s.saved_origin_top = term.origin_top;
  s.saved_origin_bottom = term.origin_bottom;
}

void Emulator::restore_cursor() {
  const SavedCursor& s = term.saved_cursor;
  if (s.saved_attr == kNothingSaved) {
    screen_.cursor_to_top_margin();
    return;
  }
  term.current_attr = s.saved_attr;
  term.colours = s.saved_colours;
  if (host_colours()) apply_host_colours(s.saved_attr);
  term.active_set = s.saved_active_set;
  term.origin_top = s.saved_origin_top;
  term.origin_bottom = s.saved_origin_bottom;
  video_.video_set_cursor(s.row, s.col);
}

// Margins past the screen are taken as its last row; a top below the bottom leaves the region
// and the cursor as they were.
void Emulator::set_scrolling_region() {
  const int top = std::min(term.params[0] == 0 ? 1 : term.params[0], kDefaultBottomLine) - 1;
  const int bottom = std::min(term.params[1] == 0 ? kDefaultBottomLine : term.params[1], kDefaultBottomLine) - 1;
  if (top > bottom) return;
  term.scroll_top = static_cast<uint8_t>(top);
  term.scroll_bottom = static_cast<uint8_t>(bottom);
  screen_.cursor_to_top_margin();
}

}  // namespace zarin
