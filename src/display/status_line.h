// Row 24: the connection label, keyboard lock, lock keys, mode marks, capture mark, clock,
// modem signals and LEDs. One layout, used by everything that writes a field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace zarin {

class Clock;
class FileTransfers;
class Screen;
class Serial;
class Settings;
struct TerminalState;
class TextVideo;

namespace status_col {
inline constexpr int kLabel = 0;
inline constexpr int kKbdLocked = 14;
inline constexpr int kCaps = 25;
inline constexpr int kNum = 30;
inline constexpr int kScroll = 35;
inline constexpr int kLockKeysEnd = 39;
inline constexpr int kKeypad = 40;
inline constexpr int kXoff = 41;
inline constexpr int kAutoPrint = 42;
inline constexpr int kCapture = 45;
inline constexpr int kClock = 50;
inline constexpr int kDsr = 59;
inline constexpr int kCts = 63;
inline constexpr int kCd = 67;
inline constexpr int kModemEnd = 68;
inline constexpr int kLeds = 70;
inline constexpr int kLedsEnd = 77;
}  // namespace status_col

inline constexpr std::string_view kOnLineLabel = "ON LINE  V8.1";
inline constexpr std::string_view kLocalLabel = "LOCAL  ";
inline constexpr std::string_view kKbdLockedText = "KBD LOCKED";
inline constexpr uint8_t kKeypadMark = 0xE0;
// Over the lock keys' field, until they change.
inline constexpr std::string_view kLogStoppedText = "LOG WRITE ERROR";

class StatusLine {
 public:
  StatusLine(TextVideo& video, Clock& clock, Settings& settings, TerminalState& term, Screen& screen,
             Serial& serial, const FileTransfers& transfers, const Keyboard& keyboard);

  void status_line_redraw();
  // Runs on every pass of the main loop: the comparison is inline, the redraw is not.
  void status_update_keyboard() {
    if ((keyboard_.shift_state() & kLockKeyBits) != last_lock_keys) redraw_lock_keys();
  }
  // The clock and the modem signals, the latter also where the line's notices are shown;
  // both only while the clock is shown.
  void status_update_clock_modem();
  // The clock alone: while received bytes still wait, a notice about the line (it went away)
  // would come before text the line sent earlier.
  void status_update_clock();

  // Field writers for the commands that change a shown state; each keeps the page-0 cursor.
  void write_text(int col, std::string_view text);        // cells with attribute 07h
  void write_mark(int col, uint8_t ch);                    // video_write_tty: keeps the attribute
  void show_keyboard_locked(bool on);
  void show_keypad_mark(bool on) { write_mark(status_col::kKeypad, on ? kKeypadMark : ' '); }
  void show_xoff_mark(bool on) { write_mark(status_col::kXoff, on ? 'X' : ' '); }
  void show_auto_print_mark(bool on) { write_mark(status_col::kAutoPrint, on ? 'P' : ' '); }
  void show_capture(bool on) { write_text(status_col::kCapture, on ? "RCV" : "   "); }
  void show_leds(uint8_t led_state);
  // The session log could not be written and has stopped.
  void show_log_stopped() { write_text(status_col::kCaps, kLogStoppedText); }
  // The connection label: "LOCAL  " while a dialogue runs on the terminal screen.
  void set_label_local() { write_text(status_col::kLabel, kLocalLabel); }
  void set_label_online() { write_text(status_col::kLabel, kOnLineLabel); }
  // A running transfer's mark ("ZM\x19 42%") in the field of the host's keyboard lock, which
  // cannot change while a transfer has the line; empty: the field shows the lock again.
  void show_transfer(std::string_view mark);

  uint8_t last_lock_keys = 0;
  uint8_t last_modem_status = 0;
  uint8_t last_clock_tick = 0;

 private:
  static constexpr uint8_t kLockKeyBits = kScrollLock | kNumLock | kCapsLock;
  void redraw_lock_keys();
  void status_update_modem();
  void blank(int from, int to);
  TextVideo& video_;
  Clock& clock_;
  Settings& settings_;
  TerminalState& term_;
  Screen& screen_;
  Serial& serial_;
  const FileTransfers& transfers_;
  const Keyboard& keyboard_;
  std::string transfer_mark_;
};

// "LOCAL" in the status line for as long as the scope lasts, "ON LINE" again after it, also
// when a restart or the orderly end unwinds through it.
class LocalLabel {
 public:
  explicit LocalLabel(StatusLine& status) : status_(status) { status_.set_label_local(); }
  ~LocalLabel() { status_.set_label_online(); }
  LocalLabel(const LocalLabel&) = delete;
  LocalLabel& operator=(const LocalLabel&) = delete;

 private:
  StatusLine& status_;
};

}  // namespace zarin
