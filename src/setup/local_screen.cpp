// A local screen lives on its own display page; a monochrome adapter has only one, so there the
// terminal screen is copied into the screen-save block and put back afterwards.
#include "setup/local_screen.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr int kTerminalPage = 0;
constexpr int kLastRow = kRows - 1;
}  // namespace

bool LocalScreen::uses_save_block() const {
  return sys_.frame.video_mode_code == kVideoModeMono &&
         sys_.frame.screen_save_block.size() >= kPageBytes;
}

void LocalScreen::enter_local_screen() {
  TextVideo& v = sys_.pc.video;
  saved_terminal_cursor = v.video_get_cursor(kTerminalPage);
  if (uses_save_block()) {
    v.save_page(kTerminalPage, sys_.frame.screen_save_block.data());
    return;
  }
  v.video_set_page(page_);
}

void LocalScreen::leave_local_screen() {
  TextVideo& v = sys_.pc.video;
  if (uses_save_block()) {
    v.restore_page(kTerminalPage, sys_.frame.screen_save_block.data());
    v.video_set_cursor(saved_terminal_cursor.row, saved_terminal_cursor.col, kTerminalPage);
    return;
  }
  v.video_set_page(kTerminalPage);
  if (sys_.frame.video_mode_code == kVideoModeMono) {
    // The local screen was drawn over the terminal's only page: what stood there is lost.
    sys_.screen.video_clear_window(0, 0, kLastEmulationRow, kLastColumn);
    sys_.screen.clear_status_row();
    sys_.status.status_line_redraw();
    v.video_set_cursor(0, 0, kTerminalPage);
    return;
  }
  v.video_set_cursor(saved_terminal_cursor.row, saved_terminal_cursor.col, kTerminalPage);
}

MenuKey LocalScreen::read_menu_key() {
  const uint8_t b = sys_.frame.read_key_waiting();
  if (b == menu_key::kCtrlC) sys_.frame.terminate_program();
  if (b != 0) return {b, 0};
  return {0, sys_.frame.read_key_waiting()};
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
