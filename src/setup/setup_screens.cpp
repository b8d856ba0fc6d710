// The interactive setup's frame: the two screens alternate on the local page until the user
// leaves; the key dispatch and the cursor keys both screens share.
#include "setup/setup_screens.h"

#include "frame/system.h"

namespace zarin {

SetupScreens::SetupScreens(System& sys) : sys_(sys), screen_(sys, sys.setup.setup_page) {}

void SetupScreens::run() {
  SavedScreen terminal = screen_.enter_local_screen();
  Next next = Next::kSetupA;
  while (next != Next::kLeave) {
    if (next == Next::kSetupA) {
      draw_setup_a();
      next = setup_a_loop();
    } else {
      draw_setup_b();
      next = setup_b_loop();
    }
  }
  terminal.restore();
}

SetupScreens::Next SetupScreens::key_loop(std::span<const Binding> keys) {
  for (;;) {
    const MenuKey key = screen_.read_menu_key();
    Next next = Next::kStay;
    bool bound = false;
    for (const Binding& b : keys) {
      if (b.key == key) {
        next = (this->*b.action)();
        bound = true;
        break;
      }
    }
    if (!bound) sys_.waits.beep();
    if (next != Next::kStay) return next;
  }
}

void SetupScreens::put_text(int row, int col, std::string_view text, uint8_t attr) {
  screen_.set_cursor(row, col);
  screen_.screen_text_attr = attr;
  screen_.write_screen_text(text);
  screen_.screen_text_attr = kScreenTextNormal;
}

void SetupScreens::put_lines(std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) put_text(line.row, 0, line.text, kScreenTextNormal);
}

SetupScreens::Next SetupScreens::cursor_to_start() {
  screen_.set_cursor(kSetupCursorRow, 0);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::cursor_right() {
  const CursorPos at = screen_.cursor();
  if (at.col >= kLastColumn) sys_.waits.beep();
  else screen_.set_cursor(at.row, at.col + 1);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::cursor_left() {
  const CursorPos at = screen_.cursor();
  if (at.col == 0) sys_.waits.beep();
  else screen_.set_cursor(at.row, at.col - 1);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::leave() { return Next::kLeave; }

}  // namespace zarin
