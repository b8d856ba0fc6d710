#include "frame/beep_wait.h"

#include "display/screen.h"
#include "frame/hundredths_countdown.h"
#include "frame/raised_flag.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "serial/serial.h"

namespace zarin {

namespace {
constexpr int kMostNestedInterpreting = 4;
}

void BeepWait::tone(uint16_t divisor, uint16_t hundredths) {
  Speaker& speaker = speaker_;
  speaker.tone_on(divisor);
  struct Off {
    Speaker& s;
    ~Off() { s.tone_off(); }  // also when the wait ends the program
  } off{speaker};
  timed_wait(hundredths);
}

void BeepWait::beep() { tone(kBeepDivisor, kBeepHundredths); }
void BeepWait::high_beep() { tone(kHighBeepDivisor, kHighBeepHundredths); }

// A bell that came while the last one sounded neither sounds again nor waits: one interpreted
// during that beep's wait, or one of those waiting in the ring as it ended, which are the next
// bells taken. So a run of bells, or a bell on each line of a burst, holds up nothing behind
// it, and a bell that comes later rings again. Fewer bells waiting than were counted means
// that the ring was emptied meanwhile: the count is forgotten.
void BeepWait::received_bell() {
  if (bell_sounding_) return;
  const RxRing& ring = serial_.rx;
  if (bells_behind_ > 0 && ring.count_waiting(kBel) + 1u >= bells_behind_) {
    --bells_behind_;
    return;
  }
  {
    const RaisedFlag sounding(bell_sounding_);
    beep();
  }
  bells_behind_ = ring.count_waiting(kBel);
}

void BeepWait::timed_wait(uint16_t n, Received received) {
  // A host that sends bell after bell would nest one wait in the next without end: past a few
  // levels the inner waits leave the bytes in the ring.
  const bool inherited = interpreting_waits_ > 0 && interpreting_waits_ < kMostNestedInterpreting;
  const Received mode = received == Received::kInterpret || inherited ? Received::kInterpret : Received::kWait;
  struct Nesting {
    int& depth;
    bool counted;
    ~Nesting() { depth -= counted ? 1 : 0; }
  } nesting{interpreting_waits_, mode == Received::kInterpret};
  if (nesting.counted) ++interpreting_waits_;

  HundredthsCountdown countdown(clock_, n);  // this wait's own: nested waits keep theirs
  for (;;) {
    if (mode == Received::kInterpret) waiting_.interpret_received();
    if (!countdown.look()) {
      waiting_.wait(0, countdown.hundredths_to_sleep(), mode);
      continue;
    }
    if (countdown.run_out()) return;
  }
}

void BeepWait::show_message(std::string_view text) {
  for (char c : text) {
    if (c == '$') return;
    screen_.screen_put_char(static_cast<uint8_t>(c));
  }
}

void BeepWait::show_text(std::string_view text) {
  for (char c : text) screen_.screen_put_char(static_cast<uint8_t>(c));
}

}  // namespace zarin
