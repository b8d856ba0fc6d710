// XMODEM with 128-byte blocks, checksum or CRC-16, both ways: the receiver that the receive
// front end hands a created file to, and the transmitter that the transmit front end hands an
// opened file to.
#pragma once

#include <cstdint>

#include "platform/open_file.h"

namespace zarin {

class System;

class Xmodem {
 public:
  explicit Xmodem(System& sys) : sys_(sys) {}

  // The file has been created empty; option is the letter after "=" ("c" or "C": CRC mode,
  // any other: checksum). The "RCV" mark is shown and the label reads "LOCAL  "; the receiver
  // closes the file and clears the mark when it ends.
  void xmodem_receive(OpenFile file, uint8_t option);
  // The file is open for reading; the label reads "LOCAL  ".
  void xmodem_transmit(OpenFile file);

 private:
  System& sys_;
};

}  // namespace zarin
