// Escape sequences in ANSI mode without an intermediate: one action per final byte 30h-7Fh.
// The designations (ESC ( F, ESC ) F) have their own table.
#include "emulator/emulator.h"

namespace zarin {

namespace {

constexpr std::array<Emulator::SequenceAction, kEscapeFinals> make_ansi_escape_table() {
  using E = Emulator;
  std::array<Emulator::SequenceAction, kEscapeFinals> t{};
  t.fill(&E::ignore_sequence);
  auto at = [&t](char final_byte) -> Emulator::SequenceAction& { return t[final_byte - kFirstEscapeFinal]; };
  at('7') = &E::save_cursor;
  at('8') = &E::restore_cursor;
  at('=') = &E::keypad_application;
  at('>') = &E::keypad_numeric;
  at('D') = &E::index;
  at('E') = &E::next_line;
  at('H') = &E::set_tab_stop;
  at('M') = &E::reverse_index;
  at('Z') = &E::send_identity;
  at('c') = &E::reset_to_initial_state;
  return t;
}

}  // namespace

const std::array<Emulator::SequenceAction, kEscapeFinals> ansi_escape_table = make_ansi_escape_table();

}  // namespace zarin
