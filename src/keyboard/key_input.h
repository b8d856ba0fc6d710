// Keys to the line: poll_keyboard handles at most one key per pass of the main loop, through
// the key-string table in force; the senders below are what the local commands call too.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

namespace zarin {

class System;

class KeyInput {
 public:
  explicit KeyInput(System& sys);

  // Runs on every pass of the main loop: the test for a waiting key is inline.
  void poll_keyboard() {
    if (keyboard_.key_available()) handle_key();
  }

  // A typed byte: to the line (a PC character of 80h and above in UTF-8 to a UTF-8 host),
  // with LF after CR in new-line mode, and echoed (CR as CR LF) with local echo. The local
  // commands of Ctrl-2, Shift-Tab and Alt-= send through it (no keyboard-lock test, no
  // Backspace rule).
  void send_typed_byte(uint8_t b);
  // A key string: byte by byte as it stands; refused with a beep while the keyboard is locked.
  // Both refuse with a beep while the line is dead.
  void send_key_string(std::string_view bytes);
  // The local command of a cursor key (keypad tables): VT52, application or normal string.
  void send_cursor_key(PcKey key);

 private:
  void handle_key();
  bool refused_by_dead_line();
  // A character typed outside ASCII (PcKey::kTypedCharacter).
  void type_character(char32_t ch);
  void send_utf8(char32_t ch);
  System& sys_;
  Keyboard& keyboard_;
};

}  // namespace zarin
