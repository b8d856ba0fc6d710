#include "display/saved_screen.h"

#include "display/screen.h"
#include "display/status_line.h"
#include "frame/start_up_facts.h"
#include "platform/machine.h"

namespace zarin {

SavedScreen::SavedScreen(TextVideo& video, Screen& screen, StatusLine& status, StartUpFacts& facts,
                         int local_page)
    : video_(video), screen_(screen), status_(status), facts_(facts) {
  TextVideo& v = video_;
  const StartUpFacts& f = facts_;
  cursor_ = v.video_get_cursor(kTerminalPage);
  over_terminal_ = local_page == kOverTerminalPage || f.video_mode_code == kVideoModeMono;
  if (over_terminal_ && f.screen_save_block.size() >= kPageBytes) {
    v.save_page(kTerminalPage, facts_.screen_save_block.data());
    in_block_ = true;
    return;
  }
  if (!over_terminal_) v.video_set_page(local_page);
}

SavedScreen::~SavedScreen() {
  // On a restart or the orderly end the steps that follow draw the screen anew: what cannot be
  // put back here is left to them.
  try {
    restore();
  } catch (...) {
  }
}

void SavedScreen::restore() {
  if (restored_) return;
  restored_ = true;
  TextVideo& v = video_;
  if (in_block_) {
    v.restore_page(kTerminalPage, facts_.screen_save_block.data());
    v.video_set_cursor(cursor_.row, cursor_.col, kTerminalPage);
    return;
  }
  v.video_set_page(kTerminalPage);
  if (!over_terminal_) {
    v.video_set_cursor(cursor_.row, cursor_.col, kTerminalPage);
    return;
  }
  // The local screen was drawn over the terminal's only page without a block: what stood
  // there is lost.
  screen_.video_clear_window(0, 0, kLastEmulationRow, kLastColumn);
  screen_.clear_status_row();
  v.video_set_cursor(0, 0, kTerminalPage);
  status_.status_line_redraw();
}

}  // namespace zarin
