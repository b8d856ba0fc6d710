#include "platform/linux/linux_machine.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "platform/linux/command_processor.h"
#include "platform/linux/data_directory.h"
#include "platform/linux/host_signals.h"
#include "platform/linux/presenter.h"
#include "platform/linux/shipped_files.h"
#include "platform/linux/spin_wait.h"
#include "platform/linux/terminal_keyboard.h"
#include "platform/linux/wake.h"

extern char** environ;

namespace zarin {

namespace {
constexpr unsigned kMsPerHundredth = 10;
// While output streams in, the line's receiver hands over a piece every few tens of
// microseconds: waiting for the next one awake, for a while, costs less than being woken for
// each.
constexpr auto kAwakeFor = std::chrono::microseconds(200);

// To the microsecond, not poll()'s millisecond: the end of a burst is well under one away.
timespec sleep_for(std::chrono::steady_clock::duration left) {
  const auto us = std::chrono::ceil<std::chrono::microseconds>(std::max(left, left.zero())).count();
  return timespec{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000 * 1000)};
}
}  // namespace

LinuxMachine::LinuxMachine(TextVideo& video, Presenter& presenter, TerminalKeyboard& keyboard,
                           WakeSignal& wake, HostSignals& signals, uint16_t equipment)
    : video_(video),
      presenter_(presenter),
      keyboard_(keyboard),
      wake_(wake),
      signals_(signals),
      equipment_(equipment) {}

std::vector<std::string> LinuxMachine::environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

uint8_t LinuxMachine::run_command_processor(const std::string& path) {
  presenter_.suspend();
  const uint8_t result = run_interactive(path);
  presenter_.resume();
  draw_now();
  return result;
}

std::string LinuxMachine::shipped_file(const std::string& name) { return shipped_file_path(name); }

std::string LinuxMachine::data_directory_default() {
  return user_data_directory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool LinuxMachine::termination_requested() {
  return signals_.termination_requested() || keyboard_.hung_up();
}

void LinuxMachine::draw(Clock::time_point now) {
  if (signals_.take_resize()) presenter_.resize();
  if (presenter_.present(video_)) pacing_.drawn(now);
}

void LinuxMachine::draw_if_due(Clock::time_point now, bool caught_up) {
  if (presenter_.has_changes(video_) && now >= pacing_.next_frame(caught_up)) draw(now);
}

void LinuxMachine::tick() {
  if (signals_.take_resize()) presenter_.resize();
  // Called while the program is busy: bytes may be waiting, and more of the screen may change.
  if (presenter_.has_changes(video_)) draw_if_due(Clock::now(), false);
}

void LinuxMachine::take_notices() {
  seen_notices_ = wake_.notices();
  pacing_.received(Clock::now());
}

void LinuxMachine::took_wake() {
  wake_.drain();
  take_notices();
}

// The descriptor is left as it is: while it stays readable the receiver's notifies cost it no
// write, and this side no read. The next sleep finds it readable, drains it and looks again.
bool LinuxMachine::wait_awake_for_receive(Clock::time_point until) {
  SpinWait spin;
  do {
    if (wake_.notices() != seen_notices_) {
      take_notices();
      return true;
    }
    spin.pause();
  } while (Clock::now() < until);
  return false;
}

void LinuxMachine::wait(unsigned wake_on, unsigned hundredths) {
  using std::chrono::milliseconds;
  const bool for_receive = (wake_on & kWakeOnReceive) != 0;
  const Clock::time_point deadline = Clock::now() + milliseconds(hundredths * kMsPerHundredth);
  bool received = false;
  bool looked = false;
  for (;;) {
    if (signals_.take_resize()) presenter_.resize();
    const Clock::time_point now = Clock::now();
    keyboard_.check_escape(now);
    keyboard_.refresh_locks();
    if (termination_requested()) return;
    if ((wake_on & kWakeOnKey) && (keyboard_.queued() || keyboard_.take_lock_change())) return;
    if (for_receive && received) return;
    if (looked && now >= deadline) return;
    // Bytes handed over since the last look wait for the caller to interpret them: the frame
    // waits for them, up to the frame interval. A wait that does not end on received bytes
    // leaves them for later, and draws as if they were interpreted.
    const bool bytes_waiting = for_receive && wake_.notices() != seen_notices_;
    // Drawn right before sleeping, not on the way out: output that ends the wait is drawn
    // once the caller has interpreted it, in a frame of its own.
    draw_if_due(now, !bytes_waiting);
    if (bytes_waiting) {
      take_notices();
      received = true;
      continue;
    }

    // Sleep until the deadline, the next frame when something waits to be drawn, or the end
    // of the ESC delay, whichever comes first.
    Clock::time_point until = deadline;
    if (presenter_.has_changes(video_)) until = std::min(until, pacing_.next_frame(true));
    if (keyboard_.escape_pending()) until = std::min(until, keyboard_.escape_deadline());
    Clock::time_point sleep_from = now;
    if (for_receive && pacing_.streaming(now)) {
      if (wait_awake_for_receive(std::min(until, now + kAwakeFor))) {
        received = true;
        continue;
      }
      sleep_from = Clock::now();
    }
    const timespec timeout = sleep_for(until - sleep_from);
    pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {keyboard_.fd(), POLLIN, 0}};
    const nfds_t count = keyboard_.hung_up() ? 1 : 2;
    const int ready = ppoll(fds, count, &timeout, nullptr);
    looked = true;
    if (ready <= 0) continue;
    if (fds[0].revents) {
      took_wake();
      received = true;
    }
    // Keys typed during a wait that does not end on a key are kept as type-ahead.
    if (count > 1 && fds[1].revents) keyboard_.read_input();
  }
}

}  // namespace zarin
