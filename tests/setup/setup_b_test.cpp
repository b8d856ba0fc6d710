// SETUP B: the switch row and line texts, toggling and its side effects, speed and data/parity
// cycling, the answerback entry, TAB over the group starts and the "?" line.
#include <gtest/gtest.h>

#include <cstring>

#include "setup_script.h"

namespace zarin::test {
namespace {

// From SETUP A: "5" goes to SETUP B.
void run_setup_b(SimSystem& s, const std::string& keys) { run_setup_keys(s, "5" + keys); }

// Keys that move the cursor of row 22 to column col.
std::string to_column(int col) { return std::string(col, ' '); }

TEST(SetupB, ShowsTheBuiltInDefaults) {
  StartedSystem s;
  run_setup_b(s, "");
  EXPECT_EQ(setup_row(s, 0), "ZARIN SETUP B");
  EXPECT_EQ(setup_row(s, 7), " 6     Toggle Feature 1/0 at Cursor Position");
  EXPECT_EQ(setup_row(s, 12), "Emulating a VT102 Terminal");
  EXPECT_EQ(setup_row(s, 18), "     V7.X      MODEM :  COM1           PRINTER");
  EXPECT_EQ(setup_row(s, 20), " P=8N1    T/R=1200    FDXA               LPT1");
  EXPECT_EQ(setup_row(s, 22), "");
  // X marks a spare switch. The seven groups hold four switches each and start at columns 3, 10,
  // 17, 24, 31, 38 and 45, seven apart; the other tests count their columns from this layout.
  EXPECT_EQ(setup_row(s, 23), " 1 X100 2 0X11 3 0000 4 1100 5 00XX 6 0100 7 XX10");
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0}));
}

TEST(SetupB, ShowsTheRecordItDraws) {
  StartedSystem s;
  SettingsRecord& r = s.sys.settings().record();
  r.port_com2 = 1;
  r.printer_lpt2 = 1;
  r.two_stop_bits = 1;
  // In binary this is 111 11 1 10: speed, parity, stop bit and data bits, which the screen shows
  // as 9600 and 7E2.
  r.line_setting = 0xFE;  // 9600, even parity, two stop bits, 7 bits (set apart from the switch)
  r.local_echo = 1;
  run_setup_b(s, "");
  EXPECT_EQ(setup_row(s, 18).substr(24, 4), "COM2");
  EXPECT_EQ(setup_row(s, 20), " P=7E2    T/R=9600    FDXA               LPT2");
  // Local echo is the last switch of group 3, at column 20. The FDXA text in row 20 does not
  // follow it.
  EXPECT_EQ(setup_row(s, 23).substr(17, 4), "0001");
}

TEST(SetupB, IdentityFollowsAnsiModeAndVt100Switch) {
  // The VT100 switch counts just while ANSI mode is on. The VT52 name carries an extra space,
  // which keeps the line as long as the other two and covers the last digit of a name drawn before
  // it.
  const struct { uint8_t ansi, vt100; const char* shown; } cases[] = {
      {1, 0, "Emulating a VT102 Terminal"},
      {1, 1, "Emulating a VT100 Terminal"},
      {0, 0, "Emulating a VT52  Terminal"},
      {0, 1, "Emulating a VT52  Terminal"},
  };
  for (const auto& c : cases) {
    StartedSystem s;
    s.sys.settings().record().ansi_mode = c.ansi;
    s.sys.settings().record().vt100_identity = c.vt100;
    run_setup_b(s, "");
    EXPECT_EQ(setup_row(s, 12), c.shown) << int(c.ansi) << int(c.vt100);
  }
}

struct ToggleCase {
  const char* name;
  int col;
  int offset;        // record offset of the switch, or -1 where there is none
  bool beeps;
  uint8_t after;     // the switch byte afterwards
};

