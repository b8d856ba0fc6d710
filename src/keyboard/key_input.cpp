// First form of the key path: typed characters go to the line as they are; an extended key
// goes to the local command table until the key-string tables are built.
#include "keyboard/key_input.h"

#include "frame/system.h"

namespace zarin {

void KeyInput::poll_keyboard() {
  Keyboard& kb = sys_.pc.keyboard;
  if (!kb.key_available()) return;
  const uint8_t b = kb.read_key();
  if (b != 0) {
    sys_.serial.serial_send_byte(b);
    return;
  }
  sys_.local_commands.run_local_command(sys_.frame.read_key_waiting());
}

}  // namespace zarin
