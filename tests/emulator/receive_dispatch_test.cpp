// The receive entry and the control characters: the scrolled-in line, tabs with their printer
// echo, answerback, host XON/XOFF (the eight-bit rule, the ignored controls and the line
// feeds around the region are cases in cases/).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

TEST(ReceiveDispatch, EmptyRingReturns55hAndForgetsTheLastByte) {
  Terminal s;
  s.host("x");
  EXPECT_EQ(s.sys.emulator.process_received_byte(), 0);
  EXPECT_EQ(s.t().last_received, 'x');
  EXPECT_EQ(s.sys.emulator.process_received_byte(), kReceiveBufferEmpty);
  EXPECT_EQ(s.t().last_received, 0);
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
