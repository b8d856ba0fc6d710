// The host's requests for a file transfer (ESC [?21h receive, ESC [?22h transmit): the same
// dialogues as Ctrl-F3 and Ctrl-F4, which then answer a refusal to the host.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

void Emulator::host_receive_file() { sys_.capture.receive_front_end(true); }
void Emulator::host_transmit_file() { sys_.upload.transmit_front_end(true); }

}  // namespace zarin
