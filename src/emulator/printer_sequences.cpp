// The host's printer sequences: media copy in both modes and the VT52 forms, which print
// without asking whether the printer is ready.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

void Emulator::media_copy() { sys_.printer.media_copy(); }
void Emulator::print_screen() { sys_.printer.print_screen(); }
void Emulator::print_cursor_line() { sys_.printer.print_cursor_line(); }
void Emulator::printer_controller_on() { sys_.printer.printer_controller_on(); }
void Emulator::printer_controller_off() { sys_.printer.printer_controller_off(); }
void Emulator::auto_print_on() { sys_.printer.auto_print_on(); }
void Emulator::auto_print_off() { sys_.printer.auto_print_off(); }

}  // namespace zarin
