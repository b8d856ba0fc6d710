#include "platform/dos_console.h"

namespace zarin {

namespace {
constexpr int kTabWidth = 8;
}  // namespace

void dos_write_text(TextVideo& video, std::string_view text) {
  const int page = video.displayed_page();
  for (char c : text) {
    if (c == '$') return;
    if (c == '\t') {
      // The DOS console expands a tab to blanks up to the next multiple of eight columns.
      const int blanks = kTabWidth - video.video_get_cursor(page).col % kTabWidth;
      for (int i = 0; i < blanks; ++i) video.video_write_tty(' ', page);
      continue;
    }
    video.video_write_tty(static_cast<uint8_t>(c), page);
  }
}

}  // namespace zarin
