// VT52 mode: entering and leaving it, its keypad and graphics modes, and the direct cursor
// address. The mode itself is the settings record's ansi_mode.
#include <algorithm>

#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

namespace {
constexpr int kAddressBias = 31;  // 20h addresses line or column 1
constexpr int kLines = 24;
}  // namespace

void Emulator::enter_vt52_mode() {
  sys_.settings().set_mode(TerminalMode::kVt52);
  set_mode_key_tables(KeyTableId::kVt52Normal);
}

void Emulator::enter_ansi_mode() {
  sys_.settings().set_mode(TerminalMode::kAnsi);
  set_mode_key_tables(KeyTableId::kAnsiNormal);
}

void Emulator::vt52_keypad_alternate() { set_key_table(KeyTableId::kVt52Keypad); }

void Emulator::vt52_keypad_normal() { set_key_table(KeyTableId::kVt52Normal); }

void Emulator::enter_graphics_mode() { term.g0_set = kLineDrawingSet; }

void Emulator::exit_graphics_mode() {
  term.g0_set = sys_.settings().uk_character_set() ? kUkSet : kAsciiSet;
}

// A cancelled read yields "a", which is then taken as the coordinate.
void Emulator::direct_cursor_address() {
  Serial& serial = sys_.serial;
  const int line = std::clamp((serial.read_sequence_byte() & kSevenBitMask) - kAddressBias, 1, kLines);
  const int column = std::clamp((serial.read_sequence_byte() & kSevenBitMask) - kAddressBias, 1, kColumns);
  sys_.pc.video.video_set_cursor(std::min(term.origin_top + line - 1, int{term.origin_bottom}), column - 1);
}

}  // namespace zarin
