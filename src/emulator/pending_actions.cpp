// Final-byte actions whose behaviour comes with the attribute, mode, report, VT52 and printer
// commands. Each is named for what it will do; until then the sequence is taken and dropped.
#include "emulator/emulator.h"

namespace zarin {

void Emulator::select_graphic_rendition() {}
void Emulator::keypad_application() {}
void Emulator::keypad_numeric() {}
void Emulator::load_leds() {}
void Emulator::reset_to_initial_state() {}
void Emulator::run_modes(bool) {}
void Emulator::send_identity() {}
void Emulator::device_status_report() {}
void Emulator::enter_ansi_mode() {}
void Emulator::vt52_keypad_alternate() {}
void Emulator::vt52_keypad_normal() {}
void Emulator::enter_graphics_mode() {}
void Emulator::exit_graphics_mode() {}
void Emulator::direct_cursor_address() {}
void Emulator::media_copy() {}
void Emulator::print_screen() {}
void Emulator::print_cursor_line() {}
void Emulator::printer_controller_on() {}
void Emulator::printer_controller_off() {}
void Emulator::auto_print_on() {}
void Emulator::auto_print_off() {}

}  // namespace zarin
