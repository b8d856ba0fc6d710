// The text video memory both platforms share: pages with their own cursors, cell writes,
// teletype output and windowed scrolling with a fill attribute.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_video.h"

namespace zarin {
namespace {

// Fills page 0 with a letter per row (A, B, ...) in attribute 07h.
void letter_rows(TextVideo& v) {
  // The 25 rows get A to Y, so the letters read down a column tell where each row went.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) v.set_cell(r, c, Cell{static_cast<uint8_t>('A' + r), 0x07});
}

std::string column_letters(const TextVideo& v, int col) {
  std::string s;
  for (int r = 0; r < kRows; ++r) s.push_back(static_cast<char>(v.cell(r, col).ch));
  return s;
}

TEST(TextVideo, ScrollMovesOnlyTheWindowAndBlanksWithTheFill) {
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const struct {
    const char* name;
    bool up;
    int top, left, bottom, right, count;
    int probe_col;
    std::string expected;  // letters down probe_col; '.' a blank with the fill attribute
  } cases[] = {
      {"up one, whole width", true, 0, 0, 23, 79, 1, 40, "BCDEFGHIJKLMNOPQRSTUVWX.Y"},
      {"up two inside rows 5-9", true, 5, 0, 9, 79, 2, 0, "ABCDEHIJ..KLMNOPQRSTUVWXY"},
      {"down one, whole width", false, 0, 0, 23, 79, 1, 10, ".ABCDEFGHIJKLMNOPQRSTUVWY"},
      {"count 0 blanks the window", true, 2, 0, 4, 79, 0, 79, "AB...FGHIJKLMNOPQRSTUVWXY"},
      {"count above the height blanks it", false, 2, 0, 4, 79, 9, 3, "AB...FGHIJKLMNOPQRSTUVWXY"},
      {"a narrow window moves its columns", true, 0, 10, 24, 20, 1, 15, "BCDEFGHIJKLMNOPQRSTUVWXY."},
      {"outside a narrow window nothing moves", true, 0, 10, 24, 20, 1, 21, full},
  };
  for (const auto& c : cases) {
    TextVideo v;
    letter_rows(v);
    if (c.up) v.video_scroll_up(c.top, c.left, c.bottom, c.right, c.count, 0x70);
    else v.video_scroll_down(c.top, c.left, c.bottom, c.right, c.count, 0x70);
    std::string got = column_letters(v, c.probe_col);
    for (int r = 0; r < kRows; ++r) {
      // No letter is a space, so a space can only come from the scroll; it becomes a dot after its
      // attribute is checked.
      if (got[r] == ' ') {
        EXPECT_EQ(v.cell(r, c.probe_col).attr, 0x70) << c.name << " row " << r;
        got[r] = '.';
      }
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(TextVideo, PagesKeepTheirOwnCellsAndCursors) {
  TextVideo v;
  v.video_set_cursor(3, 4, 0);
  v.video_set_cursor(10, 20, 1);
  // Three cells from page 1's cursor take columns 20 to 22; column 23 and the same place on page 0
  // stay blank, and the cursor does not move.
  v.video_write_cell('x', 0x1F, 3, 1);
  EXPECT_EQ(v.video_get_cursor(0), (CursorPos{3, 4}));
  EXPECT_EQ(v.video_get_cursor(1), (CursorPos{10, 20}));
  EXPECT_EQ(v.cell(10, 22, 1), (Cell{'x', 0x1F}));
  EXPECT_EQ(v.cell(10, 22, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(v.cell(10, 23, 1), (Cell{' ', 0x07}));

  // write_char keeps each cell's attribute; a count past the page end stops there.
  v.video_set_cursor(24, 78, 1);
  // Only columns 78 and 79 are left on the page, so 48 of the 50 are dropped.
  v.video_write_char('y', 50, 1);
  EXPECT_EQ(v.cell(24, 79, 1), (Cell{'y', 0x07}));
  v.video_set_cursor(10, 20, 1);
  v.video_write_char('z', 1, 1);
  EXPECT_EQ(v.video_read_cell(1), (Cell{'z', 0x1F}));

  uint8_t saved[kPageBytes];
  v.save_page(1, saved);
  // A saved page holds character and attribute pairs row by row: row 10, column 21 is cell 821,
  // bytes 1642 and 1643.
  EXPECT_EQ(saved[(10 * kColumns + 21) * 2], 'x');
  EXPECT_EQ(saved[(10 * kColumns + 21) * 2 + 1], 0x1F);
  v.restore_page(0, saved);
  EXPECT_EQ(v.cell(10, 21, 0), (Cell{'x', 0x1F}));
}

TEST(TextVideo, TeletypeOutputWrapsAndScrollsThePage) {
  TextVideo v;
  // The T in the top row must be gone after the scroll.
  v.set_cell(0, 0, Cell{'T', 0x07});
  v.video_set_cursor(24, 78);
  v.video_write_tty('a');
  v.video_write_tty('b');  // column 79: wraps past the last row, which scrolls the page
  EXPECT_EQ(v.video_get_cursor(), (CursorPos{24, 0}));
  EXPECT_EQ(v.cell(23, 79).ch, 'b');
  EXPECT_EQ(v.cell(0, 0).ch, ' ');
  v.video_write_tty('\r');
  v.video_write_tty('\b');
  EXPECT_EQ(v.video_get_cursor(), (CursorPos{24, 0}));
  v.video_write_tty('\a');
  EXPECT_EQ(v.video_get_cursor(), (CursorPos{24, 0}));
}

TEST(TextVideo, PresenterMarksTellWhichRowsChanged) {
  TextVideo v;
  // Taking the marks clears them, so the marks found below come from this test's own changes.
  v.take_dirty_rows(0);
  EXPECT_EQ(v.take_dirty_rows(0), 0u);
  v.video_set_cursor(5, 0);
  v.video_write_cell('q', 0x07);
  v.video_scroll_up(10, 0, 12, 79, 1, 0x07);
  // One bit per row: the cell written in row 5 and the scrolled window of rows 10 to 12 give
  // 1C20h.
  EXPECT_EQ(v.take_dirty_rows(0), (1u << 5) | (1u << 10) | (1u << 11) | (1u << 12));
  const uint64_t g = v.generation();
  // A cursor shape changes no cell, so the generation has to move for it to be noticed.
  v.video_set_cursor_shape(0, 7);
  EXPECT_NE(v.generation(), g);
  EXPECT_EQ(v.take_dirty_rows(1), (1u << kRows) - 1) << "a page not yet drawn is all dirty";
}

}  // namespace
}  // namespace zarin
