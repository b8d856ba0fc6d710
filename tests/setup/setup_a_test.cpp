// SETUP A: the menu, tab row and turnaround display, its keys, the user memory from the screen,
// and the local-screen operations that put the terminal aside and bring it back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "setup/setup_screens.h"
#include "setup_script.h"

namespace zarin::test {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the comparison with a record image.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string record_image(const SettingsRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes()), kSettingsSize);
}

// The row is 73 wide so that it ends at its last T, in column 72: setup_row gives a row without
// its trailing blanks, as the empty rows in these tests show.
std::string default_tab_row() {
  std::string row(73, ' ');
  for (int c = 8; c <= 72; c += 8) row[c] = 'T';
  return row;
}

TEST(SetupA, DrawsMenuTabRowTurnaroundAndRuler) {
  StartedSystem s;
  run_setup_keys(s, "");
  EXPECT_EQ(setup_row(s, 0), "ZARIN SETUP A");
  EXPECT_EQ(setup_row(s, 1), "To exit press ESC");
  EXPECT_EQ(setup_row(s, 3), "");
  EXPECT_EQ(setup_row(s, 11), " Shift R       Reset (Read SETUP Data From USER MEMORY)");
  // The row is checked in three pieces because column 53, between the label and the value, holds a
  // 0 byte and not a space. The value starts at column 54 and takes 15 columns.
  const std::string row14 = s.row_text(14, kSetupPage);
  EXPECT_EQ(row14.substr(0, 53), " Shift L/K     Incr/Decr Line Turnaround Character = ");
  EXPECT_EQ(setup_cell(s, 14, 53).ch, 0);
  EXPECT_EQ(row14.substr(54, 15), " 36 (ASCII : $)");
  EXPECT_EQ(setup_row(s, 22), default_tab_row());
  std::string ruler;
  for (int i = 0; i < 8; ++i) ruler += "1234567890";
  EXPECT_EQ(setup_row(s, 23), ruler);
  // Tens alternate between normal and reverse video: columns 0 to 9 give 0 and use 0x07, columns
  // 10 to 19 give 1 and use 0x70.
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(setup_cell(s, 23, c).attr, c / 10 % 2 ? 0x70 : 0x07) << c;
  }
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0}));
}

TEST(SetupA, FormatDecimal3RightAligns) {
  const struct { uint8_t v; const char* text; } cases[] = {{0, "  0"}, {7, "  7"}, {36, " 36"}, {100, "100"}, {255, "255"}};
  for (const auto& c : cases) {
    // The field has room for three characters and no terminator, so format_decimal3 must write
    // exactly three and the string needs its length given.
    char field[3];
    format_decimal3(c.v, field);
    EXPECT_EQ(std::string(field, 3), c.text);
  }
}

TEST(SetupA, TurnaroundKeysWrapAndBlankUnprintableCharacters) {
  // The value starts at 36, so 37 presses of K pass 0 and wrap to 255, and one L more wraps to 0.
  // Five presses give 31, a control code shown as a blank; four give 32, the space itself.
  const struct { std::string keys; uint8_t value; const char* shown; } cases[] = {
      {"", '$', " 36 (ASCII : $)"},
      {"L", '%', " 37 (ASCII : %)"},
      {std::string(37, 'K'), 255, "255 (ASCII :  )"},
      {std::string(37, 'K') + "L", 0, "  0 (ASCII :  )"},
      {std::string(5, 'K'), 31, " 31 (ASCII :  )"},
      {std::string(4, 'K'), 32, " 32 (ASCII :  )"},
  };
  for (const auto& c : cases) {
    StartedSystem s;
    run_setup_keys(s, c.keys);
    EXPECT_EQ(s.sys.settings().record().turnaround_char, c.value) << c.keys.size();
    EXPECT_EQ(s.row_text(14, kSetupPage).substr(54, 15), c.shown) << c.keys.size();
    EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0}));
  }
}

