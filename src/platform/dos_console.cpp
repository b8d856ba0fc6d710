#include "platform/dos_console.h"

namespace zarin {

void dos_write_text(TextVideo& video, std::string_view text) {
  const int page = video.displayed_page();
  for (char c : text) {
    if (c == '$') return;
    video.video_write_tty(static_cast<uint8_t>(c), page);
  }
}

}  // namespace zarin
