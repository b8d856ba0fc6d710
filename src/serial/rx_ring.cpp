// The receive ring: the handler that fills it (filters, marks, automatic XOFF) and the
// consumer's take and flush (automatic XON). One producer, always inside the platform's
// critical section, and one consumer, the main thread, which takes no lock unless XON is owed.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "frame/system.h"
#include "serial/serial.h"

namespace zarin {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

// Room for less than this counts as none for a receive context that can wait: handing over
// dribs costs more than waiting. Taking bytes then brings the fill down to half the limit
// before it is told to go on, so that it refills in large pieces.
constexpr uint16_t kLeastRoom = 256;
// How often the handler looks at the transmitter around its XOFF before writing anyway: a
// stuck transmitter must not hang the receive context.
constexpr int kHandlerTransmitterPolls = 64;

// The handler reads these settings while the main thread may change them.
uint8_t shared_setting(uint8_t& field) { return std::atomic_ref<uint8_t>(field).load(kRelaxed); }

uint16_t fill(uint16_t head, uint16_t tail) { return static_cast<uint16_t>((head - tail) & kRxIndexMask); }

// How many bytes from the start hold neither NUL nor DEL (at most n); eight at a time.
std::size_t span_without_nul_del(const uint8_t* p, std::size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  constexpr uint64_t kDels = kOnes * kDel;
  auto has_zero = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    if (has_zero(v) || has_zero(v ^ kDels)) break;
  }
  while (i < n && p[i] != kNul && p[i] != kDel) ++i;
  return i;
}

}  // namespace

uint16_t Serial::handler_count() {
  uint16_t count = fill(handler_head_, handler_tail_);
  // The copy of rx_tail lags the consumer, so this count is never too small; it has to be exact
  // only when the next byte could meet the XOFF level or the capacity marks.
  const uint16_t exact_from = std::min<uint16_t>(xoff_level.load(kRelaxed), kRxLossMarkAt) - 1;
  if (count >= exact_from) {
    handler_tail_ = rx_tail.load(kAcquire);
    count = fill(handler_head_, handler_tail_);
  }
  return count;
}

Serial::HandlerSettings Serial::handler_settings() {
  SettingsRecord& s = sys_.settings();
  return {shared_setting(s.mark_receive_errors) == 1, shared_setting(s.transparent_receive) == 1,
          shared_setting(s.auto_xon_xoff) == 1};
}

// One received byte into the ring, up to the point of publishing the new head.
inline void Serial::store_received(uint8_t b, uint8_t line_status, const HandlerSettings& set) {
  last_line_status = line_status;
  if (set.mark_errors && (line_status & kLsrErrorBits)) {
    b = kErrorMark;
  } else if ((b == kNul || b == kDel) && !set.transparent) {
    return;
  }
  uint16_t count = handler_count();
  if (count >= kRxMostWaiting) return;
  if (count == kRxLossMarkAt) b = kLossMark;
  rx_ring[handler_head_] = b;
  handler_head_ = static_cast<uint16_t>((handler_head_ + 1) & kRxIndexMask);
  ++count;
  if (set.auto_xon_xoff && xoff_sent.load(kRelaxed) == 0 && count == xoff_level.load(kRelaxed)) {
    handler_send_xoff();
  }
}

void Serial::serial_interrupt(uint8_t b, uint8_t line_status) {
  store_received(b, line_status, handler_settings());
  rx_head.store(handler_head_, kRelease);
}

// Stores bytes from..end of a run as store_received would, for as long as no byte can meet
// the XOFF level or the capacity marks: those need the exact fill, byte by byte. Returns where
// it stopped.
std::size_t Serial::store_unchecked(const uint8_t* bytes, const uint8_t* status, std::size_t from,
                                    std::size_t end, const HandlerSettings& set) {
  const uint16_t exact_from = std::min<uint16_t>(xoff_level.load(kRelaxed), kRxLossMarkAt) - 1;
  const uint16_t count = handler_count();
  if (count >= exact_from || from == end) return from;
  std::size_t budget = exact_from - count;
  uint8_t* const ring = rx_ring.data();
  uint16_t head = handler_head_;
  std::size_t i = from;
  if (status == nullptr) {
    // Plain data: stretches without a NUL or DEL (or any byte, when transparent) are copied
    // whole; each NUL or DEL between them is dropped.
    while (i < end && budget > 0) {
      const std::size_t most = std::min(end - i, budget);
      const std::size_t n = set.transparent ? most : span_without_nul_del(bytes + i, most);
      const std::size_t first = std::min<std::size_t>(n, kRxRingSize - head);
      std::memcpy(ring + head, bytes + i, first);
      std::memcpy(ring, bytes + i + first, n - first);
      head = static_cast<uint16_t>((head + n) & kRxIndexMask);
      budget -= n;
      i += n;
      if (n < most) ++i;  // the NUL or DEL that ended the stretch
    }
    handler_head_ = head;
    last_line_status = kLsrDataReady;
    return i;
  }
  for (; i < end && budget > 0; ++i) {
    uint8_t b = bytes[i];
    if (status != nullptr && set.mark_errors && (status[i] & kLsrErrorBits)) {
      b = kErrorMark;
    } else if ((b == kNul || b == kDel) && !set.transparent) {
      continue;
    }
    ring[head] = b;
    head = static_cast<uint16_t>((head + 1) & kRxIndexMask);
    --budget;
  }
  handler_head_ = head;
  last_line_status = status != nullptr ? status[i - 1] : kLsrDataReady;
  return i;
}

