/*
 * Nests two scopes around the command processor: the outer one holds the saved screen until the
 * end, the inner one keeps the serial line released while the other program runs, and a load error
 * is shown and waited on inside both, before the screen comes back.
 */
#include "frame/dos_shell.h"

#include "display/saved_screen.h"
#include "display/screen.h"
#include "frame/beep_wait.h"
#include "frame/frame_set_up.h"
#include "frame/start_up_facts.h"
#include "platform/machine.h"
#include "serial/released_line.h"

namespace zarin {

namespace {
constexpr std::string_view kCodeField = "00";
}  // namespace

std::string shell_error_text(unsigned error) {
  std::string text(shell_text::kCannotLoad);
  const std::size_t at = text.find(kCodeField);
  // Error 8 gives "08"; only the last two digits fit, so 123 gives "23".
  text[at] = static_cast<char>('0' + error / 10 % 10);
  text[at + 1] = static_cast<char>('0' + error % 10);
  return text;
}

void dos_shell(TextVideo& video, Machine& machine, StartUpFacts& facts, Screen& screen, StatusLine& status,
               Serial& serial, BeepWait& waits, FrameSetUp& frame) {
  SavedScreen saved(video, screen, status, facts, SavedScreen::kOverTerminalPage);
  screen.clear_screen_area();
  screen.clear_status_row();
  screen.cursor_home();
  {
    // Nothing is received while another program has the terminal.
    ReleasedLine released(serial);
    const uint8_t error = machine.run_command_processor(facts.command_processor_path);
    if (error != 0) {
      waits.show_message("\r\n");
      waits.show_message(shell_error_text(error));
      waits.show_message("\r\n");
      waits.beep();
      waits.timed_wait(kShellErrorHundredths);
    }
    // Needed after a failed load too, and done before the line is taken back; keep_received stays
    // false, so the receive ring is emptied.
    frame.install_handlers();
  }
  saved.restore();
}

}  // namespace zarin
