// ESC [?21h and ESC [?22h: the host asks for a file transfer, which the parts that hold files
// run.
#include "emulator/emulator.h"

#include "transfer/file_transfers.h"

namespace zarin {

void Emulator::host_receive_file() { transfers_.host_receive_file(); }
void Emulator::host_transmit_file() { transfers_.host_transmit_file(); }

}  // namespace zarin
