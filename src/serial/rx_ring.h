// The receive ring: 2048 bytes filled by the line's receive context and emptied by the main
// thread, with automatic XON/XOFF at two levels. One producer, always inside the platform's
// critical section, and one consumer, which takes no lock unless XON is owed. What each side
// writes often lies on cache lines of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/serial_port.h"

namespace zarin {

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

// What the ring asks of the line it belongs to.
class RxRingLine {
 public:
  virtual ~RxRingLine() = default;
  // Receive context, inside the critical section: the fill met the XOFF level.
  virtual void write_xoff_now() = 0;
  // Consumer: the fill drained to the XON level with an XOFF outstanding (already cleared).
  virtual void send_owed_xon() = 0;
  // Consumer: a receive context that found no room may go on.
  virtual void room_available() = 0;
};

// Whoever wants every byte the consumer takes, in order, before it is interpreted (a capture).
// The ring copies each byte it takes into the tap's buffer, so that the tap costs the receive
// path a store, and tells the tap when the buffer is full.
class ReceiveTap {
 public:
  virtual ~ReceiveTap() = default;
  // The buffer is full: the tap makes room and gives the ring a buffer again (tap_into).
  virtual void tap_full() = 0;
};

// The settings the receive context acts on, as the main thread last published them.
struct RxHandlerSettings {
  bool mark_errors = false;
  bool transparent = false;
  bool auto_xon_xoff = false;
};

class RxRing {
 public:
  RxRing(SerialPorts& ports, RxRingLine& line) : ports_(ports), line_(line) {}
  RxRing(const RxRing&) = delete;
  RxRing& operator=(const RxRing&) = delete;

  // --- Receive context (inside the critical section) ---
  void store(uint8_t b, uint8_t line_status);
  // The same as store for each byte in order (status null: all just data-ready).
  void store_run(const uint8_t* bytes, const uint8_t* status, std::size_t n);
  // How many more bytes fit below the XOFF level or (past_level) before a byte is lost.
  std::size_t room(bool past_level);

  // --- Main thread ---
  bool empty() { return tail_.load(std::memory_order_relaxed) == consumer_head_ && empty_slow(); }
  uint8_t take() {
    if (empty()) return 0;  // callers test first; this keeps the indexes sound if one does not
    return take_waiting();
  }
  // take for a caller that has just found the ring not empty. XON owed and a receive context
  // waiting for room go by the slow path.
  uint8_t take_waiting() {
    const uint16_t tail = tail_.load(std::memory_order_relaxed);
    const uint8_t b = ring_[tail];
    const uint16_t next = static_cast<uint16_t>((tail + 1) & kRxIndexMask);
    if ((xoff_sent_.load(std::memory_order_relaxed) | room_wanted_at_.load(std::memory_order_relaxed)) != 0) {
      take_slow(next);
    } else {
      tail_.store(next, std::memory_order_release);
    }
    if (tap_at_ != nullptr) {
      *tap_at_++ = b;
      if (tap_at_ == tap_end_) tap_->tap_full();
    }
    return b;
  }
  // For a consumer that takes a run of bytes at once: up to `most` of the bytes waiting from
  // the tail on, as far as they lie in one piece, then take_run(n) for the first n of them,
  // which does what n takes in a row would. Empty when every byte is taken by itself
  // (set_byte_by_byte).
  // With an XOFF outstanding the run stops short of the XON level, so that the take meeting
  // the level is a take by itself; a run is too short to carry the fill from an XOFF level
  // past its XON level, so an XOFF stored meanwhile still meets its XON exactly. Under a tap
  // the run stops short of the byte that fills its buffer: that take, and the tap_full it
  // brings, is a take by itself too.
  std::span<const uint8_t> waiting_run(std::size_t most) {
    const uint16_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == consumer_head_ || takes_by_byte_) return {};
    if (most > kMostInRun) most = kMostInRun;
    if (xoff_sent_.load(std::memory_order_relaxed) != 0) {
      const std::size_t fill = fill_seen(tail), level = xon_level_.load(std::memory_order_relaxed);
      if (fill <= level + 1) return {};
      if (fill - level - 1 < most) most = fill - level - 1;
    }
    if (tap_at_ != nullptr) {
      const std::size_t tap_room = static_cast<std::size_t>(tap_end_ - tap_at_);
      if (tap_room <= most) most = tap_room > 0 ? tap_room - 1 : 0;
    }
    const std::size_t in_one_piece = consumer_head_ > tail ? consumer_head_ - tail : kRxRingSize - tail;
    return {ring_.data() + tail, in_one_piece < most ? in_one_piece : most};
  }
  // n no more than waiting_run gave; the tap gets the bytes as take_waiting gives them to it.
  void take_run(std::size_t n) {
    const uint16_t tail = tail_.load(std::memory_order_relaxed);
    tail_.store(static_cast<uint16_t>((tail + n) & kRxIndexMask), std::memory_order_release);
    if (room_wanted_at_.load(std::memory_order_relaxed) != 0) room_after_run();
    if (tap_at_ != nullptr) {
      std::memcpy(tap_at_, ring_.data() + tail, n);
      tap_at_ += n;
    }
  }
  static constexpr std::size_t kMostInRun = 128;

