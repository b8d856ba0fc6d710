// The PC's text video memory: two 80 x 25 pages of (character, attribute) cells, each with its
// own cursor, and the operations the BIOS video services offer on them. Both platforms share it;
// the linux presenter shows the displayed page, the tests read it directly.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

namespace zarin {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kPages = 2;
inline constexpr std::size_t kPageBytes = kColumns * kRows * 2;  // 4,000 bytes

struct Cell {
  uint8_t ch = 0x20;
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CursorPos {
  uint8_t row = 0;
  uint8_t col = 0;
  bool operator==(const CursorPos&) const = default;
};

struct CursorShape {
  uint8_t first = 6;  // first scan line
  uint8_t last = 7;   // last scan line
  bool operator==(const CursorShape&) const = default;
};

class TextVideo {
 public:
  using Page = std::array<Cell, kColumns * kRows>;

  TextVideo();

  // BIOS-style video operations. Rows 0-24, columns 0-79; out-of-range values are clamped so a
  // caller's mistake never writes outside a page.
  void video_set_cursor(int row, int col, int page = 0);
  CursorPos video_get_cursor(int page = 0) const { return cursor_[page & 1]; }
  // Writes count copies from the cursor to the right (stopping at the end of the page); the
  // cursor does not move.
  void video_write_cell(uint8_t ch, uint8_t attr, int count = 1, int page = 0);
  // As video_write_cell, but each cell keeps its attribute.
  void video_write_char(uint8_t ch, int count = 1, int page = 0);
  Cell video_read_cell(int page = 0) const;
  // Console-style output: BEL, BS, CR and LF act as on a teletype (LF on the last row scrolls
  // the whole page up); any other byte is written keeping the cell's attribute and the cursor
  // advances, wrapping to the next line after column 79.
  void video_write_tty(uint8_t ch, int page = 0);
  // Moves the rectangle up (or down) by count lines; the uncovered lines become blanks with
  // fill_attr. A count of 0, or one larger than the rectangle's height, blanks it all.
  void video_scroll_up(int top, int left, int bottom, int right, int count, uint8_t fill_attr,
                       int page = 0);
  void video_scroll_down(int top, int left, int bottom, int right, int count, uint8_t fill_attr,
                         int page = 0);
  void video_set_cursor_shape(uint8_t first, uint8_t last) { shape_ = {first, last}; ++generation_; }
  CursorShape cursor_shape() const { return shape_; }
  void video_set_page(int page);
  int displayed_page() const { return displayed_; }

  // Direct cell access, for saving and restoring a screen and for the presenter and tests.
  const Cell& cell(int row, int col, int page = 0) const { return row_cells(page, row)[col]; }
  void set_cell(int row, int col, Cell c, int page = 0);
  // A page as 4,000 bytes of (character, attribute) pairs, row by row.
  void save_page(int page, uint8_t* out) const;
  void restore_page(int page, const uint8_t* in);

  // What the presenter needs to draw only what changed: a bit per row of each page that was
  // written since the presenter last took the marks, and a counter that moves on every change
  // of cursor shape, displayed page or whole page (the cursor it compares itself).
  uint32_t take_dirty_rows(int page) { uint32_t d = dirty_[page & 1]; dirty_[page & 1] = 0; return d; }
  uint32_t dirty_rows(int page) const { return dirty_[page & 1]; }
  uint64_t generation() const { return generation_; }

  // Fast paths for the screen writer: a cell write at a known in-range position.
  void put(int row, int col, Cell c, int page = 0) {
    row_cells(page, row)[col] = c;
    dirty_[page & 1] |= 1u << row;
  }
  // The cells of an in-range row, for writing a run into it; the row counts as written.
  Cell* row_for_writing(int row, int page = 0) {
    dirty_[page & 1] |= 1u << row;
    return row_cells(page, row);
  }
  void set_cursor_fast(int row, int col) {
    cursor_[0] = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
  }

 private:
  void mark(int page, int top, int bottom);
  // fn(cell) for count cells from the page's cursor on, row after row up to the end of the page.
  template <class Fn>
  void along_rows(int page, int count, Fn fn);
  // A page keeps its rows in any order: scrolling whole rows reorders them instead of moving
  // their cells. slot_ says where each row of the screen lies.
  Cell* row_cells(int page, int row) { return pages_[page & 1].data() + slot_[page & 1][row] * kColumns; }
  const Cell* row_cells(int page, int row) const {
    return pages_[page & 1].data() + slot_[page & 1][row] * kColumns;
  }

  std::array<Page, kPages> pages_{};
  std::array<std::array<uint8_t, kRows>, kPages> slot_{};
  std::array<CursorPos, kPages> cursor_{};
  std::array<uint32_t, kPages> dirty_{};
  CursorShape shape_{};
  int displayed_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace zarin
