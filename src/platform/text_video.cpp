/*
 * Keeps two pages of cells and reaches every row through slot_, which maps a screen row to its
 * place in the page. Scrolling whole rows only reorders that map; narrower rectangles have their
 * cells copied. Writes set a dirty bit per row, and changes of displayed page or whole page also
 * move generation_, so a presenter can redraw just what changed. Page numbers are folded to 0 or
 * 1.
 */
#include "platform/text_video.h"

#include <algorithm>
#include <cstring>

namespace zarin {

namespace {
int clamp_row(int r) { return std::clamp(r, 0, kRows - 1); }
int clamp_col(int c) { return std::clamp(c, 0, kColumns - 1); }
constexpr uint32_t kAllRows = (1u << kRows) - 1;

// Rows top..bottom of a page's slots move up (or down) by count places, the rows pushed out
// coming in at the other end. Few bytes: a move beats std::rotate's general loop.
void rotate_slots(uint8_t* slots, int top, int bottom, int count, bool up) {
  uint8_t out[kRows];
  // Needs 1 <= count <= height, which both scrolls ensure. Scrolling rows 0 to 24 up by 1 gives
  // stay = 24: slot 0 is saved, 24 slots move down one index, and the saved one lands at index 24.
  const int stay = bottom - top + 1 - count;
  if (up) {
    std::memcpy(out, slots + top, count);
    std::memmove(slots + top, slots + top + count, stay);
    std::memcpy(slots + top + stay, out, count);
  } else {
    std::memcpy(out, slots + top + stay, count);
    std::memmove(slots + top + count, slots + top, stay);
    std::memcpy(slots + top, out, count);
  }
}

// Blanks width cells from `at`: eight cells to a 16-byte store, as scrolling blanks whole
// rows (a line feed's scroll blanks one, which the history has just copied from).
void blank_cells(Cell* at, int width, uint8_t attr) {
  static_assert(sizeof(Cell) == 2);
  // The character sits in the low byte, which a little-endian store puts first, as Cell does.
  // Attribute 07h gives 0720h, and the multiplication repeats it in four 16-bit lanes without
  // carries.
  const uint64_t one = 0x20u | static_cast<uint64_t>(attr) << 8;
  const uint64_t four = one * 0x0001000100010001ull;
  const uint64_t eight[2] = {four, four};
  int i = 0;
  for (; i + 8 <= width; i += 8) std::memcpy(static_cast<void*>(at + i), eight, sizeof eight);
  for (; i + 4 <= width; i += 4) std::memcpy(static_cast<void*>(at + i), &four, sizeof four);
  for (; i < width; ++i) at[i] = Cell{0x20, attr};
}
}  // namespace

TextVideo::TextVideo() {
  // Both pages start fully marked, so the first draw leaves no row out. The slots must start as 0
  // to 24: all zero, every screen row would share one row of cells.
  dirty_.fill(kAllRows);
  for (auto& slots : slot_)
    for (int r = 0; r < kRows; ++r) slots[r] = static_cast<uint8_t>(r);
}

void TextVideo::mark(int page, int top, int bottom) {
  // Sets bits top to bottom inclusive: rows 2 to 4 give 31 & ~3 = 28.
  dirty_[page & 1] |= ((2u << bottom) - 1) & ~((1u << top) - 1);
}

void TextVideo::video_set_cursor(int row, int col, int page) {
  cursor_[page & 1] = {static_cast<uint8_t>(clamp_row(row)), static_cast<uint8_t>(clamp_col(col))};
}

template <class Fn>
void TextVideo::along_rows(int page, int count, Fn fn) {
  // page indexes cursor_ unmasked here, so callers pass it already folded.
  const CursorPos c = cursor_[page];
  // With the cursor at row 24, column 70, at most 2000 - 1990 = 10 cells are written. A negative
  // count writes none.
  int left = std::min(std::max(count, 0), kColumns * kRows - (c.row * kColumns + c.col));
  if (left <= 0) return;
  int row = c.row, col = c.col;
  for (; left > 0; ++row, col = 0) {
    const int n = std::min(left, kColumns - col);
    // Looked up afresh for each row, as neighbouring screen rows need not be neighbours in memory.
    Cell* cells = row_cells(page, row) + col;
    for (int i = 0; i < n; ++i) fn(cells[i]);
    left -= n;
  }
  // The loop leaves row one past the last row written.
  mark(page, c.row, row - 1);
}

void TextVideo::video_write_cell(uint8_t ch, uint8_t attr, int count, int page) {
  along_rows(page & 1, count, [&](Cell& cell) { cell = Cell{ch, attr}; });
}

void TextVideo::video_write_char(uint8_t ch, int count, int page) {
  along_rows(page & 1, count, [&](Cell& cell) { cell.ch = ch; });
}

Cell TextVideo::video_read_cell(int page) const {
  const CursorPos c = cursor_[page & 1];
  return cell(c.row, c.col, page);
}

void TextVideo::video_write_tty(uint8_t ch, int page) {
  page &= 1;
  CursorPos c = cursor_[page];
  int row = c.row, col = c.col;
  switch (ch) {
    case 0x07: return;  // the bell is the speaker's business
    case 0x08: if (col > 0) --col; break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default:
      row_cells(page, row)[col].ch = ch;
      dirty_[page] |= 1u << row;
      if (++col == kColumns) { col = 0; ++row; }
      break;
  }
  if (row == kRows) {
    // Read before the scroll blanks the last row. After a wrap col is 0, so the attribute comes
    // from column 0; after a line feed, from the cursor's column.
    const uint8_t fill = cell(kRows - 1, std::min(col, kColumns - 1), page).attr;
    video_scroll_up(0, 0, kRows - 1, kColumns - 1, 1, fill, page);
    row = kRows - 1;
  }
  cursor_[page] = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
}

void TextVideo::video_scroll_up(int top, int left, int bottom, int right, int count, uint8_t fill,
                                int page) {
  page &= 1;
  top = clamp_row(top); bottom = clamp_row(bottom);
  left = clamp_col(left); right = clamp_col(right);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (count <= 0 || count > height) count = height;
  const int width = right - left + 1;
  if (width == kColumns) {  // whole rows: the rows change places, the cells stay where they are
    rotate_slots(slot_[page].data(), top, bottom, count, true);
  } else {
    // Going downwards reads each source row before it is overwritten. For rows 5 to 10 and a count
    // of 2, rows 5 to 8 take 7 to 10, then 9 and 10 are blanked.
    for (int r = top; r <= bottom - count; ++r)
      std::copy_n(row_cells(page, r + count) + left, width, row_cells(page, r) + left);
  }
  for (int r = bottom - count + 1; r <= bottom; ++r) blank_cells(row_cells(page, r) + left, width, fill);
  mark(page, top, bottom);
}

void TextVideo::video_scroll_down(int top, int left, int bottom, int right, int count, uint8_t fill,
                                  int page) {
  page &= 1;
  top = clamp_row(top); bottom = clamp_row(bottom);
  left = clamp_col(left); right = clamp_col(right);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (count <= 0 || count > height) count = height;
  const int width = right - left + 1;
  if (width == kColumns) {
    rotate_slots(slot_[page].data(), top, bottom, count, false);
  } else {
    // Bottom first, for the same reason: here the sources lie above their targets.
    for (int r = bottom; r >= top + count; --r)
      std::copy_n(row_cells(page, r - count) + left, width, row_cells(page, r) + left);
  }
  for (int r = top; r < top + count; ++r) blank_cells(row_cells(page, r) + left, width, fill);
  mark(page, top, bottom);
}

void TextVideo::video_set_page(int page) {
  displayed_ = page & 1;
  dirty_[displayed_] = kAllRows;
  ++generation_;
}

void TextVideo::set_cell(int row, int col, Cell c, int page) {
  // put() does not check its position, so the clamping has to happen here.
  put(clamp_row(row), clamp_col(col), c, page);
}

void TextVideo::save_page(int page, uint8_t* out) const {
  for (int r = 0; r < kRows; ++r)
    for (const Cell* c = row_cells(page, r); c != row_cells(page, r) + kColumns; ++c) {
      *out++ = c->ch;
      *out++ = c->attr;
    }
}

// Writes through the current slots, so a page saved before a scroll comes back in screen order. in
// must hold kPageBytes bytes.
void TextVideo::restore_page(int page, const uint8_t* in) {
  for (int r = 0; r < kRows; ++r)
    for (Cell* c = row_cells(page, r); c != row_cells(page, r) + kColumns; ++c) {
      c->ch = *in++;
      c->attr = *in++;
    }
  dirty_[page & 1] = kAllRows;
  ++generation_;
}

}  // namespace zarin
