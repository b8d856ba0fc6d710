/*
 * Decides in the constructor whether the terminal is usable, leaving a refusal text when it is
 * not. The type's description is checked first, then the size, and a terminal that is too small is
 * asked to grow and watched until it does or the wait runs out. A successful growth records the
 * old and new sizes, from which the destructor decides whether to ask for the old one back.
 */
#include "platform/linux/terminal_fit.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zarin {

namespace {

// A terminal that takes the request resizes within a moment (xterm asks its window manager);
// one that ignores it is refused after this long.
constexpr auto kGrowWait = std::chrono::milliseconds(1000);
constexpr int kGrowPollMs = 20;

// Height comes first here, as in the kernel's answer and the resize request, while size_text
// prints width first: {25, 80} reads "80x25".
struct Size {
  unsigned short height = 0, width = 0;
  bool fits() const { return height >= kNeededRows && width >= kNeededColumns; }
  bool operator==(const Size&) const = default;
};

// A failed query gives 0 by 0, which never fits and which the constructor takes as unknown.
Size size_of(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

std::string size_text(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// How to get the lines and columns that are missing, in the terminals that will not grow when
// asked.
std::string how_to_grow(Size found) {
  // Only the dimension that falls short is named: 80 columns by 24 lines gives " -y 25" alone.
  std::string resize;
  if (found.width < kNeededColumns) resize += " -x " + std::to_string(kNeededColumns);
  if (found.height < kNeededRows) resize += " -y " + std::to_string(kNeededRows);
  const std::string needed = size_text({kNeededRows, kNeededColumns});
  return "\n  in tmux:  tmux resize-window" + resize + "   (new windows: tmux set -g default-size " + needed +
         ")\n  in xterm: xterm -geometry " + needed;
}

void request_size(int fd, Size s) {
  char request[32];
  // For 25 lines and 80 columns this sends ESC [8;25;80t. The drain holds on until the request has
  // left for the terminal.
  const int n = std::snprintf(request, sizeof request, "\033[8;%u;%ut", s.height, s.width);
  if (n > 0 && write(fd, request, static_cast<std::size_t>(n)) == n) tcdrain(fd);
}

// Reads the capabilities that matter here from the terminal's description; the description
// is let go again, the presenter makes its own.
std::string description_refusal(int fd, const std::string& term, Size& size_from_description) {
  // With an error pointer given, setupterm returns on failure; with a null one it would print a
  // message and exit the program.
  int err = 0;
  if (setupterm(term.c_str(), fd, &err) != OK)
    return "TERM=" + term + " is not a terminal type known here (no terminfo entry)";
  const char* cup = tigetstr("cup");
  // tigetstr answers null for an absent capability and -1 for a name that is not a string
  // capability, so both must be ruled out.
  const bool addresses = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  const int described_rows = tigetnum("lines"), described_columns = tigetnum("cols");
  if (described_rows > 0 && described_columns > 0)
    size_from_description = {static_cast<unsigned short>(described_rows), static_cast<unsigned short>(described_columns)};
  del_curterm(cur_term);
  if (!addresses) return "TERM=" + term + " cannot address the cursor; ZARIN needs a terminal that can";
  return {};
}

}  // namespace

TerminalFit::TerminalFit(int fd, const char* term) : fd_(fd) {
  if (term == nullptr) term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    refusal_ = "TERM is not set: the type of this terminal is not known";
    return;
  }
  Size described;
  refusal_ = description_refusal(fd, term, described);
  if (!refusal_.empty()) return;
  Size found = size_of(fd);
  if (found.height == 0 || found.width == 0) found = described;  // a size the line cannot tell
  if (found.fits()) return;
  if (grow(found.height, found.width)) return;
  refusal_ = "needs a terminal of " + size_text({kNeededRows, kNeededColumns}) +
             " at least (columns x lines); this one is " + size_text(found) + how_to_grow(found);
}

bool TerminalFit::grow(unsigned short height, unsigned short width) {
  // Neither dimension is ever asked to shrink: 100 columns by 24 lines asks for 100 by 25.
  const Size wanted{std::max(height, kNeededRows), std::max(width, kNeededColumns)};
  request_size(fd_, wanted);
  const auto give_up = std::chrono::steady_clock::now() + kGrowWait;
  while (!size_of(fd_).fits()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    // No descriptors are polled, so this is a plain sleep between looks at the size.
    poll(nullptr, 0, kGrowPollMs);
  }
  // The size actually reached is kept, which may exceed the one asked for; the destructor compares
  // against it to notice a later resize.
  const Size now = size_of(fd_);
  grew_ = true;
  old_height_ = height;
  old_width_ = width;
  new_height_ = now.height;
  new_width_ = now.width;
  return true;
}

TerminalFit::~TerminalFit() {
  if (!grew_ || !(size_of(fd_) == Size{new_height_, new_width_})) return;
  request_size(fd_, {old_height_, old_width_});
}

}  // namespace zarin
