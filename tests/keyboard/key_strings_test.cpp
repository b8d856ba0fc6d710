// What each extended key does in the four key-string tables, checked through poll_keyboard
// against the tables written in the keyboard's own notation.
#include <gtest/gtest.h>

#include <sstream>

#include "frame/control_flow.h"
#include "keyboard/key_tables.h"
#include "sim_system.h"

namespace zarin::test {
namespace {

// "ESC O u LF" -> the bytes; "beep" and "local" stand for themselves.
std::string bytes_of(const std::string& notation) {
  // Splits the notation at white space, so blanks never reach the output. "ESC O u LF" becomes the
  // four bytes 1B 4F 75 0A. A word other than ESC or LF is added letter by letter as written, so
  // "beep" would come out as four letters; callers must handle "beep" and "local" before they
  // compare bytes.
  std::istringstream in(notation);
  std::string word, out;
  while (in >> word) {
    if (word == "ESC") out += '\x1b';
    else if (word == "LF") out += '\n';
    else out += word;
  }
  return out;
}

// One key and what it must do in each table. An entry is either key-string notation, which
// bytes_of turns into bytes, or one of the words "beep" and "local", which the test handles
// separately.
struct KeyRow {
  PcKey key;
  const char* name;
  // ansi_normal_table, vt52_normal_table, ansi_keypad_table, vt52_keypad_table
  const char* entry[4];
};

// Must stay in the order of KeyRow::entry: the row test uses one index for both, so swapping two
// ids here would check a table against another's column.
constexpr KeyTableId kTables[4] = {KeyTableId::kAnsiNormal, KeyTableId::kVt52Normal,
                                   KeyTableId::kAnsiKeypad, KeyTableId::kVt52Keypad};

// Every row in which the tables differ.
const KeyRow kRows[] = {
    {PcKey::kF1, "F1", {"ESC O P", "ESC P", "ESC O P", "ESC P"}},
    {PcKey::kF2, "F2", {"ESC O Q", "ESC Q", "ESC O Q", "ESC Q"}},
    {PcKey::kF3, "F3", {"ESC O R", "ESC R", "ESC O w", "ESC ? w"}},
    {PcKey::kF4, "F4", {"ESC O S", "ESC S", "ESC O x", "ESC ? x"}},
    {PcKey::kF5, "F5", {"beep", "beep", "ESC O t", "ESC ? t"}},
    {PcKey::kF6, "F6", {"beep", "beep", "ESC O u", "ESC ? u"}},
    {PcKey::kF7, "F7", {"beep", "beep", "ESC O q", "ESC ? q"}},
    {PcKey::kF8, "F8", {"beep", "beep", "ESC O r", "ESC ? r"}},
    {PcKey::kF9, "F9", {"beep", "beep", "ESC O p", "ESC ? p"}},
    {PcKey::kF10, "F10", {"beep", "beep", "ESC O p", "ESC ? p"}},
    {PcKey::kShiftF1, "Shift-F1", {"beep", "beep", "ESC O R", "ESC R"}},
    {PcKey::kShiftF2, "Shift-F2", {"beep", "beep", "ESC O S", "ESC S"}},
    {PcKey::kShiftF3, "Shift-F3", {"beep", "beep", "ESC O y", "ESC ? y"}},
    {PcKey::kShiftF4, "Shift-F4", {"beep", "beep", "ESC O m", "ESC ? m"}},
    {PcKey::kShiftF5, "Shift-F5", {"beep", "beep", "ESC O v", "ESC ? v"}},
    {PcKey::kShiftF6, "Shift-F6", {"beep", "beep", "ESC O l", "ESC ? l"}},
    {PcKey::kShiftF7, "Shift-F7", {"beep", "beep", "ESC O s", "ESC ? s"}},
    {PcKey::kShiftF8, "Shift-F8", {"beep", "beep", "ESC O M", "ESC ? M"}},
    {PcKey::kShiftF9, "Shift-F9", {"beep", "beep", "ESC O n", "ESC ? n"}},
    {PcKey::kShiftF10, "Shift-F10", {"beep", "beep", "ESC O M", "ESC ? M"}},
    {PcKey::kUp, "Up", {"ESC [ A", "ESC A", "local", "local"}},
    {PcKey::kDown, "Down", {"ESC [ B", "ESC B", "local", "local"}},
    {PcKey::kRight, "Right", {"ESC [ C", "ESC C", "local", "local"}},
    {PcKey::kLeft, "Left", {"ESC [ D", "ESC D", "local", "local"}},
    {PcKey::kHome, "Home", {"beep", "beep", "ESC O P ESC O u", "ESC P ESC ? u"}},
    {PcKey::kPgUp, "PgUp", {"beep", "beep", "ESC O u ESC O x", "ESC ? u ESC P ESC B"}},
    {PcKey::kEnd, "End", {"beep", "beep", "ESC O P ESC O t", "ESC P ESC ? t"}},
    {PcKey::kPgDn, "PgDn", {"beep", "beep", "ESC O t ESC O x", "ESC ? t ESC P ESC B"}},
    {PcKey::kIns, "Ins", {"beep", "beep", "ESC O P ESC O p", "ESC P ESC ? p"}},
    {PcKey::kDel, "Del", {"beep", "beep", "ESC O l", "ESC ? v"}},
    {PcKey::kCtrlLeft, "Ctrl-Left", {"beep", "beep", "ESC O u ESC O r", "ESC ? u ESC ? r"}},
    {PcKey::kCtrlRight, "Ctrl-Right", {"beep", "beep", "ESC O t ESC O r", "ESC ? t ESC ? r"}},
    {PcKey::kCtrlEnd, "Ctrl-End", {"beep", "beep", "ESC O t ESC O P ESC O r", "ESC ? t ESC P ESC ? r"}},
    {PcKey::kCtrlPgDn, "Ctrl-PgDn", {"beep", "beep", "ESC O t ESC O w", "ESC ? t ESC ? w"}},
    {PcKey::kCtrlHome, "Ctrl-Home", {"beep", "beep", "ESC O u LF", "ESC ? u LF"}},
    {PcKey::kCtrlPgUp, "Ctrl-PgUp", {"beep", "beep", "ESC O u ESC O w", "ESC ? u ESC ? w"}},
    {PcKey::kAltS, "Alt-S", {"local", "local", "beep", "beep"}},
    {PcKey::kAltD, "Alt-D", {"local", "local", "beep", "beep"}},
    {PcKey::kAltB, "Alt-B", {"local", "local", "beep", "beep"}},
    {PcKey::kAltQ, "Alt-Q", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltW, "Alt-W", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltY, "Alt-Y", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltU, "Alt-U", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltI, "Alt-I", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltJ, "Alt-J", {"local", "beep", "beep", "beep"}},
    {PcKey::kAltL, "Alt-L", {"local", "beep", "beep", "beep"}},
};

// Keys that are local commands in all four tables.
bool local_everywhere(PcKey key) {
  using enum PcKey;
  // The ranges compare key codes, and PC codes for Alt-letters follow the keyboard's rows, not the
  // alphabet: kAltE to kAltT is E, R, T and kAltF to kAltH is F, G, H. A key listed in kRows must
  // not be added here, since its tables differ.
  return key == kCtrl2 || key == kShiftTab || (key >= kAltE && key <= kAltT) || (key >= kAltF && key <= kAltH) ||
         key == kAltK || key == kAltX || key == kAltN || key == kAltM || (key >= kCtrlF1 && key <= kCtrlPrtSc) ||
         key == kAltEquals;
}

TEST(KeyStrings, EveryRowThatDiffersBetweenTheTables) {
  for (const KeyRow& row : kRows) {
    for (int t = 0; t < 4; ++t) {
      // A std::string, so that the comparisons below look at the text and not at the addresses of
      // two literals.
      const std::string expected = row.entry[t];
      const std::string where = std::string(row.name) + " in table " + std::to_string(t);
      if (expected == "local") {
        // A local entry has no string to compare, so only its kind is looked up and the key is not
        // pressed. The table is indexed by the key's code.
        EXPECT_EQ(key_string_table(kTables[t])[code_of(row.key)].kind, KeyKind::kLocal) << where;
        continue;
      }
      // A new system for each key and table: sent bytes and beeps add up, and the exact counts
      // below hold only from zero.
      SimSystem s;
      s.sys.term().key_table = kTables[t];
      s.sim.keyboard.press_extended(row.key);
      s.sys.keys.poll_keyboard();
      // The two outcomes exclude each other: a beeping key sends nothing and sounds once, a key
      // with a string sends it silently. Home in table 2 must send all six bytes, 1B 4F 50 1B 4F
      // 75, from a single poll.
      if (expected == "beep") {
        EXPECT_EQ(s.sent(), "") << where;
        EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1) << where;
      } else {
        EXPECT_EQ(s.sent(), bytes_of(expected)) << where;
        EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 0) << where;
      }
    }
  }
}

