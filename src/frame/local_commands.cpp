// First form of the local command table: Ctrl-F8 ends the program, every other key beeps
// until its command is built.
#include "frame/local_commands.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint8_t kCtrlF8 = 0x65;
}

void LocalCommands::run_local_command(uint8_t code) {
  if (code == kCtrlF8) sys_.frame.terminate_program();
  sys_.waits.beep();
}

}  // namespace zarin
