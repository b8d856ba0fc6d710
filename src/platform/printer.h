// The BIOS printer service: print a character on printer n (0 = LPT1, 1 = LPT2) and read its
// status byte.
#pragma once

#include <cstdint>

namespace zarin {

// Printer status bits.
inline constexpr uint8_t kPrinterTimeOut = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr uint8_t kPrinterAcknowledge = 0x40;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterFaultMask = 0x29;  // time-out, I/O error, out of paper

class Printers {
 public:
  virtual ~Printers() = default;
  virtual int count() const = 0;                             // configured printers, 0-3
  virtual uint8_t print_char(int printer, uint8_t ch) = 0;   // returns the status after it
  virtual uint8_t status(int printer) = 0;
};

}  // namespace zarin
