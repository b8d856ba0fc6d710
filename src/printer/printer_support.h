// Printing through the BIOS printer service: the printer controller and auto print paths of
// the screen writer, screen and line prints, the two printer modes and media copy.
#pragma once

#include <cstdint>

namespace zarin {

class Emulator;
class Printers;
class Settings;
struct StartUpFacts;
class StatusLine;
struct TerminalState;
class TextVideo;

inline constexpr uint8_t kFormFeed = 0x0C;

class PrinterSupport {
 public:
  PrinterSupport(Printers& printers, TextVideo& video, const StartUpFacts& facts, Settings& settings,
                 Emulator& emulator, TerminalState& term, StatusLine& status)
      : printers_(printers),
        video_(video),
        facts_(facts),
        settings_(settings),
        emulator_(emulator),
        term_(term),
        status_(status) {}

  // True when a printer is installed and printer printer_lpt2 shows no fault.
  bool printer_ready();
  // In auto print mode, prints b unless the cursor is on the status line.
  void printer_echo(uint8_t b);
  // One byte to printer printer_lpt2, when any printer is installed.
  void print_byte(uint8_t b);

  // The 80 characters of the row as shown, then LF and CR.
  void print_screen_line(int row);
  // The scrolling region, or the whole screen with print_full_screen; a form feed after it
  // with print_form_feed.
  void print_screen();
  void print_cursor_line();
  void printer_controller_on();
  void printer_controller_off();
  void auto_print_on();
  void auto_print_off();
  void auto_print_toggle();
  // ESC [ Ps i and ESC [ ? Ps i: nothing at all unless the printer is ready.
  void media_copy();

 private:
  Printers& printers_;
  TextVideo& video_;
  const StartUpFacts& facts_;
  Settings& settings_;
  Emulator& emulator_;
  TerminalState& term_;
  StatusLine& status_;
};

}  // namespace zarin
