// The serial line: port selection and installation, the receive handler with its 2048-byte
// ring and automatic XON/XOFF, and the polled transmit with the host's flow control.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/serial_port.h"

namespace zarin {

class System;

inline constexpr int kRxRingSize = 2048;
inline constexpr std::size_t kCacheLine = 64;
inline constexpr uint16_t kRxIndexMask = kRxRingSize - 1;
inline constexpr uint16_t kRxMostWaiting = kRxRingSize - 1;  // 2047: a further byte is lost
inline constexpr uint16_t kRxLossMarkAt = kRxRingSize - 2;   // 2046: the byte becomes "#"
inline constexpr uint8_t kLossMark = '#';
inline constexpr uint8_t kErrorMark = '!';

inline constexpr uint16_t kHighXoffLevel = 1536;
inline constexpr uint16_t kHighXonLevel = 204;
inline constexpr uint16_t kLowXoffLevel = 196;
inline constexpr uint16_t kLowXonLevel = 25;

inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kSub = 0x1A;
inline constexpr uint8_t kNul = 0x00;
inline constexpr uint8_t kDel = 0x7F;

inline constexpr uint8_t kModemControlOn = 0x0B;        // DTR, RTS, OUT2
inline constexpr int kSequenceTimeoutSeconds = 5;       // clock-second changes
inline constexpr int kTransmitterTimeoutSeconds = 2;    // clock-second changes
inline constexpr uint16_t kBreakHundredths = 25;
inline constexpr uint8_t kSubstituteGlyph = 0xB1;
inline constexpr uint8_t kSequenceAbortFinal = 'a';
inline constexpr uint8_t kSequenceByteMask = 0x7F;  // bit 7 is cleared before the CAN/SUB test

class Serial : public SerialReceiver {
 public:
  explicit Serial(System& sys);
  ~Serial() override;
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

  // Port set-up (uart_driver.cpp).
  void serial_select_port();
  void serial_install();
  void serial_release();
  // The modem-status register; also where a line's notice reaches the screen (see there).
  uint8_t modem_status();

  // The receive context (rx_ring.cpp): called with the platform's critical section held.
  void serial_interrupt(uint8_t byte, uint8_t line_status) override;
  void serial_interrupt_run(const uint8_t* bytes, const uint8_t* status, std::size_t n) override;
  std::size_t serial_room(bool past_level) override;

  // The consumer, on the main thread (rx_ring.cpp, sequence_read.cpp). The common paths of
  // the empty test and the take are here, to be inlined into the receive loops.
  bool rx_empty() { return rx_tail.load(std::memory_order_relaxed) == consumer_head_ && rx_empty_slow(); }
  uint8_t rx_take() {
    if (rx_empty()) return kNul;  // callers test first; this keeps the indexes sound if one does not
    return rx_take_waiting();
  }
  // rx_take for a caller that has just found the ring not empty.
  uint8_t rx_take_waiting() {
    const uint16_t tail = rx_tail.load(std::memory_order_relaxed);
    const uint8_t b = rx_ring[tail];
    const uint16_t next = static_cast<uint16_t>((tail + 1) & kRxIndexMask);
    if ((xoff_sent.load(std::memory_order_relaxed) | room_wanted_at.load(std::memory_order_relaxed)) != 0) {
      rx_take_slow(next);  // XON may be owed, or the receive context waits for room
    } else {
      rx_tail.store(next, std::memory_order_release);
    }
    return b;
  }
  void rx_flush();
  uint16_t rx_count() const;  // bytes waiting, as the consumer sees them
  // The next byte inside an escape or control sequence. The common case, a byte already
  // waiting and no capture, is inline: sequences are read byte by byte.
  uint8_t read_sequence_byte() {
    if (capture_active_ == 0 && !rx_empty()) {
      const uint8_t b = rx_take_waiting() & kSequenceByteMask;
      return b == kCan || b == kSub ? abandon_sequence() : b;
    }
    return read_sequence_byte_waiting();
  }
  void apply_flow_levels();

  // Transmit (transmit.cpp).
  void serial_send_byte(uint8_t b);
  void serial_send_data_byte(uint8_t b);
  void send_break();

  std::atomic<uint8_t> active_port{0};
  uint8_t host_xoff = 0;

  // The ring. Single producer (the handler, always inside the critical section) and single
  // consumer (the main thread): the consumer's common path takes no lock. What each side
  // writes often lies on cache lines of its own.
  std::array<uint8_t, kRxRingSize> rx_ring{};
  alignas(kCacheLine) std::atomic<uint16_t> rx_head{0};  // published by the handler (and rx_flush)

 private:
  // The consumer's line: rx_tail and its copy of rx_head, reloaded only when the copy says
  // the ring is empty.
  alignas(kCacheLine) uint16_t consumer_head_ = 0;

 public:
  std::atomic<uint16_t> rx_tail{0};  // written by the consumer

  // Read by both sides for every byte, written seldom.
  alignas(kCacheLine) std::atomic<uint8_t> xoff_sent{0};
  // The receive context waits for room_available() once the fill is down to this (0: no one).
  std::atomic<uint16_t> room_wanted_at{0};
  std::atomic<uint16_t> xoff_level{kHighXoffLevel};
  std::atomic<uint16_t> xon_level{kHighXonLevel};

  // The handler's line.
  alignas(kCacheLine) uint8_t last_line_status = 0;

 private:
  // The handler's own head (rx_head is what it has published of it) and its copy of rx_tail,
  // reloaded only when the copy says the ring is nearly full.
  uint16_t handler_head_ = 0;
  uint16_t handler_tail_ = 0;

  // The three settings the handler reads, as it found them for a byte or a run.
  struct HandlerSettings {
    bool mark_errors;
    bool transparent;
    bool auto_xon_xoff;
  };
  SerialPort& port();
  HandlerSettings handler_settings();
  void store_received(uint8_t b, uint8_t line_status, const HandlerSettings& set);
  std::size_t store_unchecked(const uint8_t* bytes, const uint8_t* status, std::size_t from, std::size_t end,
                              const HandlerSettings& set);
  uint16_t handler_count();
  void handler_send_xoff();
  bool rx_empty_slow();
  void rx_take_slow(uint16_t next);
  bool near_xon_level(uint16_t next);
  void consumer_check_flow(uint16_t next);
  void send_owed_xon();
  void signal_room();
  void transmit(uint8_t b);
  void wait_for_transmitter();
  uint8_t clock_second();
  bool wait_for_sequence_byte();
  uint8_t read_sequence_byte_waiting();
  uint8_t abandon_sequence();
  void show_line_notice();

  alignas(kCacheLine) System& sys_;
  const uint8_t& capture_active_;  // the capture's flag: a capture gets every sequence byte too
  bool installed_ = false;
  int installed_port_ = 0;
  bool ever_installed_[2] = {false, false};
  SerialReceiver* saved_vector_[2] = {nullptr, nullptr};
  bool hold_notice_ = false;
};

}  // namespace zarin
