// Code page 437 and Unicode: the glyph of each PC code, and the PC code of a character.
#include <gtest/gtest.h>

#include "platform/cp437_unicode.h"

namespace zarin {
namespace {

// 00h, 20h and FFh all draw as a blank, and the codes below 20h draw as pictures, not as control
// characters.
TEST(Cp437Glyphs, ControlPicturesBoxesAndBlanks) {
  struct Case { uint8_t ch; char32_t glyph; } cases[] = {
      {0x00, U' '}, {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x20, U' '}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0xB1, U'\u2592'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xDA, U'\u250C'}, {0xD9, U'\u2518'}, {0xE1, U'\u00DF'}, {0xFF, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.ch), c.glyph) << int(c.ch);
}

TEST(Cp437Characters, EveryGlyphButTheBlanksFindsItsOwnCode) {
  // 00h and FFh are left out because they share the blank with 20h, and a space can go back to one
  // code only.
  for (int pc = 0x01; pc <= 0xFE; ++pc) EXPECT_EQ(unicode_to_cp437(kCp437Unicode[pc]), pc) << std::hex << pc;
}

TEST(Cp437Characters, LookAlikesAndCharactersThePcLacks) {
  // A look-alike takes the nearest PC shape, such as DAh for the rounded corner U+256D. Control
  // characters get no code: U+0007 must not become the picture at 07h.
  struct Case { char32_t ch; int pc; } cases[] = {
      {U' ', 0x20},          {U'\u00A0', 0xFF},     {U'\u03B2', 0xE1},     {U'\u03BC', 0xE6},
      {U'\u2126', 0xEA},     {U'\u2211', 0xE4},     {U'\u256D', 0xDA},     {U'\u2570', 0xC0},
      {U'\u0000', kNoCp437}, {U'\u0007', kNoCp437}, {U'\u0080', kNoCp437}, {U'\u009B', kNoCp437},
      {U'\u20AC', kNoCp437}, {U'\u2014', kNoCp437}, {U'\uFFFD', kNoCp437}, {U'\U0001F600', kNoCp437},
      {U'\U0010FFFF', kNoCp437},
  };
  for (const Case& c : cases) EXPECT_EQ(unicode_to_cp437(c.ch), c.pc) << std::hex << uint32_t(c.ch);
  // As text FFh is a no-break space, which keeps it apart from 20h.
  EXPECT_EQ(cp437_text_character(0xFF), U'\u00A0');
  EXPECT_EQ(cp437_text_character(0x82), U'\u00E9');
}

}  // namespace
}  // namespace zarin
