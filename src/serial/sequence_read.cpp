// The escape parser's read of the next byte inside a sequence: waited for (sleeping, with a
// time-out of five clock-second changes), never dispatched.
#include "display/screen.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "serial/serial.h"

namespace zarin {

namespace {
constexpr int kHundredthsPerSecond = 100;
}  // namespace

// Waits for a byte with the countdown; false when it ran out (after the beep).
bool Serial::wait_for_sequence_byte() {
  int countdown = kSequenceTimeoutSeconds;
  uint8_t last = clock_second();
  while (rx_empty()) {
    const DosTime t = clock_.time_of_day();
    if (t.second != last) {
      last = t.second;
      if (--countdown == 0) {
        waits_.beep();
        return false;
      }
      continue;
    }
    // Sleep until a byte comes or the seconds value can next change.
    waiting_.wait(kWakeOnReceive, static_cast<unsigned>(kHundredthsPerSecond - t.hundredths));
  }
  return true;
}

uint8_t Serial::abandon_sequence() {
  screen_.screen_put_char(kSubstituteGlyph);
  return kSequenceAbortFinal;
}

}  // namespace zarin