  // Drops everything waiting. An XOFF outstanding is then owed an XON at once: the host must
  // not stay stopped by a fill that is gone.
  void flush();
  uint16_t count() const;  // bytes waiting, as the consumer sees them
  uint16_t count_waiting(uint8_t b) const;  // how many of them are b

  void set_levels(bool high);
  void publish(const RxHandlerSettings& settings);
  // The stored XOFF is forgotten (the levels changed; the caller sends XON itself).
  void forget_xoff() { xoff_sent_.store(0, std::memory_order_relaxed); }
  // From now on every byte taken goes to [at, end), then to tap->tap_full(); null: no tap.
  void set_tap(ReceiveTap* tap, uint8_t* at = nullptr, uint8_t* end = nullptr) {
    tap_ = tap;
    tap_into(tap != nullptr ? at : nullptr, end);
  }
  // The tap's buffer moved or was emptied; at < end.
  void tap_into(uint8_t* at, uint8_t* end) {
    tap_at_ = at;
    tap_end_ = end;
  }
  // Where the next byte taken goes.
  uint8_t* tap_position() const { return tap_at_; }
  // Every run is stored byte by byte, as single bytes are, and every byte taken by itself
  // (waiting_run gives none): the fast paths are then never taken.
  void set_byte_by_byte(bool on) {
    byte_by_byte_.store(on, std::memory_order_relaxed);
    takes_by_byte_ = on;
  }

  bool xoff_sent() const { return xoff_sent_.load(std::memory_order_relaxed) != 0; }
  uint16_t xoff_level() const { return xoff_level_.load(std::memory_order_relaxed); }
  uint16_t xon_level() const { return xon_level_.load(std::memory_order_relaxed); }
  uint16_t room_wanted_at() const { return room_wanted_at_.load(std::memory_order_relaxed); }
  uint8_t last_line_status() const { return last_line_status_; }

 private:
  // The byte to store for b received with line_status, or -1 when it is dropped: the one rule
  // both the single-byte and the run path apply.
  static int filtered(uint8_t b, uint8_t line_status, const RxHandlerSettings& set) {
    if (set.mark_errors && (line_status & kLsrErrorBits)) return kErrorMark;
    if ((b == 0x00 || b == 0x7F) && !set.transparent) return -1;
    return b;
  }
  RxHandlerSettings handler_settings() const;
  // From this fill on the next byte can meet the XOFF level or the capacity marks, so the
  // count has to be exact.
  uint16_t exact_from() const;
  uint16_t handler_count();
  void store_one(uint8_t b, uint8_t line_status, const RxHandlerSettings& set);
  std::size_t store_unchecked(const uint8_t* bytes, const uint8_t* status, std::size_t from, std::size_t end,
                              const RxHandlerSettings& set);
  void handler_xoff();
  bool empty_slow();
  void take_slow(uint16_t next);
  void room_after_run();
  bool down_to(uint16_t tail, uint16_t level);
  // The fill as the consumer last saw the head: never more than the true one.
  std::size_t fill_seen(uint16_t tail) const { return (consumer_head_ - tail) & kRxIndexMask; }
  void check_flow(uint16_t next);
  void signal_room();

  SerialPorts& ports_;
  RxRingLine& line_;
  std::array<uint8_t, kRxRingSize> ring_{};
  alignas(kCacheLine) std::atomic<uint16_t> head_{0};  // published by the handler (and flush)

  // The consumer's line: the tail and its copy of the head, reloaded only when the copy says
  // the ring is empty, and the tap.
  alignas(kCacheLine) uint16_t consumer_head_ = 0;
  std::atomic<uint16_t> tail_{0};
  uint8_t* tap_at_ = nullptr;
  uint8_t* tap_end_ = nullptr;
  ReceiveTap* tap_ = nullptr;
  bool takes_by_byte_ = false;

  // Read by both sides for every byte, written seldom.
  alignas(kCacheLine) std::atomic<uint8_t> xoff_sent_{0};
  // The receive context waits for room_available() once the fill is down to this (0: no one).
  std::atomic<uint16_t> room_wanted_at_{0};
  std::atomic<uint16_t> xoff_level_{kHighXoffLevel};
  std::atomic<uint16_t> xon_level_{kHighXonLevel};
  // Bits of RxHandlerSettings, written by the main thread only.
  std::atomic<uint8_t> settings_{0};
  std::atomic<bool> byte_by_byte_{false};

  // The handler's line: its own head (head_ is what it has published of it) and its copy of
  // the tail, reloaded only when the copy says the ring is nearly full.
  alignas(kCacheLine) uint16_t handler_head_ = 0;
  uint16_t handler_tail_ = 0;
  uint8_t last_line_status_ = 0;
};

static_assert(RxRing::kMostInRun < kLowXoffLevel - kLowXonLevel);

}  // namespace zarin
