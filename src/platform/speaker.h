// The PC speaker driven by timer channel 2: a square wave of 1,193,182 Hz / divisor.
#pragma once

#include <cstdint>

namespace zarin {

inline constexpr uint32_t kTimerInputHz = 1193182;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone_on(uint16_t divisor) = 0;
  virtual void tone_off() = 0;
};

}  // namespace zarin
