#include "platform/linux/presenter.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/cp437_unicode.h"

namespace zarin {

namespace {

constexpr uint32_t kAllRows = (1u << kRows) - 1;
constexpr uint8_t kFgMask = 0x07;
constexpr uint8_t kIntensity = 0x08;
constexpr uint8_t kBgShift = 4;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kMonoUnderlineFg = 1;
constexpr uint8_t kMonoReverseBg = 7;
constexpr int kPcColours = 8;
constexpr int kBrightColours = 16;
// A cursor of at most this many scan lines is the ordinary one; taller is the block.
constexpr int kLowCursorLines = 3;
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr int kCursorHidden = 0, kCursorNormal = 1, kCursorVeryVisible = 2;
// Alt as an ESC prefix (xterm's meta-sends-escape mode): the mode the user had is saved first
// and put back when the terminal is given back. Terminals without the mode ignore both.
// Then the terminal is asked whether it took the request: one that did not sends Alt as
// eight-bit meta (the key decoder reads the answer).
constexpr std::string_view kAltSendsEscape = "\x1b[?1036s\x1b[?1036h\x1b[?1036$p";
constexpr std::string_view kAltModeBack = "\x1b[?1036r";

// What a window too small for the PC's screen shows instead of it, on its first line.
std::string too_small_notice(int rows, int columns) {
  return "This window is " + std::to_string(columns) + "x" + std::to_string(rows) + ": ZARIN needs " +
         std::to_string(kColumns) + "x" + std::to_string(kRows) + ". The screen comes back when it grows.";
}

// PC colour numbers (bit 0 blue, 1 green, 2 red) as curses colour numbers.
constexpr short kPcToCurses[kPcColours] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair numbers chosen so that light grey on black, the PC's normal text, is pair 0.
short pair_number(int fg, int bg, int colour_count) {
  return static_cast<short>(bg * colour_count + (fg ^ 7));
}

short curses_colour(int pc) { return static_cast<short>(kPcToCurses[pc & 7] + (pc & 8)); }

void append_capability(std::string& out, const char* name) {
  const char* s = tigetstr(name);
  if (s != nullptr && s != reinterpret_cast<const char*>(-1)) out += s;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void use_utf8_locale() {
  // Only the character type: nothing else of the system may depend on the user's locale.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

Presenter::Presenter(FILE* out, FILE* in, const PresenterOptions& options)
    : out_fd_(fileno(out)), mono_(options.mono) {
  screen_ = newterm(options.term_type, out, in);
  if (screen_ == nullptr) throw std::runtime_error("cannot use this terminal (check TERM)");
  set_term(screen_);
  set_up_modes(out_fd_);
  set_up_colours();
  getmaxyx(stdscr, start_rows_, start_columns_);
  append_capability(exit_sequences_, "sgr0");
  append_capability(exit_sequences_, "cnorm");
  append_capability(exit_sequences_, "rmcup");
  exit_sequences_ += kAltModeBack;
  write_all(out_fd_, kAltSendsEscape);
}

Presenter::~Presenter() {
  finish();
  delscreen(screen_);
}

void Presenter::set_up_modes(int fd) {
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // Input is read by the key decoder, never by ncurses, so ncurses must not cut a frame short
  // because a key is waiting.
  typeahead(-1);
  idlok(stdscr, TRUE);  // lets a scrolled screen go out as a scroll, not a repaint
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // The PC keyboard sends CR for Enter and Ctrl-S/Ctrl-Q as characters; ncurses' raw mode
  // leaves the input translations of the cooked terminal in place.
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
    t.c_cflag |= CS8;
    tcsetattr(fd, TCSANOW, &t);
  }
  def_prog_mode();
}

void Presenter::set_up_colours() {
  if (mono_ || !has_colors()) return;
  start_color();
  colour_count_ = COLORS >= kBrightColours && COLOR_PAIRS >= kPcColours * kBrightColours
                      ? kBrightColours
                      : kPcColours;
  if (COLOR_PAIRS < kPcColours * kPcColours) return;  // too few pairs: shown like mono
  colour_ = true;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int bg = 0; bg < kPcColours; ++bg)
    for (int fg = 0; fg < colour_count_; ++fg) {
      const short pair = pair_number(fg, bg, colour_count_);
      if (pair != 0) init_pair(pair, curses_colour(fg), curses_colour(bg));
    }
}

Presenter::Look Presenter::look_of(uint8_t attr) const {
  const int fg = attr & kFgMask;
  const int bg = attr >> kBgShift & kFgMask;
  unsigned attrs = (attr & kBlink) ? A_BLINK : 0;
  if (colour_) {
    if (colour_count_ == kBrightColours)
      return {attrs, pair_number(fg | (attr & kIntensity), bg, colour_count_), false};
    if (attr & kIntensity) attrs |= A_BOLD;
    return {attrs, pair_number(fg, bg, colour_count_), false};
  }
  // The monochrome adapter's reading of the attribute byte.
  if (fg == 0 && bg == 0) return {0, 0, true};
  if (attr & kIntensity) attrs |= A_BOLD;
  if (fg == 0 && bg == kMonoReverseBg) attrs |= A_REVERSE;
  else if (fg == kMonoUnderlineFg && bg == 0) attrs |= A_UNDERLINE;
  return {attrs, 0, false};
}

void Presenter::draw_cell(int row, int col, Cell cell) {
  const Look look = look_of(cell.attr);
  const wchar_t text[2] = {look.invisible ? L' ' : static_cast<wchar_t>(cp437_to_unicode(cell.ch)),
                           L'\0'};
  cchar_t cc;
  setcchar(&cc, text, look.attrs, look.pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cc);  // the bottom-right cell reports ERR but is drawn
}

int Presenter::cursor_visibility(CursorShape shape) const {
  if (shape.first & kCursorHiddenBit) return kCursorHidden;
  const int lines = shape.last - shape.first + 1;
  return lines > kLowCursorLines ? kCursorVeryVisible : kCursorNormal;
}

bool Presenter::has_changes(const TextVideo& video) const {
  if (finished_ || suspended_) return false;
  if (too_small_) return full_redraw_;  // the notice, once after each resize
  const int page = video.displayed_page();
  return full_redraw_ || video.dirty_rows(page) != 0 || video.generation() != seen_generation_ ||
         !(video.video_get_cursor(page) == cursor_);
}

bool Presenter::present(TextVideo& video) {
  if (finished_ || suspended_) return false;
  set_term(screen_);
  if (too_small_) return present_notice();
  const int page = video.displayed_page();
  const uint32_t dirty = full_redraw_ ? kAllRows : video.take_dirty_rows(page);
  if (full_redraw_) video.take_dirty_rows(page);
  bool changed = false;
  for (int row = 0; row < kRows; ++row) {
    if (!(dirty >> row & 1)) continue;
    for (int col = 0; col < kColumns; ++col) {
      const Cell cell = video.cell(row, col, page);
      Cell& shown = shadow_[row * kColumns + col];
      if (!full_redraw_ && cell == shown) continue;
      shown = cell;
      draw_cell(row, col, cell);
      changed = true;
    }
  }
  if (full_redraw_ || video.generation() != seen_generation_) {
    seen_generation_ = video.generation();
    const int visibility = cursor_visibility(video.cursor_shape());
    if (visibility != visibility_) {
      curs_set(visibility);
      visibility_ = visibility;
      changed = true;
    }
  }
  const CursorPos pos = video.video_get_cursor(page);
  if (!(pos == cursor_)) {
    cursor_ = pos;
    changed = true;
  }
  full_redraw_ = false;
  if (!changed) return false;
  wmove(stdscr, cursor_.row, cursor_.col);
  wrefresh(stdscr);
  return true;
}

// The screen's changes wait meanwhile: a full redraw follows when the window is large enough.
bool Presenter::present_notice() {
  if (!full_redraw_) return false;
  full_redraw_ = false;
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  const std::string notice = too_small_notice(rows, columns);
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, notice.c_str(), columns);
  wmove(stdscr, 0, std::min(static_cast<int>(notice.size()), columns - 1));
  wrefresh(stdscr);
  return true;
}

void Presenter::invalidate() {
  visibility_ = -1;
  full_redraw_ = true;
  clearok(curscr, TRUE);
}

void Presenter::resize() {
  if (finished_) return;
  set_term(screen_);
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  too_small_ = rows < kRows || columns < kColumns;
  werase(stdscr);
  invalidate();
}

void Presenter::suspend() {
  if (finished_ || suspended_) return;
  set_term(screen_);
  def_prog_mode();
  endwin();
  write_all(out_fd_, kAltModeBack);
  suspended_ = true;
}

void Presenter::resume() {
  if (finished_ || !suspended_) return;
  set_term(screen_);
  reset_prog_mode();
  write_all(out_fd_, kAltSendsEscape);
  suspended_ = false;
  invalidate();
}

void Presenter::finish() {
  if (finished_) return;
  set_term(screen_);
  if (!suspended_) {
    endwin();
    write_all(out_fd_, kAltModeBack);
  }
  finished_ = true;
}

void Presenter::write_to_terminal(std::string_view bytes) {
  if (finished_ || suspended_) return;
  write_all(out_fd_, bytes);
}

void Presenter::bell() {
  if (finished_ || suspended_) return;
  set_term(screen_);
  beep();
}

}  // namespace zarin
