/*
 * Asks the console for its lock flags and maps them to BIOS bits; the first failed ioctl ends the
 * asking for good.
 */
#include "platform/linux/console_locks.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/keyboard.h"

namespace zarin {

ConsoleLockKeys::ConsoleLockKeys(int tty_fd) : fd_(tty_fd) {
  // Set before the probe, because refresh does nothing while it is false.
  available_ = true;
  refresh();
}

void ConsoleLockKeys::refresh() {
  if (!available_) return;
  char flags = 0;
  if (ioctl(fd_, KDGKBLED, &flags) != 0) {
    available_ = false;
    bits_ = 0;
    return;
  }
  bits_ = static_cast<uint8_t>(((flags & LED_SCR) ? kScrollLock : 0) |
                               ((flags & LED_NUM) ? kNumLock : 0) |
                               ((flags & LED_CAP) ? kCapsLock : 0));
}

}  // namespace zarin
