#include "platform/linux/wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zarin {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) close(fd_);
}

void WakeSignal::notify() {
  notices_.fetch_add(1, std::memory_order_release);
  if (pending_.exchange(true)) return;  // the descriptor is readable already
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

void WakeSignal::drain() {
  uint64_t v;
  [[maybe_unused]] ssize_t n = read(fd_, &v, sizeof v);
  // Cleared after the read: a notify in between finds the flag set and skips its write, and
  // the waiter, awake already, looks at what that notify announced after draining.
  pending_.store(false);
}

}  // namespace zarin
