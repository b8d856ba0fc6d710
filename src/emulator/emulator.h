// The terminal emulator's entry: takes one received byte (or a whole sequence) from the ring
// and runs its action.
#pragma once

#include <cstdint>

#include "emulator/terminal_state.h"

namespace zarin {

class System;

inline constexpr uint8_t kReceiveBufferEmpty = 0x55;

class Emulator {
 public:
  explicit Emulator(System& sys) : sys_(sys) {}

  // 0 when a byte was processed, kReceiveBufferEmpty when the ring was empty.
  uint8_t process_received_byte();
  // The character to show for b in the active character set.
  uint8_t translate_character(uint8_t b) const { return b; }

  TerminalState term;

 private:
  System& sys_;
};

}  // namespace zarin
