// The receive ring: the handler that fills it (filters, marks, automatic XOFF) and the
// consumer's take and flush (automatic XON). One producer, always inside the platform's
// critical section, and one consumer, the main thread, which takes no lock unless XON is owed.
#include <algorithm>
#include <atomic>

#include "frame/system.h"
#include "serial/serial.h"

namespace zarin {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

// Taking bytes brings the fill down to here before a receive context that waits for room is
// told to read again: it then refills in large pieces.
constexpr uint16_t kRoomSignalFill = kRxRingSize / 2;
// How often the handler looks at the transmitter around its XOFF before writing anyway: a
// stuck transmitter must not hang the receive context.
constexpr int kHandlerTransmitterPolls = 64;

// The handler reads these settings while the main thread may change them.
uint8_t shared_setting(uint8_t& field) { return std::atomic_ref<uint8_t>(field).load(kRelaxed); }

uint16_t fill(uint16_t head, uint16_t tail) { return static_cast<uint16_t>((head - tail) & kRxIndexMask); }

}  // namespace

uint16_t Serial::handler_count(uint16_t head) {
  uint16_t count = fill(head, handler_tail_);
  // The copy of rx_tail lags the consumer, so this count is never too small; it has to be exact
  // only when the next byte could meet the XOFF level or the capacity marks.
  const uint16_t exact_from = std::min<uint16_t>(xoff_level.load(kRelaxed), kRxLossMarkAt) - 1;
  if (count >= exact_from) {
    handler_tail_ = rx_tail.load(kAcquire);
    count = fill(head, handler_tail_);
  }
  return count;
}

void Serial::serial_interrupt(uint8_t b, uint8_t line_status) {
  last_line_status = line_status;
  SettingsRecord& s = sys_.settings();
  if (shared_setting(s.mark_receive_errors) == 1 && (line_status & kLsrErrorBits)) {
    b = kErrorMark;
  } else if ((b == kNul || b == kDel) && shared_setting(s.transparent_receive) != 1) {
    return;
  }
  const uint16_t head = rx_head.load(kRelaxed);
  uint16_t count = handler_count(head);
  if (count >= kRxMostWaiting) return;
  if (count == kRxLossMarkAt) b = kLossMark;
  rx_ring[head] = b;
  ++count;
  if (xoff_sent.load(kRelaxed) == 0 && count == xoff_level.load(kRelaxed) &&
      shared_setting(s.auto_xon_xoff) == 1) {
    handler_send_xoff();
  }
  rx_head.store(static_cast<uint16_t>((head + 1) & kRxIndexMask), kRelease);
}

void Serial::handler_send_xoff() {
  xoff_sent.store(1, kRelaxed);
  SerialPort& p = port();
  for (int i = 0; i < kHandlerTransmitterPolls && !p.transmitter_ready(); ++i) {
  }
  p.write_byte(kXoff);
  for (int i = 0; i < kHandlerTransmitterPolls && !p.transmitter_ready(); ++i) {
  }
}

std::size_t Serial::serial_room() {
  auto room = [this] {
    const uint16_t count = fill(rx_head.load(kRelaxed), handler_tail_);
    return count >= kRxLossMarkAt ? std::size_t{0} : std::size_t{kRxLossMarkAt} - count;
  };
  handler_tail_ = rx_tail.load(kAcquire);
  if (const std::size_t r = room()) return r;
  // Ask the consumer for a signal, then look once more: either this look sees the consumer's
  // latest take or the consumer sees the request (the fences pair with the one in rx_empty).
  room_wanted.store(1, kRelaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  handler_tail_ = rx_tail.load(kAcquire);
  return room();
}

bool Serial::rx_empty() {
  const uint16_t tail = rx_tail.load(kRelaxed);
  if (tail != consumer_head_) return false;
  consumer_head_ = rx_head.load(kAcquire);
  if (tail != consumer_head_) return false;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (room_wanted.load(kRelaxed) != 0) signal_room();
  return true;
}

uint16_t Serial::rx_count() const { return fill(rx_head.load(kAcquire), rx_tail.load(kRelaxed)); }

uint8_t Serial::rx_take() {
  if (rx_empty()) return kNul;  // callers test first; this keeps the indexes sound if one does not
  const uint16_t tail = rx_tail.load(kRelaxed);
  const uint8_t b = rx_ring[tail];
  const uint16_t next = static_cast<uint16_t>((tail + 1) & kRxIndexMask);
  if (xoff_sent.load(kRelaxed) != 0) {
    consumer_check_flow(next);
  } else {
    rx_tail.store(next, kRelease);
  }
  if (room_wanted.load(kRelaxed) != 0 && rx_count() <= kRoomSignalFill) signal_room();
  return b;
}

void Serial::consumer_check_flow(uint16_t next) {
  bool owed = false;
  {
    InterruptsOff off(sys_.pc.serial);
    rx_tail.store(next, kRelease);
    if (xoff_sent.load(kRelaxed) == 1 && fill(rx_head.load(kRelaxed), next) == xon_level.load(kRelaxed)) {
      xoff_sent.store(0, kRelaxed);
      owed = true;
    }
  }
  if (owed) send_owed_xon();
}

void Serial::signal_room() {
  room_wanted.store(0, kRelaxed);
  port().room_available();
}

void Serial::rx_flush() {
  {
    InterruptsOff off(sys_.pc.serial);
    rx_head.store(0, kRelaxed);
    rx_tail.store(0, kRelaxed);
    handler_tail_ = 0;
    consumer_head_ = 0;
  }
  if (room_wanted.load(kRelaxed) != 0) signal_room();
}

void Serial::apply_flow_levels() {
  const bool high = sys_.settings().high_xoff_level != 0;
  xoff_level.store(high ? kHighXoffLevel : kLowXoffLevel, kRelaxed);
  xon_level.store(high ? kHighXonLevel : kLowXonLevel, kRelaxed);
}

}  // namespace zarin
