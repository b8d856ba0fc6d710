// UTF-8 both ways: a decoder fed one byte at a time (the received stream, the user's typing)
// and the encoding of a character.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarin {

// Decodes one byte at a time. Malformed input is found as early as a byte shows it: a lead
// byte that cannot begin a character, a continuation byte on its own, a sequence broken off
// by a byte that cannot continue it, overlong forms, surrogates and values above U+10FFFF.
// A byte that breaks a sequence off is not taken: the caller decodes it again, so nothing
// after a fault is lost.
class Utf8Decoder {
 public:
  enum class Step : uint8_t {
    kMore,       // taken; the character is not complete yet
    kCharacter,  // character() is complete (an ASCII byte included)
    kMalformed,  // taken; the byte is no character
    kBroken,     // the character pending is no character; the byte was not taken
  };

  Step feed(uint8_t b) {
    if (needed_ == 0) {
      if (b < kFirstNonAscii) {
        character_ = b;
        return Step::kCharacter;
      }
      const Lead& lead = kLeads[b - kFirstNonAscii];
      if (lead.needed == 0) return Step::kMalformed;
      needed_ = lead.needed;
      lower_ = lead.lower;
      upper_ = lead.upper;
      character_ = b & lead.payload;
      return Step::kMore;
    }
    if (b < lower_ || b > upper_) {
      needed_ = 0;
      return Step::kBroken;
    }
    lower_ = kFirstContinuation;
    upper_ = kLastContinuation;
    character_ = character_ << kContinuationBits | (b & kContinuationPayload);
    return --needed_ == 0 ? Step::kCharacter : Step::kMore;
  }
  bool pending() const { return needed_ != 0; }
  // The character pending is dropped.
  void reset() { needed_ = 0; }
  char32_t character() const { return character_; }

 private:
  static constexpr uint8_t kFirstNonAscii = 0x80;
  static constexpr uint8_t kFirstContinuation = 0x80;
  static constexpr uint8_t kLastContinuation = 0xBF;
  static constexpr uint8_t kContinuationPayload = 0x3F;
  static constexpr int kContinuationBits = 6;

  // What a byte of 80h and above begins: how many continuation bytes follow, the range the
  // first of them must lie in (which rules out overlong forms, surrogates and values past
  // U+10FFFF) and the lead's own bits of the character. needed 0: it begins nothing.
  struct Lead {
    uint8_t needed, lower, upper, payload;
  };
  static constexpr std::array<Lead, 128> kLeads = [] {
    std::array<Lead, 128> t{};
    auto set = [&t](int from, int to, Lead lead) {
      for (int b = from; b <= to; ++b) t[b - kFirstNonAscii] = lead;
    };
    set(0xC2, 0xDF, {1, 0x80, 0xBF, 0x1F});
    set(0xE0, 0xE0, {2, 0xA0, 0xBF, 0x0F});
    set(0xE1, 0xEC, {2, 0x80, 0xBF, 0x0F});
    set(0xED, 0xED, {2, 0x80, 0x9F, 0x0F});
    set(0xEE, 0xEF, {2, 0x80, 0xBF, 0x0F});
    set(0xF0, 0xF0, {3, 0x90, 0xBF, 0x07});
    set(0xF1, 0xF3, {3, 0x80, 0xBF, 0x07});
    set(0xF4, 0xF4, {3, 0x80, 0x8F, 0x07});
    return t;
  }();

  char32_t character_ = 0;
  uint8_t needed_ = 0;
  uint8_t lower_ = kFirstContinuation;
  uint8_t upper_ = kLastContinuation;
};

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace zarin
