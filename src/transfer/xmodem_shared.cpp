// What the receiver and the transmitter share: the byte reader with its time-outs, sending,
// draining, the error count, the keyboard check, the cancel sequence, the 8-bit line switch and
// the progress texts.
#include <cstdio>

#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/seconds_countdown.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/crc16.h"
#include "transfer/xmodem.h"

namespace zarin {

namespace {
constexpr char kNumberFormat[] = "%6u  ";  // right-aligned in six columns, two blanks after
}  // namespace

void Xmodem::show(XmodemText t) {
  if (texts_to) {
    texts_to(t);
    return;
  }
  const XmodemTextEntry& e = xmodem_text(t);
  BeepWait& w = waits_;
  w.show_message(e.before);
  w.show_message(e.text);
  w.show_message(e.after);
}

void Xmodem::xmodem_show_number(uint16_t value) {
  if (texts_to) return;
  char text[16];
  std::snprintf(text, sizeof text, kNumberFormat, static_cast<unsigned>(value));
  waits_.show_message(text);
}

// The countdown runs on changes of the clock's seconds, so a wait of N lasts N to N + 1
// seconds; the status clock is brought up to date at each change.
std::optional<uint8_t> Xmodem::xmodem_read_byte(int seconds) {
  SecondsCountdown wait = seconds_wait(seconds);
  return read_byte_until(wait);
}

std::optional<uint8_t> Xmodem::read_byte_until(SecondsCountdown& wait, SecondsCountdown* whole) {
  Serial& serial = serial_;
  for (;;) {
    if (xmodem_check_keyboard()) throw KeyboardAbort{};
    const bool waiting = !serial.rx_empty();
    if ((!waiting || (whole != nullptr && ++takes_ % kTakesPerLook == 0)) && wait_over(wait, whole, waiting)) {
      show(XmodemText::kTimeout);
      return std::nullopt;
    }
    if (waiting) {
      const uint8_t b = serial.rx_take_waiting();
      running_checksum = static_cast<uint8_t>(running_checksum + b);
      crc_register = crc16_feed(crc_register, b);
      waiting_.pump();
      return b;
    }
    sleep_for_line(wait);
  }
}

void Xmodem::xmodem_send_run(const uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    running_checksum = static_cast<uint8_t>(running_checksum + data[i]);
    crc_register = crc16_feed(crc_register, data[i]);
  }
  serial_.serial_send_data_bytes(data, n);
}

void Xmodem::xmodem_send(uint8_t b) { xmodem_send_run(&b, 1); }

int Xmodem::drain_seconds(int seconds) {
  const unsigned bps = kLineBitsPerSecond[line_speed_code(settings_.line_setting())];
  const std::size_t most = one_k_mode == 1 ? xmodem::kMostLongBlockOnLine : xmodem::kMostBlockOnLine;
  return seconds + static_cast<int>(most * xmodem::kBitsOnLinePerByte / bps);
}

void Xmodem::xmodem_drain(int seconds) {
  SecondsCountdown whole = seconds_wait(drain_seconds(seconds));
  for (;;) {
    SecondsCountdown silence = seconds_wait(seconds);
    if (!read_byte_until(silence, &whole)) return;
  }
}

bool Xmodem::drain_unless_cancelled(int seconds) {
  try {
    xmodem_drain(seconds);
    return true;
  } catch (const KeyboardAbort&) {
    return false;
  }
}

bool Xmodem::xmodem_count_error() {
  const bool limit = count_error(xmodem::kErrorLimit);
  show(XmodemText::kError);
  xmodem_show_number(error_count);
  if (!limit) return false;
  show(XmodemText::kErrorCountExceeded);
  return true;
}

bool Xmodem::xmodem_check_keyboard() {
  if (!cancel_key_typed()) return false;
  xmodem_send(xmodem::kCan);
  show(XmodemText::kAbortedFromKeyboard);
  return true;
}

// A Ctrl-X while it drains cuts the waiting short; CAN and the blank still go.
void Xmodem::xmodem_cancel() {
  const bool waited = drain_unless_cancelled(xmodem::kCancelDrainSeconds);
  show(XmodemText::kCanceled);
  xmodem_send(xmodem::kCan);
  if (waited) drain_unless_cancelled(xmodem::kCancelDrainSeconds);
  xmodem_send(xmodem::kBlank);
  xmodem_aborted = 1;
}

void Xmodem::xmodem_line_8bit() {
  if (line_8bit()) show(XmodemText::kSwitching);
}

void Xmodem::xmodem_line_restore() { put_line_back(true); }

}  // namespace zarin
