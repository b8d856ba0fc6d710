// A serial port as the driver sees the UART: received bytes arrive with their line-status bits
// through a handler called in the platform's receive context (the interrupt); bytes go out one
// at a time when the transmitter is ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace zarin {

// Line-status bits.
inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrParity = 0x04;
inline constexpr uint8_t kLsrFraming = 0x08;
inline constexpr uint8_t kLsrBreak = 0x10;
inline constexpr uint8_t kLsrTransmitterEmpty = 0x20;
inline constexpr uint8_t kLsrErrorBits = kLsrOverrun | kLsrParity | kLsrFraming;

// Modem-status bits.
inline constexpr uint8_t kMsrDeltaCts = 0x01;
inline constexpr uint8_t kMsrDeltaDsr = 0x02;
inline constexpr uint8_t kMsrDeltaCd = 0x08;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrCd = 0x80;

// What the receive context calls for every received byte: the installed interrupt handler.
class SerialReceiver {
 public:
  virtual ~SerialReceiver() = default;
  virtual void serial_interrupt(uint8_t byte, uint8_t line_status) = 0;
  // A run of received bytes handed over at once, each with its line status (status null: all
  // just data-ready): the same as serial_interrupt for each in order.
  virtual void serial_interrupt_run(const uint8_t* bytes, const uint8_t* status, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) serial_interrupt(bytes[i], status != nullptr ? status[i] : kLsrDataReady);
  }
  // How many more bytes the handler can store: without reaching the fill at which it stops
  // the host with XOFF, or (past_level) without losing one. A receive context that can hold
  // bytes back (a pty, a socket, a tty's kernel buffer) hands over no more than this; when it
  // finds none it waits for the port's room_available(), and goes past the level only when
  // the consumer has taken nothing for a while. Asked inside the critical section.
  virtual std::size_t serial_room(bool /*past_level*/) { return std::numeric_limits<std::size_t>::max(); }
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // The interrupt vector: the handler that received bytes go to (nullptr: none installed,
  // bytes are dropped). Returns the handler that was there before.
  virtual SerialReceiver* set_receiver(SerialReceiver* handler) = 0;
  // BIOS serial initialisation with a line-setting byte (speed, parity, stop bits, length).
  virtual void initialise(uint8_t line_setting) = 0;
  virtual void set_modem_control(uint8_t mcr) = 0;   // 0Bh: DTR, RTS, OUT2
  virtual void enable_receive(bool on) = 0;          // interrupt enable register bit 0
  virtual bool transmitter_ready() = 0;              // line status bit 20h
  virtual void write_byte(uint8_t b) = 0;            // transmitter holding register
  // A run of bytes for the transmitter, as write_byte would take them one by one, handed over
  // at once (an XMODEM block).
  virtual void write_bytes(const uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) write_byte(data[i]);
  }
  // Everything written has left the port: it can be set up anew (another word length)
  // without cutting off or garbling the last bytes, an acknowledgement above all.
  virtual bool output_drained() { return true; }
  virtual void set_break(bool on) = 0;               // line control bit 40h
  // The receive ring is emptied: a far port that buffers what it received empties its buffer too.
  virtual void purge_received() {}
  virtual uint8_t modem_status() = 0;                // reading clears the change bits
  // Set before initialise: whether the terminal wraps at the right margin, for a program that
  // the port starts as the host (told in its terminal type). A wire has no use for it.
  virtual void set_auto_wrap(bool /*on*/) {}
  // The line could not be opened or went away: nothing typed can reach the far end.
  virtual bool line_dead() { return false; }
  // The handler has room again for a receive context that found none (see serial_room).
  virtual void room_available() {}
  // What happened to the line that the user should be told once ("COM1: program ended"),
  // or empty; taking it clears it.
  virtual std::string take_notice() { return {}; }
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual SerialPort& port(int n) = 0;  // 0 = COM1, 1 = COM2
  // The equivalent of disabling interrupts: while held, no received byte is handed to a
  // handler. Not recursive.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class InterruptsOff {
 public:
  explicit InterruptsOff(SerialPorts& p) : p_(p) { p_.lock(); }
  ~InterruptsOff() { p_.unlock(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  SerialPorts& p_;
};

}  // namespace zarin
