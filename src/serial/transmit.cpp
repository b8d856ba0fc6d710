// The polled transmit: the terminal's side of XON/XOFF, the transmitter wait that
// re-initialises a stuck port, and the break signal.
#include "frame/beep_wait.h"
#include "frame/seconds_countdown.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/serial_port.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
// Between looks at the transmitter the system sleeps this long (or until a byte arrives).
constexpr unsigned kTransmitterPollHundredths = 1;
constexpr int kDrainTimeoutSeconds = 5;  // clock-second changes
}  // namespace

void Serial::serial_send_byte(uint8_t b) {
  if (b == kXon || b == kXoff) {
    if (!settings_.auto_xon_xoff()) return;
  } else if (host_xoff_ == 1) {
    waits_.beep();
    return;
  }
  transmit(b);
}

void Serial::serial_send_data_byte(uint8_t b) {
  if (host_xoff_ == 1) {
    waits_.beep();
    return;
  }
  transmit(b);
}

void Serial::serial_send_data_bytes(const uint8_t* data, std::size_t n) {
  if (host_xoff_ == 1) {
    for (std::size_t i = 0; i < n; ++i) serial_send_data_byte(data[i]);
    return;
  }
  wait_for_transmitter();
  InterruptsOff off(ports_);
  port().write_bytes(data, n);
}

void Serial::serial_drain_output() {
  SecondsCountdown countdown(clock_, kDrainTimeoutSeconds);
  waiting_.wait_until([this] { return port().output_drained(); }, countdown, 0, kTransmitterPollHundredths);
}

void Serial::send_owed_xon() {
  if (!settings_.auto_xon_xoff()) return;  // as serial_send_byte drops a DC1
  wait_for_transmitter();
  InterruptsOff off(ports_);
  // While we waited the handler may have stopped the host again; an XON now would undo that
  // XOFF, and the one owed for it follows when the ring drains again.
  if (!rx.xoff_sent()) port().write_byte(kXon);
}

void Serial::transmit(uint8_t b) {
  wait_for_transmitter();
  InterruptsOff off(ports_);
  port().write_byte(b);
}

void Serial::wait_for_transmitter() {
  if (port().transmitter_ready()) return;  // the usual case, without a look at the clock
  const auto ready = [this] { return port().transmitter_ready(); };
  for (;;) {
    SecondsCountdown countdown(clock_, kTransmitterTimeoutSeconds);
    if (waiting_.wait_until(ready, countdown, kWakeOnReceive, kTransmitterPollHundredths)) return;
    // Stuck: set the port up again and keep waiting, as long as it takes.
    waits_.beep();
    if (installed_) {
      serial_release();
      serial_install();
    }
  }
}

void Serial::send_break() {
  if (settings_.break_with_eot()) serial_send_byte(kEot);
  waits_.high_beep();
  {
    SerialPort& p = port();
    p.set_break(true);
    struct Off {
      SerialPort& p;
      ~Off() { p.set_break(false); }  // a line is never left in break, also at the end
    } off{p};
    waits_.timed_wait(kBreakHundredths);
  }
  waits_.high_beep();
}

}  // namespace zarin
