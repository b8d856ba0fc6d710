// A started terminal for the emulator's tests: host bytes fed through the ring and
// interpreted, the state and settings at hand.
#pragma once

#include <string>

#include "started_system.h"

namespace zarin::test {

struct Terminal : StartedSystem {
  // Puts the cursor at a 0-based position without going through the parser.
  void at(int row, int col) { sim.video.video_set_cursor(row, col); }
  TerminalState& t() { return sys.term(); }
  SettingsRecord& settings() { return sys.settings().record(); }
  // Fills every cell of rows 0-23 with a letter per row ("A" on row 0) in the given attribute.
  void fill_rows(uint8_t attr = 0x07) {
    for (int r = 0; r <= 23; ++r)
      for (int c = 0; c < 80; ++c) sim.video.set_cell(r, c, Cell{static_cast<uint8_t>('A' + r), attr});
  }
};

inline std::string esc(const std::string& rest) { return "\x1b" + rest; }
inline std::string csi(const std::string& rest) { return "\x1b[" + rest; }

}  // namespace zarin::test
