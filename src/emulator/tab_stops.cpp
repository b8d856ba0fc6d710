// Tab stops of the settings record: set at the cursor column, clear one or all.
#include "emulator/emulator.h"

#include <algorithm>

#include "platform/text_video.h"
#include "setup/settings_record.h"

namespace zarin {

namespace {
constexpr uint8_t kNoTabStop = 0;
constexpr uint8_t kClearAtCursor = 0;
constexpr uint8_t kClearAll = 3;
constexpr uint8_t kTbcParamMask = 0x7F;
}  // namespace

void Emulator::set_tab_stop() {
  settings_.tab_stops[video_.video_get_cursor().col] = kTabStop;
}

void Emulator::clear_tab_stop_at_cursor() {
  settings_.tab_stops[video_.video_get_cursor().col] = kNoTabStop;
}

void Emulator::clear_all_tab_stops() {
  auto& stops = settings_.tab_stops;
  std::fill(stops.begin(), stops.end(), kNoTabStop);
}

void Emulator::clear_tab_stops() {
  switch (term.params[0] & kTbcParamMask) {
    case kClearAtCursor: clear_tab_stop_at_cursor(); break;
    case kClearAll: clear_all_tab_stops(); break;
    default: break;
  }
}

}  // namespace zarin
