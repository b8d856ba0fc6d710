// VT52 mode: its escape table, direct cursor addressing with clamping, graphics mode, the
// keypad and the way back to ANSI mode.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

struct Vt52 : Terminal {
  // The mode is entered through the parser, not by writing ansi_mode, so the mode code and key
  // tables change with it.
  Vt52() { feed(csi("?2l")); }
};

TEST(Vt52, DirectCursorAddressClamps) {
  struct Case { bool origin; std::string rc; CursorPos to; };
  // Each byte is the position plus 20h, row first: "%*" is 25h 2Ah, so row 5, column 10. 7Fh would
  // be 95 and stops at the last row or column; a byte below 20h gives 0. With origin mode the
  // limits are the region's rows, 5 and 20.
  const Case cases[] = {
      {false, "  ", {0, 0}},
      {false, "7o", {23, 79}},
      {false, "\x7f\x7f", {23, 79}},
      {false, "\x1f\x05", {0, 0}},
      {false, "%*", {5, 10}},
      {false, "\xa5\xaa", {5, 10}},    // bit 7 is cleared
      {true, "  ", {5, 0}},
      {true, "7o", {20, 79}},
  };
  for (const Case& c : cases) {
    Vt52 s;
    // Lets DEL through to the parser, which the 7Fh row needs.
    s.settings().transparent_receive = 1;
    s.sys.serial.publish_handler_settings();
    if (c.origin) s.feed(csi("6;21r") + csi("?6h"));
    // Away from each target, so an address that was ignored cannot pass.
    s.at(12, 12);
    s.feed(esc("Y") + c.rc);
    EXPECT_EQ(s.cursor(), c.to) << testing::PrintToString(c.rc);
  }
}

TEST(Vt52, CancelledAddressUsesTheReplacement) {
  Vt52 s;
  s.at(3, 3);
  // The 18h shows B1h at the cursor and counts as "a" for the row: 61h - 20h = 65, held to 23. "+"
  // is then the column, 2Bh - 20h = 11, and X is ordinary text.
  s.feed(esc("Y") + "\x18" + "+X");
  EXPECT_EQ(s.cell(3, 3).ch, 0xB1);
  EXPECT_EQ(s.cell(23, 11).ch, 'X');  // line 24 from "a", column 12 from "+"
}

TEST(Vt52, EscapeTable) {
  struct Case { std::string in; CursorPos to; };
  // Sequences that only ANSI mode knows must do nothing: there, ESC M and ESC E would end in
  // column 0 of row 10.
  const Case cases[] = {
      {esc("A"), {9, 10}},
      {esc("B"), {11, 10}},
      {esc("C"), {10, 11}},
      {esc("D"), {10, 9}},
      {esc("H"), {0, 0}},
      {esc("I"), {9, 10}},
      {esc("(B"), {10, 10}},    // an intermediate: nothing happens
      {esc("7") + esc("8"), {10, 10}},
      {esc("M") + esc("E"), {10, 10}},
  };
  for (const Case& c : cases) {
    Vt52 s;
    s.at(10, 10);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), c.to) << testing::PrintToString(c.in);
  }
}

TEST(Vt52, EraseToEndOfScreenAndLine) {
  Vt52 s;
  s.fill_rows();
  s.at(10, 40);
  s.feed(esc("K"));
  EXPECT_EQ(s.row(10), std::string(40, 'K'));
  // Checked before ESC J, which clears this row too.
  EXPECT_EQ(s.row(11), std::string(80, 'L'));
  s.at(5, 20);
  s.feed(esc("J"));
  EXPECT_EQ(s.row(5), std::string(20, 'F'));
  EXPECT_EQ(s.row(6), "");
  EXPECT_EQ(s.row(23), "");
  EXPECT_EQ(s.row(4), std::string(80, 'E'));
}

TEST(Vt52, GraphicsMode) {
  for (uint8_t uk : {0, 1}) {
    Vt52 s;
    s.settings().uk_character_set = uk;
    // The UK set changes only the # typed after ESC G; the line-drawing glyphs are the same with
    // either setting.
    s.feed(esc("F") + "qx" + esc("G") + "q#");
    EXPECT_EQ(s.cell(0, 0).ch, 0xC4);
    EXPECT_EQ(s.cell(0, 1).ch, 0xB3);
    EXPECT_EQ(s.cell(0, 2).ch, 'q');
    EXPECT_EQ(s.cell(0, 3).ch, uk ? 0x9C : '#');
  }
}

TEST(Vt52, KeypadAndBackToAnsi) {
  Vt52 s;
  EXPECT_EQ(s.settings().ansi_mode, 0);
  EXPECT_EQ(s.settings().mode_code, 2);
  EXPECT_EQ(s.t().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.t().mode_key_table, KeyTableId::kVt52Normal);
  // Set by hand so that a change made by ESC = or ESC > would be seen below.
  s.t().cursor_key_mode = 1;
  s.feed(esc("="));
  EXPECT_EQ(s.t().key_table, KeyTableId::kVt52Keypad);
  EXPECT_EQ(s.cell(24, 40).ch, 0xE0);
  s.feed(esc(">"));
  EXPECT_EQ(s.t().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.cell(24, 40).ch, ' ');
  EXPECT_EQ(s.t().cursor_key_mode, 1) << "not changed in VT52 mode";
  s.feed(esc("Z"));
  EXPECT_EQ(s.sent(), "\x1b/Z");
  s.feed(esc("<") + esc("Z"));
  // sent() accumulates, so the first answer is still in front.
  EXPECT_EQ(s.sent(), "\x1b/Z\x1b[?6c");
  EXPECT_EQ(s.settings().ansi_mode, 1);
  EXPECT_EQ(s.settings().mode_code, 0);
  EXPECT_EQ(s.t().key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(s.t().mode_key_table, KeyTableId::kAnsiNormal);
}

}  // namespace
}  // namespace zarin::test
