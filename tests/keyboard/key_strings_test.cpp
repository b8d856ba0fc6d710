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
  std::istringstream in(notation);
  std::string word, out;
  while (in >> word) {
    if (word == "ESC") out += '\x1b';
    else if (word == "LF") out += '\n';
    else out += word;
  }
  return out;
}

struct KeyRow {
  uint8_t code;
  const char* name;
  // ansi_normal_table, vt52_normal_table, ansi_keypad_table, vt52_keypad_table
  const char* entry[4];
};

constexpr KeyTableId kTables[4] = {KeyTableId::kAnsiNormal, KeyTableId::kVt52Normal,
                                   KeyTableId::kAnsiKeypad, KeyTableId::kVt52Keypad};

// Every row in which the tables differ.
const KeyRow kRows[] = {
    {0x3B, "F1", {"ESC O P", "ESC P", "ESC O P", "ESC P"}},
    {0x3C, "F2", {"ESC O Q", "ESC Q", "ESC O Q", "ESC Q"}},
    {0x3D, "F3", {"ESC O R", "ESC R", "ESC O w", "ESC ? w"}},
    {0x3E, "F4", {"ESC O S", "ESC S", "ESC O x", "ESC ? x"}},
    {0x3F, "F5", {"beep", "beep", "ESC O t", "ESC ? t"}},
    {0x40, "F6", {"beep", "beep", "ESC O u", "ESC ? u"}},
    {0x41, "F7", {"beep", "beep", "ESC O q", "ESC ? q"}},
    {0x42, "F8", {"beep", "beep", "ESC O r", "ESC ? r"}},
    {0x43, "F9", {"beep", "beep", "ESC O p", "ESC ? p"}},
    {0x44, "F10", {"beep", "beep", "ESC O p", "ESC ? p"}},
    {0x54, "Shift-F1", {"beep", "beep", "ESC O R", "ESC R"}},
    {0x55, "Shift-F2", {"beep", "beep", "ESC O S", "ESC S"}},
    {0x56, "Shift-F3", {"beep", "beep", "ESC O y", "ESC ? y"}},
    {0x57, "Shift-F4", {"beep", "beep", "ESC O m", "ESC ? m"}},
    {0x58, "Shift-F5", {"beep", "beep", "ESC O v", "ESC ? v"}},
    {0x59, "Shift-F6", {"beep", "beep", "ESC O l", "ESC ? l"}},
    {0x5A, "Shift-F7", {"beep", "beep", "ESC O s", "ESC ? s"}},
    {0x5B, "Shift-F8", {"beep", "beep", "ESC O M", "ESC ? M"}},
    {0x5C, "Shift-F9", {"beep", "beep", "ESC O n", "ESC ? n"}},
    {0x5D, "Shift-F10", {"beep", "beep", "ESC O M", "ESC ? M"}},
    {0x48, "Up", {"ESC [ A", "ESC A", "local", "local"}},
    {0x50, "Down", {"ESC [ B", "ESC B", "local", "local"}},
    {0x4D, "Right", {"ESC [ C", "ESC C", "local", "local"}},
    {0x4B, "Left", {"ESC [ D", "ESC D", "local", "local"}},
    {0x47, "Home", {"beep", "beep", "ESC O P ESC O u", "ESC P ESC ? u"}},
    {0x49, "PgUp", {"beep", "beep", "ESC O u ESC O x", "ESC ? u ESC P ESC B"}},
    {0x4F, "End", {"beep", "beep", "ESC O P ESC O t", "ESC P ESC ? t"}},
    {0x51, "PgDn", {"beep", "beep", "ESC O t ESC O x", "ESC ? t ESC P ESC B"}},
    {0x52, "Ins", {"beep", "beep", "ESC O P ESC O p", "ESC P ESC ? p"}},
    {0x53, "Del", {"beep", "beep", "ESC O l", "ESC ? v"}},
    {0x73, "Ctrl-Left", {"beep", "beep", "ESC O u ESC O r", "ESC ? u ESC ? r"}},
    {0x74, "Ctrl-Right", {"beep", "beep", "ESC O t ESC O r", "ESC ? t ESC ? r"}},
    {0x75, "Ctrl-End", {"beep", "beep", "ESC O t ESC O P ESC O r", "ESC ? t ESC P ESC ? r"}},
    {0x76, "Ctrl-PgDn", {"beep", "beep", "ESC O t ESC O w", "ESC ? t ESC ? w"}},
    {0x77, "Ctrl-Home", {"beep", "beep", "ESC O u LF", "ESC ? u LF"}},
    {0x84, "Ctrl-PgUp", {"beep", "beep", "ESC O u ESC O w", "ESC ? u ESC ? w"}},
    {0x1F, "Alt-S", {"local", "local", "beep", "beep"}},
    {0x20, "Alt-D", {"local", "local", "beep", "beep"}},
    {0x30, "Alt-B", {"local", "local", "beep", "beep"}},
    {0x10, "Alt-Q", {"local", "beep", "beep", "beep"}},
    {0x11, "Alt-W", {"local", "beep", "beep", "beep"}},
    {0x15, "Alt-Y", {"local", "beep", "beep", "beep"}},
    {0x16, "Alt-U", {"local", "beep", "beep", "beep"}},
    {0x17, "Alt-I", {"local", "beep", "beep", "beep"}},
    {0x24, "Alt-J", {"local", "beep", "beep", "beep"}},
    {0x26, "Alt-L", {"local", "beep", "beep", "beep"}},
};

