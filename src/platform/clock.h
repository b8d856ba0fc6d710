// The PC clock: DOS time of day with hundredths and the BIOS tick count (18.2 Hz); and the
// local date and time to the millisecond that the session log stamps its lines with.
#pragma once

#include <cstdint>

namespace zarin {

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

// A reading of the real-time clock as local time.
struct LocalTime {
  uint64_t milliseconds = 0;  // since a fixed point: for intervals between readings
  uint16_t year = 0;
  uint8_t month = 0;  // 1-12
  uint8_t day = 0;    // 1-31
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint16_t millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosTime time_of_day() = 0;   // DOS 2Ch
  virtual uint32_t tick_count() = 0;   // ticks since midnight, about 18.2 a second
  virtual LocalTime local_time() = 0;
};

}  // namespace zarin