TEST(SetupB, SixTogglesTheSwitchBelowTheCursorOrBeeps) {
  // The offset is four times the group, counted from 0, plus the place in the group. Column 48 is
  // place 3 of the group that starts at 45, the seventh, so 6 * 4 + 3 = 27, or 0x1B.
  const ToggleCase cases[] = {
      {"spare 1/1 is an X", 3, 0x00, true, 0xFF},
      {"auto repeat", 4, 0x01, false, 0},
      {"margin bell", 10, 0x04, false, 1},
      {"spare 2/2", 11, 0x05, true, 0xFF},
      {"eight-bit display", 48, 0x1B, false, 1},
      {"between two groups", 7, -1, true, 0},
      {"left of the first group", 0, -1, true, 0},
      {"right of the last group", 49, -1, true, 0},
      {"far right", 60, -1, true, 0},
  };
  for (const ToggleCase& c : cases) {
    StartedSystem s;
    // This copy is taken before any key, so that a beep can be shown to leave the whole record
    // unchanged and not just the byte under the cursor.
    const SettingsRecord before = s.sys.settings().record();
    run_setup_b(s, to_column(c.col) + "6");
    EXPECT_EQ(beeps(s), c.beeps ? 1 : 0) << c.name;
    EXPECT_EQ(setup_cursor(s), (CursorPos{22, static_cast<uint8_t>(c.col)})) << c.name;
    if (c.offset >= 0) {
      EXPECT_EQ(s.sys.settings().record().bytes()[c.offset], c.after) << c.name;
      // A switch that was toggled is redrawn in reverse video with its new digit, while a spare
      // keeps its X in normal video.
      const Cell shown = setup_cell(s, 23, c.col);
      if (!c.beeps) {
        EXPECT_EQ(shown, (Cell{static_cast<uint8_t>('0' + c.after), 0x70})) << c.name;
      } else {
        EXPECT_EQ(shown, (Cell{'X', 0x07})) << c.name;
      }
    }
    if (c.beeps) {
      EXPECT_EQ(0, std::memcmp(before.bytes(), s.sys.settings().record().bytes(), kSettingsSize)) << c.name;
    }
  }
}

TEST(SetupB, StopBitSwitchKeepsBitTwoAndTheDigit) {
  StartedSystem s;
  // Column 26 is the third switch of group 4. Toggling it must move three things together: the
  // switch byte, bit 2 of the line setting (0x83 to 0x87) and the stop digit in row 20.
  run_setup_b(s, to_column(26) + "6");
  EXPECT_EQ(s.sys.settings().record().two_stop_bits, 1);
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x87);
  EXPECT_EQ(setup_cell(s, 20, 5).ch, '2');

  SimSystem twice;
  run_setup_b(twice, to_column(26) + "66");
  EXPECT_EQ(twice.sys.settings().record().line_setting, 0x83);
  EXPECT_EQ(setup_cell(twice, 20, 5).ch, '1');
}

TEST(SetupB, StopBitSwitchSetsBitTwoEvenWhenARecalledFileSplitThem) {
  StartedSystem s;
  // The toggle sets bit 2 from the new switch value and does not flip it; a flip would turn 0x87
  // into 0x83 while the switch says two stop bits.
  s.sys.settings().record().line_setting = 0x87;  // bit 2 set while the switch says one stop bit
  run_setup_b(s, to_column(26) + "6");
  EXPECT_EQ(s.sys.settings().record().two_stop_bits, 1);
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x87);
}

TEST(SetupB, TogglesShowTheirOtherFields) {
  // Each case presses 6 on one switch and reads a field elsewhere on the screen, comparing just as
  // many characters as the expected text has.
  const struct { const char* name; int col; int row, field_col; const char* text; } cases[] = {
      {"printer", 38, 20, 44, "2"},
      {"port", 41, 18, 27, "2"},
      {"ANSI mode off", 12, 12, 0, "Emulating a VT52  Terminal"},
      {"VT100 identity", 40, 12, 0, "Emulating a VT100 Terminal"},
  };
  for (const auto& c : cases) {
    StartedSystem s;
    run_setup_b(s, to_column(c.col) + "6");
    EXPECT_EQ(setup_row(s, c.row).substr(c.field_col, std::string(c.text).size()), c.text) << c.name;
  }
  // Toggling twice shows that the identity line is drawn again on the way back as well.
  SimSystem back;
  run_setup_b(back, to_column(12) + "66");
  EXPECT_EQ(setup_row(back, 12), "Emulating a VT102 Terminal");
}

TEST(SetupB, UkSwitchChangesBothCharacterSetsAtOnce) {
  StartedSystem s;
  // Column 17 is the first switch of group 3. The terminal's own character sets change with it,
  // not just the record, and the second toggle below puts ASCII back in both.
  run_setup_b(s, to_column(17) + "6");
  EXPECT_EQ(s.sys.term().g0_set, kUkSet);
  EXPECT_EQ(s.sys.term().g1_set, kUkSet);
  SimSystem back;
  run_setup_b(back, to_column(17) + "66");
  EXPECT_EQ(back.sys.term().g0_set, kAsciiSet);
  EXPECT_EQ(back.sys.term().g1_set, kAsciiSet);
}

