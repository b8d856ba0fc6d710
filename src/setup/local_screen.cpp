// A local screen lives on its own display page; a monochrome adapter has only one, so there the
// terminal screen is copied into the screen-save block and put back afterwards (SavedScreen).
#include "setup/local_screen.h"

#include "display/screen.h"
#include "frame/waiting.h"

namespace zarin {

namespace {
constexpr int kLastRow = kRows - 1;
}  // namespace

SavedScreen LocalScreen::enter_local_screen() { return SavedScreen(video_, screen_, status_, facts_, page_); }

MenuKey LocalScreen::read_menu_key() {
  const uint8_t b = waiting_.read_key_waiting();
  if (b != 0) return MenuKey(b);
  return MenuKey(pc_keyboard_key(pc_key(waiting_.read_key_waiting())));
}

void LocalScreen::write_screen_text(std::string_view text) {
  TextVideo& v = video_;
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
  video_.video_scroll_up(row, 0, row, kLastColumn, 0, kScreenTextNormal, page_);
}

void LocalScreen::clear_page() {
  video_.video_scroll_up(0, 0, kLastRow, kLastColumn, 0, kScreenTextNormal, page_);
  set_cursor(0, 0);
}

void LocalScreen::write_glyph(uint8_t ch, uint8_t attr) {
  video_.video_write_cell(ch, attr, 1, page_);
}

void LocalScreen::set_cursor(int row, int col) { video_.video_set_cursor(row, col, page_); }

CursorPos LocalScreen::cursor() const { return video_.video_get_cursor(page_); }

}  // namespace zarin
