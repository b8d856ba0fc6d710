// The receive entry and the control characters: the empty ring, answerback, host XON/XOFF, a
// held screen (what the controls alone leave on the screen is in cases/controls.txt and
// cases/line_feeds.txt).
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