TEST(SetupA, TwoTogglesTheStopAtTheCursorInReverseVideo) {
  StartedSystem s;
  // 79 spaces reach the last column, where 2 sets a stop. The return goes back to column 0, and 8
  // spaces reach the default stop at column 8, which the second 2 clears.
  run_setup_keys(s, std::string(79, ' ') + "2" + "\r" + std::string(8, ' ') + "2");
  EXPECT_EQ(s.sys.settings().record().tab_stops[79], kTabStop);
  EXPECT_EQ(s.sys.settings().record().tab_stops[8], 0);
  EXPECT_EQ(setup_cell(s, 22, 79), (Cell{'T', 0x70}));
  EXPECT_EQ(setup_cell(s, 22, 8), (Cell{' ', 0x70}));
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 8}));

  SimSystem redrawn;  // to SETUP B and back: the tab row is drawn again, in normal video
  // The last three characters are three keys: 2 sets the stop, the first 5 goes to SETUP B and the
  // second comes back.
  run_setup_keys(redrawn, std::string(79, ' ') + "255");
  EXPECT_EQ(setup_cell(redrawn, 22, 79), (Cell{'T', 0x07}));
}

TEST(SetupA, ThreeClearsAllTabs) {
  StartedSystem s;
  // The spaces first move the cursor away from column 0, so that the check at the end can see 3
  // bring it back.
  run_setup_keys(s, std::string(4, ' ') + "3");
  EXPECT_EQ(setup_row(s, 22), "");
  for (uint8_t b : s.sys.settings().record().tab_stops) EXPECT_EQ(b, 0);
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0}));
}

TEST(SetupA, TabGoesToTheNextStopThenToColumn79) {
  // The default has nine stops, 8 to 72, so the ninth TAB lands on 72. The tenth finds no stop and
  // goes to 79, and the eleventh stays there.
  const struct { int tabs; int col; } cases[] = {{1, 8}, {9, 72}, {10, 79}, {11, 79}};
  for (const auto& c : cases) {
    StartedSystem s;
    run_setup_keys(s, std::string(c.tabs, '\t'));
    EXPECT_EQ(setup_cursor(s).col, c.col) << c.tabs;
  }
  SimSystem none;
  none.sys.settings().record().tab_stops.fill(0);
  run_setup_keys(none, "\t");
  EXPECT_EQ(setup_cursor(none).col, 79);
}

TEST(SetupA, CursorKeysAndSpaceStopAtTheEdgesWithABeep) {
  StartedSystem s;
  // One beep comes from Left at column 0, one from the 80th space, since 79 of them already reach
  // column 79, and one from Right at that edge. The last Left moves to 78 without a beep.
  run_setup_keys(s, ext(PcKey::kLeft) + std::string(80, ' ') + ext(PcKey::kRight) + ext(PcKey::kLeft));
  EXPECT_EQ(beeps(s), 3);
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 78}));
}

TEST(SetupA, LowerCaseLettersAndOtherKeysBeep) {
  SimSystem s;
  // Seven characters and F1 make the eight beeps. The letters are those of real commands in lower
  // case, so the checks below also show that the turnaround character did not move and no file was
  // stored.
  run_setup_keys(s, "srdtlk9" + ext(PcKey::kF1));
  EXPECT_EQ(beeps(s), 8);
  EXPECT_EQ(s.sys.settings().record().turnaround_char, '$');
  struct stat st;
  EXPECT_NE(stat(s.sim.path("params.dat").c_str(), &st), 0);
}

// Row 22 of the setup page a second into the 2-second message wait.
std::string message_during_wait(SimSystem& s, const std::string& keys) {
  std::string shown;
  // The look must be arranged before the keys run, because run_setup_keys returns after setup has
  // ended and the message is gone by then. If the moment never comes, the string stays empty and
  // the comparison fails.
  s.sim.machine.at(1'000'000, [&] { shown = setup_row(s, 22); });
  run_setup_keys(s, keys);
  return shown;
}

