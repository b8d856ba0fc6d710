/*
 * Draws the fields of row 24 while leaving the cursor where the terminal had it. The update
 * functions compare the lock keys, modem signals and clock tick with the last values drawn and
 * write only on a change. status_line_redraw clears the row, resets those remembered values to
 * match and then writes each state that is set. The transfer mark is stored because it shares its
 * field with the keyboard lock and must survive a redraw.
 */
#include "display/status_line.h"

#include "display/screen.h"
#include "emulator/terminal_state.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/file_transfers.h"

namespace zarin {

namespace {
constexpr uint8_t kClockTickBits = 0xF0;  // the clock redraws every 16 ticks
// A remembered tick no reading can equal (its low bits are set): a full redraw always draws
// the clock, also in the sixteen ticks out of 256 whose bits 4-7 are all clear.
constexpr uint8_t kClockNotDrawn = 0x01;

// Saves the page-0 cursor for the time of a status write.
class KeepCursor {
 public:
  explicit KeepCursor(TextVideo& v) : v_(v), pos_(v.video_get_cursor()) {}
  ~KeepCursor() { v_.video_set_cursor(pos_.row, pos_.col); }

 private:
  TextVideo& v_;
  CursorPos pos_;
};
}  // namespace

// Nothing is clipped or padded here: the caller must keep the text inside its field, and a shorter
// text leaves the old cells after it.
void StatusLine::write_text(int col, std::string_view text) {
  TextVideo& v = video_;
  KeepCursor keep(v);
  for (char c : text) {
    v.video_set_cursor(kStatusRow, col++);
    v.video_write_cell(static_cast<uint8_t>(c), kStatusAttr);
  }
}

void StatusLine::write_mark(int col, uint8_t ch) {
  TextVideo& v = video_;
  KeepCursor keep(v);
  v.video_set_cursor(kStatusRow, col);
  v.video_write_tty(ch);
}

// Both ends are included: 25 to 39 is 15 cells.
void StatusLine::blank(int from, int to) {
  TextVideo& v = video_;
  KeepCursor keep(v);
  v.video_set_cursor(kStatusRow, from);
  v.video_write_cell(' ', kStatusAttr, to - from + 1);
}

void StatusLine::show_keyboard_locked(bool on) {
  // The text's ten characters fill columns 14 to 23, the same cells that the blanking covers.
  if (on) write_text(status_col::kKbdLocked, kKbdLockedText);
  else blank(status_col::kKbdLocked, status_col::kKbdLocked + 9);
}

// Only the low four bits count, and each LED has two columns: 0x05 writes L1 at column 70 and L3
// at 74.
void StatusLine::show_leds(uint8_t led_state) {
  if ((led_state & 0x0F) == 0) {
    blank(status_col::kLeds, status_col::kLedsEnd);
    return;
  }
  static constexpr std::string_view kLedText[4] = {"L1", "L2", "L3", "L4"};
  for (int i = 0; i < 4; ++i)
    if (led_state & (1 << i)) write_text(status_col::kLeds + 2 * i, kLedText[i]);
}

void StatusLine::show_transfer(std::string_view mark) {
  transfer_mark_ = mark;
  // Made exactly as long as the lock text, so that it covers all of it: a mark of 7 characters
  // gets 3 spaces, a longer one is cut to 10.
  if (!transfer_mark_.empty()) transfer_mark_.resize(kKbdLockedText.size(), ' ');
  // The lock state goes in first; with an empty mark it is what remains, otherwise the mark is
  // written over it.
  show_keyboard_locked(term_.keyboard_locked != 0);
  if (!transfer_mark_.empty()) write_text(status_col::kKbdLocked, transfer_mark_);
}

// Screen and StatusLine hold references to each other, so one of them is bound before the other is
// constructed; neither constructor may call through its references.
StatusLine::StatusLine(TextVideo& video, Clock& clock, Settings& settings, TerminalState& term,
                       Screen& screen, Serial& serial, const FileTransfers& transfers,
                       const Keyboard& keyboard)
    : video_(video),
      clock_(clock),
      settings_(settings),
      term_(term),
      screen_(screen),
      serial_(serial),
      transfers_(transfers),
      keyboard_(keyboard) {}

void StatusLine::redraw_lock_keys() {
  const uint8_t keys = keyboard_.shift_state() & kLockKeyBits;
  last_lock_keys = keys;
  // Blanks the whole field from column 25 to 39, which also removes the 15 characters of the log
  // notice.
  blank(status_col::kCaps, status_col::kLockKeysEnd);
  if (keys & kScrollLock) write_text(status_col::kScroll, "SCR");
  if (keys & kNumLock) write_text(status_col::kNum, "NUM");
  if (keys & kCapsLock) write_text(status_col::kCaps, "CAP");
}

void StatusLine::status_update_clock_modem() {
  if (!settings_.show_clock()) return;
  status_update_clock();
  status_update_modem();
}

void StatusLine::status_update_clock() {
  if (!settings_.show_clock()) return;
  // Ticks 0x120 to 0x12F all give 0x20, so repeated calls within those sixteen draw the time once.
  const uint8_t tick = static_cast<uint8_t>(clock_.tick_count() & kClockTickBits);
  if (tick != last_clock_tick) {
    last_clock_tick = tick;
    const DosTime t = clock_.time_of_day();
    char text[9];
    const uint8_t parts[3] = {t.hour, t.minute, t.second};
    // Each part takes two digits and a colon except the last: 9, 5, 30 becomes "09:05:30", with
    // the colons at positions 2 and 5.
    for (int i = 0; i < 3; ++i) {
      text[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
      text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
      if (i < 2) text[3 * i + 2] = ':';
    }
    write_text(status_col::kClock, std::string_view(text, 8));
  }
}

void StatusLine::status_update_modem() {
  const uint8_t msr = serial_.modem_status();
  if (msr != last_modem_status) {
    last_modem_status = msr;
    // All three names are wiped together, then only the signals that are on are written again.
    blank(status_col::kDsr, status_col::kModemEnd);
    if (msr & kMsrCd) write_text(status_col::kCd, "CD ");
    if (msr & kMsrDsr) write_text(status_col::kDsr, "DSR");
    if (msr & kMsrCts) write_text(status_col::kCts, "CTS");
  }
}

void StatusLine::status_line_redraw() {
  TextVideo& v = video_;
  KeepCursor keep(v);
  screen_.clear_status_row();
  write_text(status_col::kLabel, kOnLineLabel);
  // Zero matches the row just cleared: no lock key and no signal shown. The updates below
  // therefore draw those fields only if something is on.
  last_modem_status = last_lock_keys = 0;
  last_clock_tick = kClockNotDrawn;
  status_update_keyboard();
  status_update_clock_modem();
  const TerminalState& t = term_;
  if (t.keyboard_locked != 0) write_text(status_col::kKbdLocked, kKbdLockedText);
  // Written after the lock text so that a running transfer's mark wins the shared field, as in
  // show_transfer.
  if (!transfer_mark_.empty()) write_text(status_col::kKbdLocked, transfer_mark_);
  // The row is blank by now, so marks that are off need no writing.
  if (serial_.host_xoff() == 1) write_mark(status_col::kXoff, 'X');
  if (t.keypad_application()) write_mark(status_col::kKeypad, kKeypadMark);
  if (transfers_.capturing()) write_text(status_col::kCapture, "RCV");
  if (t.led_state & 0x0F) show_leds(t.led_state);
  if (t.auto_print == 1) write_mark(status_col::kAutoPrint, 'P');
}

}  // namespace zarin
