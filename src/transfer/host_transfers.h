// The file transfers as the terminal's parts see them: the capture and the upload behind
// FileTransfers.
#pragma once

#include "transfer/file_transfers.h"
#include "transfer/zmodem_start.h"

namespace zarin {

class Capture;
class Serial;
class Upload;

class HostTransfers final : public FileTransfers {
 public:
  HostTransfers(Capture& capture, Upload& upload, Serial& serial)
      : capture_(capture), upload_(upload), serial_(serial) {}

  bool capturing() const override;
  void stop_capture_on_sub() override;
  void host_receive_file() override;
  void host_transmit_file() override;
  void host_zmodem(bool offers_files) override;
  // Where the host's ZMODEM headers go; none until the ZMODEM transfers are built.
  void set_zmodem(ZmodemStart& zmodem) { zmodem_ = &zmodem; }

 private:
  bool refused_while_a_transfer_runs();

  Capture& capture_;
  Upload& upload_;
  Serial& serial_;
  ZmodemStart* zmodem_ = nullptr;
};

}  // namespace zarin
