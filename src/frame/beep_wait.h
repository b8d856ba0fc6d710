// Beeps, timed waits on the DOS clock and program messages written at the emulator's cursor.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarin {

class System;

inline constexpr uint16_t kBeepDivisor = 2712;     // 440 Hz
inline constexpr uint16_t kBeepHundredths = 10;
inline constexpr uint16_t kHighBeepDivisor = 54;   // about 22 kHz
inline constexpr uint16_t kHighBeepHundredths = 6;

class BeepWait {
 public:
  explicit BeepWait(System& sys) : sys_(sys) {}

  void beep();
  void high_beep();
  // Returns once the DOS clock has advanced by more than n + 1 hundredths in all; interprets
  // received bytes meanwhile while wait_processes_receive is 1.
  void timed_wait(uint16_t n);
  // Each byte before the first "$" goes through screen_put_char.
  void show_message(std::string_view text);

  uint8_t wait_processes_receive = 0;

 private:
  void tone(uint16_t divisor, uint16_t hundredths);
  System& sys_;
};

}  // namespace zarin
