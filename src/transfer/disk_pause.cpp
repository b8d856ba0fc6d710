#include "transfer/disk_pause.h"

#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
constexpr uint16_t kPauseHundredths = 100;
}  // namespace

bool pauses_for_disk(const StartUpFacts& facts, const Settings& settings) {
  return facts.machine_model == kModelPcJr && settings.auto_xon_xoff();
}

void pause_for_disk(Serial& serial, BeepWait& waits) {
  serial.serial_send_byte(kXoff);
  waits.timed_wait(kPauseHundredths, Received::kInterpret);
}

void resume_after_disk(Serial& serial) { serial.serial_send_byte(kXon); }

}  // namespace zarin
