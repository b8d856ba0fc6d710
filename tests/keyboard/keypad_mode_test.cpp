// The key table in force as the host switches the keypad and the ANSI/VT52 mode, with the
// keypad mark in the status line.
#include <gtest/gtest.h>

#include "keyboard/key_tables.h"
#include "sim_system.h"

namespace zarin::test {
namespace {

uint8_t keypad_mark(const SimSystem& s) { return s.sim.video.cell(24, 40).ch; }

std::string press(SimSystem& s, uint8_t code) {
  const std::size_t before = s.sent().size();
  s.sim.keyboard.press_extended(code);
  s.sys.keys.poll_keyboard();
  return s.sent().substr(before);
}

TEST(KeypadMode, AnsiKeypadOnAndOff) {
  SimSystem s;
  s.sys.status.status_line_redraw();
  s.sys.term().cursor_key_mode = 1;
  EXPECT_EQ(press(s, 0x48), "\x1b[A");  // cursor key mode alone changes nothing

  s.sys.keys.select_keypad_mode(true);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiKeypad);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(keypad_mark(s), 0xE0);
  EXPECT_EQ(press(s, 0x56), "\x1bOy");  // Shift-F3: keypad 9
  s.sys.keys.send_cursor_key(key_code::kUp);
  EXPECT_EQ(s.sent().substr(s.sent().size() - 3), "\x1bOA");

  s.sys.keys.select_keypad_mode(false);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(s.sys.term().cursor_key_mode, 0);
  EXPECT_EQ(keypad_mark(s), ' ');
  EXPECT_EQ(press(s, 0x48), "\x1b[A");
}

TEST(KeypadMode, Vt52AlternateKeypadKeepsCursorKeyMode) {
  SimSystem s;
  s.sys.settings().ansi_mode = 0;
  s.sys.keys.select_mode_tables(false);
  s.sys.term().cursor_key_mode = 1;
  EXPECT_EQ(press(s, 0x48), "\x1b" "A");

  s.sys.keys.select_keypad_mode(true);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Keypad);
  EXPECT_EQ(keypad_mark(s), 0xE0);
  EXPECT_EQ(press(s, 0x3D), "\x1b?w");  // F3: keypad 7
  s.sys.keys.send_cursor_key(key_code::kUp);
  EXPECT_EQ(s.sent().substr(s.sent().size() - 2), "\x1b" "A");

  s.sys.keys.select_keypad_mode(false);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.term().cursor_key_mode, 1);
  EXPECT_EQ(keypad_mark(s), ' ');
}

TEST(KeypadMode, ModeChangesSetBothTablesAndEndTheKeypadMode) {
  struct Case { bool to_ansi; KeyTableId from; KeyTableId expected; } cases[] = {
      {false, KeyTableId::kAnsiNormal, KeyTableId::kVt52Normal},
      {false, KeyTableId::kAnsiKeypad, KeyTableId::kVt52Normal},
      {true, KeyTableId::kVt52Normal, KeyTableId::kAnsiNormal},
      {true, KeyTableId::kVt52Keypad, KeyTableId::kAnsiNormal},
  };
  for (const Case& c : cases) {
    SimSystem s;
    s.sys.term().key_table = c.from;
    s.sys.status.status_line_redraw();
    s.sys.keys.select_mode_tables(c.to_ansi);
    EXPECT_EQ(s.sys.term().key_table, c.expected);
    EXPECT_EQ(s.sys.term().mode_key_table, c.expected);
    EXPECT_EQ(keypad_mark(s), ' ');
  }
}

}  // namespace
}  // namespace zarin::test
