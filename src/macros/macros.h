// The macro keys: ten user strings kept in MACRO.DAT, sent by Alt-F1 to Alt-F10.
#pragma once

#include <cstdint>

namespace zarin {

class System;

class Macros {
 public:
  explicit Macros(System& sys) : sys_(sys) {}
  // Mode 1 loads MACRO.DAT at start-up (0 = loaded, FFh = failed); mode 0 runs the editor
  // (key code 0) or sends the macro of the key code 68h-71h.
  uint8_t macro_entry(uint8_t mode, uint8_t key_code);

 private:
  System& sys_;
};

}  // namespace zarin
