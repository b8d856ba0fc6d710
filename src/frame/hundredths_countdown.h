// A short time-out in hundredths of the clock, counted as the clock's hundredths field moves:
// only that field is compared, so looks must come well under a second apart (a longer gap is
// counted modulo 100). The timed waits (beeps, pauses, messages) run on it.
#pragma once

#include <algorithm>

#include "platform/clock.h"

namespace zarin {

class HundredthsCountdown {
 public:
  // Runs out once more than n + 1 hundredths have been counted.
  HundredthsCountdown(Clock& clock, unsigned n)
      : clock_(&clock), left_(static_cast<int>(n) + 1), last_(clock.time_of_day().hundredths) {}

  // Looks at the clock; true when its hundredths moved since the last look.
  bool look() {
    const int now = clock_->time_of_day().hundredths;
    if (now == last_) return false;
    int elapsed = now - last_;
    if (elapsed < 0) elapsed += kHundredthsField;
    last_ = now;
    left_ -= elapsed;
    return true;
  }
  bool run_out() const { return left_ < 0; }
  // How long a wait under it may sleep: until it would run out, but in steps short enough for
  // the next look to count the time rightly.
  unsigned hundredths_to_sleep() const { return static_cast<unsigned>(std::min(left_ + 1, kLongestStep)); }

 private:
  static constexpr int kHundredthsField = 100;  // the field's values: 0 to 99
  static constexpr int kLongestStep = 50;
  Clock* clock_;
  int left_;
  int last_;
};

}  // namespace zarin
