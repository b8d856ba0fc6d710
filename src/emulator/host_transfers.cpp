// The host's requests for a file transfer (ESC [?21h receive, ESC [?22h transmit). They open
// the receive and transmit dialogues of the file-transfer commands; until those dialogues are
// built the request is refused with a beep rather than dropped unnoticed.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

void Emulator::host_receive_file() { sys_.waits.beep(); }
void Emulator::host_transmit_file() { sys_.waits.beep(); }

}  // namespace zarin
