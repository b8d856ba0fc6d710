// Capture of received text to a file. Its front end (open, close, SUB handling) comes with the
// file-transfer commands; the receive path and termination already hand it bytes and ask it
// to close.
#pragma once

#include <cstdint>

namespace zarin {

class System;

class Capture {
 public:
  explicit Capture(System& sys) : sys_(sys) {}

  void capture_byte(uint8_t b);
  void close_capture();

  uint8_t capture_active = 0;

 private:
  [[maybe_unused]] System& sys_;
};

}  // namespace zarin
