// The two-digit fields of the reports, and the LEDs (the answers to the host are cases in
// cases/reports.txt).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

TEST(Reports, FormatTwoDigits) {
  struct Case { unsigned n; std::string field; };
  for (const Case& c : {Case{0, "00"}, Case{7, "07"}, Case{24, "24"}, Case{80, "80"}}) {
    // The filler shows that both places get written, the leading zero included; the string is read
    // up to the NUL at field[2].
    char field[3] = "xy";
    Emulator::format_two_digits(c.n, field);
    EXPECT_EQ(std::string(field), c.field) << c.n;
  }
}

TEST(Reports, LedsInTheStatusLine) {
  struct Case { std::string in; uint8_t state; std::string shown; };
  // LED n is bit n-1, so 1 and 3 give 01h + 04h = 05h. A 0 or no parameter clears the LEDs lit
  // before; 5, 7 and 255 change nothing.
  const Case cases[] = {
      {csi("1;3q"), 0x05, "L1  L3  "},
      {csi("1;3q") + csi("0;2q"), 0x02, "  L2    "},
      {csi("4q") + csi("7q"), 0x08, "      L4"},
      {csi("q"), 0x00, "        "},
      {csi("2;2;5;255q"), 0x02, "  L2    "},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.at(8, 8);
    s.feed(c.in);
    EXPECT_EQ(s.t().led_state, c.state) << testing::PrintToString(c.in);
    // Each LED has two columns from 70 on, blank while it is off: L3 stands at 74.
    EXPECT_EQ(s.row_text(24).substr(70, 8), c.shown) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{8, 8}));
  }
}

}  // namespace
}  // namespace zarin::test
