// The key table in force as the host switches the keypad and the ANSI/VT52 mode, and what the
// keys send then.
#include <gtest/gtest.h>

#include "keyboard/key_tables.h"
#include "started_system.h"

namespace zarin::test {
namespace {

uint8_t keypad_mark(const SimSystem& s) { return s.sim.video.cell(24, 40).ch; }

class KeypadMode : public ::testing::Test {
 protected:
  void host(const std::string& bytes) {
    s.host(bytes);
    s.drain();
  }
  // What one extended key sends.
  std::string press(PcKey key) {
    const std::size_t before = s.sent().size();
    s.sim.keyboard.press_extended(key);
    s.sys.keys.poll_keyboard();
    return s.sent().substr(before);
  }
  // What a cursor key's local command sends (the keypad tables).
  std::string cursor_key(PcKey key) {
    const std::size_t before = s.sent().size();
    s.sys.keys.send_cursor_key(key);
    return s.sent().substr(before);
  }
  StartedSystem s;
};

TEST_F(KeypadMode, AnsiApplicationCursorKeysOnlyWithTheKeypadTable) {
  host("\x1b[?1h");
  EXPECT_EQ(s.sys.term().cursor_key_mode, 1);
  EXPECT_EQ(press(PcKey::kUp), "\x1b[A");  // cursor key mode alone changes nothing
  EXPECT_EQ(press(PcKey::kF5), "");        // beeps in the normal table

  host("\x1b=");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiKeypad);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(keypad_mark(s), 0xE0);
  EXPECT_EQ(cursor_key(PcKey::kUp), "\x1bOA");
  EXPECT_EQ(press(PcKey::kShiftF3), "\x1bOy");  // keypad 9
  EXPECT_EQ(press(PcKey::kF5), "\x1bOt");  // keypad 4

  host("\x1b>");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(s.sys.term().cursor_key_mode, 0);
  EXPECT_EQ(keypad_mark(s), ' ');
  EXPECT_EQ(press(PcKey::kUp), "\x1b[A");

  // Cursor key mode is off after ESC >, so the next keypad mode starts with normal cursor keys.
  host("\x1b=");
  EXPECT_EQ(cursor_key(PcKey::kUp), "\x1b[A");
}

TEST_F(KeypadMode, Vt52KeypadAndBackToAnsi) {
  host("\x1b[?1h\x1b[?2l");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(press(PcKey::kUp), "\x1b" "A");
  EXPECT_EQ(press(PcKey::kF1), "\x1bP");

  host("\x1b=");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Keypad);
  EXPECT_EQ(keypad_mark(s), 0xE0);
  EXPECT_EQ(press(PcKey::kF3), "\x1b?w");  // keypad 7
  EXPECT_EQ(cursor_key(PcKey::kUp), "\x1b" "A");  // VT52 whatever cursor key mode says

  host("\x1b>");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.term().cursor_key_mode, 1);  // unchanged in VT52 mode
  EXPECT_EQ(keypad_mark(s), ' ');

  host("\x1b=\x1b<");
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(press(PcKey::kF1), "\x1bOP");
  EXPECT_EQ(press(PcKey::kUp), "\x1b[A");
}

}  // namespace
}  // namespace zarin::test
