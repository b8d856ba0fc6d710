#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/frame.h"
#include "frame/idle_hook.h"
#include "keyboard/key_input.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/setup.h"

namespace zarin {

namespace {
constexpr unsigned kClockTicks = 16;                 // the status clock redraws every 16 ticks
constexpr unsigned kHundredthsPerTickX100 = 549;     // 1 tick = 5.49 hundredths
constexpr unsigned kIdleWithoutClock = 1000;
}  // namespace

unsigned Frame::hundredths_to_next_clock() {
  if (!setup_.settings.show_clock()) return kIdleWithoutClock;
  const uint32_t ticks = clock_.tick_count();
  const uint32_t left = kClockTicks - (ticks % kClockTicks);
  return left * kHundredthsPerTickX100 / 100 + 1;
}

void Frame::check_termination() {
  if (machine_.termination_requested()) terminate_program();
}

void Frame::interpret_received() {
  Emulator& e = emulator_;
  for (int n = 0; n < kRxRingSize && e.process_received_byte(); ++n) pump();
}

void Frame::wait(unsigned wake_on, unsigned hundredths, Received received) {
  const bool interpret = received == Received::kInterpret;
  if (interpret) interpret_received();
  check_termination();
  // What falls due is done when due, however long the caller meant to sleep.
  run_idle_hooks();
  machine_.wait(wake_on | (interpret ? unsigned{kWakeOnReceive} : 0u), hundredths_until_idle_hooks_due(hundredths));
  check_termination();
  if (interpret) interpret_received();
  run_idle_hooks();
}

void Frame::run_idle_hooks() {
  for (IdleHook* hook : idle_hooks_) hook->run_when_due();
}

unsigned Frame::hundredths_until_idle_hooks_due(unsigned most) {
  for (IdleHook* hook : idle_hooks_) most = hook->hundredths_until_due(most);
  return most;
}

void Frame::pump_now() {
  Machine& m = machine_;
  m.tick();
  check_termination();
  run_idle_hooks();
  // The clock and the line's notices, when a clock tick has passed since the last look.
  const uint32_t tick = clock_.tick_count();
  if (tick != pump_tick_) {
    pump_tick_ = tick;
    keep_status_clock();
  }
}

// The modem signals only while nothing waits to be interpreted, as in the main loop.
void Frame::keep_status_clock() {
  if (serial_.rx_empty()) status_.status_update_clock_modem();
  else status_.status_update_clock();
}

uint8_t Frame::read_key_waiting() {
  Keyboard& kb = keyboard_;
  while (!kb.key_available()) wait(kWakeOnKey, 100);
  return kb.read_key();
}

uint8_t Frame::read_prompt_key() {
  Keyboard& kb = keyboard_;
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
  Keyboard& kb = keyboard_;
  Emulator& e = emulator_;
  for (;;) {
    const bool nothing_received = !e.process_received_byte();
    if (nothing_received) e.end_overdue_sequence();
    status_.status_update_keyboard();
    keys_.poll_keyboard();
    if (nothing_received && serial_.rx_empty() && !kb.key_available()) {
      wait(kWakeOnReceive | kWakeOnKey, e.hundredths_to_sequence_deadline(hundredths_to_next_clock()));
    } else {
      pump();
    }
  }
}

}  // namespace zarin