TEST(SetupA, StoreWritesTheRecordAndShowsTheOutcome) {
  StartedSystem s;
  s.sys.settings().record().margin_bell = 1;
  const uint64_t start = s.sim.clock.now_us;
  // L comes first to raise the turnaround character from '$' to '%', so the stored file must hold
  // an edit made in setup as well as the margin bell set beforehand.
  EXPECT_EQ(message_during_wait(s, "LS"), setup_text::kCreated);
  EXPECT_GE(s.sim.clock.now_us - start, 2'000'000u);
  EXPECT_EQ(setup_row(s, 22), default_tab_row()) << "the tab row comes back after the message";
  const std::string file = read_file(s.sim.path("params.dat"));
  EXPECT_EQ(file, record_image(s.sys.settings().record()));
  // Offset 0x04 is the margin bell and 0xA4 the turnaround character. These two checks pin the
  // layout of the file, which the comparison of whole images would not notice if both sides moved.
  EXPECT_EQ(file[0x04], 1);
  EXPECT_EQ(static_cast<uint8_t>(file[0xA4]), '%');
  EXPECT_EQ(s.sim.video.displayed_page(), 0);
}

TEST(SetupA, StoreThatCannotWriteSaysSo) {
  SimSystem s;
  mkdir(s.sim.path("params.dat").c_str(), 0755);  // a name the file cannot take
  const std::string before = record_image(s.sys.settings().record());
  EXPECT_EQ(message_during_wait(s, "S"), setup_text::kNotWritten);
  EXPECT_EQ(record_image(s.sys.settings().record()), before);
  EXPECT_EQ(setup_row(s, 22), default_tab_row());
}

TEST(SetupA, StoreIntoAMissingDirectorySaysSo) {
  StartedSystem s;
  // The store does not make the directory; it reports the same outcome as a file that cannot be
  // written.
  s.sys.facts.data_directory = s.sim.dir + "/gone/";
  EXPECT_EQ(message_during_wait(s, "S"), setup_text::kNotWritten);
}

TEST(SetupA, RecallReplacesTheRecordAndRedraws) {
  StartedSystem s;
  // A copy is edited so that the live record still differs from the file when R is pressed.
  SettingsRecord stored = s.sys.settings().record();
  stored.tab_stops.fill(0);
  stored.tab_stops[3] = kTabStop;
  stored.turnaround_char = 'A';
  // The unnamed stream closes at the end of this statement, so the file is complete before setup
  // reads it.
  std::ofstream(s.sim.path("params.dat"), std::ios::binary) << record_image(stored);
  run_setup_keys(s, "R");
  EXPECT_EQ(record_image(s.sys.settings().record()), record_image(stored));
  EXPECT_EQ(setup_row(s, 22), "   T");
  EXPECT_EQ(s.row_text(14, kSetupPage).substr(54, 15), " 65 (ASCII : A)");
}

TEST(SetupA, RecallOfAMissingFilePromptsUntilAnExtendedKeyOrCtrlC) {
  for (const std::string& give_up : {ext(PcKey::kF1), std::string("\x03")}) {
    SimSystem s;
    s.sys.settings().record().turnaround_char = 'Q';
    // Space tries again (and fails again), F1 gives up; the edit stays, and setup goes on.
    run_setup_keys(s, "R " + give_up + "L");
    // The failed R and the failed retry beep once each; the key that gives up does not.
    EXPECT_EQ(beeps(s), 2);
    // Q was set before the recall and L raised it by one, which shows both that the failed recall
    // kept the record and that the menu took keys afterwards.
    EXPECT_EQ(s.sys.settings().record().turnaround_char, 'R');
    EXPECT_EQ(setup_row(s, 22), default_tab_row());
  }
}

TEST(SetupA, ZeroRecallsAndLeaves) {
  SimSystem s;
  s.sys.settings().record().auto_wrap = 1;
  // The keys are typed without a closing ESC, so setup returns only if 0 itself leaves. An empty
  // key queue then shows that the prompt took the extended key.
  s.sim.keyboard.type("0");
  s.sim.keyboard.press_extended(PcKey::kLeft);  // gives up the prompt
  s.sys.setup.run_setup_screens();
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
  // The prompt is still in row 22 after leaving, since setup ends without drawing the tab row
  // again.
  EXPECT_EQ(setup_row(s, 22).substr(0, setup_text::kRecallPrompt.size()), setup_text::kRecallPrompt);
  EXPECT_EQ(s.sys.settings().record().auto_wrap, 1);
  EXPECT_EQ(s.sim.video.displayed_page(), 0);

  SimSystem found;
  SettingsRecord stored = found.sys.settings().record();
  stored.auto_wrap = 1;
  std::ofstream(found.sim.path("params.dat"), std::ios::binary) << record_image(stored);
  found.sim.keyboard.type("0");
  found.sys.setup.run_setup_screens();
  EXPECT_EQ(found.sys.settings().record().auto_wrap, 1);
}

