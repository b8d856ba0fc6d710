/*
 * Turns code page 437 text into UTF-8, encodes that as base64 and wraps it in the OSC 52
 * introducer and its BEL terminator, all in memory.
 */
#include "platform/linux/clipboard_sequence.h"

#include <cstdint>

#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

namespace zarin {

namespace {

constexpr std::string_view kIntroducer = "\x1b]52;c;";
constexpr char kTerminator = '\a';
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Through uint8_t first, since a signed char from 80h up would spread its sign bits over the
    // whole group.
    const uint32_t v = uint32_t{uint8_t(bytes[i])} << 16 | uint32_t{uint8_t(bytes[i + 1])} << 8 | uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(v >> shift) & 0x3F];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return out;
  uint32_t v = uint32_t{uint8_t(bytes[i])} << 16;
  if (left == 2) v |= uint32_t{uint8_t(bytes[i + 1])} << 8;
  out += kBase64[(v >> 18) & 0x3F];
  out += kBase64[(v >> 12) & 0x3F];
  // Two bytes left over, "Hi" (48h 69h), give SGk=; one, "H", gives SA==.
  out += left == 2 ? kBase64[(v >> 6) & 0x3F] : kPad;
  out += kPad;
  return out;
}

}  // namespace

std::string clipboard_sequence(std::string_view cp437_text) {
  std::string utf8;
  for (const char c : cp437_text) {
    // LF skips the character table so that it stays a line break.
    if (c == '\n') utf8 += c;
    else append_utf8(utf8, cp437_text_character(static_cast<uint8_t>(c)));
  }
  std::string out(kIntroducer);
  out += base64(utf8);
  out += kTerminator;
  return out;
}

}  // namespace zarin
