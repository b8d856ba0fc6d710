// The help viewer on the sim machine: paging round both ways over the text in memory, the file
// read once and only as far as its length, where it is looked for, the failures, and the
// terminal screen given back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "started_system.h"
#include "../setup/setup_script.h"
#include "utilities/help_viewer.h"

namespace zarin::test {
namespace {

constexpr uint64_t kStepUs = 500'000;  // between the keys a test types while a page is on show

const std::string kThreePages = "Page one\r\n\tsecond line$Page two$Page three$\x1A";

struct Running : StartedSystem {
  void help_file(const std::string& bytes) { write_file(sim.path("help.dat"), bytes); }
  // Alt-H with the keys typed one after the other, each once the page before it is on show;
  // returns row 0 as each key came, and as the viewer left.
  std::vector<std::string> browse(const std::vector<std::string>& keys) {
    std::vector<std::string> seen;
    uint64_t at = kStepUs;
    for (const std::string& k : keys) {
      sim.machine.at(at, [this, k, &seen] {
        seen.push_back(row(0));
        sim.keyboard.type(k);
      });
      at += kStepUs;
    }
    sim.keyboard.press_extended(PcKey::kAltH);
    sys.keys.poll_keyboard();
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return seen;
  }
  // Text and a cursor that the viewer must give back.
  void fill_terminal() {
    host("host text on the first row\r\nand on the second");
    drain();
    sim.video.video_set_cursor(7, 33);
    sys.status.status_line_redraw();
  }
};

const std::string kEsc = "\x1B";

TEST(HelpViewer, ShiftPgUpTurnsBackAsPgUp) {
  Running s;
  s.help_file(kThreePages);
  const std::vector<std::string> seen = s.browse({ext(PcKey::kShiftPgUp), kEsc});
  const std::vector<std::string> expected = {"Page one", "Page three"};
  EXPECT_EQ(seen, expected);
}

TEST(HelpViewer, PagesTurnRoundBothWays) {
  Running s;
  s.help_file(kThreePages);
  const std::vector<std::string> seen = s.browse({
      ext(PcKey::kPgDn), ext(PcKey::kPgDn), ext(PcKey::kPgDn),  // 1 -> 2 -> 3 -> 1
      ext(PcKey::kPgUp), ext(PcKey::kPgUp), ext(PcKey::kPgUp),  // 1 -> 3 -> 2 -> 1
      kEsc});
  const std::vector<std::string> expected = {"Page one",   "Page two", "Page three", "Page one",
                                             "Page three", "Page two", "Page one"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(beeps(s), 0);
}

TEST(HelpViewer, APageIsDosConsoleText) {
  Running s;
  s.help_file(kThreePages);
  std::string second_row;
  s.sim.machine.at(kStepUs, [&] {
    second_row = s.row(1);
    s.sim.keyboard.type(kEsc);
  });
  s.browse({});
  EXPECT_EQ(second_row, "        second line") << "a tab goes on to the next multiple of eight";
}

// The page arithmetic on texts that do and do not keep to the format: the viewer only ever
// looks at the first help_length bytes (the rest of the block is full of "$" here, which a
// scan that went too far would find).
TEST(HelpViewer, PageStartsStayWithinTheTextRead) {
  struct Case {
    const char* what;
    std::string text;
    uint16_t start;
    uint16_t next;
    uint16_t previous;
  };
  const Case cases[] = {
      {"three pages, first", "A$BB$CCC$\x1A", 0, 2, 5},
      {"three pages, second", "A$BB$CCC$\x1A", 2, 5, 0},
      {"three pages, last", "A$BB$CCC$\x1A", 5, 0, 2},
      {"no Ctrl-Z after the last page", "A$BB$CCC$", 5, 0, 2},
      {"no Ctrl-Z, first page", "A$BB$CCC$", 0, 2, 5},
      {"last page without its $", "A$BB$CCC", 5, 0, 2},
      {"last page without its $, first", "A$BB$CCC", 0, 2, 5},
      {"no $ at all", "just text", 0, 0, 0},
      {"nothing", "", 0, 0, 0},
      {"one byte", "$", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running s;
    HelpViewer& h = s.sys.help;
    h.help_text.assign(kHelpTextBytes, '$');
    std::copy(c.text.begin(), c.text.end(), h.help_text.begin());
    h.help_length = static_cast<uint16_t>(c.text.size());
    h.help_loaded = 1;
    h.help_page_start = c.start;
    EXPECT_EQ(h.next_page_start(), c.next);
    EXPECT_EQ(h.previous_page_start(), c.previous);
  }
}

TEST(HelpViewer, AFileLongerThanTheBlockShowsOnlyThePagesWithinIt) {
  Running s;
  std::string filler;
  while (filler.size() < kHelpTextBytes) filler += "Page two\r\n";
  s.help_file("Page one$" + filler + "$Hidden page$\x1A");
  const std::vector<std::string> seen = s.browse({ext(PcKey::kPgDn), ext(PcKey::kPgDn), ext(PcKey::kPgUp), kEsc});
  EXPECT_EQ(s.sys.help.help_length, kHelpTextBytes);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "Page one");
  EXPECT_EQ(seen[1], "Page two");
  EXPECT_EQ(seen[2], "Page one") << "the page beyond the block is not there";
  EXPECT_EQ(seen[3], "Page two");
}

TEST(HelpViewer, OtherKeysBeepAndCtrlCLeavesAsEscDoes) {
  Running s;
  s.help_file(kThreePages);
  s.browse({"x", ext(PcKey::kUp), kEsc});
  EXPECT_EQ(beeps(s), 2);
  Running t;
  t.help_file(kThreePages);
  t.browse({"\x03"});
  EXPECT_EQ(beeps(t), 0);
}

TEST(HelpViewer, LeavingGivesTheTerminalScreenBackExactly) {
  Running s;
  s.help_file(kThreePages);
  s.fill_terminal();
  const TextVideo::Page before = s.page0();
  s.browse({ext(PcKey::kPgDn), kEsc});
  EXPECT_TRUE(s.page0() == before) << "screen and status line as they were";
  EXPECT_EQ(s.cursor(), (CursorPos{7, 33}));
}

TEST(HelpViewer, WithoutASaveBlockTheScreenIsClearedAndTheStatusLineRedrawn) {
  Running s;
  s.help_file(kThreePages);
  s.fill_terminal();
  const std::string status = s.row_text(kStatusRow);
  s.sys.facts.screen_save_block.clear();
  s.browse({kEsc});
  for (int r = 0; r < kStatusRow; ++r) EXPECT_EQ(s.row(r), "") << r;
  EXPECT_EQ(s.row_text(kStatusRow), status);
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
}

TEST(HelpViewer, TheFileIsReadOnceAndOpensOnThePageShownLast) {
  Running s;
  s.help_file(kThreePages);
  const int opens_at_start = s.sim.files.calls(FileCall::kOpen);
  s.browse({ext(PcKey::kPgDn), kEsc});
  std::filesystem::remove(s.sim.path("help.dat"));
  const std::vector<std::string> seen = s.browse({kEsc});
  EXPECT_EQ(seen, std::vector<std::string>{"Page two"});
  EXPECT_EQ(s.sim.files.calls(FileCall::kOpen) - opens_at_start, 1);
}

// Where help.dat is looked for: the data directory fixed at start-up, whatever the current
// directory is now, and the copy the program was installed with when the data directory has
// none.
TEST(HelpViewer, FindsTheDataDirectorysFileOrElseTheShippedOne) {
  struct Case {
    const char* what;
    bool in_data_directory;
    bool shipped;
    const char* first_row;  // nullptr: the load fails
  };
  const Case cases[] = {
      {"data directory", true, true, "Own help"},
      {"shipped", false, true, "Shipped help"},
      {"neither", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running s;
    const std::string data = s.sim.path("data");
    const std::string shipped = s.sim.path("share");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(s.sim.path("elsewhere"));
    s.sys.facts.data_directory = data + "/";
    ASSERT_EQ(s.sim.platform.files.change_directory(s.sim.path("elsewhere")), DosError::kNone);
    s.write_file(s.sim.path("elsewhere/help.dat"), "Current directory's$\x1A");
    if (c.in_data_directory) s.write_file(data + "/HELP.DAT", "Own help$\x1A");
    if (c.shipped) s.write_file(shipped + "/help.dat", "Shipped help$\x1A");
    s.sim.machine.shipped_dir = shipped;
    const std::vector<std::string> seen = s.browse(c.first_row ? std::vector<std::string>{kEsc}
                                                               : std::vector<std::string>{});
    if (c.first_row) EXPECT_EQ(seen, std::vector<std::string>{c.first_row});
    else EXPECT_EQ(s.sys.help.help_loaded, 0);
  }
}

// A load that fails says so at the cursor with a beep for two seconds, gives the screen back and
// leaves the next Alt-H to try again.
TEST(HelpViewer, AFailedLoadSaysSoAndTheNextAltHTriesAgain) {
  struct Case {
    const char* what;
    FileCall call;
  };
  const Case cases[] = {{"cannot open", FileCall::kOpen}, {"cannot read", FileCall::kRead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running s;
    s.help_file(kThreePages);
    s.fill_terminal();
    const TextVideo::Page before = s.page0();
    s.sim.files.fail(c.call, "help.dat", DosError::kAccessDenied);
    std::string message;
    uint64_t shown_us = 0;
    s.sim.machine.at(1'000'000, [&] { message = s.row(7); });
    s.sim.machine.at(1'900'000, [&] { shown_us = s.sim.clock.now_us; });
    const uint64_t start = s.sim.clock.now_us;
    s.browse({});
    EXPECT_EQ(message, std::string(33, ' ') + "Sorry, could not load the HELP file");
    EXPECT_NE(shown_us, 0u) << "still waiting after 1.9 seconds";
    EXPECT_GE(s.sim.clock.now_us - start, 2'000'000u);
    EXPECT_EQ(beeps(s), 1);
    EXPECT_TRUE(s.page0() == before);
    EXPECT_EQ(s.sys.help.help_loaded, 0);
    EXPECT_TRUE(s.sys.help.help_text.empty()) << "the block is given back";
    EXPECT_EQ(s.browse({kEsc}), std::vector<std::string>{"Page one"});
  }
}

}  // namespace
}  // namespace zarin::test
