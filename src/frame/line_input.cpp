#include "frame/line_input.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
}  // namespace

std::string LineInput::read_answer(std::size_t max_length) {
  std::string line = read_line(max_length);
  sys_.screen.screen_put_char(kLineFeed);
  return line;
}

std::string LineInput::read_line(std::size_t max_length) {
  std::string line;
  Screen& screen = sys_.screen;
  for (;;) {
    const uint8_t k = sys_.frame.read_prompt_key();
    if (k == 0) {  // an extended key has no place in a line
      sys_.frame.read_key_waiting();
      continue;
    }
    if (k == kCtrlC) sys_.frame.terminate_program();
    if (k == kEnter) {
      screen.screen_put_char(kEnter);
      return line;
    }
    if (k == kBackspace) {
      // The erase is the screen's only: a printer echoing the answer gets what was kept.
      if (line.empty()) continue;
      line.pop_back();
      TextVideo& v = sys_.pc.video;
      const CursorPos at = v.video_get_cursor();
      if (at.col == 0) continue;
      v.video_set_cursor(at.row, at.col - 1);
      v.video_write_cell(' ', sys_.term().current_attr);
      continue;
    }
    if (k < 0x20 || line.size() >= max_length) {
      sys_.waits.beep();
      continue;
    }
    line.push_back(static_cast<char>(k));
    screen.screen_put_char(k);  // in auto print the printer gets the answer too
  }
}

}  // namespace zarin
