// Erasing in display, insert and delete line and character, with the attribute each blank
// gets (erasing in line is in cases/erase_line.txt).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

// Which of rows 0-23 an erase in display blanks (whole, from the cursor, up to it) with the
// cursor at (row, 40), range rows 3-18.
TEST(EraseEdit, EraseInDisplayStaysInTheRange) {
  // Both ranges are inclusive. whole_from to whole_to are the rows blanked across their full
  // width, part_from to part_to the columns blanked on the cursor's row. A pair of -1 matches
  // nothing, since rows and columns count from 0.
  struct Case { std::string in; int row; int whole_from, whole_to; int part_from, part_to; };
  // Parameters other than 0 and 1 are expected to act like 2, as 3 and 200 show. With the cursor
  // on row 18, the range's last row, 0J has no whole rows left to blank.
  const Case cases[] = {
      {csi("J"), 10, 11, 18, 40, 79},
      {csi("0J"), 18, -1, -1, 40, 79},
      {csi("1J"), 10, 3, 9, 0, 40},
      {csi("1J"), 3, -1, -1, 0, 40},    // on the range's top row only the row's start
      {csi("1J"), 4, 3, 3, 0, 40},
      {csi("2J"), 10, 3, 18, -1, -1},
      {csi("3J"), 10, 3, 18, -1, -1},
      {csi("200J"), 10, 3, 18, -1, -1},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.fill_rows(0x0F);
    // Reverse screen makes the expected blank attribute 70h, so an erased cell differs from the
    // 0Fh text in attribute as well as character.
    s.settings().screen_reverse = 1;
    // The erase is bounded by the origin range. The scroll margins are not touched here, so they
    // cannot be what limits it.
    s.t().origin_top = 3;
    s.t().origin_bottom = 18;
    s.at(c.row, 40);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{uint8_t(c.row), 40})) << testing::PrintToString(c.in);
    for (int r = 0; r <= 23; ++r) {
      for (int col = 0; col < 80; ++col) {
        const bool blank = (r >= c.whole_from && r <= c.whole_to) ||
                           (r == c.row && col >= c.part_from && col <= c.part_to);
        // For 1J on row 4, row 3 is blank and so are columns 0-40 of row 4, while column 41 is
        // still 'E' with 0Fh and row 2 still holds 'C'.
        const Cell want = blank ? Cell{' ', 0x70} : Cell{uint8_t('A' + r), 0x0F};
        // ASSERT ends the test at the first wrong cell; EXPECT could report up to 1920 cells for
        // one case.
        ASSERT_EQ(s.cell(r, col), want) << testing::PrintToString(c.in) << " at " << r << "," << col;
      }
    }
  }
}

// Region rows 5-20; row r holds letter 'A' + r with attribute r (so fills can be told apart).
TEST(EraseEdit, InsertAndDeleteLines) {
  struct Case { int row; std::string in; std::string letters_5_to_20; uint8_t fill; };
  const Case cases[] = {
      {8, csi("L"), "FGH IJKLMNOPQRST", 8},
      {8, csi("2L"), "FGH  IJKLMNOPQRS", 8},
      {8, csi("99L"), "FGH             ", 8},
      {20, csi("L"), "FGHIJKLMNOPQRST ", 20},
      {8, csi("M"), "FGHJKLMNOPQRSTU ", 0x07},
      {8, csi("3M"), "FGHLMNOPQRSTU   ", 0x07},
      {5, csi("200M"), "                ", 0x07},
      {3, csi("L"), "FGHIJKLMNOPQRSTU", 0},     // outside the region: nothing
      {22, csi("M"), "FGHIJKLMNOPQRSTU", 0},
  };
  for (const Case& c : cases) {
    Terminal s;
    for (int r = 0; r <= 23; ++r)
      for (int col = 0; col < 80; ++col) s.sim.video.set_cell(r, col, Cell{uint8_t('A' + r), uint8_t(r)});
    s.t().scroll_top = 5;
    s.t().scroll_bottom = 20;
    s.at(c.row, 33);
    s.feed(c.in);
    std::string letters;
    for (int r = 5; r <= 20; ++r) {
      // Letter, blank test and attribute are read from columns 79, 0 and 40, so a shift that
      // misses part of the width shows up.
      letters.push_back(static_cast<char>(s.cell(r, 79).ch));
      // fill is compared on blank rows alone, so its 0 in the two cases outside the region is
      // never used.
      if (s.cell(r, 0).ch == ' ') {
        EXPECT_EQ(s.cell(r, 40).attr, c.fill) << testing::PrintToString(c.in) << " row " << r;
      }
    }
    EXPECT_EQ(letters, c.letters_5_to_20) << testing::PrintToString(c.in) << " on row " << c.row;
    // Rows 4 and 21 border the region and must keep their letters however many lines are moved.
    EXPECT_EQ(s.cell(4, 0).ch, 'E');
    EXPECT_EQ(s.cell(21, 0).ch, 'V');
    EXPECT_EQ(s.cursor(), (CursorPos{uint8_t(c.row), 33}));
  }
}

