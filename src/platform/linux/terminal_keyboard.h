// The PC keyboard on the linux platform: raw bytes from the user's terminal, turned into DOS
// console input by the key decoder, queued like the BIOS type-ahead buffer.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/keyboard.h"
#include "platform/linux/console_locks.h"
#include "platform/linux/key_decoder.h"

namespace zarin {

class Machine;

class TerminalKeyboard : public Keyboard {
 public:
  using Clock = std::chrono::steady_clock;
  // An incomplete sequence (a lone ESC) is taken as typed keys after this long.
  static constexpr auto kEscapeDelay = std::chrono::milliseconds(25);

  TerminalKeyboard(int fd, KeyDecoder decoder)
      : fd_(fd), decoder_(std::move(decoder)), console_(fd) {}
  // The machine whose wait read_key sleeps in when nothing is typed yet.
  void set_machine(Machine& machine) { machine_ = &machine; }

  // Waits for a key when none is queued. When the program is asked to end meanwhile it gives
  // Ctrl-Break (0, then extended code 00h), a key no reader acts on: the reader's next wait
  // in the frame ends the program.
  uint8_t read_key() override;
  void flush_type_ahead() override;

  // For the machine's wait.
  int fd() const { return fd_; }
  bool hung_up() const { return hung_up_; }
  bool queued() const { return !queue_.empty(); }
  bool escape_pending() const { return decoder_.pending(); }
  Clock::time_point escape_deadline() const { return escape_deadline_; }
  // Reads what the terminal has sent (the descriptor was reported readable).
  void read_input();
  // Lets a pending sequence go as typed keys once its delay has passed.
  void check_escape(Clock::time_point now);
  // Takes the lock keys again: the decoder's emulated ones and, on the Linux console, the
  // console's own.
  void refresh_locks();
  // A lock key changed since the last call: a key wait ends on it, so the status line shows
  // the change at once although no key is queued.
  bool take_lock_change() { return std::exchange(lock_changed_, false); }

 private:
  void look() override;
  bool poll_now();
  void counted() { set_type_ahead(queue_.size()); }

  int fd_;
  Machine* machine_ = nullptr;
  KeyDecoder decoder_;
  std::deque<uint8_t> queue_;
  ConsoleLockKeys console_;
  Clock::time_point escape_deadline_{};
  bool hung_up_ = false;
  bool lock_changed_ = false;
  int64_t last_look_ms_ = 0;
};

}  // namespace zarin
