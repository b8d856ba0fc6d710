#include "frame/system.h"

namespace zarin {

namespace {
constexpr unsigned kClockTicks = 16;                 // the status clock redraws every 16 ticks
constexpr unsigned kHundredthsPerTickX100 = 549;     // 1 tick = 5.49 hundredths
constexpr unsigned kIdleWithoutClock = 1000;
// While host output keeps the loop busy, the platform's housekeeping (a frame when one is due)
// and the check for a termination signal run on every this many passes.
constexpr unsigned kHousekeepingEvery = 32;
}  // namespace

unsigned Frame::hundredths_to_next_clock() {
  if (sys_.settings().show_clock != 1) return kIdleWithoutClock;
  const uint32_t ticks = sys_.pc.clock.tick_count();
  const uint32_t left = kClockTicks - (ticks % kClockTicks);
  return left * kHundredthsPerTickX100 / 100 + 1;
}

void Frame::idle_wait(unsigned wake_on, unsigned hundredths) {
  Machine& m = sys_.pc.machine;
  if (m.termination_requested()) terminate_program();
  m.wait(wake_on, hundredths);
  if (m.termination_requested()) terminate_program();
}

uint8_t Frame::read_key_waiting() {
  Keyboard& kb = sys_.pc.keyboard;
  while (!kb.key_available()) idle_wait(kWakeOnKey, 100);
  return kb.read_key();
}

void Frame::main_loop() {
  Machine& m = sys_.pc.machine;
  Keyboard& kb = sys_.pc.keyboard;
  for (unsigned pass = 1;; ++pass) {
    const bool nothing_received = sys_.emulator.process_received_byte() == kReceiveBufferEmpty;
    sys_.status.status_update_keyboard();
    sys_.keys.poll_keyboard();
    if (nothing_received && sys_.serial.rx_empty() && !kb.key_available()) {
      idle_wait(kWakeOnReceive | kWakeOnKey, hundredths_to_next_clock());
    } else if (pass % kHousekeepingEvery == 0) {
      m.tick();
      if (m.termination_requested()) terminate_program();
    }
  }
}

}  // namespace zarin
