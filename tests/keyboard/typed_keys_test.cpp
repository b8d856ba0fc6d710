// Typed characters: keyboard lock, the Backspace rule, new-line mode and local echo, the
// fixed bytes of Ctrl-2, Shift-Tab and Alt-=, and the keys refused while the line is dead.
#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

void press_all(SimSystem& s) {
  while (s.sim.keyboard.key_available()) s.sys.keys.poll_keyboard();
}

int beeps(const SimSystem& s) { return s.sim.speaker.count(kBeepDivisor); }

TEST(TypedKeys, OrdinaryCharactersGoOutAsTheyAreOneKeyPerPoll) {
  SimSystem s;
  s.sim.keyboard.type("a\x03\x13Z");
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "a");
  press_all(s);
  EXPECT_EQ(s.sent(), "a\x03\x13Z");  // Ctrl-C and Ctrl-S are just characters
  EXPECT_EQ(beeps(s), 0);
  EXPECT_EQ(s.row(0), "");            // no echo by default
}

TEST(TypedKeys, BackspaceSendsDelUnlessTheSettingSaysBs) {
  struct Case { uint8_t backspace_sends_bs; const char* sent; } cases[] = {{0, "\x7f"}, {1, "\b"}};
  for (const Case& c : cases) {
    SimSystem s;
    s.sys.settings().backspace_sends_bs = c.backspace_sends_bs;
    s.sim.keyboard.type("\b");
    press_all(s);
    // The fixed-byte keys send the same whatever the setting.
    s.sys.keys.send_typed_byte(0x08);  // Shift-Tab
    s.sys.keys.send_typed_byte(0x7F);  // Alt-=
    EXPECT_EQ(s.sent(), std::string(c.sent) + "\b\x7f") << int(c.backspace_sends_bs);
  }
}

struct EchoCase {
  uint8_t new_line_mode, local_echo;
  const char* sent;
  int cursor_row;  // after "ab" Return "c" echoed from row 3
  const char* row3;
  const char* row4;
};

TEST(TypedKeys, NewLineModeAddsLfAndLocalEchoShowsCrLf) {
  const EchoCase cases[] = {
      {0, 0, "ab\rc", 3, "", ""},
      {1, 0, "ab\r\nc", 3, "", ""},
      {0, 1, "ab\rc", 4, "ab", "c"},
      {1, 1, "ab\r\nc", 4, "ab", "c"},
  };
  for (const EchoCase& c : cases) {
    SimSystem s;
    s.sys.settings().new_line_mode = c.new_line_mode;
    s.sys.settings().local_echo = c.local_echo;
    s.sim.video.video_set_cursor(3, 0);
    s.sim.keyboard.type("ab\rc");
    press_all(s);
    EXPECT_EQ(s.sent(), c.sent) << int(c.new_line_mode) << int(c.local_echo);
    EXPECT_EQ(s.cursor().row, c.cursor_row) << int(c.new_line_mode) << int(c.local_echo);
    EXPECT_EQ(s.row(3), c.row3);
    EXPECT_EQ(s.row(4), c.row4);
  }
}

TEST(TypedKeys, KeyStringsGetNeitherLfNorEcho) {
  SimSystem s;
  s.sys.settings().new_line_mode = 1;
  s.sys.settings().local_echo = 1;
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sim.keyboard.press_extended(0x77);  // Ctrl-Home: keypad 5, then a line feed byte
  s.sim.keyboard.press_extended(0x5B);  // Shift-F8: Enter
  press_all(s);
  EXPECT_EQ(s.sent(), "\x1bOu\n\x1bOM");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
  EXPECT_EQ(s.row(0), "");
}

TEST(TypedKeys, LockedKeyboardRefusesCharactersAndKeyStrings) {
  SimSystem s;
  s.sys.term().keyboard_locked = 1;
  s.sys.settings().local_echo = 1;
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(0x3B);  // F1
  press_all(s);
  s.sys.keys.send_cursor_key(0x48);     // Up in a keypad table
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 3);
  EXPECT_EQ(s.row(0), "");

  // The fixed-byte keys still send, and local commands still run.
  s.sys.keys.send_typed_byte(0x00);
  s.sys.keys.send_typed_byte(0x08);
  s.sys.keys.send_typed_byte(0x7F);
  EXPECT_EQ(s.sent(), std::string("\0\b\x7f", 3));
  s.sim.keyboard.press_extended(0x65);  // Ctrl-F8
  EXPECT_THROW(s.sys.keys.poll_keyboard(), TerminationRequest);

  s.sys.term().keyboard_locked = 0;
  s.sim.keyboard.type("x");
  press_all(s);
  EXPECT_EQ(s.sent(), std::string("\0\b\x7fx", 4));
}

TEST(TypedKeys, ADeadLineRefusesWhatWouldGoToItWithABeep) {
  SimSystem s;
  SimPort& com1 = s.sim.serial.ports[0];
  com1.dead = true;
  s.sys.settings().local_echo = 1;
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(0x3B);  // F1
  s.sim.keyboard.press_extended(0x0F);  // Shift-Tab: a fixed byte
  press_all(s);
  s.sys.keys.send_cursor_key(0x48);     // Up in a keypad table
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 4) << "one beep per key";
  EXPECT_EQ(s.row(0), "") << "nothing is echoed";

  // Local commands still run: the setup, a restart, the end.
  s.sim.keyboard.press_extended(0x65);  // Ctrl-F8
  EXPECT_THROW(s.sys.keys.poll_keyboard(), TerminationRequest);

  com1.dead = false;  // opened again
  s.sim.keyboard.type("x");
  press_all(s);
  EXPECT_EQ(s.sent(), "x");
  EXPECT_EQ(beeps(s), 4);
}

}  // namespace
}  // namespace zarin::test
