#include "frame/beep_wait.h"

#include <algorithm>

#include "frame/system.h"

namespace zarin {

namespace {
constexpr int kLongestStep = 50;  // hundredths
}

void BeepWait::tone(uint16_t divisor, uint16_t hundredths) {
  sys_.pc.speaker.tone_on(divisor);
  timed_wait(hundredths);
  sys_.pc.speaker.tone_off();
}

void BeepWait::beep() { tone(kBeepDivisor, kBeepHundredths); }
void BeepWait::high_beep() { tone(kHighBeepDivisor, kHighBeepHundredths); }

void BeepWait::timed_wait(uint16_t n) {
  int remaining = static_cast<int>(n) + 1;  // this wait's own count: nested waits keep theirs
  int last = sys_.pc.clock.time_of_day().hundredths;
  for (;;) {
    const bool receiving = wait_processes_receive == 1;
    if (receiving) {
      while (sys_.emulator.process_received_byte() != kReceiveBufferEmpty) {
      }
    }
    const int now = sys_.pc.clock.time_of_day().hundredths;
    if (now == last) {
      // Sleep until the count would run out, but in steps well under a second: only the
      // hundredths field is compared, so a longer step would be counted modulo 100.
      const unsigned step = static_cast<unsigned>(std::min(remaining + 1, kLongestStep));
      sys_.frame.idle_wait(receiving ? unsigned{kWakeOnReceive} : 0u, step);
      continue;
    }
    int elapsed = now - last;
    if (elapsed < 0) elapsed += 100;
    last = now;
    remaining -= elapsed;
    if (remaining < 0) return;
  }
}

void BeepWait::show_message(std::string_view text) {
  for (char c : text) {
    if (c == '$') return;
    sys_.screen.screen_put_char(static_cast<uint8_t>(c));
  }
}

}  // namespace zarin
