#include "macros/list_send.h"

#include "frame/system.h"

namespace zarin {

namespace {

void send_and_show(System& sys, uint8_t b) {
  sys.serial.serial_send_byte(b);
  sys.frame.interpret_received();
  sys.frame.pump();
}

// A key typed while the line goes out ends it, and is used up: both bytes of an extended key.
bool key_stops_line(System& sys) {
  Keyboard& kb = sys.pc.keyboard;
  if (!kb.key_available()) return false;
  if (kb.read_key() == 0) sys.frame.read_key_waiting();
  return true;
}

}  // namespace

void send_list_line(System& sys, const ListLine& line, SendVariant variant) {
  const bool dial = variant == SendVariant::kDial;
  bool skipping = dial;  // a dial string's blanks and "-" count only after its first "~"
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (i > 0 && key_stops_line(sys)) break;
    const uint8_t b = line.text[i];
    if (skipping && (b == ' ' || b == '-')) continue;
    if (b == list_char::kEnd) break;
    switch (b) {
      case list_char::kCarriageReturn:
        skipping = false;
        send_and_show(sys, kCr);
        break;
      case list_char::kLongPause: sys.waits.timed_wait(kLongPauseHundredths, Received::kInterpret); break;
      case list_char::kShortPause: sys.waits.timed_wait(kShortPauseHundredths, Received::kInterpret); break;
      default: send_and_show(sys, b);
    }
  }
  if (dial) send_and_show(sys, kCr);
}

}  // namespace zarin
