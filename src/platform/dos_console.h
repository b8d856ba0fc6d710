// DOS console output and buffered line input, on top of the text video memory and the
// keyboard: what functions 02h, 09h and 0Ah do on the PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text_video.h"

namespace zarin {

// Writes the text at the cursor of the displayed page, teletype style; a "$" ends it.
void dos_write_text(TextVideo& video, std::string_view text);

struct LineInput {
  std::string text;     // without the CR
  bool ctrl_c = false;  // Ctrl-C was typed: the caller ends the program
};

// Reads a line of at most max_length characters with echo: BS removes the last character,
// CR ends the line, extended keys are ignored. `wait_key` returns the next key byte, waiting.
template <typename WaitKey>
LineInput dos_read_line(TextVideo& video, std::size_t max_length, WaitKey&& wait_key) {
  LineInput in;
  const int page = video.displayed_page();
  for (;;) {
    const uint8_t k = wait_key();
    if (k == 0) { wait_key(); continue; }
    if (k == 0x03) { in.ctrl_c = true; return in; }
    if (k == 0x0D) return in;
    if (k == 0x08) {
      if (!in.text.empty()) {
        in.text.pop_back();
        video.video_write_tty(0x08, page);
        video.video_write_tty(' ', page);
        video.video_write_tty(0x08, page);
      }
      continue;
    }
    if (in.text.size() < max_length && k >= 0x20) {
      in.text.push_back(static_cast<char>(k));
      video.video_write_tty(k, page);
    }
  }
}

}  // namespace zarin
