#include "printer/printer_support.h"

#include "frame/system.h"

namespace zarin {

bool PrinterSupport::printer_ready() {
  if (sys_.frame.printer_count == 0) return false;
  return (sys_.pc.printers.status(sys_.settings().printer_lpt2) & kPrinterFaultMask) == 0;
}

void PrinterSupport::printer_echo(uint8_t b) {
  if (sys_.term().auto_print != 1) return;
  if (sys_.pc.video.video_get_cursor().row == kStatusRow) return;
  print_byte(b);
}

void PrinterSupport::print_byte(uint8_t b) {
  if (sys_.frame.printer_count == 0) return;
  sys_.pc.printers.print_char(sys_.settings().printer_lpt2, b);
}

}  // namespace zarin
