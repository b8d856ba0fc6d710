// Typed characters: keyboard lock, the Backspace rule, new-line mode and local echo, the
// fixed bytes of Ctrl-2, Shift-Tab and Alt-=, and the keys refused while the line is dead;
// characters outside ASCII in UTF-8 to a host that speaks it, as the PC's code to any other,
// refused where the PC has none.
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
    s.sys.settings().record().backspace_sends_bs = c.backspace_sends_bs;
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
    s.sys.settings().record().new_line_mode = c.new_line_mode;
    s.sys.settings().record().local_echo = c.local_echo;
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
  s.sys.settings().record().new_line_mode = 1;
  s.sys.settings().record().local_echo = 1;
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sim.keyboard.press_extended(PcKey::kCtrlHome);  // keypad 5, then a line feed byte
  s.sim.keyboard.press_extended(PcKey::kShiftF8);  // Enter
  press_all(s);
  EXPECT_EQ(s.sent(), "\x1bOu\n\x1bOM");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
  EXPECT_EQ(s.row(0), "");
}

TEST(TypedKeys, LockedKeyboardRefusesCharactersAndKeyStrings) {
  SimSystem s;
  s.sys.term().keyboard_locked = 1;
  s.sys.settings().record().local_echo = 1;
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(PcKey::kF1);
  press_all(s);
  s.sys.keys.send_cursor_key(PcKey::kUp);  // in a keypad table
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 3);
  EXPECT_EQ(s.row(0), "");

  // The fixed-byte keys still send, and local commands still run.
  s.sys.keys.send_typed_byte(0x00);
  s.sys.keys.send_typed_byte(0x08);
  s.sys.keys.send_typed_byte(0x7F);
  EXPECT_EQ(s.sent(), std::string("\0\b\x7f", 3));
  s.sim.keyboard.press_extended(PcKey::kCtrlF8);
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
  s.sys.settings().record().local_echo = 1;
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(PcKey::kF1);
  s.sim.keyboard.press_extended(PcKey::kShiftTab);  // a fixed byte
  press_all(s);
  s.sys.keys.send_cursor_key(PcKey::kUp);  // in a keypad table
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 4) << "one beep per key";
  EXPECT_EQ(s.row(0), "") << "nothing is echoed";

  // Local commands still run: the setup, a restart, the end.
  s.sim.keyboard.press_extended(PcKey::kCtrlF8);
  EXPECT_THROW(s.sys.keys.poll_keyboard(), TerminationRequest);

  com1.dead = false;  // opened again
  s.sim.keyboard.type("x");
  press_all(s);
  EXPECT_EQ(s.sent(), "x");
  EXPECT_EQ(beeps(s), 4);
}

TEST(TypedCharacters, Utf8ToAUtf8HostThePcCodeToAnyOther) {
  struct Case {
    const char* what;
    char32_t ch;
    std::string to_pc_host;  // empty: refused with a beep
    std::string to_utf8_host;
  } cases[] = {
      {"e acute", U'\u00E9', "\x82", "\xC3\xA9"},
      {"n tilde", U'\u00F1', "\xA4", "\xC3\xB1"},
      {"box corner", U'\u250C', "\xDA", "\xE2\x94\x8C"},
      {"no-break space", U'\u00A0', "\xFF", "\xC2\xA0"},
      {"beta: the look-alike's code, the character itself", U'\u03B2', "\xE1", "\xCE\xB2"},
      {"a left arrow is never ESC", U'\u2190', "", "\xE2\x86\x90"},
      {"a smiley is never Ctrl-A", U'\u263A', "", "\xE2\x98\xBA"},
      {"euro sign: the PC has none", U'\u20AC', "", "\xE2\x82\xAC"},
      {"l with stroke", U'\u0142', "", "\xC5\x82"},
      {"outside the BMP", U'\U0001F600', "", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    for (bool utf8 : {false, true}) {
      SimSystem s;
      s.sys.emulator.set_host_utf8(utf8);
      s.sim.keyboard.type("a");
      s.sim.keyboard.type_character(c.ch);
      s.sim.keyboard.type("b");
      press_all(s);
      const std::string& expected = utf8 ? c.to_utf8_host : c.to_pc_host;
      EXPECT_EQ(s.sent(), "a" + expected + "b") << c.what << (utf8 ? " to a UTF-8 host" : "");
      EXPECT_EQ(beeps(s), expected.empty() ? 1 : 0) << c.what << (utf8 ? " to a UTF-8 host" : "");
    }
  }
}

// A PC character byte from the keyboard (a terminal that sends no UTF-8) is encoded too.
TEST(TypedCharacters, APcByteGoesToAUtf8HostInUtf8) {
  SimSystem s;
  s.sys.emulator.set_host_utf8(true);
  s.sim.keyboard.type("\x82\xC4\xFF");
  press_all(s);
  EXPECT_EQ(s.sent(), "\xC3\xA9\xE2\x94\x80\xC2\xA0");
}

TEST(TypedCharacters, EchoShowsTheGlyphOrTheSubstitute) {
  for (bool utf8 : {false, true}) {
    SimSystem s;
    s.sys.settings().record().local_echo = 1;
    s.sys.emulator.set_host_utf8(utf8);
    for (char32_t ch : {U'\u00E9', U'\u2190', U'\u20AC', U'\u2500'}) s.sim.keyboard.type_character(ch);
    press_all(s);
    EXPECT_EQ(s.row(0), utf8 ? "\x82\x1B\xB1\xC4" : "\x82\xC4") << utf8;
    EXPECT_EQ(s.cursor().col, utf8 ? 4 : 2) << "the echo of a glyph moves on like any character";
  }
}

TEST(TypedCharacters, ALockedKeyboardRefusesThem) {
  for (bool utf8 : {false, true}) {
    SimSystem s;
    s.sys.emulator.set_host_utf8(utf8);
    s.sys.term().keyboard_locked = 1;
    s.sim.keyboard.type_character(U'\u00E9');
    press_all(s);
    EXPECT_EQ(s.sent(), "");
    EXPECT_EQ(beeps(s), 1);
  }
}

// Other readers of the keyboard take the typed character as a key without a character: its
// code point never arrives as typed bytes.
TEST(TypedCharacters, AKeyReaderSeesOneExtendedKey) {
  SimSystem s;
  s.sim.keyboard.type_character(U'\U0010FFFF');
  s.sim.keyboard.type_character(U'\u00E9');
  s.sim.keyboard.type("x");
  std::string read;
  while (s.sim.keyboard.key_available()) read.push_back(static_cast<char>(s.sim.keyboard.read_key()));
  EXPECT_EQ(read, std::string("\0\xFF\0\xFFx", 5));
  EXPECT_EQ(s.sim.keyboard.typed_character(), U'\u00E9');
}

}  // namespace
}  // namespace zarin::test
