// The terminal screen put aside while a local screen or a local command has the display, and
// brought back as it was: on its own page when the local screen has one, else copied into the
// screen-save block. A scope: the screen comes back when the command returns and when a restart
// or the orderly end unwinds through it.
#pragma once

#include "platform/text_video.h"

namespace zarin {

class Screen;
struct StartUpFacts;
class StatusLine;

inline constexpr int kTerminalPage = 0;

class SavedScreen {
 public:
  // The save block: the local screen draws over the terminal page (help, the shell).
  static constexpr int kOverTerminalPage = kTerminalPage;

  // local_page: the page the local screen is drawn on. On a monochrome adapter, or with
  // kOverTerminalPage, the terminal page is copied into the screen-save block instead.
  SavedScreen(TextVideo& video, Screen& screen, StatusLine& status, StartUpFacts& facts, int local_page);
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

  // Brings the terminal screen and its cursor back; once.
  void restore();

 private:
  TextVideo& video_;
  Screen& screen_;
  StatusLine& status_;
  StartUpFacts& facts_;
  bool over_terminal_ = false;
  bool in_block_ = false;
  bool restored_ = false;
  CursorPos cursor_;
};

}  // namespace zarin
