// The serial line: port selection and installation, the receive handler with its 2048-byte
// ring and automatic XON/XOFF, and the polled transmit with the host's flow control.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/serial_port.h"

namespace zarin {

class System;

inline constexpr int kRxRingSize = 2048;
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

class Serial : public SerialReceiver {
 public:
  explicit Serial(System& sys) : sys_(sys) {}

  void serial_select_port();
  void serial_install();
  void serial_release();
  void serial_interrupt(uint8_t byte, uint8_t line_status) override;

  bool rx_empty() const { return rx_count.load(std::memory_order_acquire) == 0; }
  uint8_t rx_take();
  void rx_flush();
  uint8_t read_sequence_byte();
  void apply_flow_levels();

  void serial_send_byte(uint8_t b);
  void serial_send_data_byte(uint8_t b);
  void send_break();
  uint8_t modem_status();

  uint8_t active_port = 0;
  uint8_t host_xoff = 0;

  std::array<uint8_t, kRxRingSize> rx_ring{};
  uint16_t rx_head = 0;
  uint16_t rx_tail = 0;
  std::atomic<uint16_t> rx_count{0};
  std::atomic<uint8_t> xoff_sent{0};
  uint16_t xoff_level = 1536;
  uint16_t xon_level = 204;
  uint8_t last_line_status = 0;

 private:
  SerialPort& port();
  System& sys_;
  bool installed_ = false;
  bool ever_installed_ = false;
  SerialReceiver* saved_vector_ = nullptr;
};

}  // namespace zarin
