// The line-drawing set and the designation of a set into G0 or G1.
#include "emulator/charsets.h"

#include "emulator/emulator.h"

namespace zarin {

namespace {
constexpr uint8_t kIntoG0 = '(';
constexpr uint8_t kIntoG1 = ')';

// The final bytes that name a set; any other final designates nothing.
struct Designation {
  uint8_t final_byte;
  uint8_t set;
};
constexpr Designation kDesignations[] = {{'0', kLineDrawingSet}, {'A', kUkSet}, {'B', kAsciiSet}};
}  // namespace

// PC characters (code page 437) for the bytes 60h-7Fh.
const std::array<uint8_t, kLineDrawingCount> line_drawing_table = {
    0x04, 0xDB, 0x1A, 0x1E, 0x1B, 0x18, 0xF8, 0xF1,  // ` a b c d e f g
    0x19, 0x17, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5, 0xC4,  // h i j k l m n o
    0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2,  // p q r s t u v w
    0xB3, 0xF3, 0xF2, 0x14, 0xF7, 0x9C, 0xFA, 0x20,  // x y z { | } ~ DEL
};

// "(" before the final designates into G0, ")" into G1; any other intermediate, nothing.
void Emulator::designate_by_final(uint8_t final_byte) {
  for (const Designation& d : kDesignations) {
    if (d.final_byte != final_byte) continue;
    if (term.intermediate == kIntoG0) term.g0_set = d.set;
    else if (term.intermediate == kIntoG1) term.g1_set = d.set;
    return;
  }
}

}  // namespace zarin
