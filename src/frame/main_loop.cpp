#include "frame/system.h"

namespace zarin {

namespace {
constexpr unsigned kClockTicks = 16;                 // the status clock redraws every 16 ticks
constexpr unsigned kHundredthsPerTickX100 = 549;     // 1 tick = 5.49 hundredths
constexpr unsigned kIdleWithoutClock = 1000;
}  // namespace

unsigned Frame::hundredths_to_next_clock() {
  if (sys_.settings().show_clock != 1) return kIdleWithoutClock;
  const uint32_t ticks = sys_.pc.clock.tick_count();
  const uint32_t left = kClockTicks - (ticks % kClockTicks);
  return left * kHundredthsPerTickX100 / 100 + 1;
}

void Frame::check_termination() {
  if (sys_.pc.machine.termination_requested()) terminate_program();
}

void Frame::interpret_received() {
  Emulator& e = sys_.emulator;
  for (int n = 0; n < kRxRingSize && e.process_received_byte(); ++n) pump();
}

void Frame::wait(unsigned wake_on, unsigned hundredths, Received received) {
  const bool interpret = received == Received::kInterpret;
  if (interpret) interpret_received();
  check_termination();
  // A capture's held bytes are written when due, however long the caller meant to sleep.
  Capture& capture = sys_.capture;
  capture.write_when_due();
  sys_.pc.machine.wait(wake_on | (interpret ? unsigned{kWakeOnReceive} : 0u), capture.hundredths_until_due(hundredths));
  check_termination();
  if (interpret) interpret_received();
  capture.write_when_due();
}

void Frame::pump_now() {
  Machine& m = sys_.pc.machine;
  m.tick();
  check_termination();
  sys_.capture.write_when_due();
  // The clock and the line's notices, when a clock tick has passed since the last look.
  const uint32_t tick = sys_.pc.clock.tick_count();
  if (tick != pump_tick_) {
    pump_tick_ = tick;
    keep_status_clock();
  }
}

// The modem signals only while nothing waits to be interpreted, as in the main loop.
void Frame::keep_status_clock() {
  if (sys_.serial.rx_empty()) sys_.status.status_update_clock_modem();
  else sys_.status.status_update_clock();
}

uint8_t Frame::read_key_waiting() {
  Keyboard& kb = sys_.pc.keyboard;
  while (!kb.key_available()) wait(kWakeOnKey, 100);
  return kb.read_key();
}

uint8_t Frame::read_prompt_key() {
  Keyboard& kb = sys_.pc.keyboard;
  keep_status_clock();
  while (!kb.key_available()) {
    wait(kWakeOnKey, hundredths_to_next_clock());
    keep_status_clock();
  }
  return kb.read_key();
}

// Keys are served while a sequence waits for its next byte; the main loop alone ends one whose
// time ran out, so that it never writes on a local command's screen.
void Frame::main_loop() {
  Keyboard& kb = sys_.pc.keyboard;
  Emulator& e = sys_.emulator;
  for (;;) {
    const bool nothing_received = !e.process_received_byte();
    if (nothing_received) e.end_overdue_sequence();
    sys_.status.status_update_keyboard();
    sys_.keys.poll_keyboard();
    if (nothing_received && sys_.serial.rx_empty() && !kb.key_available()) {
      wait(kWakeOnReceive | kWakeOnKey, e.hundredths_to_sequence_deadline(hundredths_to_next_clock()));
    } else {
      pump();
    }
  }
}

}  // namespace zarin
