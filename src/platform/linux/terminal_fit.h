// Whether the user's terminal can show the PC's screen, found out before anything is drawn:
// it must address the cursor and have 80 columns and 25 lines. A smaller one is asked to grow
// (the xterm window-size request) and is given its size back at the end.
#pragma once

#include <string>

namespace zarin {

inline constexpr unsigned short kNeededColumns = 80;
inline constexpr unsigned short kNeededRows = 25;

class TerminalFit {
 public:
  // Looks at the terminal on fd, of type term (nullptr: $TERM), and asks it to grow when it
  // is too small, waiting a moment for the resize.
  explicit TerminalFit(int fd, const char* term = nullptr);
  // Asks a terminal that grew for its old size again, unless its size has changed since.
  ~TerminalFit();
  TerminalFit(const TerminalFit&) = delete;
  TerminalFit& operator=(const TerminalFit&) = delete;

  // Empty when the terminal can be used; otherwise why not, for the user.
  const std::string& refusal() const { return refusal_; }
  bool grew() const { return grew_; }

 private:
  bool grow(unsigned short height, unsigned short width);

  int fd_;
  std::string refusal_;
  bool grew_ = false;
  unsigned short old_height_ = 0, old_width_ = 0;
  unsigned short new_height_ = 0, new_width_ = 0;
};

}  // namespace zarin
