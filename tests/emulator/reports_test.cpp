// Every answer to the host, byte for byte, and the requests that get none; the LEDs.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

TEST(Reports, ExactBytes) {
  enum Printer { kNone, kReady, kOutOfPaper, kTimeOut, kIoError };
  struct Case { std::string in; std::string answer; Printer printer = kNone; uint8_t vt100 = 0; uint8_t ansi = 1; };
  const Case cases[] = {
      {csi("5n"), "\x1b[0n"},
      {csi("3n"), ""},
      {csi("?25n"), ""},
      {csi("?5n"), ""},
      {csi("21n"), ""},
      {csi("?15n"), "\x1b[?13n"},
      {csi("?15n"), "\x1b[?10n", kReady},
      {csi("?15n"), "\x1b[?11n", kOutOfPaper},
      {csi("?15n"), "\x1b[?11n", kTimeOut},
      {csi("?15n"), "\x1b[?11n", kIoError},
      {csi("15n"), "", kReady},
      {csi("c"), "\x1b[?6c"},
      {csi("0c"), "\x1b[?6c"},
      {csi(">c"), "\x1b[?6c"},
      {csi("?1;2c"), "\x1b[?6c"},
      {esc("Z"), "\x1b[?6c"},
      {csi("c"), "\x1b[?1;0c", kNone, 1},
      {esc("Z"), "\x1b[?1;0c", kNone, 1},
      {esc("Z"), "\x1b/Z", kNone, 0, 0},
      {csi("c"), "\x1b/Z", kNone, 1, 0},
      {csi("5n") + csi("c"), "\x1b[0n\x1b[?6c"},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.settings().vt100_identity = c.vt100;
    s.settings().ansi_mode = c.ansi;
    if (c.printer != kNone) {
      s.sys.facts.printer_count = 1;
      s.sim.printers.configured = 1;
      const uint8_t faults[] = {0, 0, 0x20, 0x01, 0x08};
      s.sim.printers.status_byte[0] = static_cast<uint8_t>(0x90 | faults[c.printer]);
    }
    s.feed(c.in);
    EXPECT_EQ(s.sent(), c.answer) << testing::PrintToString(c.in);
  }
}

TEST(Reports, CursorPositionCountsFromTheScreenTop) {
  struct Case { bool origin; CursorPos at; std::string answer; };
  const Case cases[] = {
      {false, {0, 0}, "\x1b[01;01R"},
      {false, {4, 9}, "\x1b[05;10R"},
      {false, {23, 79}, "\x1b[24;80R"},
      {true, {5, 0}, "\x1b[06;01R"},
  };
  for (const Case& c : cases) {
    Terminal s;
    if (c.origin) s.feed(csi("6;21r") + csi("?6h"));
    s.at(c.at.row, c.at.col);
    s.feed(csi("6n"));
    EXPECT_EQ(s.sent(), c.answer);
  }
}

TEST(Reports, FormatTwoDigits) {
  struct Case { unsigned n; std::string field; };
  for (const Case& c : {Case{0, "00"}, Case{7, "07"}, Case{24, "24"}, Case{80, "80"}}) {
    char field[3] = "xy";
    Emulator::format_two_digits(c.n, field);
    EXPECT_EQ(std::string(field), c.field) << c.n;
  }
}

TEST(Reports, LedsInTheStatusLine) {
  struct Case { std::string in; uint8_t state; std::string shown; };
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
    EXPECT_EQ(s.row_text(24).substr(70, 8), c.shown) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{8, 8}));
  }
}

}  // namespace
}  // namespace zarin::test
