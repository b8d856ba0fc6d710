// The prompts' line input, as DOS buffered input gives it: typed characters echoed at the
// emulator's cursor, Backspace edits, Enter ends the line, Ctrl-C cancels it.
#pragma once

#include <cstddef>
#include <string>

namespace zarin {

class BeepWait;
class Screen;
struct TerminalState;
class TextVideo;
class Waiting;

// As long as a Linux file name may be.
inline constexpr std::size_t kFileNameLineLength = 255;

class LineInput {
 public:
  LineInput(TextVideo& video, Screen& screen, TerminalState& term, BeepWait& waits, Waiting& waiting)
      : video_(video), screen_(screen), term_(term), waits_(waits), waiting_(waiting) {}

  // Reads a line of at most max_length characters; the CR is not part of it. The characters
  // and the CR are echoed through screen_put_char (so auto print prints the answer); the
  // caller writes the LF. A character past the limit, or a control character, beeps. A line
  // longer than the screen is wide goes on at the start of the next row (the screen scrolling
  // at its foot), and Backspace goes back over the row end. Ctrl-C gives the empty line
  // whatever was typed: what every prompt takes as "cancel".
  std::string read_line(std::size_t max_length);
  // A prompt's answer: read_line, then the LF that moves on to the next line.
  std::string read_answer(std::size_t max_length);

 private:
  TextVideo& video_;
  Screen& screen_;
  TerminalState& term_;
  BeepWait& waits_;
  Waiting& waiting_;
};

}  // namespace zarin
