// Tab stops of the settings: set at the cursor column, clear one or all.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint8_t kClearAtCursor = 0;
constexpr uint8_t kClearAll = 3;
constexpr uint8_t kTbcParamMask = 0x7F;
}  // namespace

void Emulator::set_tab_stop() {
  sys_.settings().set_tab_stop(sys_.pc.video.video_get_cursor().col);
}

void Emulator::clear_tab_stop_at_cursor() {
  sys_.settings().clear_tab_stop(sys_.pc.video.video_get_cursor().col);
}

void Emulator::clear_all_tab_stops() {
  sys_.settings().clear_all_tab_stops();
}

void Emulator::clear_tab_stops() {
  switch (term.params[0] & kTbcParamMask) {
    case kClearAtCursor: clear_tab_stop_at_cursor(); break;
    case kClearAll: clear_all_tab_stops(); break;
    default: break;
  }
}

}  // namespace zarin
