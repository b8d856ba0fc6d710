// A COM port of the linux platform: a link, the receiver thread that hands what it reads to the
// installed handler, and the dead state of a line that could not be opened or went away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/linux/line_link.h"
#include "platform/serial_port.h"

namespace zarin {

class WakeSignal;

// A notice of a line that is dead now ends with how to get the line back.
inline constexpr std::string_view kReopenHint = "\r\nCtrl-F10 or Alt-R opens the line again.";

class LinePort : public SerialPort {
 public:
  // critical is the ports' critical section: received bytes are handed over inside it.
  LinePort(std::string name, std::unique_ptr<LineLink> link, std::mutex& critical, WakeSignal& wake);
  ~LinePort() override;
  LinePort(const LinePort&) = delete;
  LinePort& operator=(const LinePort&) = delete;

  SerialReceiver* set_receiver(SerialReceiver* handler) override;
  void initialise(uint8_t line_setting) override;
  void set_modem_control(uint8_t mcr) override;
  void enable_receive(bool on) override;
  bool transmitter_ready() override;
  void write_byte(uint8_t b) override { write_bytes(&b, 1); }
  void write_bytes(const uint8_t* data, std::size_t n) override;
  bool output_drained() override;
  void set_break(bool on) override;
  void purge_received() override;
  uint8_t modem_status() override;
  void set_auto_wrap(bool on) override;
  bool line_dead() override;
  // A receiver waiting awake sees the flag; only one that sleeps for room is woken: while it is
  // still trying (or busy), a wake-up would only cost a write here and a needless one there.
  void room_available() override {
    room_signalled_.store(true, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);  // the take that made room, then the look
    if (sleeping_for_room_.load(std::memory_order_relaxed)) signal_receiver();
  }
  std::string take_notice() override;

 private:
  void receive_loop();
  void stage(std::size_t n);
  void deliver_stage();
  void ask_room();
  void wait_briefly_for_room(int fd);
  // Reads the next chunk while the stage still waits.
  void read_ahead(int fd);
  void line_ended(int err);
  void try_reopen();
  void flush_pending();  // with mutex_ held
  void signal_if_output_waiting();  // with mutex_ held
  void tell(const std::string& what);  // with mutex_ held
  void signal_receiver();
  void drain_signal();

  const std::string name_;
  std::mutex& critical_;
  WakeSignal& wake_;

  std::mutex mutex_;  // the link and everything below it, up to the atomics
  std::unique_ptr<LineLink> link_;
  bool live_ = false;
  bool wanted_ = false;  // an install asked for the line: a device that comes back is reopened
  uint8_t line_setting_ = 0;
  bool dtr_rts_ = false;
  uint8_t last_lines_ = 0;
  std::string notice_;
  std::vector<uint8_t> pending_;  // written while the link took no more

  std::atomic<SerialReceiver*> handler_{nullptr};
  std::atomic<bool> enabled_{false};
  // A freshly opened line is read only from the next enable: its first bytes must not be
  // dropped in the moment between the open and the enable of an install.
  std::atomic<bool> armed_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> sleeping_for_room_{false};
  // Set by room_available(): the consumer has taken the ring down to where the receiver asked.
  // Read in a loop while waiting awake, written once a wait: a line of its own.
  alignas(64) std::atomic<bool> room_signalled_{false};

  // The receiver thread's own state: what it read and has not handed over yet (the stage),
  // and the room the handler said it had.
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> ahead_;  // the chunk read ahead: ahead_n_ bytes, as read
  std::size_t ahead_n_ = 0;
  RxChunk decoded_;
  const uint8_t* stage_bytes_ = nullptr;
  const uint8_t* stage_status_ = nullptr;  // null: every byte just data-ready
  std::size_t stage_left_ = 0;
  std::size_t room_ = 0;
  bool past_level_ = false;  // the consumer took nothing for a while: fill up to the loss mark
  int signal_fd_ = -1;  // wakes the receiver thread's poll
  std::thread thread_;
};

}  // namespace zarin
