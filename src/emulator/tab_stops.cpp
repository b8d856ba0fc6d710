// Tab stops of the settings: set at the cursor column, clear one or all.
#include <algorithm>

#include "emulator/emulator.h"
#include "platform/text_video.h"
#include "setup/settings.h"

namespace zarin {

namespace {
constexpr uint8_t kClearAtCursor = 0;
constexpr uint8_t kClearAll = 3;
constexpr uint8_t kTbcParamMask = 0x7F;
}  // namespace

void Emulator::set_tab_stop() {
  settings_.set_tab_stop(video_.video_get_cursor().col);
}

void Emulator::clear_tab_stop_at_cursor() {
  settings_.clear_tab_stop(video_.video_get_cursor().col);
}

void Emulator::clear_all_tab_stops() {
  settings_.clear_all_tab_stops();
}

void Emulator::clear_tab_stops() {
  switch (term.params[0] & kTbcParamMask) {
    case kClearAtCursor: clear_tab_stop_at_cursor(); break;
    case kClearAll: clear_all_tab_stops(); break;
    default: break;
  }
}

}  // namespace zarin
