// The attribute arithmetic of SGR and the light screen (the character sets are cases in
// cases/charsets.txt).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

TEST(Sgr, AttributeArithmetic) {
  struct Case { uint8_t screen_reverse; bool mono; std::string in; uint8_t current, normal, reverse; };
  const Case cases[] = {
      {0, false, csi("1;5m"), 0x8F, 0x8F, 0xF8},
      {0, false, csi("1;5m") + csi("0m"), 0x07, 0x07, 0x70},
      {0, false, csi("1;5m") + csi("m"), 0x07, 0x07, 0x70},
      {0, false, csi("7m"), 0x70, 0x07, 0x70},
      {0, false, csi("7m") + csi("1m"), 0x78, 0x0F, 0x78},
      {0, false, csi("1;7m"), 0x78, 0x0F, 0x78},
      {0, false, csi("7;1m"), 0x78, 0x0F, 0x78},
      {0, false, csi("4m"), 0x07, 0x07, 0x70},
      {0, true, csi("4m"), 0x01, 0x07, 0x70},
      {0, true, csi("1;4m"), 0x09, 0x0F, 0x78},
      {0, true, csi("4;7m"), 0x70, 0x07, 0x70},          // underline lost to reverse
      {0, true, csi("7;4m"), 0x71, 0x07, 0x70},
      {0, false, csi("129m"), 0x0F, 0x0F, 0x78},         // modulo 128
      {0, false, csi("33;40;8;3;6m"), 0x07, 0x07, 0x70},
      {1, false, csi("1m"), 0x78, 0x78, 0x0F},
      {1, false, csi("7m"), 0x07, 0x70, 0x07},
      {1, false, csi("5;7m"), 0x87, 0xF0, 0x87},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.settings().screen_reverse = c.screen_reverse;
    s.sys.frame.install_handlers();  // the attributes follow the screen
    if (c.mono) s.sys.facts.video_mode_code = kVideoModeMono;
    s.feed(c.in + "X");
    EXPECT_EQ(s.t().current_attr, c.current) << testing::PrintToString(c.in);
    EXPECT_EQ(s.t().normal_attr, c.normal) << testing::PrintToString(c.in);
    EXPECT_EQ(s.t().reverse_attr, c.reverse) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cell(0, 0), (Cell{'X', c.current})) << testing::PrintToString(c.in);
  }
}

// Faint is a rendition the PC screen does not have: nothing happens.
TEST(Sgr, TwoSelectsNothing) {
  Terminal s;
  s.fill_rows();
  s.at(12, 30);
  s.feed(csi("1;2m"));
  EXPECT_EQ(s.cursor(), (CursorPos{12, 30}));
  for (int r = 0; r <= 23; ++r) EXPECT_EQ(s.row(r), std::string(80, static_cast<char>('A' + r)));
  EXPECT_EQ(s.t().current_attr, 0x0F);
}

// Every cell exchanges its colours: reverse video and underline stay distinct from normal
// text, bold and blink keep their bits; the status line is not touched.
TEST(Sgr, ScreenReverseExchangesEveryCellsColours) {
  Terminal s;
  s.feed("A" + csi("1m") + "B" + csi("7m") + "C" + csi("0;5m") + "D");
  s.sim.video.set_cell(0, 4, Cell{'E', 0x01});
  s.feed(csi("1m") + csi("?5h"));
  EXPECT_EQ(s.settings().screen_reverse, 1);
  EXPECT_EQ(s.cell(0, 0).attr, 0x70);
  EXPECT_EQ(s.cell(0, 1).attr, 0x78);
  EXPECT_EQ(s.cell(0, 2).attr, 0x0F);
  EXPECT_EQ(s.cell(0, 3).attr, 0xF0);
  EXPECT_EQ(s.cell(0, 4).attr, 0x10);
  EXPECT_EQ(s.cell(5, 5), (Cell{' ', 0x70}));
  EXPECT_EQ(s.cell(24, 0).attr, 0x07) << "the status line keeps its attribute";
  EXPECT_EQ(s.t().normal_attr, 0xF8);
  EXPECT_EQ(s.t().current_attr, 0xF8);
  EXPECT_EQ(s.t().reverse_attr, 0x8F);

  s.sim.video.set_cell(1, 0, Cell{'Z', 0x07});
  s.feed(csi("?5h"));
  EXPECT_EQ(s.cell(1, 0).attr, 0x07) << "a second ?5h repaints nothing";

  s.feed(csi("?5l"));
  EXPECT_EQ(s.settings().screen_reverse, 0);
  EXPECT_EQ(s.cell(0, 0).attr, 0x07);
  EXPECT_EQ(s.cell(0, 1).attr, 0x0F);
  EXPECT_EQ(s.cell(0, 2).attr, 0x78);
  EXPECT_EQ(s.cell(0, 4).attr, 0x01);
  EXPECT_EQ(s.cell(1, 0).attr, 0x70);
  EXPECT_EQ(s.t().normal_attr, 0x8F);
  EXPECT_EQ(s.t().reverse_attr, 0xF8);
}

}  // namespace
}  // namespace zarin::test
