// Printing through the BIOS printer service: the printer controller and auto print paths of
// the screen writer, screen and line prints, and the printer's readiness.
#pragma once

#include <cstdint>

namespace zarin {

class System;

class PrinterSupport {
 public:
  explicit PrinterSupport(System& sys) : sys_(sys) {}

  // True when a printer is installed and printer printer_lpt2 shows no fault.
  bool printer_ready();
  // In auto print mode, prints b unless the cursor is on the status line.
  void printer_echo(uint8_t b);
  // One byte to printer printer_lpt2, when any printer is installed.
  void print_byte(uint8_t b);

 private:
  System& sys_;
};

}  // namespace zarin
