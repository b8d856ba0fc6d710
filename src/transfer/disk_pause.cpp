/*
 * Brackets a disk transfer with XOFF and XON; callers ask pauses_for_disk first, because the other
 * two functions send their byte without testing the model or setting.
 */
#include "transfer/disk_pause.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint16_t kPauseHundredths = 100;
}  // namespace

bool pauses_for_disk(System& sys) {
  return sys.frame.machine_model == kModelPcJr && sys.settings().auto_xon_xoff();
}

void pause_for_disk(System& sys) {
  sys.serial.serial_send_byte(kXoff);
  sys.waits.timed_wait(kPauseHundredths, Received::kInterpret);
}

void resume_after_disk(System& sys) { sys.serial.serial_send_byte(kXon); }

}  // namespace zarin
