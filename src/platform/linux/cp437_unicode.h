// The PC's code page 437 as Unicode, for showing the screen's bytes in the user's terminal.
#pragma once

#include <cstdint>
#include <string>

namespace zarin {

// One glyph per byte, the control-range pictures included; 00h, 20h and FFh are blanks.
extern const char32_t kCp437Unicode[256];

inline char32_t cp437_to_unicode(uint8_t ch) { return kCp437Unicode[ch]; }

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace zarin
