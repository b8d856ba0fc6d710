/*
 * Hands each subsystem a reference to the System still being built; construction follows the
 * declaration order in system.h, so a constructor can rely only on members declared earlier.
 */
#include "frame/system.h"

namespace zarin {

System::System(Platform& platform)
    : pc(platform),
      setup(*this),
      waits(*this),
      emulator(*this),
      screen(*this),
      status(*this),
      serial(*this),
      capture(*this),
      printer(*this),
      dialer(*this),
      macros(*this),
      keys(*this),
      line_input(*this),
      disk_commands(*this),
      upload(*this),
      xmodem(*this),
      help(*this),
      critical_errors(*this),
      local_commands(*this),
      frame(*this) {}

}  // namespace zarin
