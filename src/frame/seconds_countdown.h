// A time-out as the system counts every one: in changes of the clock's seconds, so that a
// countdown of N runs out N to N + 1 seconds after it starts. Waits check it; none counts by hand.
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

  // Looks at the clock; true when its seconds changed since the last look (one change is
  // counted however many seconds passed).
  bool look() {
    const DosTime now = clock_->time_of_day();
    hundredths_ = now.hundredths;
    if (now.second == second_) return false;
    second_ = now.second;
    if (left_ > 0) --left_;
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
  Clock* clock_;
  uint8_t second_ = 0;
  uint8_t hundredths_ = 0;
  int left_;
};

}  // namespace zarin
