// The prompts' line input: echo through the screen writer, Backspace, the limit, the keys it
// ignores, Ctrl-C that cancels.
#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

TEST(LineInput, EditsEchoesAndEndsOnEnter) {
  const struct {
    const char* name;
    std::string keys;
    std::size_t max_length;
    std::string line;
    std::string shown;
    int beeps;
  } cases[] = {
      {"plain", "abc\r", 65, "abc", "abc", 0},
      {"backspace", "abx\bc\r", 65, "abc", "abc", 0},
      {"backspace on nothing", "\b\bab\r", 65, "ab", "ab", 0},
      {"past the limit", "abcd\r", 3, "abc", "abc", 1},
      {"control character", "a\x01" "b\r", 65, "ab", "ab", 1},
      {"extended key ignored", std::string("a\0\x48" "b\r", 5), 65, "ab", "ab", 0},
      {"empty", "\r", 65, "", "", 0},
      {"Ctrl-C cancels what was typed", "ab\x03", 65, "", "ab", 0},
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.keyboard.type(c.keys);
    EXPECT_EQ(s.sys.line_input.read_line(c.max_length), c.line) << c.name;
    EXPECT_EQ(s.row(0), c.shown) << c.name;
    EXPECT_EQ(s.cursor().col, 0) << c.name << ": the CR is echoed";
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), c.beeps) << c.name;
  }
}

// A name as long as Linux allows goes on below, with auto wrap on or off, and Backspace goes
// back over the row end; the printer gets the characters only.
TEST(LineInput, ALongLineGoesOnBelowAndBackspaceGoesBackOverTheRowEnd) {
  for (const uint8_t wrap : {0, 1}) {
    SCOPED_TRACE(wrap == 1 ? "auto wrap" : "no auto wrap");
    SimSystem s;
    s.sys.settings().record().auto_wrap = wrap;
    s.sim.printers.configured = 1;
    s.sys.frame.printer_count = 1;
    s.sys.term().auto_print = 1;
    const std::string row0(80, 'a'), row1 = "bc";
    s.sim.keyboard.type(row0 + row1 + "\b\b\bAd\r");
    EXPECT_EQ(s.sys.line_input.read_line(kFileNameLineLength), std::string(79, 'a') + "Ad");
    EXPECT_EQ(s.row(0), std::string(79, 'a') + "A");
    EXPECT_EQ(s.row(1), "d");
    EXPECT_EQ(s.sim.printers.output[0], row0 + row1 + "Ad\r");

    const std::string longest(255, 'n');
    s.sim.keyboard.type(longest + "x\r");
    EXPECT_EQ(s.sys.line_input.read_line(kFileNameLineLength), longest) << "255 characters, and no more";
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
  }
}

TEST(LineInput, AutoPrintGetsEachTypedCharacterButNotTheErase) {
  SimSystem s;
  s.sim.printers.configured = 1;
  s.sys.frame.printer_count = 1;
  s.sys.term().auto_print = 1;
  s.sim.keyboard.type("ax\bb\r");
  EXPECT_EQ(s.sys.line_input.read_line(65), "ab");
  EXPECT_EQ(s.sim.printers.output[0], "axb\r");

  s.sim.keyboard.type("q\x03");
  EXPECT_EQ(s.sys.line_input.read_line(65), "");
  EXPECT_EQ(s.sim.printers.output[0], "axb\rq\r");
}

}  // namespace
}  // namespace zarin::test