// Takes the codes that kRows leaves out, so that the two tests together cover every code from 0 to
// kKeyCodes - 1. A key whose tables come to differ needs a row in kRows, or it fails here.
TEST(KeyStrings, EveryOtherCodeIsTheSameLocalCommandOrBeepInAllTables) {
  for (int code = 0; code < kKeyCodes; ++code) {
    bool listed = false;
    for (const KeyRow& row : kRows) listed |= code_of(row.key) == code;
    if (listed) continue;
    // One expectation serves all four tables: Alt-E must be local in each, Alt-1 must beep in
    // each.
    const KeyKind expected = local_everywhere(pc_key(code)) ? KeyKind::kLocal : KeyKind::kBeep;
    for (KeyTableId t : kTables)
      EXPECT_EQ(key_string_table(t)[code].kind, expected)
          << "code " << code << " in table " << static_cast<int>(t);
  }
}

// Complements the checks of an entry's kind alone: here the key is pressed, and the exception
// passing out of poll_keyboard shows that the command ran.
TEST(KeyStrings, LocalEntriesReachTheLocalCommandTable) {
  // Ctrl-F8 ends the program from every table.
  for (KeyTableId t : kTables) {
    SimSystem s;
    s.sys.term().key_table = t;
    s.sim.keyboard.press_extended(PcKey::kCtrlF8);
    EXPECT_THROW(s.sys.keys.poll_keyboard(), TerminationRequest);
  }
}

