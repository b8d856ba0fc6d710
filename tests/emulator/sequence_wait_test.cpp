// A sequence received in part: it goes on with the bytes that come later, the main loop serving
// keys meanwhile, and ends after four to five seconds without one with a beep, the
// substitution glyph and the final "a". CAN and SUB (and their 8-bit forms) end it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "started_system.h"
#include "terminal_fixture.h"

namespace zarin::test {
namespace {

// A started system whose main loop runs on the sim clock until `stop_us` from now.
struct Looping : StartedSystem {
  void at(uint64_t us, std::function<void()> fn) { sim.machine.at(us, std::move(fn)); }
  void run_main_loop_for(uint64_t stop_us) {
    sim.machine.at(stop_us, [this] { sim.machine.terminate = true; });
    try {
      sys.frame.main_loop();
    } catch (const TerminationRequest&) {
    }
  }
  int beeps() const { return sim.speaker.count(kBeepDivisor); }
  // The emulation rows, without the status line and its clock.
  std::vector<Cell> emulation_rows() const {
    const TextVideo::Page page = page0();
    return {page.begin(), page.begin() + (kRows - 1) * kColumns};
  }
};

class SequenceTimeOut : public testing::TestWithParam<int> {};

TEST_P(SequenceTimeOut, EndsWithOneBeepTheGlyphAndAFinalA) {
  Looping s;
  s.sim.clock.set_time(9, 30, 15, GetParam());
  s.sim.video.video_set_cursor(5, 10);
  const uint64_t start = s.sim.clock.now_us;
  const long waits = s.sim.machine.waits;
  long waits_until_text = 0;
  s.host("\x1b[12;");
  s.at(6'000'000, [&] {
    waits_until_text = s.sim.machine.waits - waits;
    s.host("Q");  // text again: the sequence has ended
  });
  s.run_main_loop_for(6'500'000);

  ASSERT_EQ(s.sim.speaker.tones.size(), 1u);
  const uint64_t waited = s.sim.speaker.tones[0].start_us - start;
  EXPECT_GE(waited, 4'000'000u);
  EXPECT_LE(waited, 5'000'000u);
  EXPECT_EQ(s.sim.speaker.tones[0].divisor, kBeepDivisor);
  EXPECT_EQ(s.sim.video.cell(5, 10).ch, kSubstituteGlyph);
  EXPECT_EQ(s.sim.video.cell(5, 11).ch, 'Q');
  EXPECT_EQ(s.cursor(), (CursorPos{5, 12}));
  // A few sleeps, not a poll per hundredth.
  EXPECT_LT(waits_until_text, 20);
}

INSTANTIATE_TEST_SUITE_P(StartingAnywhereInASecond, SequenceTimeOut, testing::Values(0, 1, 50, 99));

// Each byte that comes later counts the time afresh: a sequence whose bytes keep coming at
// less than four seconds apart never times out.
TEST(SequenceWait, ByteThatComesLaterContinuesTheSequence) {
  Looping s;
  s.host("\x1b[");
  s.at(3'500'000, [&] { s.host("5;"); });
  s.at(7'000'000, [&] { s.host("3"); });
  s.at(10'500'000, [&] { s.host("Hx"); });
  s.run_main_loop_for(11'000'000);
  EXPECT_EQ(s.beeps(), 0);
  EXPECT_EQ(s.sim.video.cell(4, 2).ch, 'x');
  EXPECT_EQ(s.row(0), "");
}

// A sequence cut anywhere, the main loop running between the two parts, leaves the screen and
// the answers that it leaves received in one piece.
TEST(SequenceWait, SplitAnywhereLeavesTheSameScreen) {
  const std::string sequences[] = {
      "\x1b[5;10Hab\x1b[1;31;7mcd\x1b[0m",
      "\x1b[?7l\x1b[24;79Hxyz",
      "\x1b(0lqk\x1b(B",
      "\x1b#8\x1b[6n",
      "\x1b[2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;7m r",
      "\x1b[?2l\x1bY%*Z\x1b<",  // VT52 direct cursor address
      "\x1b[1\x18Z\x1b\x1a" "b",  // cancelled sequences
  };
  for (const std::string& in : sequences) {
    Looping whole;
    whole.host(in);
    whole.run_main_loop_for(100'000);
    for (std::size_t cut = 1; cut < in.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(in) + " cut at " + std::to_string(cut));
      Looping split;
      split.host(in.substr(0, cut));
      split.at(2'000'000, [&] { split.host(in.substr(cut)); });
      split.run_main_loop_for(2'100'000);
      EXPECT_EQ(split.emulation_rows(), whole.emulation_rows());
      EXPECT_EQ(split.cursor(), whole.cursor());
      EXPECT_EQ(split.sent(), whole.sent());
      EXPECT_EQ(split.beeps(), 0);
    }
  }
}

TEST(SequenceWait, KeyTypedWhileASequenceIsIncompleteGoesToTheHostAtOnce) {
  Looping s;
  s.host("\x1b[3;");
  s.at(1'000'000, [&] { s.sim.keyboard.type("k"); });
  std::string sent_then;
  bool incomplete_then = false;
  s.at(1'100'000, [&] {
    sent_then = s.sent();
    incomplete_then = s.sys.emulator.sequence_in_progress();
  });
  s.at(2'000'000, [&] { s.host("5H"); });
  s.run_main_loop_for(2'100'000);
  EXPECT_EQ(sent_then, "k");
  EXPECT_TRUE(incomplete_then);
  EXPECT_EQ(s.cursor(), (CursorPos{2, 4}));
  EXPECT_EQ(s.beeps(), 0);
}

// A local command holding the screen is never written on: the sequence's time-out waits for the
// main loop, and ends it on the terminal screen after the command.
TEST(SequenceWait, TimeOutWaitsForTheEndOfALocalCommand) {
  Looping s;
  s.host("\x1b[3");
  s.at(1'000'000, [&] { s.sim.keyboard.press_extended(PcKey::kCtrlF3); });  // the receive prompt
  int beeps_during = -1;
  bool glyph_during = true, incomplete_during = false;
  s.at(9'000'000, [&] {
    beeps_during = s.beeps();
    const TextVideo::Page page = s.page0();
    glyph_during = std::any_of(page.begin(), page.end(), [](const Cell& c) { return c.ch == kSubstituteGlyph; });
    incomplete_during = s.sys.emulator.sequence_in_progress();
    s.sim.keyboard.type("\r");  // an empty name leaves the prompt
  });
  s.run_main_loop_for(16'000'000);
  EXPECT_EQ(beeps_during, 0);
  EXPECT_FALSE(glyph_during);
  EXPECT_TRUE(incomplete_during);
  EXPECT_FALSE(s.sys.emulator.sequence_in_progress());
  EXPECT_EQ(s.beeps(), 1);
  const CursorPos cur = s.cursor();  // where the prompt's lines left the terminal's cursor
  ASSERT_GT(cur.col, 0);
  EXPECT_EQ(s.sim.video.cell(cur.row, cur.col - 1).ch, kSubstituteGlyph);
}

// Bit 7 is cleared inside a sequence; CAN and SUB, 98h and 9Ah among them, put the glyph where
// the cursor is and stand for the final "a". NUL (taken when receiving transparently) is an
// intermediate like any byte below 30h.
TEST(SequenceWait, EightBitFormsAndCancels) {
  struct Case { std::string in; bool vt52; CursorPos cursor; std::string row2; };
  const Case cases[] = {
      {"\x1b[\xB5\xBB\xB3\xC8", false, {4, 2}, ""},            // CSI 5;3 H, every byte with bit 7
      {"\x1b[2\xC1", false, {0, 3}, ""},                       // CSI 2 A
      {"\x1b\xC1", true, {1, 3}, ""},                          // VT52 ESC A
      {"\x1b\x1b" "D", false, {2, 3}, ""},                     // ESC is an intermediate: no IND
      {std::string("\x1b\x00" "D", 3), false, {2, 3}, ""},     // so is NUL
      {"\x1b[5\x18H", false, {2, 5}, "\xB1H"},
      {"\x1b[5\x1AH", false, {2, 5}, "\xB1H"},
      {"\x1b[5\x98H", false, {2, 5}, "\xB1H"},
      {"\x1b\x9A" "H", false, {2, 5}, "\xB1H"},
      {"\x1bY\x18%", true, {23, 5}, "\xB1"},                   // "a" is the line: clamped to 24
      {"\x1bY%\x9A", true, {5, 65}, "\xB1"},                   // "a" is the column: 66
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    Terminal s;
    s.settings().transparent_receive = 1;
    s.sys.serial.publish_handler_settings();
    if (c.vt52) s.settings().ansi_mode = 0;
    s.at(2, 3);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), c.cursor);
    EXPECT_EQ(s.row(2), c.row2.empty() ? "" : "   " + c.row2);
    EXPECT_EQ(s.beeps(), 0);
  }
}

}  // namespace
}  // namespace zarin::test
