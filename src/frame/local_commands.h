// The program's own commands on Ctrl, Alt and function keys: one action per extended key code,
// run when the key-string table in force marks the key as local.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc_keys.h"

namespace zarin {

class System;

class LocalCommands {
 public:
  using Action = void (LocalCommands::*)(PcKey key);

  explicit LocalCommands(System& sys) : sys_(sys) {}

  // The entry of local_command_table for a key.
  void run_local_command(PcKey key);
  // Ctrl-F1: the setup screens, then whatever the changed settings need.
  void run_setup(PcKey key = PcKey::kCtrlF1);

  static const std::array<Action, kKeyCodes> local_command_table;

 private:
  // Keys that send a fixed byte as if it were typed.
  void send_nul(PcKey key);
  void send_backspace(PcKey key);
  void send_delete(PcKey key);
  void send_cursor_key(PcKey key);

  // Reports and the answerback, as the host would get them.
  void send_cursor_position_report(PcKey key);
  void send_status_report(PcKey key);
  void send_printer_status_report(PcKey key);
  void send_device_attributes(PcKey key);
  void send_answerback(PcKey key);

  // Settings toggled in memory only.
  void toggle_local_echo(PcKey key);
  void toggle_show_escapes(PcKey key);
  void toggle_transparent_receive(PcKey key);
  void release_host_xoff(PcKey key);

  void set_tab_stop(PcKey key);
  void clear_all_tab_stops(PcKey key);

  void printer_controller_on(PcKey key);
  void printer_controller_off(PcKey key);
  void print_cursor_line(PcKey key);
  void print_screen(PcKey key);
  void toggle_auto_print(PcKey key);

  void send_break(PcKey key);
  void change_directory(PcKey key);
  void receive_front_end(PcKey key);
  void transmit_front_end(PcKey key);
  [[noreturn]] void reinstall_and_redraw(PcKey key);
  [[noreturn]] void redraw_help_screen(PcKey key);
  [[noreturn]] void restart_terminal(PcKey key);
  [[noreturn]] void terminate_program(PcKey key);

  void dos_shell(PcKey key);
  void run_help(PcKey key);

  // The macro keys and the dialing directory (their editors share the list editor).
  void macro_editor(PcKey key);
  void send_macro(PcKey key);
  void dialing_directory(PcKey key);

  void beep(PcKey key);

  System& sys_;
};

}  // namespace zarin
