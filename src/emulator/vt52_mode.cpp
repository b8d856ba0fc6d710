// VT52 mode: entering and leaving it, its keypad and graphics modes, and the direct cursor
// address. The mode itself is the settings record's ansi_mode.
#include "emulator/emulator.h"

#include <algorithm>

#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
constexpr int kAddressBias = 31;  // 20h addresses line or column 1
constexpr int kLines = 24;
}  // namespace

void Emulator::enter_vt52_mode() {
  settings_.set_mode(TerminalMode::kVt52);
  set_mode_key_tables(KeyTableId::kVt52Normal);
}

void Emulator::enter_ansi_mode() {
  settings_.set_mode(TerminalMode::kAnsi);
  set_mode_key_tables(KeyTableId::kAnsiNormal);
}

void Emulator::vt52_keypad_alternate() { set_key_table(KeyTableId::kVt52Keypad); }

void Emulator::vt52_keypad_normal() { set_key_table(KeyTableId::kVt52Normal); }

void Emulator::enter_graphics_mode() { term.g0_set = kLineDrawingSet; }

void Emulator::exit_graphics_mode() {
  term.g0_set = settings_.uk_character_set() ? kUkSet : kAsciiSet;
}

// The line and column come as the parser's next two bytes; a cancel or the time-out in
// their place leaves "a", which is then taken as the coordinate.
void Emulator::direct_cursor_address() { term.parse_state = ParseState::kAddressLine; }

void Emulator::cursor_to_address(uint8_t line_byte, uint8_t column_byte) {
  const int line = std::clamp(line_byte - kAddressBias, 1, kLines);
  const int column = std::clamp(column_byte - kAddressBias, 1, kColumns);
  video_.video_set_cursor(std::min(term.origin_top + line - 1, int{term.origin_bottom}), column - 1);
}

}  // namespace zarin
