// The sequence parser: parameters as bytes modulo 256, skipped bytes, the private marker,
// intermediates, the 14-parameter store, cancellation and the escape marker.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

// Cursor positioning shows the first two parameters as the parser read them.
TEST(Parser, ParametersAsCursorPositioningSeesThem) {
  struct Case { std::string in; CursorPos cursor; };
  const Case cases[] = {
      {csi("H"), {0, 0}},
      {csi("0;0H"), {0, 0}},
      {csi(";5H"), {0, 4}},
      {csi("5;H"), {4, 0}},
      {csi("256;1H"), {0, 0}},          // 256 mod 256 = 0, the default
      {csi("1:2;3H"), {11, 2}},         // ":" is skipped inside a parameter
      {csi("300;260H"), {23, 3}},       // 44 clamps to row 23; 260 mod 256 = 4
      {csi("3\r\n;4\x08H"), {2, 3}},    // controls inside parameters are skipped
      {csi("2 ;3!H"), {1, 2}},          // so are intermediates 20h-2Fh
      {csi("30;200H"), {23, 79}},
      {csi("0012;0007f"), {11, 6}},     // HVP
  };
  for (const Case& c : cases) {
    Terminal s;
    s.at(9, 9);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), c.cursor) << testing::PrintToString(c.in);
    EXPECT_EQ(s.row(9), "") << "nothing of the sequence is shown: " << testing::PrintToString(c.in);
  }
}

// What the parser stores of parameters, markers and intermediates is shown by the actions in
// cases/parameters.txt.

TEST(Parser, LongSequenceIsReadToItsFinalByte) {
  Terminal s;
  std::string many;
  for (int i = 0; i < 40; ++i) many += "7;";
  s.feed(csi(many + "3;4H") + "Z");
  EXPECT_EQ(s.cell(6, 6).ch, 'Z');  // CUP 7;7 from the store, then the letter
}

// Bytes below 30h after ESC are intermediates, not executed; a sequence with an intermediate
// other than a designation's does nothing.
TEST(Parser, IntermediatesAreNotExecuted) {
  struct Case { std::string in; CursorPos cursor; };
  const Case cases[] = {
      {esc("\rD"), {5, 5}},          // CR is an intermediate; no IND
      {esc("#8"), {5, 5}},            // no restore
      {esc("#3"), {5, 5}},
      {esc("(1"), {5, 5}},
      {esc("\x1b\x1b\x1b" "D"), {5, 5}},
      {esc("D"), {6, 5}},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.at(1, 1);
    s.feed(esc("7"));
    s.at(5, 5);
    s.feed(c.in);
    EXPECT_EQ(s.cursor(), c.cursor) << testing::PrintToString(c.in);
    EXPECT_EQ(s.row(5), "");
  }
}

// CAN and SUB end a sequence with the glyph B1h (no beep); silence ends it after 4 to 5
// seconds with a beep and the glyph. Either way the rest is dropped and what follows is text.
TEST(Parser, CancelledSequencesShowTheGlyph) {
  struct Case { std::string in; int beeps; };
  const Case cases[] = {
      {csi("1\x18"), 0},
      {csi("1;2\x1A"), 0},
      {esc("\x18"), 0},
      {esc("(\x1A"), 0},
      {csi("1\x98"), 0},   // 98h is CAN once bit 7 is cleared
  };
  for (const Case& c : cases) {
    Terminal s;
    s.at(4, 10);
    s.feed(c.in + "B");
    EXPECT_EQ(s.cell(4, 10).ch, 0xB1) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cell(4, 11).ch, 'B') << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{4, 12})) << testing::PrintToString(c.in);
    EXPECT_EQ(s.beeps(), c.beeps) << testing::PrintToString(c.in);
  }
}

TEST(Parser, SilenceInsideASequenceTimesOut) {
  for (const std::string& in : {esc(""), csi("12;"), esc("(")}) {
    Terminal s;
    s.at(4, 10);
    const uint64_t start = s.sim.clock.now_us;
    s.feed(in);
    const uint64_t waited = s.sim.clock.now_us - start;
    EXPECT_GE(waited, 4'000'000u) << testing::PrintToString(in);
    EXPECT_LE(waited, 5'200'000u) << testing::PrintToString(in);
    EXPECT_EQ(s.cell(4, 10).ch, 0xB1);
    EXPECT_EQ(s.beeps(), 1);
    s.feed("Q");
    EXPECT_EQ(s.cell(4, 11).ch, 'Q');
  }
}

TEST(Parser, ShowEscapesWritesTheMarkerAndActsOnNothing) {
  Terminal s;
  s.settings().show_escapes = 1;
  s.at(3, 0);
  s.feed(csi("A"));
  EXPECT_EQ(s.row(3), "<ESC>[A");
  EXPECT_EQ(s.cursor(), (CursorPos{3, 7}));
}

TEST(Parser, ControlSequencesWorkInVt52Mode) {
  Terminal s;
  s.settings().ansi_mode = 0;
  s.feed("abc" + csi("5;10H") + "x" + csi("1;1H") + csi("K"));
  EXPECT_EQ(s.row(0), "");
  EXPECT_EQ(s.cell(4, 9).ch, 'x');
}

}  // namespace
}  // namespace zarin::test
