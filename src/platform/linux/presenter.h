// Shows the displayed page of the text video memory in the user's terminal (ncursesw), the way
// a CRT shows video memory: only the cells that changed since the last frame are written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/text_video.h"

struct screen;

namespace zarin {

struct PresenterOptions {
  bool mono = false;                // a monochrome adapter: underline, no colours
  const char* term_type = nullptr;  // terminfo name; nullptr: $TERM
};

// Makes the character type UTF-8 (the user's locale when it is, else C.UTF-8), so the
// screen's code page 437 can be shown as Unicode.
void use_utf8_locale();

class Presenter {
 public:
  // Takes over the terminal on `out` (its modes) and `in`. Throws std::runtime_error when the
  // terminal type is unknown.
  Presenter(FILE* out, FILE* in, const PresenterOptions& options);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The host terminal's size when the presenter started.
  int start_rows() const { return start_rows_; }
  int start_columns() const { return start_columns_; }

  // Is there anything to draw: a written row, a cursor change, a pending full redraw?
  bool has_changes(const TextVideo& video) const;
  // Draws what changed on the displayed page; true when anything went to the terminal.
  bool present(TextVideo& video);
  // The host terminal changed size: take the new size, redraw everything next frame. A
  // window smaller than the PC's screen shows a line that says so instead, until it grows.
  void resize();
  // Leave the terminal as the user had it (for a command processor) and take it back.
  void suspend();
  void resume();
  // Leaves the terminal for good; the presenter draws nothing afterwards.
  void finish();
  void bell();
  // Bytes for the terminal itself (not the screen), written at once between two frames;
  // dropped while the terminal is given back.
  void write_to_terminal(std::string_view bytes);

  // What puts the terminal back from full-screen mode: attributes off, normal cursor, the
  // user's screen back (sgr0, cnorm, rmcup) and the user's Alt key mode, for a restore that
  // cannot call ncurses.
  const std::string& exit_sequences() const { return exit_sequences_; }

 private:
  struct Look {
    unsigned attrs;
    short pair;
    bool invisible;
  };
  void set_up_modes(int fd);
  void set_up_colours();
  Look look_of(uint8_t attr) const;
  void draw_cell(int row, int col, Cell cell);
  int cursor_visibility(CursorShape shape) const;
  bool present_notice();
  void invalidate();

  ::screen* screen_ = nullptr;
  int out_fd_ = -1;
  bool mono_ = false;
  bool colour_ = false;
  int colour_count_ = 8;  // 16 when the terminal has bright colours
  int start_rows_ = 0;
  int start_columns_ = 0;
  bool finished_ = false;
  bool suspended_ = false;
  bool too_small_ = false;  // the window cannot show the PC's screen
  bool full_redraw_ = true;
  std::array<Cell, kColumns * kRows> shadow_{};  // what the terminal shows now
  uint64_t seen_generation_ = 0;
  CursorPos cursor_{};
  int visibility_ = -1;
  std::string exit_sequences_;
};

}  // namespace zarin
