// First form of the driver: install/release, a plain ring and a plain send. The flow-control
// levels, error marking, filters and the transmitter rules come with the full driver.
#include "serial/serial.h"

#include "frame/system.h"

namespace zarin {

SerialPort& Serial::port() { return sys_.pc.serial.port(active_port); }

void Serial::serial_select_port() { active_port = sys_.settings().port_com2 ? 1 : 0; }

void Serial::serial_install() {
  SerialReceiver* previous = port().set_receiver(this);
  // Saved on the first install only: on a repeated one the displaced receiver could be this
  // object, and serial_release would then put back the wrong one.
  if (!ever_installed_) saved_vector_ = previous;
  ever_installed_ = installed_ = true;
  port().initialise(sys_.settings().line_setting);
  port().enable_receive(true);
  // DTR, RTS and OUT2; on a PC, OUT2 lets the UART's interrupt through.
  port().set_modem_control(0x0B);
}

void Serial::serial_release() {
  if (!installed_) return;
  port().enable_receive(false);
  port().set_receiver(saved_vector_);
  installed_ = false;
}

void Serial::serial_interrupt(uint8_t byte, uint8_t line_status) {
  last_line_status = line_status;
  // At 2047 waiting bytes a further one is dropped, though its line status has already been
  // recorded.
  if (rx_count.load(std::memory_order_relaxed) >= kRxRingSize - 1) return;
  rx_ring[rx_head] = byte;
  rx_head = (rx_head + 1) % kRxRingSize;
  rx_count.fetch_add(1, std::memory_order_release);
}

// The caller must know that a byte is waiting: nothing here tests for it, and on an empty ring the
// count would wrap below zero.
uint8_t Serial::rx_take() {
  const uint8_t b = rx_ring[rx_tail];
  rx_tail = (rx_tail + 1) % kRxRingSize;
  rx_count.fetch_sub(1, std::memory_order_acq_rel);
  return b;
}

void Serial::rx_flush() {
  // The handler moves the head and the count too; a byte stored between these resets would leave
  // them disagreeing.
  InterruptsOff off(sys_.pc.serial);
  rx_head = rx_tail = 0;
  rx_count.store(0);
}

uint8_t Serial::read_sequence_byte() {
  while (rx_empty()) sys_.frame.idle_wait(kWakeOnReceive, 100);
  // Bit 7 is cleared, so 0x9B reads as 0x1B.
  return rx_take() & 0x7F;
}

void Serial::apply_flow_levels() {
  if (sys_.settings().high_xoff_level == 0) {
    xoff_level = 196;
    xon_level = 25;
  } else {
    xoff_level = 1536;
    xon_level = 204;
  }
}

void Serial::serial_send_byte(uint8_t b) { serial_send_data_byte(b); }

void Serial::serial_send_data_byte(uint8_t b) {
  InterruptsOff off(sys_.pc.serial);
  port().write_byte(b);
}

void Serial::send_break() {}

uint8_t Serial::modem_status() { return port().modem_status(); }

}  // namespace zarin