// Row 0 holds "0123456789" repeated, column c with attribute c; the cursor at column 10.
TEST(EraseEdit, InsertAndDeleteCharacters) {
  // attrs pairs a column with the attribute expected there. As column c started with attribute c,
  // the value tells where a cell came from: {10, 13} means column 10 now holds what was in column
  // 13.
  struct Case { int col; std::string in; std::string row; std::vector<std::pair<int, uint8_t>> attrs; };
  auto digits = [](int from, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + (from + i) % 10));
    return s;
  };
  // After 3P at column 10, columns 13-79 move to 10-76 and the three blanks copy attribute 79 from
  // the last column. Inserted blanks copy the cursor cell's attribute, 10. When the count reaches
  // the end of the row nothing is left to shift, and the blanks get 07h, as with 5P at column 78
  // or a single P at column 79.
  const Case cases[] = {
      {10, csi("3P"), digits(0, 10) + digits(3, 67) + "   ", {{10, 13}, {76, 79}, {77, 79}, {79, 79}}},
      {10, csi("P"), digits(0, 10) + digits(1, 69) + " ", {{10, 11}, {79, 79}}},
      {78, csi("5P"), digits(0, 78), {{78, 0x07}, {79, 0x07}}},
      {79, csi("P"), digits(0, 79), {{79, 0x07}}},
      {78, csi("P"), digits(0, 78) + "9 ", {{78, 79}, {79, 79}}},
      {10, csi("3@"), digits(0, 10) + "   " + digits(0, 67), {{10, 10}, {12, 10}, {13, 10}, {79, 76}}},
      {10, csi("@"), digits(0, 10) + " " + digits(0, 69), {{10, 10}, {11, 10}, {79, 78}}},
      {75, csi("9@"), digits(0, 75), {{75, 0x07}}},
      {79, csi("@"), digits(0, 79), {{79, 0x07}}},
  };
  for (const Case& c : cases) {
    Terminal s;
    for (int col = 0; col < 80; ++col) s.sim.video.set_cell(0, col, Cell{uint8_t('0' + col % 10), uint8_t(col)});
    s.at(0, c.col);
    s.feed(c.in);
    std::string want = c.row;
    // row() gives the text without trailing blanks, so the expected string has to lose its own
    // before the comparison.
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(s.row(0), want) << testing::PrintToString(c.in) << " at " << c.col;
    for (auto [col, attr] : c.attrs)
      EXPECT_EQ(s.cell(0, col).attr, attr) << testing::PrintToString(c.in) << " column " << col;
    EXPECT_EQ(s.cursor(), (CursorPos{0, uint8_t(c.col)}));
  }
}

}  // namespace
}  // namespace zarin::test
