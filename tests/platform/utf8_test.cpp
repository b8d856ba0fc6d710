// UTF-8 both ways: the byte-at-a-time decoder, malformed input above all, and the encoding.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace zarin {
namespace {

// Above U+10FFFF, so no decoded character can be mistaken for a fault.
constexpr char32_t kBad = 0xFFFFFFFF;

// Every character and every fault in order, a byte that breaks a character off decoded again
// as the decoder's user does; a character left incomplete at the end is not reported.
std::u32string decode(const std::string& bytes) {
  Utf8Decoder d;
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (d.feed(static_cast<uint8_t>(bytes[i]))) {
      case Utf8Decoder::Step::kMore: break;
      case Utf8Decoder::Step::kCharacter: out.push_back(d.character()); break;
      case Utf8Decoder::Step::kMalformed: out.push_back(kBad); break;
      case Utf8Decoder::Step::kBroken:
        out.push_back(kBad);
        // The loop's increment then feeds the same byte again: C3 41 gives a fault, then A. This
        // ends only because a broken character is no longer pending, so the byte is judged afresh
        // the second time.
        --i;
        break;
    }
  }
  return out;
}

// The count of faults matters as well as their place: in E0 80 AF the 80 breaks off the lead, then
// 80 and AF each stand alone, which makes three.
TEST(Utf8Decoder, CharactersAndFaults) {
  const char32_t B = kBad;
  // The split literals keep a following A from being read as another hex digit of the escape, and
  // the NUL case gives its length because the string would otherwise end at the NUL.
  struct Case { const char* what; std::string in; std::u32string out; } cases[] = {
      {"ASCII", "Az~", U"Az~"},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"the first of two bytes", "\xC2\x80", U"\u0080"},
      {"three bytes", "\xE2\x94\x8C", U"\u250C"},
      {"the last of three bytes", "\xEF\xBF\xBF", U"\uFFFF"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"the last character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"a continuation byte alone", "\x80" "A", {B, U'A'}},
      {"two continuation bytes", "\xBF\x80", {B, B}},
      {"C0 and C1 begin nothing", "\xC0\xAF\xC1\xBF", {B, B, B, B}},
      {"F5 to FF begin nothing", "\xF5\xFE\xFF", {B, B, B}},
      {"overlong three bytes", "\xE0\x80\xAF", {B, B, B}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {B, B, B, B}},
      {"a surrogate", "\xED\xA0\x80", {B, B, B}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {B, B, B, B}},
      {"broken off by ASCII", "\xC3" "A", {B, U'A'}},
      {"broken off after two of three", "\xE2\x94" "A", {B, U'A'}},
      {"broken off by ESC", "\xE2\x94\x1B", {B, U'\x1B'}},
      {"broken off by a new lead", "\xC3\xC3\xA9", {B, U'\u00E9'}},
      {"broken off by NUL", std::string("\xF0\x9F\x98\0", 4), {B, U'\0'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.what;
}

TEST(Utf8Decoder, AnIncompleteCharacterWaitsAndCanBeDropped) {
  Utf8Decoder d;
  EXPECT_EQ(d.feed(0xE2), Utf8Decoder::Step::kMore);
  EXPECT_EQ(d.feed(0x94), Utf8Decoder::Step::kMore);
  EXPECT_TRUE(d.pending());
  d.reset();
  EXPECT_FALSE(d.pending());
  // Had the dropped E2 94 still been held, 8C would have completed U+250C.
  EXPECT_EQ(d.feed(0x8C), Utf8Decoder::Step::kMalformed) << "the rest of a dropped character";
}

TEST(Utf8Encoding, OneToFourBytes) {
  std::string s;
  // One character for each encoded length, 1 + 2 + 3 + 4 = 10 bytes, decoded again below.
  for (char32_t c : {U'A', U'\u00DF', U'\u250C', U'\U0001F600'}) append_utf8(s, c);
  EXPECT_EQ(s, "A\xC3\x9F\xE2\x94\x8C\xF0\x9F\x98\x80");
  EXPECT_EQ(decode(s), U"A\u00DF\u250C\U0001F600");
}

}  // namespace
}  // namespace zarin
