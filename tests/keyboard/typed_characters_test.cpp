// Characters typed outside ASCII: in UTF-8 to a host that speaks it, as the PC's code to any
// other, refused where the PC has none.
#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

void press_all(SimSystem& s) {
  while (s.sim.keyboard.key_available()) s.sys.keys.poll_keyboard();
}

int beeps(const SimSystem& s) { return s.sim.speaker.count(kBeepDivisor); }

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
    s.sys.settings().local_echo = 1;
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
}  // namespace zarin