TEST(SetupA, DefaultsResetSwitchesTabsAndTurnaround) {
  StartedSystem s;
  s.sys.settings().record().auto_repeat = 0;
  s.sys.settings().record().tab_stops.fill(0);
  // 0xE7 differs from the default 0x83 in speed and stop bits, so a default that left the line
  // setting alone would show.
  s.sys.settings().record().line_setting = 0xE7;
  run_setup_keys(s, "LD");
  EXPECT_EQ(s.sys.settings().record().auto_repeat, 1);
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x83);
  EXPECT_EQ(s.sys.settings().record().turnaround_char, '$');
  EXPECT_EQ(setup_row(s, 22), default_tab_row());
  EXPECT_EQ(s.row_text(14, kSetupPage).substr(54, 15), " 36 (ASCII : $)");

  // T restores the tab stops alone: auto repeat, switched off here, has to stay off.
  SimSystem tabs;
  tabs.sys.settings().record().tab_stops.fill(0);
  tabs.sys.settings().record().auto_repeat = 0;
  run_setup_keys(tabs, "T");
  EXPECT_EQ(setup_row(tabs, 22), default_tab_row());
  EXPECT_EQ(tabs.sys.settings().record().auto_repeat, 0);
}

TEST(SetupA, CtrlCLeavesEitherScreenAsEscDoes) {
  // No ESC follows, so Ctrl-C must end setup by itself. The first string stays on SETUP A and the
  // second goes to SETUP B with 5; its length is what tells them apart in the beep check.
  for (const std::string keys : {"3\x03", "53\x03"}) {
    SCOPED_TRACE(keys);
    StartedSystem s;
    s.sim.keyboard.type(keys);
    s.sys.setup.run_setup_screens();
    EXPECT_TRUE(s.sim.keyboard.keys.empty());
    EXPECT_EQ(s.sim.video.displayed_page(), 0) << "the terminal screen is back";
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), keys.size() == 2 ? 0 : 1) << "3 clears the tabs on A, beeps on B";
  }
}

TEST(SetupA, CtrlF1Leaves) {
  StartedSystem s;
  s.sim.keyboard.press_extended(PcKey::kCtrlF1);
  s.sys.setup.run_setup_screens();
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
}

// The terminal's page 0 with some host text and the cursor in the middle of it.
void fill_terminal(SimSystem& s) {
  // Each row starts one letter after the row above, so a row put back in the wrong place would
  // differ.
  for (int r = 0; r < 24; ++r) {
    s.sim.video.video_set_cursor(r, 0);
    for (int c = 0; c < 80; ++c) s.sys.screen.screen_put_char(static_cast<uint8_t>('a' + (r + c) % 26));
  }
  s.sys.status.status_line_redraw();
  // The cursor is placed last because the writing before it moves it. The tests expect this
  // position back after setup.
  s.sim.video.video_set_cursor(7, 33);
}

std::vector<uint8_t> page_bytes(const SimSystem& s, int page) {
  std::vector<uint8_t> bytes(kPageBytes);
  s.sim.video.save_page(page, bytes.data());
  return bytes;
}

