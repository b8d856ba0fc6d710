/*
 * Saves the terminal screen, clears it and runs the command processor with the serial line
 * released, then puts the screen back. A failed load is shown with a beep and a short wait first.
 */
#include "frame/dos_shell.h"

#include "frame/system.h"
#include "display/saved_screen.h"
#include "serial/released_line.h"

namespace zarin {

namespace {
constexpr std::string_view kCodeField = "00";
}  // namespace

std::string shell_error_text(unsigned error) {
  std::string text(shell_text::kCannotLoad);
  const std::size_t at = text.find(kCodeField);
  // Error 8 reads "08"; from 100 up only the last two digits show.
  text[at] = static_cast<char>('0' + error / 10 % 10);
  text[at + 1] = static_cast<char>('0' + error % 10);
  return text;
}

void dos_shell(System& sys) {
  Frame& f = sys.frame;
  SavedScreen saved(sys, SavedScreen::kOverTerminalPage);
  sys.screen.clear_screen_area();
  sys.screen.clear_status_row();
  sys.screen.cursor_home();
  {
    // Nothing is received while another program has the terminal.
    ReleasedLine released(sys.serial);
    const uint8_t error = sys.pc.machine.run_command_processor(f.command_processor_path);
    if (error != 0) {
      sys.waits.show_message("\r\n");
      sys.waits.show_message(shell_error_text(error));
      sys.waits.show_message("\r\n");
      sys.waits.beep();
      sys.waits.timed_wait(kShellErrorHundredths);
    }
    // Runs before the line's scope closes, and with the default argument also empties the receive
    // ring.
    f.install_handlers();
  }
  saved.restore();
}

}  // namespace zarin
