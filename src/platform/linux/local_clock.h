// The PC clock on the linux platform: the local time of day with hundredths, and the BIOS
// tick count (1,193,182 / 65,536 Hz since local midnight) from the same reading.
#pragma once

#include <ctime>

#include "platform/clock.h"

namespace zarin {

class LocalClock : public Clock {
 public:
  DosTime time_of_day() override;
  uint32_t tick_count() override;
  LocalTime local_time() override;

 private:
  struct Reading {
    DosTime time;
    uint64_t us_since_midnight;
    long nanoseconds;  // of the second
  };
  Reading read();

  // The broken-down local time is worked out once per second.
  time_t cached_second_ = -1;
  DosTime cached_{};
  LocalTime cached_date_{};
};

}  // namespace zarin
