#include "frame/line_input.h"

#include "display/screen.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/text_video.h"

namespace zarin {

namespace {
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
}  // namespace

std::string LineInput::read_answer(std::size_t max_length) {
  std::string line = read_line(max_length);
  screen_.screen_put_char(kLineFeed);
  return line;
}

std::string LineInput::read_line(std::size_t max_length) {
  std::string line;
  Screen& screen = screen_;
  for (;;) {
    const uint8_t k = waiting_.read_prompt_key();
    if (k == 0) {  // an extended key has no place in a line
      waiting_.read_key_waiting();
      continue;
    }
    if (k == kCtrlC) {  // cancels: the answer is empty, as Enter on an empty line gives
      screen.screen_put_char(kEnter);
      return {};
    }
    if (k == kEnter) {
      screen.screen_put_char(kEnter);
      return line;
    }
    if (k == kBackspace) {
      // The erase is the screen's only: a printer echoing the answer gets what was kept.
      if (line.empty()) continue;
      line.pop_back();
      TextVideo& v = video_;
      const CursorPos at = v.video_get_cursor();
      if (at.col == 0 && at.row == 0) continue;
      if (at.col == 0) v.video_set_cursor(at.row - 1, kLastColumn);
      else v.video_set_cursor(at.row, at.col - 1);
      v.video_write_cell(' ', term_.current_attr);
      continue;
    }
    if (k < 0x20 || line.size() >= max_length) {
      waits_.beep();
      continue;
    }
    line.push_back(static_cast<char>(k));
    const CursorPos at = video_.video_get_cursor();
    screen.screen_put_char(k);  // in auto print the printer gets the answer too
    // Without auto wrap the cursor stays in the last column: the line goes on below all the
    // same, and the printer is told nothing of it.
    if (at.col == kLastColumn && video_.video_get_cursor().col == kLastColumn) screen.line_feed(at.row, 0);
  }
}

}  // namespace zarin
