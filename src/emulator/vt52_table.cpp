// Escape sequences in VT52 mode: one action per final byte 30h-7Fh. The cursor moves use the
// parameter store that ESC has cleared, so each moves by one.
#include "emulator/emulator.h"

namespace zarin {

namespace {

constexpr std::array<Emulator::SequenceAction, kEscapeFinals> make_vt52_escape_table() {
  using E = Emulator;
  std::array<Emulator::SequenceAction, kEscapeFinals> t{};
  t.fill(&E::ignore_sequence);
  auto at = [&t](char final_byte) -> Emulator::SequenceAction& { return t[final_byte - kFirstEscapeFinal]; };
  at('<') = &E::enter_ansi_mode;
  at('=') = &E::vt52_keypad_alternate;
  at('>') = &E::vt52_keypad_normal;
  at('A') = &E::cursor_up;
  at('B') = &E::cursor_down;
  at('C') = &E::cursor_forward;
  at('D') = &E::cursor_backward;
  at('F') = &E::enter_graphics_mode;
  at('G') = &E::exit_graphics_mode;
  at('H') = &E::cursor_position;
  at('I') = &E::reverse_index;
  at('J') = &E::erase_in_display;
  at('K') = &E::erase_in_line;
  at('V') = &E::print_cursor_line;
  at('W') = &E::printer_controller_on;
  at('X') = &E::printer_controller_off;
  at('Y') = &E::direct_cursor_address;
  at('Z') = &E::send_identity;
  at(']') = &E::print_screen;
  at('^') = &E::auto_print_on;
  at('_') = &E::auto_print_off;
  return t;
}

}  // namespace

const std::array<Emulator::SequenceAction, kEscapeFinals> vt52_escape_table = make_vt52_escape_table();

}  // namespace zarin
