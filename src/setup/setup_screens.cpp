// The interactive setup's frame: the two screens alternate on the local page until the user
// leaves; the key dispatch and the cursor keys both screens share.
#include "setup/setup_screens.h"

#include "display/screen.h"
#include "frame/beep_wait.h"
#include "setup/setup.h"

namespace zarin {

// settings_ refers to the settings inside setup, so each edit takes effect there at once and
// leaving the screens undoes nothing. The Setup object must outlive this one.
SetupScreens::SetupScreens(Setup& setup, TerminalState& term, BeepWait& waits, LocalScreen screen)
    : setup_(setup), settings_(setup.settings), term_(term), waits_(waits), screen_(screen) {}

void SetupScreens::run() {
  SavedScreen terminal = screen_.enter_local_screen();
  Next next = Next::kSetupA;
  // Each change of screen draws the new one in full before its keys are read, so neither loop
  // depends on what the other left behind.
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

// The keys both screens take alike: moving along the cursor row, and leaving.
const SetupScreens::Binding SetupScreens::kCommonKeys[] = {
    {menu_key::kCr, &SetupScreens::cursor_to_start},
    {menu_key::kSpace, &SetupScreens::cursor_right},
    {PcKey::kRight, &SetupScreens::cursor_right},
    {PcKey::kLeft, &SetupScreens::cursor_left},
    {menu_key::kEsc, &SetupScreens::leave},
    {kCtrlC, &SetupScreens::leave},
    {PcKey::kCtrlF1, &SetupScreens::leave},
};

SetupScreens::Next SetupScreens::key_loop(std::span<const Binding> keys) {
  const auto bound_in = [](std::span<const Binding> table, const MenuKey& key) -> const Binding* {
    for (const Binding& b : table)
      if (b.key == key) return &b;
    return nullptr;
  };
  for (;;) {
    const MenuKey key = screen_.read_menu_key();
    const Binding* b = bound_in(keys, key);
    // The screen's own table is searched first, so a binding there would take precedence over a
    // common key.
    if (b == nullptr) b = bound_in(kCommonKeys, key);
    if (b == nullptr) {
      waits_.beep();
      continue;
    }
    if (const Next next = (this->*b->action)(); next != Next::kStay) return next;
  }
}

// The attribute is state kept in the screen object. It is set back to normal so that a later
// direct write_screen_text does not inherit it; callers place the cursor themselves afterwards.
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
  // Stopping at the last column, as cursor_left does at column 0, keeps the column usable as an
  // index for the tab stops.
  if (at.col >= kLastColumn) waits_.beep();
  else screen_.set_cursor(at.row, at.col + 1);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::cursor_left() {
  const CursorPos at = screen_.cursor();
  if (at.col == 0) waits_.beep();
  else screen_.set_cursor(at.row, at.col - 1);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::leave() { return Next::kLeave; }

}  // namespace zarin
