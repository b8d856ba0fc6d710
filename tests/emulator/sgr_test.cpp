// The attribute arithmetic of SGR and the light screen (the character sets are cases in
// cases/charsets.txt).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// --color: every colour parameter onto the PC's colours (blue is bit 0, red bit 2), with bold,
// blink, reverse video, the defaults and the light screen; what other terminals show for the
// same renditions, but the bright backgrounds, which the PC's attribute cannot hold.
TEST(Sgr, HostColoursBecomeTheCellsPcColours) {
  struct Case { uint8_t screen_reverse; std::string params; uint8_t current, normal, reverse; };
  std::vector<Case> cases;
  const uint8_t pc_colour[8] = {0x0, 0x4, 0x2, 0x6, 0x1, 0x5, 0x3, 0x7};  // ANSI order
  for (int i = 0; i < 8; ++i) {
    const uint8_t c = pc_colour[i];
    const auto n = [&](int base) { return std::to_string(base + i); };
    cases.push_back({0, n(30), c, c, static_cast<uint8_t>(c << 4)});
    cases.push_back({0, n(40), static_cast<uint8_t>(c << 4 | 7), static_cast<uint8_t>(c << 4 | 7),
                     static_cast<uint8_t>(0x70 | c)});
    cases.push_back({0, n(90), static_cast<uint8_t>(c | 8), static_cast<uint8_t>(c | 8), static_cast<uint8_t>(c << 4)});
    cases.push_back({0, n(100), static_cast<uint8_t>(c << 4 | 7), static_cast<uint8_t>(c << 4 | 7),
                     static_cast<uint8_t>(0x70 | c)});
    cases.push_back({1, n(30), static_cast<uint8_t>(0x70 | c), static_cast<uint8_t>(0x70 | c), static_cast<uint8_t>(c << 4 | 7)});
    cases.push_back({1, n(40), static_cast<uint8_t>(c << 4), static_cast<uint8_t>(c << 4), c});
  }
  const Case more[] = {
      {0, "31;44", 0x14, 0x14, 0x41},
      {0, "31;44;39", 0x17, 0x17, 0x71},
      {0, "31;44;49", 0x04, 0x04, 0x40},
      {0, "31;7", 0x40, 0x04, 0x40},
      {0, "7;31", 0x40, 0x04, 0x40},
      {0, "31;44;7", 0x41, 0x14, 0x41},
      {0, "7;31;39", 0x70, 0x07, 0x70},
      {0, "1;31", 0x0C, 0x0C, 0x48},
      {0, "31;1", 0x0C, 0x0C, 0x48},
      {0, "1;31;7", 0x48, 0x0C, 0x48},
      {0, "5;32", 0x82, 0x82, 0xA8 - 0x08},
      {0, "91;32", 0x02, 0x02, 0x20},
      {0, "1;31;44;7;0", 0x07, 0x07, 0x70},
      {0, "31;44;1m\x1b[m\x1b[", 0x07, 0x07, 0x70},  // a plain SGR resets them as 0 does
      {0, "38;5;196", 0x07, 0x07, 0x70},              // a colour of 256: nothing, no blink
      {0, "32;48;5;1", 0x02, 0x02, 0x20},
      {0, "32;22;24;27", 0x02, 0x02, 0x20},
      {1, "", 0x70, 0x70, 0x07},
      {1, "7", 0x07, 0x70, 0x07},
      {1, "31;7", 0x47, 0x74, 0x47},
      {1, "1;34", 0x79, 0x79, 0x1F - 0x08 + 0x08},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  for (const Case& c : cases) {
    Terminal s;
    s.settings().screen_reverse = c.screen_reverse;
    s.sys.frame.install_handlers();
    s.sys.emulator.set_host_colours(true);
    std::string params = c.params;
    for (std::size_t at; (at = params.find("\\x1b")) != std::string::npos;) params.replace(at, 4, "\x1b");
    s.feed(csi(params + "m") + "X");
    const std::string what = std::to_string(c.screen_reverse) + " " + c.params;
    EXPECT_EQ(s.t().current_attr, c.current) << what;
    EXPECT_EQ(s.t().normal_attr, c.normal) << what;
    EXPECT_EQ(s.t().reverse_attr, c.reverse) << what;
    EXPECT_EQ(s.cell(0, 0), (Cell{'X', c.current})) << what;
  }
}

TEST(Sgr, WithoutHostColoursTheColourParametersChangeNothing) {
  for (const char* params : {"31", "44", "91", "101", "39;49", "38", "31;44;7"}) {
    Terminal s;
    s.feed(csi(std::string(params) + "m") + "X");
    const bool reverse = std::string(params).ends_with(";7");
    EXPECT_EQ(s.t().current_attr, reverse ? 0x70 : 0x07) << params;
    EXPECT_EQ(s.t().colours, HostColours{}) << params;
  }
}

// The light screen under the host's colours shows the default colours exchanged and keeps the
// host's: red text on the default background turns red on light grey, as in other terminals.
TEST(Sgr, TheLightScreenExchangesOnlyTheDefaultColours) {
  Terminal s;
  s.sys.emulator.set_host_colours(true);
  const auto attributes = [&](int n) {
    std::vector<int> out;
    for (int c = 0; c < n; ++c) out.push_back(s.cell(0, c).attr);
    return out;
  };
  s.feed("A" + csi("31m") + "B" + csi("44m") + "C" + csi("7m") + "D" + csi("0;1;32m") + "E" + csi("7m"));
  s.feed(csi("?5h"));
  EXPECT_EQ(attributes(5), (std::vector<int>{0x70, 0x74, 0x14, 0x41, 0x7A}));
  EXPECT_EQ(s.cell(5, 5), (Cell{' ', 0x70}));
  EXPECT_EQ(s.t().current_attr, 0x2F) << "reverse video and bold stay in force";
  s.feed("F" + csi("0m") + "G");
  EXPECT_EQ(attributes(7), (std::vector<int>{0x70, 0x74, 0x14, 0x41, 0x7A, 0x2F, 0x70}));
  s.feed(csi("?5l") + "H");
  EXPECT_EQ(attributes(8), (std::vector<int>{0x07, 0x04, 0x14, 0x41, 0x0A, 0x28, 0x07, 0x07}));
}

// The saved cursor keeps the colours, so that a rendition after the restore starts from them.
TEST(Sgr, TheSavedCursorKeepsTheHostColours) {
  Terminal s;
  s.sys.emulator.set_host_colours(true);
  s.feed(csi("31;44m") + esc("7") + csi("0m") + esc("8") + csi("1m") + "X");
  EXPECT_EQ(s.cell(0, 0).attr, 0x1C);
  s.feed(csi("7m") + "Y");
  EXPECT_EQ(s.cell(0, 1).attr, 0x49);
}

}  // namespace
}  // namespace zarin::test
