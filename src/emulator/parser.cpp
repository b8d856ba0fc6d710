// The escape and control-sequence parser: reads the rest of a sequence after ESC, keeps its
// intermediates or parameters in the terminal state and runs the final byte's action.
#include "emulator/emulator.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint8_t kCsiIntroducer = '[';
constexpr uint8_t kSeparator = ';';
constexpr uint8_t kSubSeparator = ':';
constexpr uint8_t kFirstMarker = '<';
constexpr uint8_t kLastMarker = '?';
constexpr uint8_t kDecimalBase = 10;
constexpr std::string_view kEscapeMarker = "<ESC>";
}  // namespace

void Emulator::escape_sequence(uint8_t) {
  if (sys_.settings().show_escapes()) {
    for (char c : kEscapeMarker) sys_.screen.screen_put_char(static_cast<uint8_t>(c));
    return;
  }
  term.params[0] = term.params[1] = 0;
  term.intermediate = term.intermediate2 = 0;

  SequenceRead read(sys_.serial);
  uint8_t b = read.next() & kSevenBitMask;
  if (b == kCsiIntroducer) {
    control_sequence(read);
    return;
  }
  // Bytes below 30h, control characters and ESC included, are intermediates: stored, not
  // executed. Only two places exist; further intermediates are read and dropped.
  term.intermediate = b;
  int intermediates = 0;
  while (b < kFirstEscapeFinal) {
    b = read.next() & kSevenBitMask;
    if (++intermediates == 1) term.intermediate2 = b;
  }
  read.take();
  const bool ansi = sys_.settings().mode() == TerminalMode::kAnsi;
  if (intermediates == 0) {
    (this->*(ansi ? ansi_escape_table : vt52_escape_table)[b - kFirstEscapeFinal])();
  } else if (intermediates == 1 && ansi) {
    // After one intermediate only a designation acts ("(" or ")" and a known set); every
    // other escape sequence with intermediates asks for nothing this terminal does.
    designate_by_final(b);
  }
}

// The parameters' bytes are read in one loop: read_parameter is inlined.
[[gnu::flatten]] void Emulator::control_sequence(SequenceRead& read) {
  int place = 0;
  uint8_t terminator = 0;
  do {
    const uint8_t value = read_parameter(read, &terminator);
    // Parameters past the store are read and dropped.
    if (place < kMaxParams) term.params[place] = value;
    ++place;
  } while (terminator == kSeparator);
  term.param_count = static_cast<uint16_t>(place < kMaxParams ? place : kMaxParams);
  read.take();
  (this->*control_sequence_table[terminator - kFirstControlFinal])();
}

uint8_t Emulator::read_parameter(SequenceRead& read, uint8_t* terminator) {
  uint8_t value = 0;
  *terminator = read.read_until([&](uint8_t b) {
    b &= kSevenBitMask;
    if (b >= kFirstControlFinal || b == kSeparator) return true;
    if (b < '0' || b == kSubSeparator) return false;
    if (b >= kFirstMarker && b <= kLastMarker) {
      term.intermediate = b;  // the private marker may stand anywhere; the last one counts
      return false;
    }
    value = static_cast<uint8_t>(value * kDecimalBase + (b - '0'));
    return false;
  });
  return value;
}

}  // namespace zarin