// Unlike the kind check above, this goes through the keyboard and confirms that such a code puts
// nothing on the line and sounds exactly one beep.
TEST(KeyStrings, CodesWithoutAnEntryBeep) {
  // Ctrl-Break as DOS delivers it, the Alt-digit keys, codes from 85h on (keys of later
  // keyboards), and a typed character's code without its character.
  for (PcKey key : {PcKey::kCtrlBreak, PcKey::kAlt1, PcKey::kAlt5, PcKey::kAltMinus, pc_key(0x85), pc_key(0x8D),
                    PcKey::kTypedCharacter}) {
    SimSystem s;
    s.sim.keyboard.press_extended(key);
    s.sys.keys.poll_keyboard();
    EXPECT_EQ(s.sent(), "") << int(code_of(key));
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1) << int(code_of(key));
  }
}

// Expected bytes for Up and Left under one pair of modes. The two VT52 cases are alike because
// cursor key mode counts only in ANSI mode.
struct CursorCase {
  bool ansi;
  uint8_t cursor_key_mode;
  const char* up;
  const char* left;
};

// The arrows are "local" in the keypad tables, so their bytes come from send_cursor_key, called
// here directly. It chooses by the two modes; no key table is set.
TEST(KeyStrings, CursorKeysOfTheKeypadTablesFollowTheModes) {
  const CursorCase cases[] = {
      {true, 0, "ESC [ A", "ESC [ D"},
      {true, 1, "ESC O A", "ESC O D"},
      {false, 0, "ESC A", "ESC D"},
      {false, 1, "ESC A", "ESC D"},
  };
  for (const CursorCase& c : cases) {
    SimSystem s;
    s.sys.settings().record().ansi_mode = c.ansi;
    s.sys.term().cursor_key_mode = c.cursor_key_mode;
    s.sys.keys.send_cursor_key(PcKey::kUp);
    s.sys.keys.send_cursor_key(PcKey::kLeft);
    // Both keys add to the same output, so the expected strings are joined: ANSI with cursor key
    // mode 1 gives 1B 4F 41 1B 4F 44. The int() prints the mode as a digit, not as a control
    // character.
    EXPECT_EQ(s.sent(), bytes_of(c.up) + bytes_of(c.left)) << c.ansi << int(c.cursor_key_mode);
  }
}

TEST(KeyStrings, CursorKeysOfTheNormalTablesIgnoreCursorKeyMode) {
  SimSystem s;
  // With this mode send_cursor_key would give ESC O A. The normal table's fixed string must win,
  // so the poll below still sends ESC [ A.
  s.sys.term().cursor_key_mode = 1;
  s.sim.keyboard.press_extended(PcKey::kUp);
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "\x1b[A");
}

}  // namespace
}  // namespace zarin::test
