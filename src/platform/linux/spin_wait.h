// Waiting awake for another thread that is about to act (the next piece of a flood, room in the
// ring): a pause in a busy loop, now and then the processor handed to whoever else wants it.
// Only for short waits whose end is near; a longer one sleeps.
#pragma once

#include <thread>

namespace zarin {

class SpinWait {
 public:
  void pause() {
    if (++turns_ % kYieldEvery == 0) {
      std::this_thread::yield();
      return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

 private:
  static constexpr unsigned kYieldEvery = 64;
  unsigned turns_ = 0;
};

}  // namespace zarin