TEST(LocalScreen, ColourDrawsOnPageOneAndLeavesTheTerminalAlone) {
  StartedSystem s;
  fill_terminal(s);
  const std::vector<uint8_t> terminal = page_bytes(s, 0);
  int page_while_open = -1;
  s.sim.keyboard.type("5");
  // The first script holds just the 5, so setup is waiting for a key when this runs. It looks at
  // the screen and then types the ESC that lets run_setup_screens return.
  s.sim.machine.at(1000, [&] {
    page_while_open = s.sim.video.displayed_page();
    s.sim.keyboard.type("\x1B");
  });
  s.sys.setup.run_setup_screens();
  EXPECT_EQ(page_while_open, 1);
  EXPECT_EQ(s.sim.video.displayed_page(), 0);
  EXPECT_EQ(page_bytes(s, 0), terminal);
  EXPECT_EQ(s.cursor(), (CursorPos{7, 33}));
}

TEST(LocalScreen, MonochromeWithABlockPutsTheTerminalBack) {
  StartedSystem s;
  s.sys.facts.video_mode_code = kVideoModeMono;
  // With setup on page 0 it draws over the terminal's own text, so the text can come back only
  // from the saved block. The title read while setup is open proves that the page really was
  // overwritten.
  s.sys.setup.setup_page = 0;
  fill_terminal(s);
  const std::vector<uint8_t> terminal = page_bytes(s, 0);
  std::string title_while_open;
  s.sim.keyboard.type("5");
  s.sim.machine.at(1000, [&] {
    title_while_open = s.row(0);
    s.sim.keyboard.type("\x1B");
  });
  s.sys.setup.run_setup_screens();
  EXPECT_EQ(title_while_open, "ZARIN SETUP B");
  EXPECT_EQ(page_bytes(s, 0), terminal);
  EXPECT_EQ(s.cursor(), (CursorPos{7, 33}));
}

TEST(LocalScreen, MonochromeWithoutABlockComesBackBlankWithAStatusLine) {
  StartedSystem s;
  s.sys.facts.video_mode_code = kVideoModeMono;
  // Without the block there is nowhere to keep the text, so rows 0 to 23 come back blank, the
  // status line is drawn again and the cursor goes to the top left.
  s.sys.facts.screen_save_block.clear();
  s.sys.setup.setup_page = 0;
  fill_terminal(s);
  run_setup_keys(s, "5");
  for (int r = 0; r < 24; ++r) EXPECT_EQ(s.row(r), "") << r;
  EXPECT_EQ(s.row(24).substr(0, 13), "ON LINE  V8.1");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
}

TEST(LocalScreen, WriteScreenTextHandlesLineEndsAndStopsAtTheDollar) {
  StartedSystem s;
  LocalScreen screen(s.sys.pc.video, s.sys.screen, s.sys.status, s.sys.facts, s.sys.frame, 1);
  screen.set_cursor(3, 5);
  screen.screen_text_attr = 0x70;
  // The length is given because the 0 byte would end a plain C string. That byte takes a cell of
  // its own, so c, d, 0 and e fill columns 0 to 3 and the cursor stops at column 4, where the '$'
  // ends the text.
  screen.write_screen_text(std::string_view("ab\r\ncd\0e$fg", 11));
  EXPECT_EQ(s.row_text(3, 1).substr(5, 2), "ab");
  EXPECT_EQ(s.row_text(4, 1).substr(0, 5), std::string("cd\0e ", 5));
  EXPECT_EQ(s.sim.video.cell(4, 1, 1), (Cell{'d', 0x70}));
  EXPECT_EQ(screen.cursor(), (CursorPos{4, 4}));
  EXPECT_EQ(s.row(0, 0), "") << "page 0 untouched";
}

TEST(LocalScreen, ReadMenuKeyGivesCharactersAndExtendedCodes) {
  StartedSystem s;
  LocalScreen screen(s.sys.pc.video, s.sys.screen, s.sys.status, s.sys.facts, s.sys.frame, 1);
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(PcKey::kCtrl2);  // code 3 after the 0: not a Ctrl-C
  s.sim.keyboard.type("\x03");
  const MenuKey a = screen.read_menu_key();
  EXPECT_TRUE(a.is_char('x'));
  const MenuKey b = screen.read_menu_key();
  EXPECT_TRUE(b.is_extended(PcKey::kCtrl2));
  EXPECT_TRUE(screen.read_menu_key().is_char(kCtrlC)) << "each screen takes Ctrl-C as its way out";
}

}  // namespace
}  // namespace zarin::test
