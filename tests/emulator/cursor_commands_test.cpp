// Cursor moves against the margins and the addressing range, save and restore, the scrolling
// region, tab stops (index and reverse index are in cases/index.txt).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

struct Layout { uint8_t top, bottom, origin_top, origin_bottom; };
constexpr Layout kFull{0, 23, 0, 23};
constexpr Layout kRegion{5, 20, 0, 23};        // region rows 5-20, origin mode reset
constexpr Layout kOrigin{5, 20, 5, 20};        // origin mode set on that region
constexpr Layout kStaleOrigin{9, 14, 5, 20};   // DECSTBM after origin mode: range kept

TEST(CursorCommands, MovesAgainstMarginsAndRange) {
  struct Case { Layout layout; CursorPos from; std::string in; CursorPos to; };
  const Case cases[] = {
      {kFull, {5, 5}, csi("A"), {4, 5}},
      {kFull, {5, 5}, csi("0A"), {4, 5}},
      {kFull, {5, 5}, csi("9A"), {0, 5}},
      {kRegion, {2, 5}, csi("A"), {1, 5}},          // above the region: up to the screen's top
      {kRegion, {2, 5}, csi("9A"), {0, 5}},
      {kRegion, {22, 5}, csi("B"), {23, 5}},        // below it: down to the screen's bottom
      {kRegion, {22, 5}, csi("9B"), {23, 5}},
      {kRegion, {22, 5}, csi("9A"), {13, 5}},       // below it, up: into the region
      {kRegion, {22, 5}, csi("30A"), {5, 5}},
      {kRegion, {2, 5}, csi("30B"), {20, 5}},
      {kRegion, {10, 5}, csi("255B"), {20, 5}},
      {kFull, {5, 5}, csi("100C"), {5, 79}},
      {kFull, {5, 5}, csi("3D"), {5, 2}},
      {kFull, {5, 5}, csi("200D"), {5, 0}},
      {kFull, {5, 5}, csi("0C"), {5, 6}},
      {kRegion, {10, 5}, csi("H"), {0, 0}},         // origin reset: range is the screen
      {kOrigin, {10, 5}, csi("H"), {5, 0}},
      {kOrigin, {10, 5}, csi("0;0H"), {5, 0}},
      {kOrigin, {10, 5}, csi("16;80H"), {20, 79}},
      {kOrigin, {10, 5}, csi("30;200H"), {20, 79}},
      {kOrigin, {0, 0}, csi("B"), {1, 0}},          // moves are bounded by margins only
      {kStaleOrigin, {10, 5}, csi("H"), {5, 0}},    // the old range still counts
      {kStaleOrigin, {10, 5}, csi("24;1H"), {20, 0}},
      {kStaleOrigin, {10, 5}, csi("9A"), {9, 5}},   // the new margins bound the moves
  };
  for (const Case& c : cases) {
    Terminal s;
    s.t().scroll_top = c.layout.top;
    s.t().scroll_bottom = c.layout.bottom;
    s.t().origin_top = c.layout.origin_top;
    s.t().origin_bottom = c.layout.origin_bottom;
    s.at(c.from.row, c.from.col);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), c.to) << testing::PrintToString(c.in) << " from " << int(c.from.row) << ","
                                << int(c.from.col) << " region " << int(c.layout.top);
  }
}

TEST(CursorCommands, SaveAndRestore) {
  Terminal s;
  s.t().scroll_top = 3;
  s.at(10, 10);
  s.feed(esc("8"));
  EXPECT_EQ(s.cursor(), (CursorPos{3, 0})) << "nothing saved: top margin";

  s.at(7, 9);
  s.t().current_attr = 0x8F;
  s.t().active_set = CharsetSlot::kG1;
  s.t().origin_top = 3;
  s.t().origin_bottom = 23;
  s.feed(esc("7"));
  s.t().current_attr = 0x07;
  s.t().normal_attr = 0x0F;
  s.t().active_set = CharsetSlot::kG0;
  s.t().g0_set = kLineDrawingSet;
  s.t().origin_top = 0;
  s.at(0, 0);
  s.feed(esc("8"));
  EXPECT_EQ(s.cursor(), (CursorPos{7, 9}));
  EXPECT_EQ(s.t().current_attr, 0x8F);
  EXPECT_EQ(s.t().active_set, CharsetSlot::kG1);
  EXPECT_EQ(s.t().origin_top, 3);
  EXPECT_EQ(s.t().normal_attr, 0x0F) << "not restored";
  EXPECT_EQ(s.t().g0_set, kLineDrawingSet) << "designations are not saved";
}

// Margins past the screen are its last row; a top below the bottom is ignored.
TEST(CursorCommands, ScrollingRegionStaysOnTheScreen) {
  struct Case { std::string in; uint8_t top, bottom; CursorPos cursor; };
  const Case cases[] = {
      {csi("r"), 0, 23, {0, 0}},
      {csi("6;21r"), 5, 20, {5, 0}},
      {csi(";10r"), 0, 9, {0, 0}},
      {csi("10r"), 9, 23, {9, 0}},
      {csi("10;10r"), 9, 9, {9, 0}},
      {csi("5;99r"), 4, 23, {4, 0}},
      {csi("30;40r"), 23, 23, {23, 0}},
      {csi("255;255r"), 23, 23, {23, 0}},
      {csi("256;12r"), 0, 11, {0, 0}},      // 256 is 0, the default
      {csi("15;10r"), 2, 17, {12, 12}},     // ignored: region and cursor unchanged
  };
  for (const Case& c : cases) {
    Terminal s;
    s.t().scroll_top = 2;
    s.t().scroll_bottom = 17;
    s.t().origin_top = 2;
    s.t().origin_bottom = 17;
    s.at(12, 12);
    s.feed(c.in);
    EXPECT_EQ(s.t().scroll_top, c.top) << testing::PrintToString(c.in);
    EXPECT_EQ(s.t().scroll_bottom, c.bottom) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), c.cursor) << testing::PrintToString(c.in);
    EXPECT_EQ(s.t().origin_top, 2) << "the range is not changed";
    EXPECT_EQ(s.t().origin_bottom, 17);
  }
}

TEST(CursorCommands, TabStops) {
  Terminal s;
  s.at(0, 3);
  s.feed(esc("H") + "\r\t");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 3}));
  EXPECT_EQ(s.settings().tab_stops[3], kTabStop);
  for (const char* keep : {"1g", "2g", "4g"}) {
    s.feed(csi(keep));
    EXPECT_EQ(s.settings().tab_stops[3], kTabStop) << keep;
  }
  s.feed(csi("g"));
  EXPECT_EQ(s.settings().tab_stops[3], 0);
  EXPECT_EQ(s.settings().tab_stops[8], kTabStop);
  s.feed(csi("131g"));  // 131 mod 128 = 3
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.settings().tab_stops[c], 0) << c;
}

}  // namespace
}  // namespace zarin::test
