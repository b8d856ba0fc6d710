// Beeps, timed waits on the DOS clock and program messages written at the emulator's cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/frame.h"

namespace zarin {

class Clock;
class Screen;
class Serial;
class Speaker;
class Waiting;

inline constexpr uint16_t kBeepDivisor = 2712;     // 440 Hz
inline constexpr uint16_t kBeepHundredths = 10;
inline constexpr uint16_t kHighBeepDivisor = 54;   // about 22 kHz
inline constexpr uint16_t kHighBeepHundredths = 6;

class BeepWait {
 public:
  BeepWait(Clock& clock, Speaker& speaker, Screen& screen, Serial& serial, Waiting& waiting)
      : clock_(clock), speaker_(speaker), screen_(screen), serial_(serial), waiting_(waiting) {}

  void beep();
  void high_beep();
  // The beep of a bell the host sent. One that came while the last one sounded is part of it.
  void received_bell();
  // Returns once the DOS clock has advanced by more than n + 1 hundredths in all. With
  // Received::kInterpret it interprets received bytes meanwhile, and so does every timed wait
  // that runs inside it (the beep of a received bell).
  void timed_wait(uint16_t n, Received received = Received::kWait);
  // Each byte before the first "$" goes through screen_put_char.
  void show_message(std::string_view text);
  // Every byte through screen_put_char, "$" included: names and paths as they are.
  void show_text(std::string_view text);

 private:
  void tone(uint16_t divisor, uint16_t hundredths);
  Clock& clock_;
  Speaker& speaker_;
  Screen& screen_;
  Serial& serial_;
  Waiting& waiting_;
  int interpreting_waits_ = 0;  // timed waits in progress that interpret received bytes
  bool bell_sounding_ = false;
  uint16_t bells_behind_ = 0;   // the bells waiting in the ring as the last one's beep ended
};

}  // namespace zarin
