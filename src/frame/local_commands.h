// The program's own commands on Ctrl, Alt and function keys: one action per extended key code,
// run when the key-string table in force marks the key as local.
#pragma once

#include <array>
#include <cstdint>

namespace zarin {

class System;

inline constexpr int kKeyCodes = 133;  // extended key codes 00h-84h

class LocalCommands {
 public:
  using Action = void (LocalCommands::*)(uint8_t code);

  explicit LocalCommands(System& sys) : sys_(sys) {}

  // The entry of local_command_table for an extended key code.
  void run_local_command(uint8_t code);
  // Ctrl-F1: the setup screens, then whatever the changed settings need.
  void run_setup(uint8_t code = 0);

  static const std::array<Action, kKeyCodes> local_command_table;

 private:
  // Keys that send a fixed byte as if it were typed.
  void send_nul(uint8_t code);
  void send_backspace(uint8_t code);
  void send_delete(uint8_t code);
  void send_cursor_key(uint8_t code);

  // Reports and the answerback, as the host would get them.
  void send_cursor_position_report(uint8_t code);
  void send_status_report(uint8_t code);
  void send_printer_status_report(uint8_t code);
  void send_device_attributes(uint8_t code);
  void send_answerback(uint8_t code);

  // Settings toggled in memory only.
  void toggle_local_echo(uint8_t code);
  void toggle_show_escapes(uint8_t code);
  void toggle_transparent_receive(uint8_t code);
  void release_host_xoff(uint8_t code);

  void set_tab_stop(uint8_t code);
  void clear_all_tab_stops(uint8_t code);

  void printer_controller_on(uint8_t code);
  void printer_controller_off(uint8_t code);
  void print_cursor_line(uint8_t code);
  void print_screen(uint8_t code);
  void toggle_auto_print(uint8_t code);

  void send_break(uint8_t code);
  void change_directory(uint8_t code);
  void receive_front_end(uint8_t code);
  void transmit_front_end(uint8_t code);
  [[noreturn]] void reinstall_and_redraw(uint8_t code);
  [[noreturn]] void redraw_help_screen(uint8_t code);
  [[noreturn]] void restart_terminal(uint8_t code);
  [[noreturn]] void terminate_program(uint8_t code);

  void dos_shell(uint8_t code);
  void run_help(uint8_t code);

  // The macro keys and the dialing directory (their editors share the list editor).
  void macro_editor(uint8_t code);
  void send_macro(uint8_t code);
  void dialing_directory(uint8_t code);

  void beep(uint8_t code);

  System& sys_;
};

}  // namespace zarin
