// The program's own commands on Ctrl, Alt and function keys: one action per extended key code,
// run when the key-string table in force marks the key as local.
#pragma once

#include <array>
#include <cstdint>

namespace zarin {

class BeepWait;
class Capture;
class Dialer;
class DiskCommands;
class Emulator;
class FrameSetUp;
class HelpViewer;
class KeyInput;
class Machine;
class Macros;
class PrinterSupport;
class Screen;
class Serial;
struct SettingsRecord;
class Setup;
struct StartUpFacts;
class StatusLine;
struct TerminalState;
class TextVideo;
class Upload;

inline constexpr int kKeyCodes = 133;  // extended key codes 00h-84h

class LocalCommands {
 public:
  using Action = void (LocalCommands::*)(uint8_t code);

  LocalCommands(TextVideo& video, Machine& machine, StartUpFacts& facts, SettingsRecord& settings,
                Setup& setup, Emulator& emulator, TerminalState& term, Screen& screen, StatusLine& status,
                Serial& serial, Capture& capture, PrinterSupport& printer, Dialer& dialer, Macros& macros,
                KeyInput& keys, DiskCommands& disk_commands, Upload& upload, HelpViewer& help,
                BeepWait& waits, FrameSetUp& frame)
      : video_(video),
        machine_(machine),
        facts_(facts),
        settings_(settings),
        setup_(setup),
        emulator_(emulator),
        term_(term),
        screen_(screen),
        status_(status),
        serial_(serial),
        capture_(capture),
        printer_(printer),
        dialer_(dialer),
        macros_(macros),
        keys_(keys),
        disk_commands_(disk_commands),
        upload_(upload),
        help_(help),
        waits_(waits),
        frame_(frame) {}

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

  TextVideo& video_;
  Machine& machine_;
  StartUpFacts& facts_;
  SettingsRecord& settings_;
  Setup& setup_;
  Emulator& emulator_;
  TerminalState& term_;
  Screen& screen_;
  StatusLine& status_;
  Serial& serial_;
  Capture& capture_;
  PrinterSupport& printer_;
  Dialer& dialer_;
  Macros& macros_;
  KeyInput& keys_;
  DiskCommands& disk_commands_;
  Upload& upload_;
  HelpViewer& help_;
  BeepWait& waits_;
  FrameSetUp& frame_;
};

}  // namespace zarin
