// The history: what goes into it when the host's output moves the screen, and the ring.
#include <gtest/gtest.h>

#include <string>

#include "display/scrollback.h"
#include "emulator/terminal_fixture.h"

namespace zarin::test {
namespace {

// The first character of each line in the history, oldest first (the rows are filled with
// one letter each).
std::string history_letters(const Scrollback& h) {
  std::string s;
  for (std::size_t i = 0; i < h.size(); ++i) s.push_back(static_cast<char>(h.line(i)[0].ch));
  return s;
}

TEST(Scrollback, OnlyTheWholeScreenScrollingAddsItsTopLine) {
  struct Case {
    const char* what;
    std::string before;  // host bytes before the cursor is put at `at`
    CursorPos at;
    std::string bytes;
    const char* history;
  };
  const Case cases[] = {
      {"line feeds on the bottom row", "", {23, 0}, "\n\n", "AB"},
      {"a vertical tab and a form feed there", "", {23, 0}, "\v\f", "AB"},
      {"index on the bottom row", "", {23, 0}, esc("D"), "A"},
      {"next line on the bottom row", "", {23, 0}, esc("E"), "A"},
      {"a line feed in VT52 mode", csi("?2l"), {23, 0}, "\n", "A"},
      {"a line feed above the bottom row", "", {22, 0}, "\n", ""},
      {"a line feed in a region", csi("5;20r"), {19, 0}, "\n\n", ""},
      {"a region down to the bottom row", csi("5;24r"), {23, 0}, "\n", ""},
      {"a region from the top row", csi("1;20r"), {19, 0}, "\n", ""},
      {"a region set back to the whole screen", csi("5;20r") + csi("r"), {23, 0}, "\n", "A"},
      {"the screen erased", "", {23, 0}, csi("2J"), ""},
      {"lines deleted at the top", "", {0, 0}, csi("3M"), ""},
      {"reverse index on the top row", "", {0, 0}, esc("M"), ""},
  };
  for (const Case& c : cases) {
    Terminal t;
    t.sys.history.set_capacity(100);
    t.feed(c.before);
    t.fill_rows();
    t.at(c.at.row, c.at.col);
    t.feed(c.bytes);
    EXPECT_EQ(history_letters(t.sys.history), c.history) << c.what;
  }
}

TEST(Scrollback, KeepsTheLinesCharactersAndAttributes) {
  Terminal t;
  t.sys.history.set_capacity(100);
  t.feed("plain " + csi("1;7m") + "bold reverse" + csi("m") + " plain");
  Scrollback::Line shown;
  for (int c = 0; c < kColumns; ++c) shown[c] = t.cell(0, c);
  t.at(23, 0);
  t.feed("\n");
  ASSERT_EQ(t.sys.history.size(), 1u);
  EXPECT_EQ(t.sys.history.line(0), shown);
  EXPECT_EQ(t.sys.history.line(0)[6].ch, 'b');
  EXPECT_NE(t.sys.history.line(0)[6].attr, t.sys.history.line(0)[0].attr);
}

TEST(Scrollback, TheRingKeepsTheNewestLinesOfItsCapacity) {
  struct Case {
    std::size_t capacity;
    int scrolls;  // of the rows filled A to X
    const char* history;
    uint64_t first_number;
  };
  const Case cases[] = {
      {3, 2, "AB", 0},
      {3, 3, "ABC", 0},
      {3, 5, "CDE", 2},   // the oldest dropped
      {3, 8, "FGH", 5},   // round the ring more than once
      {1, 4, "D", 3},
      {0, 2, "", 0},      // none kept
  };
  for (const Case& c : cases) {
    Terminal t;
    t.sys.history.set_capacity(c.capacity);
    t.fill_rows();
    t.at(23, 0);
    t.feed(std::string(static_cast<std::size_t>(c.scrolls), '\n'));
    const std::string what = std::to_string(c.capacity) + " lines, " + std::to_string(c.scrolls) + " scrolls";
    EXPECT_EQ(history_letters(t.sys.history), c.history) << what;
    EXPECT_EQ(t.sys.history.first_number(), c.first_number) << what;
    EXPECT_EQ(t.sys.history.enabled(), c.capacity != 0) << what;
    // The screen scrolls the same whatever the history keeps.
    EXPECT_EQ(t.row(kLastEmulationRow - c.scrolls), std::string(80, 'X')) << what;
  }
}

}  // namespace
}  // namespace zarin::test
