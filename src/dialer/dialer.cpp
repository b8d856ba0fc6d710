#include "dialer/dialer.h"

#include "frame/system.h"

namespace zarin {

// The directory and its file arrive with the list editor; until then there is nothing to
// load and the directory key beeps.
uint8_t Dialer::dialer_entry(uint8_t mode) {
  if (mode == 1) return kLoadOk;
  sys_.waits.beep();
  return 0;
}

}  // namespace zarin
