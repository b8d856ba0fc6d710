#include "printer/printer_support.h"

#include "frame/system.h"

namespace zarin {

bool PrinterSupport::printer_ready() {
  if (sys_.frame.printer_count == 0) return false;
  return (sys_.pc.printers.status(sys_.settings().printer_number()) & kPrinterFaultMask) == 0;
}

void PrinterSupport::printer_echo(uint8_t b) {
  if (sys_.term().auto_print != 1) return;
  if (sys_.pc.video.video_get_cursor().row == kStatusRow) return;
  print_byte(b);
}

// The status the service returns for each character is not examined: a failing printer costs
// its own time-out per character and nothing else.
void PrinterSupport::print_byte(uint8_t b) {
  if (sys_.frame.printer_count == 0) return;
  sys_.pc.printers.print_char(sys_.settings().printer_number(), b);
}

// Trailing blanks are printed too; the characters are the PC's, line drawing included.
void PrinterSupport::print_screen_line(int row) {
  const TextVideo& v = sys_.pc.video;
  for (int c = 0; c < kColumns; ++c) print_byte(v.cell(row, c).ch);
  print_byte(kLf);
  print_byte(kCr);
}

void PrinterSupport::print_screen() {
  const TerminalState& t = sys_.term();
  const Settings& s = sys_.settings();
  const bool full = s.print_full_screen();
  const int first = full ? kFirstScreenRow : t.scroll_top;
  const int last = full ? kLastScreenRow : t.scroll_bottom;
  for (int row = first; row <= last; ++row) print_screen_line(row);
  if (s.print_form_feed()) print_byte(kFormFeed);
}

void PrinterSupport::print_cursor_line() { print_screen_line(sys_.pc.video.video_get_cursor().row); }

// A character the host had begun is shown before the text goes to the printer instead.
void PrinterSupport::printer_controller_on() {
  if (!printer_ready()) return;
  sys_.emulator.end_partial_character();
  sys_.term().printer_controller = 1;
}

void PrinterSupport::printer_controller_off() { sys_.term().printer_controller = 0; }

void PrinterSupport::auto_print_on() {
  if (!printer_ready()) return;
  sys_.term().auto_print = 1;
  sys_.status.show_auto_print_mark(true);
}

void PrinterSupport::auto_print_off() {
  sys_.term().auto_print = 0;
  sys_.status.show_auto_print_mark(false);
}

void PrinterSupport::auto_print_toggle() {
  if (sys_.term().auto_print == 1) auto_print_off();
  else auto_print_on();
}

}  // namespace zarin
