// poll_keyboard and the ways a key reaches the line: typed bytes, key strings, cursor keys.
#include "keyboard/key_input.h"

#include "frame/system.h"
#include "keyboard/key_tables.h"
#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

namespace zarin {

namespace {
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
}  // namespace

KeyInput::KeyInput(System& sys) : sys_(sys), keyboard_(sys.pc.keyboard) {}

void KeyInput::handle_key() {
  uint8_t b = keyboard_.read_key();
  if (b != 0) {
    if (sys_.term().keyboard_locked == 1) {
      sys_.waits.beep();
      return;
    }
    if (b == kBackspace && !sys_.settings().backspace_sends_bs()) b = kDelete;
    send_typed_byte(b);
    return;
  }
  const PcKey key = pc_key(sys_.frame.read_key_waiting());
  if (key == PcKey::kTypedCharacter) {
    type_character(keyboard_.typed_character());
    return;
  }
  if (!has_key_entry(key)) {  // keys of later keyboards
    sys_.waits.beep();
    return;
  }
  const KeyEntry& entry = key_string_table(sys_.term().key_table)[code_of(key)];
  switch (entry.kind) {
    case KeyKind::kLocal: sys_.local_commands.run_local_command(key); break;
    case KeyKind::kBeep: sys_.waits.beep(); break;
    case KeyKind::kString: send_key_string(entry.bytes); break;
  }
}

// A key typed while the line is dead would go nowhere: it is refused as a byte the line
// cannot take is.
bool KeyInput::refused_by_dead_line() {
  if (!sys_.pc.serial.port(sys_.serial.active_port.load(std::memory_order_relaxed)).line_dead()) return false;
  sys_.waits.beep();
  return true;
}

// A UTF-8 host gets the character in UTF-8 whether or not the PC has it; any other host the
// PC's code, and a character the PC has no code for (or only a picture of a control code)
// is refused.
void KeyInput::type_character(char32_t ch) {
  if (sys_.term().keyboard_locked == 1) {
    sys_.waits.beep();
    return;
  }
  if (refused_by_dead_line()) return;
  if (!sys_.emulator.host_utf8()) {
    const int pc = typed_cp437(ch);
    if (pc == kNoCp437) {
      sys_.waits.beep();
      return;
    }
    send_typed_byte(static_cast<uint8_t>(pc));
    return;
  }
  send_utf8(ch);
  if (sys_.settings().local_echo()) {
    const int pc = unicode_to_cp437(ch);
    sys_.screen.screen_put_glyph(pc == kNoCp437 ? kSubstituteGlyph : static_cast<uint8_t>(pc));
  }
}

void KeyInput::send_utf8(char32_t ch) {
  std::string bytes;
  append_utf8(bytes, ch);
  for (char c : bytes) sys_.serial.serial_send_byte(static_cast<uint8_t>(c));
}

void KeyInput::send_typed_byte(uint8_t b) {
  if (refused_by_dead_line()) return;
  const Settings& s = sys_.settings();
  if (b >= kFirstTypedCp437 && sys_.emulator.host_utf8()) send_utf8(cp437_text_character(b));
  else sys_.serial.serial_send_byte(b);
  if (s.new_line_mode() && b == kReturn) sys_.serial.serial_send_byte(kLineFeed);
  if (s.local_echo()) {
    sys_.screen.screen_put_char(b);
    if (b == kReturn) sys_.screen.screen_put_char(kLineFeed);
  }
}

void KeyInput::send_key_string(std::string_view bytes) {
  if (sys_.term().keyboard_locked == 1) {
    sys_.waits.beep();
    return;
  }
  if (refused_by_dead_line()) return;
  for (char c : bytes) sys_.serial.serial_send_byte(static_cast<uint8_t>(c));
}

void KeyInput::send_cursor_key(PcKey key) {
  const std::string_view bytes = cursor_key_string(key, sys_.settings().answering_mode() == TerminalMode::kAnsi,
                                                   sys_.term().cursor_key_mode == 1);
  if (bytes.empty()) {
    sys_.waits.beep();
    return;
  }
  send_key_string(bytes);
}

}  // namespace zarin
