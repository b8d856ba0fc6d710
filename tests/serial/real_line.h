// A system whose COM ports are the linux platform's real lines (devices, programs on ptys,
// TCP), everything else the sim machine's: the receive path runs on its own thread as in the
// program, and the test drives the serial operations directly. With Timing::kReal the clock is
// the local one and the system's waits sleep on the line in real time, for peers (real
// programs) that keep time of their own.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "frame/system.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/serial_lines.h"
#include "platform/linux/wake.h"
#include "platform/sim/sim_platform.h"
#include "sim_machine_front.h"

namespace zarin::test {

// The sim machine, but its wait sleeps on the lines' wake signal until the deadline.
class RealTimeMachine : public SimMachineFront {
 public:
  RealTimeMachine(SimMachine& sim, SimKeyboard& keyboard, WakeSignal& wake)
      : SimMachineFront(sim), keyboard_(keyboard), wake_(wake) {}
  bool termination_requested() override { return terminate.load(); }
  void wait(unsigned wake_on, unsigned hundredths) override {
    if (on_wait) on_wait();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * hundredths);
    for (;;) {
      if ((wake_on & kWakeOnKey) && !keyboard_.keys.empty()) return;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{wake_.fd(), POLLIN, 0};
      const int ready = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
      if (ready > 0) {
        wake_.drain();
        if (wake_on & kWakeOnReceive) return;
      }
      if (terminate.load() || std::chrono::steady_clock::now() >= deadline) return;
    }
  }

  std::atomic<bool> terminate{false};  // what SIGTERM would set, from any thread
  std::function<void()> on_wait;       // runs on the system's thread as each wait begins

 private:
  SimKeyboard& keyboard_;
  WakeSignal& wake_;
};

enum class Timing { kSim, kReal };

class RealLine {
 public:
  explicit RealLine(const std::string& com1, bool install = true, Timing timing = Timing::kSim) {
    SerialLineOptions options;
    options.com1 = com1;
    options.com2 = "/nonexistent/com2";
    ports_ = make_serial_ports(options, wake_);
    const bool real = timing == Timing::kReal;
    platform_ = std::make_unique<Platform>(Platform{sim_.video, sim_.keyboard, real ? static_cast<Clock&>(local_clock_) : sim_.clock,
                                                    sim_.speaker, *ports_, sim_.printers, sim_.dos_files,
                                                    real ? static_cast<Machine&>(real_machine_) : sim_.machine,
                                                    sim_.clipboard});
    sys_ = std::make_unique<System>(*platform_);
    serial().serial_select_port();
    serial().apply_flow_levels();
    // The ring starts empty; a flush after the install could drop what a program says first.
    if (install) serial().serial_install();
  }
  ~RealLine() {
    {
      InterruptsOff off(*ports_);
      serial().serial_release();
    }
    sys_.reset();
    ports_.reset();
  }

  System& sys() { return *sys_; }
  Serial& serial() { return sys_->serial; }
  SerialPort& port() { return ports_->port(0); }
  SimPlatform& sim() { return sim_; }
  RealTimeMachine& real_machine() { return real_machine_; }

  // Sleeps on the wake signal until the condition holds; false after `ms`.
  bool wait_until(const std::function<bool()>& condition, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{wake_.fd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 20)));
      if (p.revents & POLLIN) wake_.drain();
    }
    return true;
  }
  // Takes what arrives until `text` has come (or the time is up); returns all taken.
  std::string take_until(const std::string& text, int ms = 5000) {
    std::string got;
    wait_until(
        [&] {
          while (!serial().rx_empty()) got.push_back(static_cast<char>(serial().rx_take()));
          return got.find(text) != std::string::npos;
        },
        ms);
    return got;
  }
  std::string wait_notice(int ms = 5000) {
    std::string notice;
    wait_until([&] { return !(notice = port().take_notice()).empty(); }, ms);
    return notice;
  }

 private:
  SimPlatform sim_;
  WakeSignal wake_;
  LocalClock local_clock_;
  RealTimeMachine real_machine_{sim_.machine, sim_.keyboard, wake_};
  std::unique_ptr<SerialPorts> ports_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<System> sys_;
};

}  // namespace zarin::test
