// Two systems on sim machines joined by a line that spoils bytes, for transfers of the system
// with itself. Each system runs on a thread of its own, but only one runs at a time: while both
// wait, the virtual clock they share moves on to the next byte's arrival or the nearer end of a
// wait, so the protocol's time-outs take no real time and a run repeats exactly for a seed.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/control_flow.h"
#include "frame/system.h"
#include "line_noise.h"
#include "platform/open_file.h"
#include "platform/sim/sim_platform.h"
#include "sim_machine_front.h"
#include "started_system.h"

namespace zarin::test {

class SimLinePair;

// The sim machine, but once the pair runs its waits go to the pair.
class PairedMachine : public SimMachineFront {
 public:
  PairedMachine(SimMachine& sim, SimLinePair& pair, int side)
      : SimMachineFront(sim), sim_(sim), pair_(pair), side_(side) {}
  void wait(unsigned wake_on, unsigned hundredths) override;
  bool termination_requested() override;

 private:
  SimMachine& sim_;  // start-up's waits, before the pair runs
  SimLinePair& pair_;
  int side_;
};

// One end of the line: a started system on a sim machine, its transfers started as the front
// ends hand them over.
struct PairedSystem {
  PairedSystem(SimLinePair& pair, int side) : machine(sim.machine, pair, side) { start_system(sys, sim); }

  static constexpr const char* kReceived = "in.bin";
  static constexpr const char* kToSend = "out.bin";

