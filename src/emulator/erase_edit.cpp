// Erasing in the display and in the line, inserting and deleting lines and characters. Blanks
// are spaces in the screen background, except where insert and delete take the row's own.
#include "emulator/emulator.h"

#include <algorithm>

#include "display/screen.h"
#include "platform/text_video.h"

namespace zarin {

namespace {

constexpr uint8_t kBlank = ' ';

enum EraseExtent : uint8_t { kToEnd = 0, kToStart = 1, kWhole = 2 };

// ED and EL read their parameter through this: 0, 1, and everything else as the whole.
EraseExtent erase_extent(uint8_t p) { return p < kWhole ? static_cast<EraseExtent>(p) : kWhole; }

}  // namespace

void Emulator::blank_line_part(int row, int from, int to) {
  screen_.video_clear_window(row, from, row, to);
}

void Emulator::erase_in_display() {
  const CursorPos cur = video_.video_get_cursor();
  const int row = cur.row, col = cur.col;
  Screen& screen = screen_;
  switch (erase_extent(term.params[0])) {
    case kToEnd:
      blank_line_part(row, col, kLastColumn);
      if (row < term.origin_bottom) screen.video_clear_window(row + 1, 0, term.origin_bottom, kLastColumn);
      break;
    case kToStart:
      if (row > term.origin_top) screen.video_clear_window(term.origin_top, 0, row - 1, kLastColumn);
      blank_line_part(row, 0, col);
      break;
    case kWhole:
      screen.clear_screen_area();
      break;
  }
}

void Emulator::erase_in_line() {
  const CursorPos cur = video_.video_get_cursor();
  switch (erase_extent(term.params[0])) {
    case kToEnd: blank_line_part(cur.row, cur.col, kLastColumn); break;
    case kToStart: blank_line_part(cur.row, 0, cur.col); break;
    case kWhole: blank_line_part(cur.row, 0, kLastColumn); break;
  }
}

// The lines that open at the cursor take the attribute of the cell under it.
void Emulator::insert_lines() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  if (cur.row < term.scroll_top || cur.row > term.scroll_bottom) return;
  const uint8_t fill = v.cell(cur.row, cur.col).attr;
  v.video_scroll_down(cur.row, 0, term.scroll_bottom, kLastColumn, count_param(), fill);
}

void Emulator::delete_lines() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  if (cur.row < term.scroll_top || cur.row > term.scroll_bottom) return;
  v.video_scroll_up(cur.row, 0, term.scroll_bottom, kLastColumn, count_param(),
                    screen_.background_attr());
}

// The blanks that come in at the end of the row take the attribute column 79 had.
void Emulator::delete_characters() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  const int row = cur.row, col = cur.col, n = count_param();
  if (col + n > kLastColumn) {
    blank_line_part(row, col, kLastColumn);
    return;
  }
  const uint8_t fill = v.cell(row, kLastColumn).attr;
  for (int c = col; c + n <= kLastColumn; ++c) v.put(row, c, v.cell(row, c + n));
  for (int c = kColumns - n; c <= kLastColumn; ++c) v.put(row, c, Cell{kBlank, fill});
}

// The blanks opened at the cursor take the attribute of the cell under it.
void Emulator::insert_characters() {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  const int row = cur.row, col = cur.col, n = count_param();
  if (col + n > kLastColumn) {
    blank_line_part(row, col, kLastColumn);
    return;
  }
  const uint8_t fill = v.cell(row, col).attr;
  for (int c = kLastColumn - n; c >= col; --c) v.put(row, c + n, v.cell(row, c));
  for (int c = col; c < col + n; ++c) v.put(row, c, Cell{kBlank, fill});
}

}  // namespace zarin
