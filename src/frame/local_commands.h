// The program's own commands on Ctrl, Alt and function keys: one action per extended key code.
#pragma once

#include <cstdint>

namespace zarin {

class System;

inline constexpr int kKeyCodes = 133;  // extended key codes 00h-84h

class LocalCommands {
 public:
  explicit LocalCommands(System& sys) : sys_(sys) {}

  // The entry of local_command_table for an extended key code.
  void run_local_command(uint8_t code);

 private:
  System& sys_;
};

}  // namespace zarin