// Codes that are local commands in all four tables.
bool local_everywhere(int code) {
  return code == 0x03 || code == 0x0F || (code >= 0x12 && code <= 0x14) ||
         (code >= 0x21 && code <= 0x23) || code == 0x25 || code == 0x2D || code == 0x31 ||
         code == 0x32 || (code >= 0x5E && code <= 0x72) || code == 0x83;
}

TEST(KeyStrings, EveryRowThatDiffersBetweenTheTables) {
  for (const KeyRow& row : kRows) {
    for (int t = 0; t < 4; ++t) {
      const std::string expected = row.entry[t];
      const std::string where = std::string(row.name) + " in table " + std::to_string(t);
      if (expected == "local") {
        EXPECT_EQ(key_string_table(kTables[t])[row.code].kind, KeyKind::kLocal) << where;
        continue;
      }
      SimSystem s;
      s.sys.term().key_table = kTables[t];
      s.sim.keyboard.press_extended(row.code);
      s.sys.keys.poll_keyboard();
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

TEST(KeyStrings, EveryOtherCodeIsTheSameLocalCommandOrBeepInAllTables) {
  for (int code = 0; code < kKeyCodes; ++code) {
    bool listed = false;
    for (const KeyRow& row : kRows) listed |= row.code == code;
    if (listed) continue;
    const KeyKind expected = local_everywhere(code) ? KeyKind::kLocal : KeyKind::kBeep;
    for (KeyTableId t : kTables)
      EXPECT_EQ(key_string_table(t)[code].kind, expected)
          << "code " << code << " in table " << static_cast<int>(t);
  }
}

TEST(KeyStrings, LocalEntriesReachTheLocalCommandTable) {
  // Ctrl-F8 ends the program from every table.
  for (KeyTableId t : kTables) {
    SimSystem s;
    s.sys.term().key_table = t;
    s.sim.keyboard.press_extended(0x65);
    EXPECT_THROW(s.sys.keys.poll_keyboard(), TerminationRequest);
  }
}

TEST(KeyStrings, CodesWithoutAnEntryBeep) {
  // 00h is Ctrl-Break as DOS delivers it, 78h-82h the Alt-digit keys, 85h+ keys of later
  // keyboards.
  for (uint8_t code : {0x00, 0x78, 0x7C, 0x82, 0x85, 0x8D, 0xFF}) {
    SimSystem s;
    s.sim.keyboard.press_extended(code);
    s.sys.keys.poll_keyboard();
    EXPECT_EQ(s.sent(), "") << int(code);
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1) << int(code);
  }
}

struct CursorCase {
  bool ansi;
  uint8_t cursor_key_mode;
  const char* up;
  const char* left;
};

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
    s.sys.keys.send_cursor_key(key_code::kUp);
    s.sys.keys.send_cursor_key(key_code::kLeft);
    EXPECT_EQ(s.sent(), bytes_of(c.up) + bytes_of(c.left)) << c.ansi << int(c.cursor_key_mode);
  }
}

TEST(KeyStrings, CursorKeysOfTheNormalTablesIgnoreCursorKeyMode) {
  SimSystem s;
  s.sys.term().cursor_key_mode = 1;
  s.sim.keyboard.press_extended(key_code::kUp);
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "\x1b[A");
}

}  // namespace
}  // namespace zarin::test
