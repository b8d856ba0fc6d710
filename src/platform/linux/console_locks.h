// The Linux console's Caps, Num and Scroll Lock, which no escape sequence reports: read from
// the virtual console itself, as BIOS shift-state bits.
#pragma once

#include <cstdint>

namespace zarin {

class ConsoleLockKeys {
 public:
  // Probes once whether tty_fd is a virtual console.
  explicit ConsoleLockKeys(int tty_fd);
  bool available() const { return available_; }
  // Reads the state again (one ioctl). The screen writer asks for Scroll Lock on every
  // character, so bits() only returns what the last refresh found; refresh when waiting and
  // when looking at the terminal's input.
  void refresh();
  // 10h Scroll Lock, 20h Num Lock, 40h Caps Lock; 0 when not a console.
  uint8_t bits() const { return bits_; }

 private:
  int fd_;
  bool available_ = false;
  uint8_t bits_ = 0;
};

}  // namespace zarin
