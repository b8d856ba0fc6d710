#include "platform/linux/terminal_keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"

namespace zarin {

namespace {
constexpr std::size_t kReadChunk = 256;
// While the main loop is busy with host output the terminal is looked at every few
// milliseconds (the keyboard base asks only every so many passes), so a burst costs no system
// call per byte; a wait looks at the terminal each time anyway.
constexpr int64_t kLookIntervalMs = 2;

int64_t coarse_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
constexpr unsigned kKeyWaitHundredths = 100;
// Ctrl-Break as the PC's keyboard gives it: a 0, and its extended code, also 0.
constexpr uint8_t kCtrlBreak = code_of(PcKey::kCtrlBreak);
constexpr int kFlushReads = 16;
}  // namespace

void TerminalKeyboard::read_input() {
  if (hung_up_) return;
  uint8_t buf[kReadChunk];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(buf, static_cast<std::size_t>(n), queue_);
    if (decoder_.pending()) escape_deadline_ = Clock::now() + kEscapeDelay;
    refresh_locks();
    counted();
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    hung_up_ = true;  // the terminal is gone
  }
}

void TerminalKeyboard::check_escape(Clock::time_point now) {
  if (decoder_.pending() && now >= escape_deadline_) {
    decoder_.timeout(queue_);
    counted();
  }
}

void TerminalKeyboard::refresh_locks() {
  if (console_.available()) console_.refresh();
  const uint8_t locks = decoder_.lock_state() | console_.bits();
  if (locks != shift_state()) lock_changed_ = true;
  set_shift_state(locks);
}

bool TerminalKeyboard::poll_now() {
  if (hung_up_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  read_input();
  return true;
}

void TerminalKeyboard::look() {
  if (decoder_.pending()) check_escape(Clock::now());
  const int64_t now = coarse_ms();
  if (now - last_look_ms_ >= kLookIntervalMs) {
    last_look_ms_ = now;
    poll_now();
  }
}

uint8_t TerminalKeyboard::read_key() {
  while (queue_.empty()) {
    poll_now();
    if (!queue_.empty()) break;
    if (machine_ == nullptr || machine_->termination_requested()) return kCtrlBreak;
    machine_->wait(kWakeOnKey, kKeyWaitHundredths);
  }
  const uint8_t k = take_key(queue_);
  counted();
  return k;
}

void TerminalKeyboard::flush_type_ahead() {
  for (int i = 0; i < kFlushReads && poll_now(); ++i) {
  }
  decoder_.timeout(queue_);
  queue_.clear();
  forget_lead();
  counted();
}

}  // namespace zarin