// A run handed over at once: the new head is published every so many bytes rather than per
// byte, so that the consumer's reads of it do not pull its cache line away from us each time.
void Serial::serial_interrupt_run(const uint8_t* bytes, const uint8_t* status, std::size_t n) {
  constexpr std::size_t kPublishEvery = 256;
  const HandlerSettings set = handler_settings();
  for (std::size_t i = 0; i < n;) {
    const std::size_t end = std::min(n, i + kPublishEvery);
    while (i < end) {
      i = store_unchecked(bytes, status, i, end, set);
      if (i < end) {
        store_received(bytes[i], status != nullptr ? status[i] : kLsrDataReady, set);
        ++i;
      }
    }
    rx_head.store(handler_head_, kRelease);
  }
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

std::size_t Serial::serial_room(bool past_level) {
  // Below the level while an XOFF could still be owed; the whole ring once it is past.
  const bool stop_below = !past_level && xoff_sent.load(kRelaxed) == 0 && handler_settings().auto_xon_xoff;
  const uint16_t limit = stop_below ? static_cast<uint16_t>(xoff_level.load(kRelaxed) - 1) : kRxLossMarkAt;
  const uint16_t least = std::min<uint16_t>(kLeastRoom, limit / 2);
  auto room = [&] {
    const uint16_t count = fill(handler_head_, handler_tail_);
    return count + least > limit ? std::size_t{0} : std::size_t{limit} - count;
  };
  handler_tail_ = rx_tail.load(kAcquire);
  if (const std::size_t r = room()) return r;
  // Ask the consumer for a signal, then look once more: either this look sees the consumer's
  // latest take or the consumer sees the request (the fences pair with the one in rx_empty).
  // Stored only when it changes: a receive context that asks again and again must not keep
  // taking the consumer's cache line from it.
  const uint16_t wanted_at = static_cast<uint16_t>(limit / 2);
  if (room_wanted_at.load(kRelaxed) != wanted_at) room_wanted_at.store(wanted_at, kRelaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  handler_tail_ = rx_tail.load(kAcquire);
  return room();
}

bool Serial::rx_empty_slow() {
  const uint16_t tail = rx_tail.load(kRelaxed);
  consumer_head_ = rx_head.load(kAcquire);
  if (tail != consumer_head_) return false;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (room_wanted_at.load(kRelaxed) != 0) signal_room();
  return true;
}

uint16_t Serial::rx_count() const { return fill(rx_head.load(kAcquire), rx_tail.load(kRelaxed)); }

void Serial::rx_take_slow(uint16_t next) {
  if (xoff_sent.load(kRelaxed) != 0 && near_xon_level(next)) {
    consumer_check_flow(next);
  } else {
    rx_tail.store(next, kRelease);
  }
  const uint16_t wanted_at = room_wanted_at.load(kRelaxed);
  if (wanted_at != 0 && rx_count() <= wanted_at) signal_room();
}

// The fill seen from here is never more than the true one (the handler only adds), so while it
// is above the XON level the take cannot meet the level and needs no lock.
bool Serial::near_xon_level(uint16_t next) {
  const uint16_t level = xon_level.load(kRelaxed);
  if (fill(consumer_head_, next) > level) return false;
  consumer_head_ = rx_head.load(kAcquire);
  return fill(consumer_head_, next) <= level;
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
  room_wanted_at.store(0, kRelaxed);
  port().room_available();
}

void Serial::rx_flush() {
  {
    InterruptsOff off(sys_.pc.serial);
    rx_head.store(0, kRelaxed);
    rx_tail.store(0, kRelaxed);
    handler_head_ = 0;
    handler_tail_ = 0;
    consumer_head_ = 0;
  }
  if (room_wanted_at.load(kRelaxed) != 0) signal_room();
}

void Serial::apply_flow_levels() {
  const bool high = sys_.settings().high_xoff_level != 0;
  xoff_level.store(high ? kHighXoffLevel : kLowXoffLevel, kRelaxed);
  xon_level.store(high ? kHighXonLevel : kLowXonLevel, kRelaxed);
}

}  // namespace zarin
