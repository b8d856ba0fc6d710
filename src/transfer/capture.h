// Capture of received text to a file: a tap on the receive ring that gets every byte taken,
// before it is interpreted. Its front end (open, close, SUB handling) comes with the
// file-transfer commands; the receive path and termination already ask it to close.
#pragma once

#include <cstdint>

#include "serial/rx_ring.h"

namespace zarin {

class System;

class Capture : public ReceiveTap {
 public:
  explicit Capture(System& sys) : sys_(sys) {}

  void capture_byte(uint8_t b);
  void close_capture();
  void tapped(uint8_t b) override { capture_byte(b); }

  uint8_t capture_active = 0;

 private:
  [[maybe_unused]] System& sys_;
};

}  // namespace zarin
