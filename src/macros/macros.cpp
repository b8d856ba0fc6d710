#include "macros/macros.h"

#include "frame/system.h"

namespace zarin {

// The macro list and its file arrive with the list editor; until then there is nothing to
// load and the macro keys beep.
uint8_t Macros::macro_entry(uint8_t mode, uint8_t) {
  if (mode == 1) return kLoadOk;
  sys_.waits.beep();
  return 0;
}

}  // namespace zarin
