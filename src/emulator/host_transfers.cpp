// The host's requests for a file transfer (ESC [?21h receive, ESC [?22h transmit): the same
// dialogues as Ctrl-F3 and Ctrl-F4, which then answer a refusal to the host. One transfer at a
// time: a request while an upload runs (its service loop interprets the host's output) is
// refused as a prompt left empty is, with EM.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

namespace {
bool refused_while_a_transfer_runs(System& sys) {
  if (!sys.upload.running()) return false;
  sys.serial.serial_send_byte(kEndOfMedium);
  return true;
}
}  // namespace

void Emulator::host_receive_file() {
  if (!refused_while_a_transfer_runs(sys_)) sys_.capture.receive_front_end(true);
}
void Emulator::host_transmit_file() {
  if (!refused_while_a_transfer_runs(sys_)) sys_.upload.transmit_front_end(true);
}

}  // namespace zarin
