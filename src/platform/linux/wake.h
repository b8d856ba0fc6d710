// Wakes the main thread's wait from another thread (the line receivers) or a signal handler.
#pragma once

#include <atomic>
#include <cstdint>

namespace zarin {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int fd() const { return fd_; }  // readable while a wake is pending; poll() on it
  // Async-signal-safe and cheap when called often: only the first notify after a drain
  // writes to the descriptor.
  void notify();
  // Called by the waiter once the descriptor was readable; re-arms notify.
  void drain();
  // Was there a notify since the last drain? A plain read: the notifiers' line stays theirs.
  bool pending() const { return pending_.load(std::memory_order_relaxed); }
  // How many notifies there have been. A waiter that stays awake watches this instead of the
  // descriptor and leaves it readable: until it drains, no notify writes to it.
  uint32_t notices() const { return notices_.load(std::memory_order_acquire); }

 private:
  int fd_ = -1;
  std::atomic<bool> pending_{false};
  std::atomic<uint32_t> notices_{0};
  static_assert(std::atomic<uint32_t>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace zarin
