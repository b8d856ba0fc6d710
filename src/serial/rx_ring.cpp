// The receive ring: the handler's store (filters, marks, automatic XOFF) and the consumer's take
// and flush (automatic XON).
#include "serial/rx_ring.h"

#include <algorithm>
#include <cstring>

namespace zarin {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

constexpr uint8_t kMarkErrorsBit = 1;
constexpr uint8_t kTransparentBit = 2;
constexpr uint8_t kAutoXonXoffBit = 4;

// Room for less than this counts as none for a receive context that can wait: handing over
// dribs costs more than waiting. Taking bytes then brings the fill down to half the limit
// before it is told to go on, so that it refills in large pieces.
constexpr uint16_t kLeastRoom = 256;
// A run's new head is published every so many bytes rather than per byte, so that the
// consumer's reads of it do not pull its cache line away from the handler each time.
constexpr std::size_t kPublishEvery = 256;

uint16_t fill(uint16_t head, uint16_t tail) { return static_cast<uint16_t>((head - tail) & kRxIndexMask); }

// How many bytes from the start hold neither NUL nor DEL (at most n); eight at a time.
std::size_t span_without_nul_del(const uint8_t* p, std::size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  constexpr uint64_t kDels = kOnes * 0x7F;
  auto has_zero = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    if (has_zero(v) || has_zero(v ^ kDels)) break;
  }
  while (i < n && p[i] != 0x00 && p[i] != 0x7F) ++i;
  return i;
}

}  // namespace

void RxRing::publish(const RxHandlerSettings& s) {
  settings_.store(static_cast<uint8_t>((s.mark_errors ? kMarkErrorsBit : 0) | (s.transparent ? kTransparentBit : 0) |
                                       (s.auto_xon_xoff ? kAutoXonXoffBit : 0)),
                  kRelaxed);
}

RxHandlerSettings RxRing::handler_settings() const {
  const uint8_t bits = settings_.load(kRelaxed);
  return {(bits & kMarkErrorsBit) != 0, (bits & kTransparentBit) != 0, (bits & kAutoXonXoffBit) != 0};
}

uint16_t RxRing::exact_from() const {
  return static_cast<uint16_t>(std::min<uint16_t>(xoff_level_.load(kRelaxed), kRxLossMarkAt) - 1);
}

uint16_t RxRing::handler_count() {
  uint16_t count = fill(handler_head_, handler_tail_);
  // The copy of the tail lags the consumer, so this count is never too small.
  if (count >= exact_from()) {
    handler_tail_ = tail_.load(kAcquire);
    count = fill(handler_head_, handler_tail_);
  }
  return count;
}

// One received byte into the ring, up to the point of publishing the new head.
inline void RxRing::store_one(uint8_t b, uint8_t line_status, const RxHandlerSettings& set) {
  last_line_status_ = line_status;
  const int kept = filtered(b, line_status, set);
  if (kept < 0) return;
  uint16_t count = handler_count();
  if (count >= kRxMostWaiting) return;
  ring_[handler_head_] = count == kRxLossMarkAt ? kLossMark : static_cast<uint8_t>(kept);
  handler_head_ = static_cast<uint16_t>((handler_head_ + 1) & kRxIndexMask);
  ++count;
  if (set.auto_xon_xoff && xoff_sent_.load(kRelaxed) == 0 && count == xoff_level_.load(kRelaxed)) handler_xoff();
}

void RxRing::store(uint8_t b, uint8_t line_status) {
  store_one(b, line_status, handler_settings());
  head_.store(handler_head_, kRelease);
}

// Stores bytes from..end of a run as store_one would, for as long as no byte can meet the
// XOFF level or the capacity marks: those need the exact fill, byte by byte. Returns where it
// stopped.
std::size_t RxRing::store_unchecked(const uint8_t* bytes, const uint8_t* status, std::size_t from,
                                    std::size_t end, const RxHandlerSettings& set) {
  const uint16_t count = handler_count();
  if (count >= exact_from() || from == end) return from;
  std::size_t budget = exact_from() - count;
  uint8_t* const ring = ring_.data();
  uint16_t head = handler_head_;
  std::size_t i = from;
  if (status == nullptr) {
    // Plain data: stretches that filtered() keeps as they are are copied whole; each byte it
    // drops ends a stretch.
    while (i < end && budget > 0) {
      const std::size_t most = std::min(end - i, budget);
      const std::size_t n = set.transparent ? most : span_without_nul_del(bytes + i, most);
      const std::size_t first = std::min<std::size_t>(n, kRxRingSize - head);
      std::memcpy(ring + head, bytes + i, first);
      std::memcpy(ring, bytes + i + first, n - first);
      head = static_cast<uint16_t>((head + n) & kRxIndexMask);
      budget -= n;
      i += n;
      if (n < most) ++i;  // the dropped byte that ended the stretch
    }
    handler_head_ = head;
    last_line_status_ = kLsrDataReady;
    return i;
  }
  for (; i < end && budget > 0; ++i) {
    const int kept = filtered(bytes[i], status[i], set);
    if (kept < 0) continue;
    ring[head] = static_cast<uint8_t>(kept);
    head = static_cast<uint16_t>((head + 1) & kRxIndexMask);
    --budget;
  }
  handler_head_ = head;
  last_line_status_ = status[i - 1];
  return i;
}

