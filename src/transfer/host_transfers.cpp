// The host's requests for a file transfer (ESC [?21h receive, ESC [?22h transmit): the same
// dialogues as Ctrl-F3 and Ctrl-F4, which then answer a refusal to the host. One transfer at a
// time: a request while an upload runs (its service loop interprets the host's output) is
// refused as a prompt left empty is, with EM.
#include "transfer/host_transfers.h"

#include "serial/serial.h"
#include "transfer/capture.h"
#include "transfer/upload.h"

namespace zarin {

bool HostTransfers::capturing() const { return capture_.capture_active == 1; }

void HostTransfers::stop_capture_on_sub() { capture_.stop_capture_on_sub(); }

bool HostTransfers::refused_while_a_transfer_runs() {
  if (!upload_.running()) return false;
  serial_.serial_send_byte(kEndOfMedium);
  return true;
}

void HostTransfers::host_receive_file() {
  if (!refused_while_a_transfer_runs()) capture_.receive_front_end(true);
}
void HostTransfers::host_transmit_file() {
  if (!refused_while_a_transfer_runs()) upload_.transmit_front_end(true);
}

void HostTransfers::host_zmodem(bool offers_files) {
  if (zmodem_ == nullptr || refused_while_a_transfer_runs()) return;
  if (offers_files) zmodem_->host_offers_files();
  else zmodem_->host_asks_for_files();
}

}  // namespace zarin
