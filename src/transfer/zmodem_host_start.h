// What the terminal does when it finds the host's ZMODEM: a sender's files are received into
// the current directory at once; a receiver gets what the transmit prompt names.
#pragma once

#include <string>

#include "transfer/upload.h"
#include "transfer/zmodem.h"
#include "transfer/zmodem_start.h"

namespace zarin {

class ZmodemHostStart final : public ZmodemStart {
 public:
  ZmodemHostStart(Zmodem& zmodem, Upload& upload) : zmodem_(zmodem), upload_(upload) {}
  void host_offers_files() override { zmodem_.zmodem_receive(std::string()); }
  void host_asks_for_files() override { upload_.transmit_by_zmodem(); }

 private:
  Zmodem& zmodem_;
  Upload& upload_;
};

}  // namespace zarin
