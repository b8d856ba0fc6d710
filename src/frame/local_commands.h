// The program's own commands on Ctrl, Alt and function keys: one action per extended key code,
// run when the key-string table in force marks the key as local.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc_keys.h"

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
class ScrollbackView;
class Serial;
class Settings;
class Setup;
struct StartUpFacts;
class StatusLine;
struct TerminalState;
class TextVideo;
class Upload;

class LocalCommands {
 public:
  using Action = void (LocalCommands::*)(PcKey key);

  LocalCommands(TextVideo& video, Machine& machine, StartUpFacts& facts, Settings& settings,
                Setup& setup, Emulator& emulator, TerminalState& term, Screen& screen, StatusLine& status,
                Serial& serial, Capture& capture, PrinterSupport& printer, Dialer& dialer, Macros& macros,
                KeyInput& keys, DiskCommands& disk_commands, Upload& upload, HelpViewer& help,
                ScrollbackView& history_view, BeepWait& waits, FrameSetUp& frame)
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
        history_view_(history_view),
        waits_(waits),
        frame_(frame) {}

  // The entry of local_command_table for a key.
  void run_local_command(PcKey key);
  // Ctrl-F1: the setup screens, then whatever the changed settings need.
  void run_setup(PcKey key = PcKey::kCtrlF1);

  // Alt-V and Shift-PgUp, keys the tables leave free: the history view. False, and nothing
  // done, while the history is off: the key then does what the tables say.
  bool view_history(PcKey key);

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

  TextVideo& video_;
  Machine& machine_;
  StartUpFacts& facts_;
  Settings& settings_;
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
  ScrollbackView& history_view_;
  BeepWait& waits_;
  FrameSetUp& frame_;
};

}  // namespace zarin
