#include "macros/list_send.h"

#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/keyboard.h"
#include "serial/serial.h"

namespace zarin {

namespace {

void send_and_show(Serial& serial, Waiting& waiting, uint8_t b) {
  serial.serial_send_byte(b);
  waiting.interpret_received();
  waiting.pump();
}

// A key typed while the line goes out ends it, and is used up: both bytes of an extended key.
bool key_stops_line(Keyboard& keyboard, Waiting& waiting) {
  Keyboard& kb = keyboard;
  if (!kb.key_available()) return false;
  if (kb.read_key() == 0) waiting.read_key_waiting();
  return true;
}

}  // namespace

void send_list_line(Serial& serial, Keyboard& keyboard, BeepWait& waits, Waiting& waiting,
                    const ListLine& line, SendVariant variant) {
  const bool dial = variant == SendVariant::kDial;
  bool skipping = dial;  // a dial string's blanks and "-" count only after its first "~"
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (i > 0 && key_stops_line(keyboard, waiting)) break;
    const uint8_t b = line.text[i];
    if (skipping && (b == ' ' || b == '-')) continue;
    if (b == list_char::kEnd) break;
    switch (b) {
      case list_char::kCarriageReturn:
        skipping = false;
        send_and_show(serial, waiting, kCr);
        break;
      case list_char::kLongPause: waits.timed_wait(kLongPauseHundredths, Received::kInterpret); break;
      case list_char::kShortPause: waits.timed_wait(kShortPauseHundredths, Received::kInterpret); break;
      default: send_and_show(serial, waiting, b);
    }
  }
  if (dial) send_and_show(serial, waiting, kCr);
}

}  // namespace zarin
