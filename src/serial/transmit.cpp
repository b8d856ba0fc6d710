// The polled transmit: the terminal's side of XON/XOFF, the transmitter wait that
// re-initialises a stuck port, and the break signal.
#include "frame/system.h"
#include "serial/serial.h"

namespace zarin {

namespace {
// Between looks at the transmitter the system sleeps this long (or until a byte arrives).
constexpr unsigned kTransmitterPollHundredths = 1;
constexpr int kDrainTimeoutSeconds = 5;  // clock-second changes
}  // namespace

uint8_t Serial::clock_second() { return sys_.pc.clock.time_of_day().second; }

void Serial::serial_send_byte(uint8_t b) {
  if (b == kXon || b == kXoff) {
    if (!sys_.settings().auto_xon_xoff()) return;
  } else if (host_xoff_ == 1) {
    sys_.waits.beep();
    return;
  }
  transmit(b);
}

void Serial::serial_send_data_byte(uint8_t b) {
  if (host_xoff_ == 1) {
    sys_.waits.beep();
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
  InterruptsOff off(sys_.pc.serial);
  port().write_bytes(data, n);
}

void Serial::serial_drain_output() {
  int countdown = kDrainTimeoutSeconds;
  uint8_t last = clock_second();
  while (!port().output_drained() && countdown > 0) {
    sys_.frame.wait(0, kTransmitterPollHundredths);
    const uint8_t now = clock_second();
    if (now != last) {
      last = now;
      --countdown;
    }
  }
}

void Serial::send_owed_xon() {
  if (!sys_.settings().auto_xon_xoff()) return;  // as serial_send_byte drops a DC1
  wait_for_transmitter();
  InterruptsOff off(sys_.pc.serial);
  // While we waited the handler may have stopped the host again; an XON now would undo that
  // XOFF, and the one owed for it follows when the ring drains again.
  if (!rx.xoff_sent()) port().write_byte(kXon);
}

void Serial::transmit(uint8_t b) {
  wait_for_transmitter();
  InterruptsOff off(sys_.pc.serial);
  port().write_byte(b);
}

void Serial::wait_for_transmitter() {
  for (;;) {
    if (port().transmitter_ready()) return;
    int countdown = kTransmitterTimeoutSeconds;
    uint8_t last = clock_second();
    while (countdown > 0) {
      sys_.frame.wait(kWakeOnReceive, kTransmitterPollHundredths);
      if (port().transmitter_ready()) return;
      const uint8_t now = clock_second();
      if (now != last) {
        last = now;
        --countdown;
      }
    }
    // Stuck: set the port up again and keep waiting, as long as it takes.
    sys_.waits.beep();
    if (installed_) {
      serial_release();
      serial_install();
    }
  }
}

void Serial::send_break() {
  if (sys_.settings().break_with_eot()) serial_send_byte(kEot);
  sys_.waits.high_beep();
  {
    SerialPort& p = port();
    p.set_break(true);
    struct Off {
      SerialPort& p;
      ~Off() { p.set_break(false); }  // a line is never left in break, also at the end
    } off{p};
    sys_.waits.timed_wait(kBreakHundredths);
  }
  sys_.waits.high_beep();
}

}  // namespace zarin
