// Control sequences (ESC "[" ... final), the same in ANSI and VT52 mode: one action per final
// byte 40h-7Fh.
#include "emulator/emulator.h"

namespace zarin {

namespace {

constexpr std::array<Emulator::SequenceAction, kControlFinals> make_control_sequence_table() {
  using E = Emulator;
  std::array<Emulator::SequenceAction, kControlFinals> t{};
  // Filled before the assignments below, so that a final byte without an action of its own still
  // finds a callable handler instead of a null member pointer.
  t.fill(&E::ignore_sequence);
  // Lets the entries be written by their final byte; the subtraction turns that byte into the
  // index, which must stay below kControlFinals.
  auto at = [&t](char final_byte) -> Emulator::SequenceAction& { return t[final_byte - kFirstControlFinal]; };
  at('@') = &E::insert_characters;
  at('A') = &E::cursor_up;
  at('B') = &E::cursor_down;
  at('C') = &E::cursor_forward;
  at('D') = &E::cursor_backward;
  at('H') = &E::cursor_position;
  at('J') = &E::erase_in_display;
  at('K') = &E::erase_in_line;
  at('L') = &E::insert_lines;
  at('M') = &E::delete_lines;
  at('P') = &E::delete_characters;
  at('c') = &E::send_identity;
  // Shares its action with 'H', so both finals position the cursor alike.
  at('f') = &E::cursor_position;
  at('g') = &E::clear_tab_stops;
  at('h') = &E::set_mode;
  at('i') = &E::media_copy;
  at('l') = &E::reset_mode;
  at('m') = &E::select_graphic_rendition;
  at('n') = &E::device_status_report;
  at('q') = &E::load_leds;
  at('r') = &E::set_scrolling_region;
  return t;
}

}  // namespace

// The initializer is a constant expression, so the table is complete before any dynamic
// initialization runs.
const std::array<Emulator::SequenceAction, kControlFinals> control_sequence_table = make_control_sequence_table();

}  // namespace zarin
