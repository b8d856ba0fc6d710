// A time-out as the system counts every one: in changes of the clock's seconds, so that a
// countdown of N runs out at the N-th change, N - 1 to N seconds after it starts. Waits check
// it; none counts by hand.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace zarin {

inline constexpr unsigned kHundredthsPerSecond = 100;

class SecondsCountdown {
 public:
  // Starts now: the clock's seconds are read at once.
  SecondsCountdown(Clock& clock, int changes) : clock_(&clock), left_(changes) {
    const DosTime now = clock.time_of_day();
    second_ = now.second;
    hundredths_ = now.hundredths;
  }
  // Starts at its first look, which counts no change: a wait that may end before it ever
  // needs the clock (a byte already waiting) does not read it.
  static SecondsCountdown from_first_look(Clock& clock, int changes) {
    return SecondsCountdown(clock, changes, kNotLooked);
  }

  // Looks at the clock; true when its seconds changed since the last look (one change is
  // counted however many seconds passed), and at the first look of one that starts there.
  bool look() {
    const DosTime now = clock_->time_of_day();
    hundredths_ = now.hundredths;
    if (now.second == second_) return false;
    const bool started = second_ != kNotLooked;
    second_ = now.second;
    if (started && left_ > 0) --left_;
    return true;
  }
  bool run_out() const { return left_ <= 0; }
  // look(), then run_out(): for a loop that only asks whether its time is up.
  bool expired() {
    look();
    return run_out();
  }
  // How long a wait under the countdown may sleep: until the seconds can next change, as of
  // the last look.
  unsigned hundredths_to_next_change() const { return kHundredthsPerSecond - hundredths_; }

 private:
  static constexpr uint8_t kNotLooked = 0xFF;  // seconds the clock never shows
  SecondsCountdown(Clock& clock, int changes, uint8_t second) : clock_(&clock), second_(second), left_(changes) {}

  Clock* clock_;
  uint8_t second_ = 0;
  uint8_t hundredths_ = 0;
  int left_;
};

}  // namespace zarin