  // The created file to the receiver, "RCV" shown and the label "LOCAL".
  void receive(uint8_t option) {
    const DosResult<int> f = sim.platform.files.create(sim.path(kReceived));
    sys.status.show_capture(true);
    sys.status.set_label_local();
    sys.xmodem.xmodem_receive(OpenFile(sim.platform.files, f.value), option);
  }
  // The file open for reading to the transmitter, the label "LOCAL".
  void transmit(const std::string& bytes) {
    std::ofstream(sim.path(kToSend), std::ios::binary) << bytes;
    const DosResult<int> f = sim.platform.files.open(sim.path(kToSend), OpenMode::kRead);
    sys.status.set_label_local();
    sys.xmodem.xmodem_transmit(OpenFile(sim.platform.files, f.value));
  }
  std::string received() const {
    std::ifstream in(sim.path(kReceived), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The emulation area, row by row.
  std::string screen() const {
    std::string s;
    for (int r = 0; r <= kLastEmulationRow; ++r) {
      std::string row;
      for (int c = 0; c < kColumns; ++c) row.push_back(static_cast<char>(sim.video.cell(r, c, 0).ch));
      row.erase(row.find_last_not_of(' ') + 1);
      s += row + "\n";
    }
    return s;
  }
  SimPort& port() { return sim.serial.ports[sys.serial.active_port]; }

  SimPlatform sim;
  PairedMachine machine;
  Platform platform{sim.video, sim.keyboard, sim.clock, sim.speaker, sim.serial, sim.printers, sim.dos_files, machine,
                    sim.clipboard};
  System sys{platform};
};

class SimLinePair {
 public:
  static constexpr uint64_t kByteUs = 1042;                        // a byte at 9600 bit/s
  static constexpr uint64_t kMostUs = 2ull * 3600 * 1'000'000;     // a run this long is stopped

  // spoiled: the share of bytes spoiled in each direction, half by a flipped bit, half dropped.
  SimLinePair(double spoiled, unsigned long long seed)
      : noise_{LineNoise(seed * 2 + 1, spoiled / 2, spoiled / 2), LineNoise(seed * 2 + 2, spoiled / 2, spoiled / 2)} {
    for (int i = 0; i < 2; ++i) {
      sides_[i] = std::make_unique<PairedSystem>(*this, i);
      sides_[i]->port().on_write = [this, i](uint8_t b) { written(i, b); };
    }
    // Both started at the same time of day and took the same time to start.
    now_us_ = sides_[0]->sim.clock.now_us;
    for (const auto& s : sides_) s->sim.clock.now_us = now_us_;
    start_us_ = now_us_;
  }
  ~SimLinePair() {
    for (const auto& s : sides_) s->port().on_write = nullptr;
  }
  SimLinePair(const SimLinePair&) = delete;
  SimLinePair& operator=(const SimLinePair&) = delete;

  PairedSystem& side(int i) { return *sides_[i]; }

  // Runs each side's part on a thread of its own until both have returned (or thrown).
  void run(const std::function<void(PairedSystem&)>& first, const std::function<void(PairedSystem&)>& second) {
    running_parts_ = true;
    const std::function<void(PairedSystem&)>* parts[2] = {&first, &second};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([this, i, part = parts[i]] {
        {
          std::unique_lock lock(m_);
          turn_.wait(lock, [&] { return running_ == i; });
        }
        try {
          (*part)(*sides_[i]);
        } catch (const TerminationRequest&) {
          failure_[i] = "stopped after " + std::to_string(kMostUs / 1'000'000) + " s of virtual time";
        } catch (const std::exception& e) {
          failure_[i] = e.what();
        } catch (...) {
          failure_[i] = "an exception";
        }
        std::unique_lock lock(m_);
        state_[i] = State::kDone;
        hand_on();
      });
    }
    {
      std::unique_lock lock(m_);
      hand_on();
    }
    for (std::thread& t : threads) t.join();
  }
  // Why a side's part did not return: stopped, or what it threw; empty when it returned.
  const std::string& failure(int i) const { return failure_[i]; }
  uint64_t elapsed_us() const { return now_us_ - start_us_; }

 private:
  friend class PairedMachine;
  enum class State { kReady, kRunning, kWaiting, kDone };
  struct InFlight {
    uint64_t arrives_us;
    uint8_t byte;
  };

  // Only one thread runs at a time (the running side, or the one handing on, which may write
  // from a receive handler): the hand-over under the lock orders what they do.
  void written(int from, uint8_t b) {
    const std::optional<uint8_t> through = noise_[from].pass(b);
    if (!through) return;
    std::deque<InFlight>& line = in_flight_[from];
    const uint64_t after = line.empty() ? now_us_ : std::max(now_us_, line.back().arrives_us);
    line.push_back({after + kByteUs, *through});
  }

  void wait(int me, unsigned wake_on, unsigned hundredths) {
    std::unique_lock lock(m_);
    if ((wake_on & kWakeOnReceive) && received_[me]) {
      received_[me] = false;
      return;
    }
    state_[me] = State::kWaiting;
    wake_on_[me] = wake_on;
    deadline_us_[me] = now_us_ + hundredths * 10'000ull;
    hand_on();
    turn_.wait(lock, [&] { return running_ == me; });
    received_[me] = false;
  }

  // With the lock held and no side running: delivers what arrives and moves the clock on until
  // a side is due to run, and lets it.
  void hand_on() {
    running_ = -1;
    for (;;) {
      for (int i = 0; i < 2; ++i) {
        if (state_[i] == State::kReady) return let_run(i);
      }
      int arriving = -1;  // the direction of the next byte to arrive
      for (int d = 0; d < 2; ++d) {
        if (!in_flight_[d].empty() &&
            (arriving < 0 || in_flight_[d].front().arrives_us < in_flight_[arriving].front().arrives_us))
          arriving = d;
      }
      int due = -1;  // the waiting side whose wait ends first
      for (int i = 0; i < 2; ++i) {
        if (state_[i] == State::kWaiting && (due < 0 || deadline_us_[i] < deadline_us_[due])) due = i;
      }
      if (due < 0) return;  // both have returned
      if (arriving >= 0 && in_flight_[arriving].front().arrives_us <= deadline_us_[due]) {
        const InFlight f = in_flight_[arriving].front();
        in_flight_[arriving].pop_front();
        move_clock(f.arrives_us);
        const int to = 1 - arriving;
        if (state_[to] == State::kDone) continue;
        sides_[to]->port().receive_byte(f.byte);
        received_[to] = true;
        if (state_[to] == State::kWaiting && (wake_on_[to] & kWakeOnReceive)) return let_run(to);
      } else {
        move_clock(deadline_us_[due]);
        return let_run(due);
      }
    }
  }
  void let_run(int i) {
    state_[i] = State::kRunning;
    running_ = i;
    turn_.notify_all();
  }
  void move_clock(uint64_t to_us) {
    if (to_us > now_us_) now_us_ = to_us;
    for (const auto& s : sides_) s->sim.clock.now_us = now_us_;
    if (now_us_ - start_us_ > kMostUs) stop_ = true;
  }

  std::unique_ptr<PairedSystem> sides_[2];
  LineNoise noise_[2];                 // from side 0 and from side 1
  std::deque<InFlight> in_flight_[2];  // sent by side 0 and by side 1, in order of arrival
  std::mutex m_;
  std::condition_variable turn_;
  int running_ = -1;
  State state_[2] = {State::kReady, State::kReady};
  unsigned wake_on_[2] = {0, 0};
  uint64_t deadline_us_[2] = {0, 0};
  bool received_[2] = {false, false};
  std::string failure_[2];
  uint64_t now_us_ = 12ull * 3600 * 1'000'000;
  uint64_t start_us_ = 0;
  std::atomic<bool> stop_{false};
  bool running_parts_ = false;  // set before the threads start, read by them
};

inline void PairedMachine::wait(unsigned wake_on, unsigned hundredths) {
  if (!pair_.running_parts_) return sim_.wait(wake_on, hundredths);
  pair_.wait(side_, wake_on, hundredths);
}
inline bool PairedMachine::termination_requested() { return pair_.stop_.load(); }

}  // namespace zarin::test