TEST(SetupB, SevenCyclesTheSpeed) {
  // The index is the number of presses. The list starts at 1200, passes 9600 to the slowest speed
  // after the third press, and is back at 1200 after eight.
  const char* const shown[] = {"1200", "2400", "4800", "9600", " 110", " 150", " 300", " 600", "1200"};
  for (int presses = 0; presses <= 8; ++presses) {
    StartedSystem s;
    s.sys.settings().record().line_setting = 0x87;  // 1200, two stop bits: only bits 7-5 change
    // The three spaces move the cursor off column 0, so that its return there after a 7 can be
    // seen.
    run_setup_b(s, "   " + std::string(presses, '7'));
    EXPECT_EQ(setup_row(s, 20).substr(14, 4), shown[presses]) << presses;
    // 1200 is code 4 in bits 7 to 5. One press gives 5 << 5 = 0xA0, and four give (4 + 4) % 8 = 0,
    // so with the low bits kept the line setting becomes 0xA7 and 0x07.
    const uint8_t speed = static_cast<uint8_t>((4 + presses) % 8 << 5);
    EXPECT_EQ(s.sys.settings().record().line_setting, speed | 0x07) << presses;
    // Without a press the cursor is still at column 3 and the speed has not been redrawn, so the
    // last two checks do not apply.
    if (presses == 0) continue;
    EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0})) << presses;
    EXPECT_EQ(setup_cell(s, 20, 14).attr, 0x70) << presses;
  }
}

TEST(SetupB, ShiftPCyclesDataBitsAndParity) {
  // Bits 1 and 0 hold the data bits, 10 for 7 and 11 for 8. Bits 4 and 3 hold the parity, 00 for
  // none, 01 for odd and 11 for even. The sixth press comes back to the first setting.
  const struct { const char* shown; uint8_t line; } steps[] = {
      {"8N", 0x83}, {"7O", 0x8A}, {"7E", 0x9A}, {"7N", 0x82}, {"8O", 0x8B}, {"8E", 0x9B}, {"8N", 0x83},
  };
  for (int presses = 0; presses < 7; ++presses) {
    StartedSystem s;
    run_setup_b(s, std::string(presses, 'P'));
    EXPECT_EQ(setup_row(s, 20).substr(3, 2), steps[presses].shown) << presses;
    EXPECT_EQ(s.sys.settings().record().line_setting, steps[presses].line) << presses;
  }
  SimSystem stop;
  // P must leave the speed and the stop bit alone: 0xE7 becomes 0xEE, that is 7O with 9600 and two
  // stop bits kept.
  stop.sys.settings().record().line_setting = 0xE7;  // 9600, two stop bits, 8N
  run_setup_b(stop, "P");
  EXPECT_EQ(stop.sys.settings().record().line_setting, 0xEE);
}

TEST(SetupB, ShiftPLeavesAForeignDataParityAlone) {
  StartedSystem s;
  // The parity code 10 matches no step of the cycle, so P has no next step to take. The key still
  // counts as known: the cursor returns to column 0 and nothing beeps.
  s.sys.settings().record().line_setting = 0x93;  // 8 bits with the parity code 10, never written by us
  run_setup_b(s, "   P");
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x93);
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 0}));
  EXPECT_EQ(beeps(s), 0);
}

// The message the answerback sends: the text up to its delimiter, at most 20 bytes.
std::string answerback(SimSystem& s) {
  const SettingsRecord& r = s.sys.settings().record();
  std::string message;
  // The loop covers the whole text field, so a text that fills it needs no delimiter. With '/' as
  // the delimiter, the bytes H, I, / give "HI".
  for (uint8_t b : r.answerback_text) {
    if (b == r.answerback_delimiter) break;
    message.push_back(static_cast<char>(b));
  }
  return message;
}

TEST(SetupB, AnswerbackEntry) {
  // After A the first character becomes the delimiter and the following ones the text, until the
  // delimiter comes again or twenty are in. The two Ctrl-C cases first store "HI" under '/', then
  // break off a second entry, so the old delimiter and text must both survive.
  const struct { const char* name; std::string keys; uint8_t delimiter; std::string message; int beeps; }
      cases[] = {
          {"two characters", "A/HI/", '/', "HI", 0},
          {"delimiter twice is empty", "Axx", 'x', "", 0},
          {"control characters count", "A!\x01\x02!", '!', "\x01\x02", 0},
          {"extended keys beep and do not count", "A/" + ext(PcKey::kF1) + "H" + ext(PcKey::kRight) + "/", '/', "H", 2},
          {"twenty without the delimiter", "A/" + std::string(20, 'z'), '/', std::string(20, 'z'), 0},
          {"Ctrl-C gives up the entry", "A/HI/A!XY\x03", '/', "HI", 0},
          {"Ctrl-C for the delimiter", "A/HI/A\x03", '/', "HI", 0},
      };
  for (const auto& c : cases) {
    StartedSystem s;
    run_setup_b(s, c.keys);
    EXPECT_EQ(s.sys.settings().record().answerback_delimiter, c.delimiter) << c.name;
    EXPECT_EQ(answerback(s), c.message) << c.name;
    EXPECT_EQ(beeps(s), c.beeps) << c.name;
    // Row 22 showed the entry while it was typed, so an empty row means that the screen was drawn
    // afresh.
    EXPECT_EQ(setup_row(s, 22), "") << c.name << ": the screen is drawn again";
    EXPECT_EQ(setup_row(s, 0), "ZARIN SETUP B") << c.name;
  }
}