void RxRing::store_run(const uint8_t* bytes, const uint8_t* status, std::size_t n) {
  const RxHandlerSettings set = handler_settings();
  const bool by_byte = byte_by_byte_.load(kRelaxed);
  for (std::size_t i = 0; i < n;) {
    const std::size_t end = std::min(n, i + kPublishEvery);
    while (i < end) {
      if (!by_byte) i = store_unchecked(bytes, status, i, end, set);
      if (i < end) {
        store_one(bytes[i], status != nullptr ? status[i] : kLsrDataReady, set);
        ++i;
      }
    }
    head_.store(handler_head_, kRelease);
  }
}

void RxRing::handler_xoff() {
  xoff_sent_.store(1, kRelaxed);
  line_.write_xoff_now();
}

std::size_t RxRing::room(bool past_level) {
  // Below the level while an XOFF could still be owed; the whole ring once it is past.
  const bool stop_below = !past_level && xoff_sent_.load(kRelaxed) == 0 && handler_settings().auto_xon_xoff;
  const uint16_t limit = stop_below ? static_cast<uint16_t>(xoff_level_.load(kRelaxed) - 1) : kRxLossMarkAt;
  const uint16_t least = std::min<uint16_t>(kLeastRoom, limit / 2);
  auto room_now = [&] {
    const uint16_t count = fill(handler_head_, handler_tail_);
    return count + least > limit ? std::size_t{0} : std::size_t{limit} - count;
  };
  handler_tail_ = tail_.load(kAcquire);
  if (const std::size_t r = room_now()) return r;
  // Ask the consumer for a signal, then look once more: either this look sees the consumer's
  // latest take or the consumer sees the request (the fences pair with the one in empty_slow).
  // Stored only when it changes: a receive context that asks again and again must not keep
  // taking the consumer's cache line from it.
  const uint16_t wanted_at = static_cast<uint16_t>(limit / 2);
  if (room_wanted_at_.load(kRelaxed) != wanted_at) room_wanted_at_.store(wanted_at, kRelaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  handler_tail_ = tail_.load(kAcquire);
  return room_now();
}

bool RxRing::empty_slow() {
  const uint16_t tail = tail_.load(kRelaxed);
  consumer_head_ = head_.load(kAcquire);
  if (tail != consumer_head_) return false;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (room_wanted_at_.load(kRelaxed) != 0) signal_room();
  return true;
}

uint16_t RxRing::count() const { return fill(head_.load(kAcquire), tail_.load(kRelaxed)); }

uint16_t RxRing::count_waiting(uint8_t b) const {
  const uint16_t head = head_.load(kAcquire);
  uint16_t n = 0;
  for (uint16_t i = tail_.load(kRelaxed); i != head; i = static_cast<uint16_t>((i + 1) & kRxIndexMask))
    n += ring_[i] == b ? 1 : 0;
  return n;
}

void RxRing::take_slow(uint16_t next) {
  // Above the XON level the take cannot meet it and needs no lock.
  if (xoff_sent_.load(kRelaxed) != 0 && down_to(next, xon_level_.load(kRelaxed))) {
    check_flow(next);
  } else {
    tail_.store(next, kRelease);
  }
  const uint16_t wanted_at = room_wanted_at_.load(kRelaxed);
  if (wanted_at != 0 && down_to(next, wanted_at)) signal_room();
}

void RxRing::room_after_run() {
  const uint16_t wanted_at = room_wanted_at_.load(kRelaxed);
  if (wanted_at != 0 && down_to(tail_.load(kRelaxed), wanted_at)) signal_room();
}

// The fill seen from here is never more than the true one (the handler only adds), so while it
// is above the level the take cannot have brought it there: the head (a line the handler
// writes) is looked at only once the fill seen is down to the level.
bool RxRing::down_to(uint16_t tail, uint16_t level) {
  if (fill(consumer_head_, tail) > level) return false;
  consumer_head_ = head_.load(kAcquire);
  return fill(consumer_head_, tail) <= level;
}

void RxRing::check_flow(uint16_t next) {
  bool owed = false;
  {
    InterruptsOff off(ports_);
    tail_.store(next, kRelease);
    if (xoff_sent_.load(kRelaxed) == 1 && fill(head_.load(kRelaxed), next) == xon_level_.load(kRelaxed)) {
      xoff_sent_.store(0, kRelaxed);
      owed = true;
    }
  }
  if (owed) line_.send_owed_xon();
}

void RxRing::signal_room() {
  room_wanted_at_.store(0, kRelaxed);
  line_.room_available();
}

void RxRing::flush() {
  bool owed = false;
  {
    InterruptsOff off(ports_);
    head_.store(0, kRelaxed);
    tail_.store(0, kRelaxed);
    handler_head_ = 0;
    handler_tail_ = 0;
    consumer_head_ = 0;
    owed = xoff_sent_.exchange(0, kRelaxed) != 0;
  }
  if (room_wanted_at_.load(kRelaxed) != 0) signal_room();
  if (owed) line_.send_owed_xon();
}

void RxRing::set_levels(bool high) {
  xoff_level_.store(high ? kHighXoffLevel : kLowXoffLevel, kRelaxed);
  xon_level_.store(high ? kHighXonLevel : kLowXonLevel, kRelaxed);
}

}  // namespace zarin
