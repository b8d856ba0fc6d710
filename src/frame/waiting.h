// The one wait and the pump, as the parts that wait or loop see them: the frame serves the
// keyboard, the presenter, the signals, its idle hooks and the status clock behind it, so a
// part that waits is built with this and not with the frame.
#pragma once

#include <cstdint>
#include <functional>

namespace zarin {

class SecondsCountdown;

// What a wait does with bytes received meanwhile: they wait in the ring, or are interpreted.
enum class Received : uint8_t { kWait, kInterpret };

class Waiting {
 public:
  // The one wait. Sleeps until one of wake_on (WakeOn bits) happens or `hundredths` pass.
  // With Received::kInterpret the bytes received meanwhile are interpreted, those already
  // waiting first; a received byte then also ends the sleep, so that the caller looks at its
  // own condition again. The presenter draws what changed before the system sleeps, and a
  // termination signal ends the program from here.
  virtual void wait(unsigned wake_on, unsigned hundredths, Received received = Received::kWait) = 0;
  // Waits until `done` holds (true) or `countdown` runs out (false). The condition is looked
  // at whenever the wait wakes, which is at one of wake_on, after poll_hundredths at the
  // latest, and at the next change of the clock's seconds, where the countdown is looked at.
  bool wait_until(const std::function<bool()>& done, SecondsCountdown& countdown, unsigned wake_on,
                  unsigned poll_hundredths, Received received = Received::kWait);
  // Interprets what is waiting in the receive ring, at most about a ring's worth, so that a
  // host that never stops cannot keep the caller from its own clock.
  virtual void interpret_received() = 0;
  // For loops that do not sleep: frames, the termination signal, the status clock and the
  // line's notices. Cheap enough for every pass of a loop: the count is not virtual.
  void pump() {
    if (++pump_passes_ % kPumpEvery == 0) pump_now();
  }
  // How long an idle loop may sleep before the status clock is due.
  virtual unsigned hundredths_to_next_clock() = 0;
  // DOS 07h: the next key byte, waiting for it.
  virtual uint8_t read_key_waiting() = 0;
  // The same for a prompt on the terminal screen: the status clock keeps time meanwhile.
  virtual uint8_t read_prompt_key() = 0;

 protected:
  ~Waiting() = default;
  virtual void pump_now() = 0;

 private:
  // The pump's real work runs on every this many calls.
  static constexpr unsigned kPumpEvery = 256;
  unsigned pump_passes_ = 0;
};

}  // namespace zarin
