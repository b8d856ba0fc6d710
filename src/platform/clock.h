// The PC clock: DOS time of day with hundredths and the BIOS tick count (18.2 Hz).
#pragma once

#include <cstdint>

namespace zarin {

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosTime time_of_day() = 0;   // DOS 2Ch
  virtual uint32_t tick_count() = 0;   // ticks since midnight, about 18.2 a second
};

}  // namespace zarin
