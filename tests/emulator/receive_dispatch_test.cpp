// The receive entry and the control characters: eight-bit rule, line feeds around the
// scrolling region, tabs with their printer echo, answerback, host XON/XOFF.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

TEST(ReceiveDispatch, EmptyRingTakesNothingAndForgetsTheLastByte) {
  Terminal s;
  s.host("x");
  EXPECT_TRUE(s.sys.emulator.process_received_byte());
  EXPECT_EQ(s.t().last_received, 'x');
  EXPECT_FALSE(s.sys.emulator.process_received_byte());
  EXPECT_EQ(s.t().last_received, 0);
}

TEST(ReceiveDispatch, EightBitRule) {
  struct Case { uint8_t eight_bit; std::string in; uint8_t cell0; CursorPos cursor; };
  const Case cases[] = {
      {0, "\xC1", 'A', {0, 1}},
      {1, "\xC1", 0xC1, {0, 1}},
      {1, "\x9B", 0x9B, {0, 1}},            // shown, not a sequence
      {0, "\r\n\n\x9B[A", ' ', {1, 0}},      // 9Bh becomes ESC: ESC [ A moves up
      {0, "\x8D", ' ', {0, 0}},              // 8Dh becomes CR
  };
  for (const Case& c : cases) {
    Terminal s;
    s.settings().eight_bit_display = c.eight_bit;
    s.feed(c.in);
    EXPECT_EQ(s.cell(0, 0).ch, c.cell0) << "input " << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), c.cursor) << "input " << testing::PrintToString(c.in);
  }
}

// Region rows 5-20. A line feed never carries the cursor into the region from above, moves
// down below it without scrolling, and scrolls only on the bottom margin.
TEST(ReceiveDispatch, LineFeedsAroundTheRegion) {
  struct Case { int row; std::string in; int row_after; bool scrolled; };
  const Case cases[] = {
      {2, "\n\n\n", 4, false},
      {4, "\n", 4, false},
      {5, "\n", 6, false},
      {19, "\n", 20, false},
      {20, "\n", 20, true},
      {21, "\n", 22, false},
      {22, "\n\n\n", 23, false},
      {23, "\x0B", 23, false},   // VT
      {20, "\x0C", 20, true},    // FF
      {2, "\x0B\x0C", 4, false},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.fill_rows();
    s.t().scroll_top = 5;
    s.t().scroll_bottom = 20;
    s.at(c.row, 37);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{uint8_t(c.row_after), 37})) << "from row " << c.row;
    EXPECT_EQ(s.row(5), std::string(80, c.scrolled ? 'G' : 'F')) << "from row " << c.row;
    EXPECT_EQ(s.row(20), c.scrolled ? "" : std::string(80, 'U')) << "from row " << c.row;
    EXPECT_EQ(s.row(4), std::string(80, 'E'));
    EXPECT_EQ(s.row(21), std::string(80, 'V'));
  }
}

TEST(ReceiveDispatch, ScrolledInLineTakesTheScreenBackground) {
  Terminal s;
  s.settings().screen_reverse = 1;
  s.fill_rows(0x07);
  s.at(23, 0);
  s.feed("\n");
  EXPECT_EQ(s.cell(23, 0), (Cell{' ', 0x70}));
  EXPECT_EQ(s.cell(22, 0), (Cell{'X', 0x07}));
}

TEST(ReceiveDispatch, TabsAndTheirPrinterEcho) {
  struct Case { int col; bool clear_stops; int col_after; int spaces_echoed; };
  const Case cases[] = {
      {0, false, 8, 8},      // a space for every column moved
      {3, false, 8, 5},
      {8, false, 16, 8},
      {72, false, 79, 7},    // no stop after 72: column 79
      {79, false, 79, 0},
      {0, true, 79, 79},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.sys.frame.printer_count = 1;
    s.sim.printers.configured = 1;
    s.t().auto_print = 1;
    if (c.clear_stops) s.settings().tab_stops.fill(0);
    s.at(3, c.col);
    s.feed("\t");
    EXPECT_EQ(s.cursor(), (CursorPos{3, uint8_t(c.col_after)})) << "from column " << c.col;
    EXPECT_EQ(s.sim.printers.output[0], std::string(c.spaces_echoed, ' ')) << "from column " << c.col;
  }
}

TEST(ReceiveDispatch, AnswerbackStopsBeforeTheDelimiter) {
  struct Case { std::string text; std::string sent; };
  const Case cases[] = {
      {"....................", ""},
      {"HELLO.THERE.........", "HELLO"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const Case& c : cases) {
    Terminal s;
    std::copy(c.text.begin(), c.text.end(), s.settings().answerback_text.begin());
    s.feed("\x05");
    EXPECT_EQ(s.sent(), c.sent);
    EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
  }
}

TEST(ReceiveDispatch, HostXonXoffOnlyWithAutoXonXoff) {
  Terminal s;
  s.at(7, 9);
  s.feed("\x13");
  EXPECT_EQ(s.sys.serial.host_xoff(), 1);
  EXPECT_EQ(s.cell(24, 41).ch, 'X');
  EXPECT_EQ(s.cursor(), (CursorPos{7, 9}));
  s.feed("\x11");
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.cell(24, 41).ch, ' ');

  Terminal off;
  off.settings().auto_xon_xoff = 0;
  off.sys.serial.publish_handler_settings();
  off.feed("\x13");
  EXPECT_EQ(off.sys.serial.host_xoff(), 0);
  EXPECT_EQ(off.cell(24, 41).ch, ' ');
}

TEST(ReceiveDispatch, IgnoredControlsShowNothing) {
  Terminal s;
  s.at(2, 2);
  s.feed(std::string("\x01\x02\x03\x06\x10\x12\x14\x15\x16\x17\x18\x19\x1A\x1C\x1D\x1E\x1F", 17));
  EXPECT_EQ(s.row(2), "");
  EXPECT_EQ(s.cursor(), (CursorPos{2, 2}));
  EXPECT_EQ(s.sent(), "");
}

TEST(ReceiveDispatch, DelShownAsPcCharacterWhenLetThrough) {
  Terminal s;
  s.settings().transparent_receive = 1;
  s.sys.serial.publish_handler_settings();
  s.feed("\x7F");
  EXPECT_EQ(s.cell(0, 0).ch, 0x7F);
}

}  // namespace
}  // namespace zarin::test

namespace zarin::test {
namespace {

// While Scroll Lock holds the screen neither characters nor sequences are interpreted: the
// bytes wait in the ring (and its XOFF holds the host), also inside a wait that interprets.
TEST(ReceiveDispatch, AHeldScreenInterpretsNothingReceived) {
  Terminal s;
  s.feed("kept text");
  s.sim.keyboard.set_shift(kScrollLock);
  s.host("\x1b[H\x1b[2Jnew");
  bool checked = false;
  s.sim.machine.at(500'000, [&] {
    EXPECT_EQ(s.row(0), "kept text") << "the clear waits too";
    EXPECT_EQ(s.sys.serial.rx_count(), 10);
    checked = true;
    s.sim.keyboard.set_shift(0);
  });
  s.sys.waits.timed_wait(100, Received::kInterpret);
  EXPECT_TRUE(checked);
  EXPECT_EQ(s.row(0), "new");
}

}  // namespace
}  // namespace zarin::test
