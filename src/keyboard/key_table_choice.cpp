// Which key-string table is in force: the host's keypad and mode commands change it, and the
// keypad mark at status-line column 40 shows when an application table is in force.
#include "frame/system.h"
#include "keyboard/key_input.h"

namespace zarin {

void KeyInput::select_keypad_mode(bool application) {
  TerminalState& t = sys_.term();
  const bool ansi = sys_.settings().ansi_mode != 0;
  if (application) {
    t.key_table = ansi ? KeyTableId::kAnsiKeypad : KeyTableId::kVt52Keypad;
  } else {
    t.key_table = ansi ? KeyTableId::kAnsiNormal : KeyTableId::kVt52Normal;
    if (ansi) t.cursor_key_mode = 0;
  }
  sys_.status.show_keypad_mark(application);
}

void KeyInput::select_mode_tables(bool ansi) {
  TerminalState& t = sys_.term();
  const bool was_keypad = t.keypad_application();
  t.key_table = t.mode_key_table = ansi ? KeyTableId::kAnsiNormal : KeyTableId::kVt52Normal;
  // The keypad mark would otherwise stay lit over a numeric keypad until the next redraw.
  if (was_keypad) sys_.status.show_keypad_mark(false);
}

}  // namespace zarin
