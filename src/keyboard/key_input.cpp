// poll_keyboard and the ways a key reaches the line: typed bytes, key strings, cursor keys.
#include "keyboard/key_input.h"

#include "display/screen.h"
#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/local_commands.h"
#include "frame/waiting.h"
#include "keyboard/key_tables.h"
#include "platform/cp437_unicode.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"
#include "platform/utf8.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
}  // namespace

KeyInput::KeyInput(SerialPorts& ports, Settings& settings, Emulator& emulator, TerminalState& term,
                   Screen& screen, Serial& serial, LocalCommands& local_commands, BeepWait& waits,
                   Waiting& waiting, Keyboard& keyboard)
    : ports_(ports),
      settings_(settings),
      emulator_(emulator),
      term_(term),
      screen_(screen),
      serial_(serial),
      local_commands_(local_commands),
      waits_(waits),
      waiting_(waiting),
      keyboard_(keyboard) {}

void KeyInput::handle_key() {
  uint8_t b = keyboard_.read_key();
  if (b != 0) {
    if (term_.keyboard_locked == 1) {
      waits_.beep();
      return;
    }
    if (b == kBackspace && !settings_.backspace_sends_bs()) b = kDelete;
    send_typed_byte(b);
    return;
  }
  PcKey key = pc_key(waiting_.read_key_waiting());
  if (key == PcKey::kTypedCharacter) {
    type_character(keyboard_.typed_character());
    return;
  }
  if ((key == PcKey::kAltV || key == PcKey::kShiftPgUp) && local_commands_.view_history(key)) return;
  key = pc_keyboard_key(key);
  if (!has_key_entry(key)) {  // keys of later keyboards
    waits_.beep();
    return;
  }
  const KeyEntry& entry = key_string_table(term_.key_table)[code_of(key)];
  switch (entry.kind) {
    case KeyKind::kLocal: local_commands_.run_local_command(key); break;
    case KeyKind::kBeep: waits_.beep(); break;
    case KeyKind::kString: send_key_string(entry.bytes); break;
  }
}

// A key typed while the line is dead would go nowhere: it is refused as a byte the line
// cannot take is.
bool KeyInput::refused_by_dead_line() {
  if (!ports_.port(serial_.active_port.load(std::memory_order_relaxed)).line_dead()) return false;
  waits_.beep();
  return true;
}

// A UTF-8 host gets the character in UTF-8 whether or not the PC has it; any other host the
// PC's code, and a character the PC has no code for (or only a picture of a control code)
// is refused.
void KeyInput::type_character(char32_t ch) {
  if (term_.keyboard_locked == 1) {
    waits_.beep();
    return;
  }
  if (refused_by_dead_line()) return;
  if (!emulator_.host_utf8()) {
    const int pc = typed_cp437(ch);
    if (pc == kNoCp437) {
      waits_.beep();
      return;
    }
    send_typed_byte(static_cast<uint8_t>(pc));
    return;
  }
  send_utf8(ch);
  if (settings_.local_echo()) {
    const int pc = unicode_to_cp437(ch);
    screen_.screen_put_glyph(pc == kNoCp437 ? kSubstituteGlyph : static_cast<uint8_t>(pc));
  }
}

void KeyInput::send_utf8(char32_t ch) {
  std::string bytes;
  append_utf8(bytes, ch);
  for (char c : bytes) serial_.serial_send_byte(static_cast<uint8_t>(c));
}

void KeyInput::send_typed_byte(uint8_t b) {
  if (refused_by_dead_line()) return;
  const Settings& s = settings_;
  if (b >= kFirstTypedCp437 && emulator_.host_utf8()) send_utf8(cp437_text_character(b));
  else serial_.serial_send_byte(b);
  if (s.new_line_mode() && b == kReturn) serial_.serial_send_byte(kLineFeed);
  if (s.local_echo()) {
    screen_.screen_put_char(b);
    if (b == kReturn) screen_.screen_put_char(kLineFeed);
  }
}

void KeyInput::send_key_string(std::string_view bytes) {
  if (term_.keyboard_locked == 1) {
    waits_.beep();
    return;
  }
  if (refused_by_dead_line()) return;
  for (char c : bytes) serial_.serial_send_byte(static_cast<uint8_t>(c));
}

void KeyInput::send_cursor_key(PcKey key) {
  const std::string_view bytes = cursor_key_string(key, settings_.answering_mode() == TerminalMode::kAnsi,
                                                   term_.cursor_key_mode == 1);
  if (bytes.empty()) {
    waits_.beep();
    return;
  }
  send_key_string(bytes);
}

}  // namespace zarin
