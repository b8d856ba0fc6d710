// local_command_table and the commands that belong to the program frame or only forward to the
// subsystem that owns the action. Codes no key-string table marks as local beep.
#include "frame/local_commands.h"

#include "dialer/dialer.h"
#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/dos_shell.h"
#include "frame/frame_set_up.h"
#include "frame/start_up_facts.h"
#include "keyboard/key_input.h"
#include "keyboard/key_tables.h"
#include "macros/list_editor.h"
#include "macros/macros.h"
#include "platform/machine.h"
#include "platform/text_video.h"
#include "printer/printer_support.h"
#include "serial/serial.h"
#include "setup/settings_record.h"
#include "transfer/capture.h"
#include "transfer/upload.h"
#include "utilities/disk_commands.h"
#include "utilities/help_viewer.h"

namespace zarin {

namespace {

constexpr uint8_t kTypedNul = 0x00;
constexpr uint8_t kTypedBackspace = 0x08;
constexpr uint8_t kTypedDelete = 0x7F;

constexpr uint8_t kFirstMacroKey = 0x68;  // Alt-F1 sends macro 1 ...
constexpr uint8_t kLastMacroKey = 0x71;   // ... Alt-F10 macro 10

uint8_t toggled(uint8_t flag) { return flag == 0 ? 1 : 0; }

}  // namespace

const std::array<LocalCommands::Action, kKeyCodes> LocalCommands::local_command_table = [] {
  using L = LocalCommands;
  struct Binding {
    uint8_t code;
    Action action;
  };
  constexpr Binding kBindings[] = {
      {0x03, &L::send_nul},                     // Ctrl-2
      {0x0F, &L::send_backspace},               // Shift-Tab
      {0x10, &L::send_cursor_position_report},  // Alt-Q
      {0x11, &L::send_status_report},           // Alt-W
      {0x12, &L::toggle_local_echo},            // Alt-E
      {0x13, &L::reinstall_and_redraw},         // Alt-R
      {0x14, &L::redraw_help_screen},           // Alt-T
      {0x15, &L::send_printer_status_report},   // Alt-Y
      {0x16, &L::send_device_attributes},       // Alt-U
      {0x17, &L::beep},                         // Alt-I
      {0x1F, &L::printer_controller_on},        // Alt-S
      {0x20, &L::printer_controller_off},       // Alt-D
      {0x21, &L::dos_shell},                    // Alt-F
      {0x22, &L::print_cursor_line},            // Alt-G
      {0x23, &L::run_help},                     // Alt-H
      {0x24, &L::set_tab_stop},                 // Alt-J
      {0x25, &L::macro_editor},                 // Alt-K
      {0x26, &L::clear_all_tab_stops},          // Alt-L
      {0x2D, &L::release_host_xoff},            // Alt-X
      {0x30, &L::send_answerback},              // Alt-B
      {0x31, &L::toggle_show_escapes},          // Alt-N
      {0x32, &L::toggle_transparent_receive},   // Alt-M
      {key_code::kUp, &L::send_cursor_key},
      {key_code::kLeft, &L::send_cursor_key},
      {key_code::kRight, &L::send_cursor_key},
      {key_code::kDown, &L::send_cursor_key},
      {0x5E, &L::run_setup},                    // Ctrl-F1
      {0x5F, &L::change_directory},             // Ctrl-F2
      {0x60, &L::receive_front_end},            // Ctrl-F3
      {0x61, &L::transmit_front_end},           // Ctrl-F4
      {0x62, &L::print_screen},                 // Ctrl-F5
      {0x63, &L::toggle_auto_print},            // Ctrl-F6
      {0x64, &L::send_break},                   // Ctrl-F7
      {0x65, &L::terminate_program},            // Ctrl-F8
      {0x66, &L::dialing_directory},            // Ctrl-F9
      {0x67, &L::restart_terminal},             // Ctrl-F10
      {0x72, &L::toggle_auto_print},            // Ctrl-PrtSc
      {0x83, &L::send_delete},                  // Alt-=
  };
  std::array<Action, kKeyCodes> table{};
  table.fill(&L::beep);
  for (const Binding& b : kBindings) table[b.code] = b.action;
  for (int code = kFirstMacroKey; code <= kLastMacroKey; ++code) table[code] = &L::send_macro;
  return table;
}();

void LocalCommands::run_local_command(uint8_t code) {
  if (code >= kKeyCodes) {
    beep(code);
    return;
  }
  (this->*local_command_table[code])(code);
}

void LocalCommands::send_nul(uint8_t) { keys_.send_typed_byte(kTypedNul); }
void LocalCommands::send_backspace(uint8_t) { keys_.send_typed_byte(kTypedBackspace); }
void LocalCommands::send_delete(uint8_t) { keys_.send_typed_byte(kTypedDelete); }
void LocalCommands::send_cursor_key(uint8_t code) { keys_.send_cursor_key(code); }

void LocalCommands::send_cursor_position_report(uint8_t) { emulator_.send_cursor_position(); }
void LocalCommands::send_status_report(uint8_t) { emulator_.send_terminal_ok(); }
void LocalCommands::send_printer_status_report(uint8_t) { emulator_.send_printer_status(); }
void LocalCommands::send_device_attributes(uint8_t) { emulator_.send_identity(); }
void LocalCommands::send_answerback(uint8_t) { emulator_.send_answerback(); }

void LocalCommands::toggle_local_echo(uint8_t) {
  settings_.local_echo = toggled(settings_.local_echo);
}

// While escapes are shown auto wrap is forced on; switching back restores what it was.
void LocalCommands::toggle_show_escapes(uint8_t) {
  SettingsRecord& s = settings_;
  if (s.show_escapes == 1) {
    s.show_escapes = 0;
    s.auto_wrap = s.saved_auto_wrap;
  } else {
    s.saved_auto_wrap = s.auto_wrap;
    s.auto_wrap = 1;
    s.show_escapes = 1;
  }
}

void LocalCommands::toggle_transparent_receive(uint8_t) {
  serial_.set_transparent_receive(toggled(settings_.transparent_receive));
}

// Acts as a received XON, which does nothing while automatic XON/XOFF is off.
void LocalCommands::release_host_xoff(uint8_t) { emulator_.host_xon(); }

void LocalCommands::set_tab_stop(uint8_t) { emulator_.set_tab_stop(); }
void LocalCommands::clear_all_tab_stops(uint8_t) { emulator_.clear_all_tab_stops(); }

// The printer's own operations: unlike media copy they print whether or not it is ready.
void LocalCommands::printer_controller_on(uint8_t) { printer_.printer_controller_on(); }
void LocalCommands::printer_controller_off(uint8_t) { printer_.printer_controller_off(); }
void LocalCommands::print_cursor_line(uint8_t) { printer_.print_cursor_line(); }
void LocalCommands::print_screen(uint8_t) { printer_.print_screen(); }
void LocalCommands::toggle_auto_print(uint8_t) { printer_.auto_print_toggle(); }

void LocalCommands::send_break(uint8_t) { serial_.send_break(); }
void LocalCommands::change_directory(uint8_t) { disk_commands_.change_directory(); }
void LocalCommands::receive_front_end(uint8_t) { capture_.receive_front_end(false); }
void LocalCommands::transmit_front_end(uint8_t) { upload_.transmit_front_end(false); }
void LocalCommands::reinstall_and_redraw(uint8_t) { zarin::reinstall_and_redraw(); }
void LocalCommands::redraw_help_screen(uint8_t) { zarin::redraw_help_screen(); }
void LocalCommands::restart_terminal(uint8_t) { zarin::restart_terminal(); }
void LocalCommands::terminate_program(uint8_t) { zarin::terminate_program(); }

void LocalCommands::dos_shell(uint8_t) {
  zarin::dos_shell(video_, machine_, facts_, screen_, status_, serial_, waits_, frame_);
}
void LocalCommands::run_help(uint8_t) { help_.run_help(); }
void LocalCommands::macro_editor(uint8_t) {
  // After F1 the editor goes straight back to the emulator: the line's sending drew nothing.
  if (macros_.macro_entry(0, 0) != kEditorLeft) return;
  status_.status_line_redraw();
  screen_.apply_cursor_shape();
}
void LocalCommands::send_macro(uint8_t code) { macros_.macro_entry(0, code); }
void LocalCommands::dialing_directory(uint8_t) {
  if (dialer_.dialer_entry(0) != kEditorLeft) return;
  status_.status_line_redraw();
  screen_.apply_cursor_shape();
}

void LocalCommands::beep(uint8_t) { waits_.beep(); }

}  // namespace zarin
