// First form of the receive path: printable bytes and the screen's own control characters.
// The dispatch table, the sequence parser and the commands come with the emulator proper.
#include "emulator/emulator.h"

#include "frame/system.h"

namespace zarin {

uint8_t Emulator::process_received_byte() {
  Serial& serial = sys_.serial;
  if (serial.rx_empty()) {
    sys_.status.status_update_clock_modem();
    term.last_received = 0;
    return kReceiveBufferEmpty;
  }
  uint8_t b = serial.rx_take();
  term.last_received = b;
  if (sys_.capture.capture_active == 1) sys_.capture.capture_byte(b);
  if (b & 0x80) {
    if (sys_.settings().eight_bit_display == 1) {
      sys_.screen.screen_put_char(b);
      return 0;
    }
    b &= 0x7F;
  }
  switch (b) {
    case 0x07: case 0x08: case 0x0A: case 0x0D: sys_.screen.screen_put_char(b); break;
    case 0x0B: case 0x0C: sys_.screen.screen_put_char(0x0A); break;
    default: if (b >= 0x20) sys_.screen.screen_put_char(b); break;
  }
  return 0;
}

}  // namespace zarin
