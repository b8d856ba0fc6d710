// What every file-transfer protocol shares: the line at 8 data bits, no parity, one stop bit
// for as long as a transfer lasts, received NUL and DEL let through, the keyboard looked at for
// the cancel keys, the waits counted in changes of the clock's seconds with the status clock
// kept going, and the error count.
#pragma once

#include <cstdint>

#include "frame/seconds_countdown.h"

namespace zarin {

class Clock;
class Keyboard;
class Serial;
class Settings;
class StatusLine;
class Waiting;

class TransferSession {
 public:
  // line_setting: the low five bits for 8 data bits, no parity, one stop bit.
  static constexpr uint8_t kFrameBits = 0x1F;
  static constexpr uint8_t kEightNoneOne = 0x03;
  // The key that cancels a transfer (Ctrl-C does too; Ctrl-F8 ends the program).
  static constexpr uint8_t kCtrlX = 0x18;

  uint8_t error_count = 0;
  uint8_t saved_line_setting = 0;

 protected:
  TransferSession(Clock& clock, Keyboard& keyboard, Settings& settings, StatusLine& status, Serial& serial,
                  Waiting& waiting)
      : clock_(clock), keyboard_(keyboard), settings_(settings), status_(status), serial_(serial), waiting_(waiting) {}
  ~TransferSession() = default;
  TransferSession(const TransferSession&) = delete;
  TransferSession& operator=(const TransferSession&) = delete;

  // The line at 8 data bits for as long as a transfer lasts: restore() puts it back at the
  // end (after what was sent has left), and the orderly end unwinding through the transfer
  // puts it back without waiting.
  class TransferLine {
   public:
    explicit TransferLine(TransferSession& s) : s_(s), switched_(s.line_8bit()) {}
    ~TransferLine() {
      if (!restored_) s_.put_line_back(false);
    }
    TransferLine(const TransferLine&) = delete;
    TransferLine& operator=(const TransferLine&) = delete;
    // True when the line had another frame and was set up anew.
    bool switched() const { return switched_; }
    void restore() {
      restored_ = true;
      s_.put_line_back(true);
    }

   private:
    TransferSession& s_;
    bool switched_;
    bool restored_ = false;
  };

  // Received NUL and DEL bytes reach the transfer for as long as it lasts; off after it,
  // whatever it was before, also when the orderly end unwinds through it.
  class TransparentReceive {
   public:
    explicit TransparentReceive(TransferSession& s);
    ~TransparentReceive();
    TransparentReceive(const TransparentReceive&) = delete;
    TransparentReceive& operator=(const TransparentReceive&) = delete;

   private:
    Serial& serial_;
  };

  // Saves line_setting and sets the line to 8 data bits; true when that changed it.
  bool line_8bit();
  // Puts line_setting back as saved; drain: after what was sent has left the port (not while
  // the orderly end unwinds, which must not wait).
  void put_line_back(bool drain);

  // A wait of N seconds: it runs out at the (N + 1)-th change of the clock's seconds after its
  // first look at the clock (a read that finds a byte waiting need not look), so it lasts N to
  // N + 1 seconds.
  SecondsCountdown seconds_wait(int seconds);
  // For a read loop: looks at the countdowns (the status clock is brought up to date at each
  // change of the seconds); true when `whole` has run out, or `wait` has with nothing waiting.
  bool wait_over(SecondsCountdown& wait, SecondsCountdown* whole, bool waiting);
  // Sleeps until a byte is received, a key is typed or the seconds can next change.
  void sleep_for_line(const SecondsCountdown& wait);

  // Reads a typed key: true for Ctrl-X or Ctrl-C, the cancel keys; Ctrl-F8 ends the program.
  bool cancel_key_typed();

  // Counts an error; true when `limit` errors have been counted.
  bool count_error(uint8_t limit) { return ++error_count >= limit; }

  Clock& clock_;
  Keyboard& keyboard_;
  Settings& settings_;
  StatusLine& status_;
  Serial& serial_;
  Waiting& waiting_;

 private:
  void reinitialise_line(uint8_t setting, bool drain);
};

}  // namespace zarin
