// The dialing directory: ten named Hayes dial strings kept in DIALER.DAT.
#pragma once

#include <cstdint>

namespace zarin {

class System;

class Dialer {
 public:
  explicit Dialer(System& sys) : sys_(sys) {}
  // Mode 1 loads DIALER.DAT at start-up (0 = loaded, FFh = failed); mode 0 runs the directory.
  uint8_t dialer_entry(uint8_t mode);

 private:
  System& sys_;
};

}  // namespace zarin
