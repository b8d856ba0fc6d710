// The line-drawing set and the designation of a set into G0 or G1.
#include "emulator/charsets.h"

#include "emulator/emulator.h"

namespace zarin {

namespace {
constexpr uint8_t kIntoG0 = '(';
constexpr uint8_t kIntoG1 = ')';
}  // namespace

// PC characters (code page 437) for the bytes 60h-7Fh.
const std::array<uint8_t, kLineDrawingCount> line_drawing_table = {
    0x04, 0xDB, 0x1A, 0x1E, 0x1B, 0x18, 0xF8, 0xF1,  // ` a b c d e f g
    0x19, 0x17, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5, 0xC4,  // h i j k l m n o
    0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2,  // p q r s t u v w
    0xB3, 0xF3, 0xF2, 0x14, 0xF7, 0x9C, 0xFA, 0x20,  // x y z { | } ~ DEL
};

// Without "(" or ")" before it (ESC B, ESC 0, ESC A alone) the final byte designates nothing.
void Emulator::designate(uint8_t set) {
  if (term.intermediate == kIntoG0) term.g0_set = set;
  else if (term.intermediate == kIntoG1) term.g1_set = set;
}

}  // namespace zarin
