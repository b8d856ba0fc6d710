// First form of the key path: typed characters go to the line as they are. The key-string
// tables and the local commands come with the keyboard proper; until then an extended key
// beeps, except Ctrl-F8, which ends the program as it does in every table.
#include "keyboard/key_input.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint8_t kCtrlF8 = 0x65;
}

void KeyInput::poll_keyboard() {
  Keyboard& kb = sys_.pc.keyboard;
  if (!kb.key_available()) return;
  const uint8_t b = kb.read_key();
  if (b != 0) {
    sys_.serial.serial_send_byte(b);
    return;
  }
  if (sys_.frame.read_key_waiting() == kCtrlF8) sys_.frame.terminate_program();
  sys_.waits.beep();
}

}  // namespace zarin
