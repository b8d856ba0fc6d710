// A local screen lives on its own display page; a monochrome adapter has only one, so there the
// terminal screen is copied into the screen-save block and put back afterwards (SavedScreen).
#include "setup/local_screen.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr int kLastRow = kRows - 1;
}  // namespace

SavedScreen LocalScreen::enter_local_screen() { return SavedScreen(sys_, page_); }

MenuKey LocalScreen::read_menu_key() {
  const uint8_t b = sys_.frame.read_key_waiting();
  if (b != 0) return MenuKey(b);
  return MenuKey(pc_key(sys_.frame.read_key_waiting()));
}

void LocalScreen::write_screen_text(std::string_view text) {
  TextVideo& v = sys_.pc.video;
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b == '$') return;
    if (b == '\n') continue;
    const CursorPos at = v.video_get_cursor(page_);
    if (b == '\r') {
      v.video_set_cursor(at.row + 1, 0, page_);
      continue;
    }
    v.video_write_cell(b, screen_text_attr, 1, page_);
    if (at.col < kLastColumn) v.video_set_cursor(at.row, at.col + 1, page_);
    else v.video_set_cursor(at.row + 1, 0, page_);
  }
}

void LocalScreen::clear_row(int row) {
  sys_.pc.video.video_scroll_up(row, 0, row, kLastColumn, 0, kScreenTextNormal, page_);
}

void LocalScreen::clear_page() {
  sys_.pc.video.video_scroll_up(0, 0, kLastRow, kLastColumn, 0, kScreenTextNormal, page_);
  set_cursor(0, 0);
}

void LocalScreen::write_glyph(uint8_t ch, uint8_t attr) {
  sys_.pc.video.video_write_cell(ch, attr, 1, page_);
}

void LocalScreen::set_cursor(int row, int col) { sys_.pc.video.video_set_cursor(row, col, page_); }

CursorPos LocalScreen::cursor() const { return sys_.pc.video.video_get_cursor(page_); }

}  // namespace zarin
