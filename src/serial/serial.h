// The serial line: port selection and installation, the receive handler and its ring, and the
// polled transmit with the host's flow control.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/serial_port.h"
#include "serial/rx_ring.h"

namespace zarin {

class BeepWait;
class Clock;
class Screen;
class SerialPorts;
class Settings;
class StatusLine;
class TextVideo;
class Waiting;

inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kSub = 0x1A;
inline constexpr uint8_t kNul = 0x00;
inline constexpr uint8_t kDel = 0x7F;

inline constexpr uint8_t kModemControlOn = 0x0B;        // DTR, RTS, OUT2
inline constexpr int kTransmitterTimeoutSeconds = 2;    // clock-second changes
inline constexpr uint16_t kBreakHundredths = 25;

class Serial : public SerialReceiver, private RxRingLine {
 public:
  Serial(SerialPorts& ports, TextVideo& video, Clock& clock, Settings& settings, Screen& screen,
         StatusLine& status, BeepWait& waits, Waiting& waiting);
  ~Serial() override;
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

  // Port set-up (uart_driver.cpp).
  void serial_select_port();
  void serial_install();
  void serial_release();
  bool installed() const { return installed_; }
  // The modem-status register; also where a line's notice reaches the screen (see there).
  uint8_t modem_status();
  // Hands the receive context the settings it acts on; after every change of them.
  void publish_handler_settings();
  // Alt-M and the transfers: transparent receive on or off, published at once.
  void set_transparent_receive(bool on);

  // The receive context (serial_interrupt is the handler): called with the platform's
  // critical section held.
  void serial_interrupt(uint8_t byte, uint8_t line_status) override { rx.store(byte, line_status); }
  void serial_interrupt_run(const uint8_t* bytes, const uint8_t* status, std::size_t n) override {
    rx.store_run(bytes, status, n);
  }
  std::size_t serial_room(bool past_level) override { return rx.room(past_level); }

  // The consumer, on the main thread.
  bool rx_empty() { return rx.empty(); }
  uint8_t rx_take() { return rx.take(); }
  uint8_t rx_take_waiting() { return rx.take_waiting(); }
  void rx_flush() {
    rx.flush();
    port().purge_received();
  }
  uint16_t rx_count() const { return rx.count(); }
  void apply_flow_levels();
  // The XOFF level changed in setup: whatever was stored is dropped and the host told to go on.
  void restart_flow();
  // Automatic XON/XOFF was switched off: neither side may stay stopped by a flag that
  // nothing will clear any more.
  void flow_control_switched_off();

  // Transmit (transmit.cpp).
  void serial_send_byte(uint8_t b);
  void serial_send_data_byte(uint8_t b);
  // serial_send_data_byte for each byte in order, handed to the port in one piece.
  void serial_send_data_bytes(const uint8_t* data, std::size_t n);
  // Waits until what was sent has left the port, so that setting it up anew cuts nothing
  // off; a port that never drains is given a few seconds.
  void serial_drain_output();
  void send_break();

  // The host's XON and XOFF (received DC1 and DC3, and Alt-X): act only under automatic
  // XON/XOFF, and show in the status line.
  void host_xon();
  void host_xoff_received();
  uint8_t host_xoff() const { return host_xoff_; }
  // A cancelled upload no longer waits for the host's XON: the hold and its mark are dropped.
  void forget_host_xoff();

  std::atomic<uint8_t> active_port{0};
  RxRing rx;

 private:
  SerialPort& port();
  // RxRingLine.
  void write_xoff_now() override;
  void send_owed_xon() override;
  void room_available() override { port().room_available(); }

  void transmit(uint8_t b);
  void wait_for_transmitter();
  void show_line_notice();

  SerialPorts& ports_;
  TextVideo& video_;
  Clock& clock_;
  Settings& settings_;
  Screen& screen_;
  StatusLine& status_;
  BeepWait& waits_;
  Waiting& waiting_;
  uint8_t host_xoff_ = 0;
  bool installed_ = false;
  int installed_port_ = 0;
  bool ever_installed_[2] = {false, false};
  SerialReceiver* saved_vector_[2] = {nullptr, nullptr};
  bool hold_notice_ = false;
};

}  // namespace zarin