TEST(SetupB, TwentyCharactersEndTheEntryByThemselves) {
  StartedSystem s;
  // The 21st character after the delimiter is a key of the menu again: "7" selects a speed.
  run_setup_b(s, "A/" + std::string(20, 'q') + "7");
  // If the entry took one character more, the 7 would be swallowed and the speed would stay at
  // 1200.
  EXPECT_EQ(answerback(s), std::string(20, 'q'));
  EXPECT_EQ(setup_row(s, 20).substr(14, 4), "2400");
}

TEST(SetupB, AnswerbackShowsTheEntryWhileTyping) {
  StartedSystem s;
  // The row is copied during the entry because it is blank again by the time setup returns.
  std::string row22;
  s.sim.keyboard.type("5A/H");
  // The entry waits for its next key; the far end of the script looks at the screen then.
  s.sim.machine.at(1000, [&] {
    row22 = setup_row(s, 22);
    // The A is drawn with 0xF0, which is the reverse video of the typed characters with the top
    // bit set as well.
    EXPECT_EQ(setup_cell(s, 22, 0), (Cell{'A', 0xF0}));
    EXPECT_EQ(setup_cell(s, 22, 4), (Cell{'H', 0x70}));
    // The delimiter ends the entry and the ESC leaves setup; without these keys run_setup_screens
    // would have nothing left to read.
    s.sim.keyboard.type("/\x1B");
  });
  s.sys.setup.run_setup_screens();
  EXPECT_EQ(row22, "A= /H");
}

TEST(SetupB, TabVisitsTheGroupStartsThenStopsAtColumn49) {
  // TAB goes to the first switch of each group, then to 49, one column past the last switch, and
  // stays there.
  const int expected[] = {0, 3, 10, 17, 24, 31, 38, 45, 49, 49};
  for (int tabs = 0; tabs < 10; ++tabs) {
    StartedSystem s;
    run_setup_b(s, std::string(tabs, '\t'));
    EXPECT_EQ(setup_cursor(s).col, expected[tabs]) << tabs;
  }
  SimSystem beyond;
  // Column 60 lies past the last place TAB goes to, and the cursor must stay there and not be
  // pulled back to 49.
  run_setup_b(beyond, to_column(60) + "\t");
  EXPECT_EQ(setup_cursor(beyond).col, 60);
}

TEST(SetupB, CursorKeysStopAtTheEdgesWithABeep) {
  StartedSystem s;
  // The beeps come from Left at column 0 and from Right and the space at column 79. The final Left
  // then moves to 78.
  run_setup_b(s, ext(PcKey::kLeft) + to_column(79) + ext(PcKey::kRight) + " " + ext(PcKey::kLeft));
  EXPECT_EQ(beeps(s), 3);
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 78}));
  SimSystem cr;
  run_setup_b(cr, to_column(9) + "\r");
  EXPECT_EQ(setup_cursor(cr), (CursorPos{22, 0}));
}

TEST(SetupB, QuestionMarkShowsTheFixedLineAndKeepsTheCursor) {
  StartedSystem s;
  // The cursor is first moved to column 30, since a line written into the cursor's own row could
  // easily leave it elsewhere.
  run_setup_b(s, to_column(30) + "?");
  const std::string line = setup_row(s, 22);
  EXPECT_EQ(line.size(), 49u);
  EXPECT_EQ(line.substr(0, 5), "ZARIN");
  EXPECT_EQ(setup_cursor(s), (CursorPos{22, 30}));
}

TEST(SetupB, KeysWithoutAMeaningBeep) {
  StartedSystem s;
  // Three characters and two extended keys make the five beeps. The small p must not cycle the
  // parity, so the line setting stays at 0x83.
  run_setup_b(s, "pa8" + ext(PcKey::kUp) + ext(PcKey::kF1));
  EXPECT_EQ(beeps(s), 5);
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x83);
}

TEST(SetupB, FiveReturnsToSetupAAndCtrlF1Leaves) {
  StartedSystem s;
  // The first 5 goes to SETUP B and the second back to SETUP A, so Ctrl-F1 is pressed on A after a
  // full round trip, and A's title is what remains on the setup page.
  s.sim.keyboard.type("55");
  s.sim.keyboard.press_extended(PcKey::kCtrlF1);
  s.sys.setup.run_setup_screens();
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
  EXPECT_EQ(setup_row(s, 0), "ZARIN SETUP A");
  EXPECT_EQ(s.sim.video.displayed_page(), 0);
}

}  // namespace
}  // namespace zarin::test
