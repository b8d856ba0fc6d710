// The host's printer sequences: media copy in both modes and the VT52 forms, which print
// without asking whether the printer is ready.
#include "emulator/emulator.h"

#include "printer/printer_support.h"

namespace zarin {

void Emulator::media_copy() { printer_.media_copy(); }
void Emulator::print_screen() { printer_.print_screen(); }
void Emulator::print_cursor_line() { printer_.print_cursor_line(); }
void Emulator::printer_controller_on() { printer_.printer_controller_on(); }
void Emulator::printer_controller_off() { printer_.printer_controller_off(); }
void Emulator::auto_print_on() { printer_.auto_print_on(); }
void Emulator::auto_print_off() { printer_.auto_print_off(); }

}  // namespace zarin
