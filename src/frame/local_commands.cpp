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
#include "setup/settings.h"
#include "transfer/capture.h"
#include "transfer/upload.h"
#include "utilities/disk_commands.h"
#include "utilities/help_viewer.h"
#include "utilities/scrollback_view.h"

namespace zarin {

namespace {

constexpr uint8_t kTypedNul = 0x00;
constexpr uint8_t kTypedBackspace = 0x08;
constexpr uint8_t kTypedDelete = 0x7F;


}  // namespace

// Indexed by key code. No slot is left null, which is why run_local_command can call through the
// table without testing the entry.
const std::array<LocalCommands::Action, kKeyCodes> LocalCommands::local_command_table = [] {
  using L = LocalCommands;
  // Every action takes the key, so one function can serve several: send_cursor_key and send_macro
  // need it to tell which was pressed, while the others bound here ignore it.
  struct Binding {
    PcKey key;
    Action action;
  };
  constexpr Binding kBindings[] = {
      {PcKey::kCtrl2, &L::send_nul},
      {PcKey::kShiftTab, &L::send_backspace},
      {PcKey::kAltQ, &L::send_cursor_position_report},
      {PcKey::kAltW, &L::send_status_report},
      {PcKey::kAltE, &L::toggle_local_echo},
      {PcKey::kAltR, &L::reinstall_and_redraw},
      {PcKey::kAltT, &L::redraw_help_screen},
      {PcKey::kAltY, &L::send_printer_status_report},
      {PcKey::kAltU, &L::send_device_attributes},
      {PcKey::kAltI, &L::beep},
      {PcKey::kAltS, &L::printer_controller_on},
      {PcKey::kAltD, &L::printer_controller_off},
      {PcKey::kAltF, &L::dos_shell},
      {PcKey::kAltG, &L::print_cursor_line},
      {PcKey::kAltH, &L::run_help},
      {PcKey::kAltJ, &L::set_tab_stop},
      {PcKey::kAltK, &L::macro_editor},
      {PcKey::kAltL, &L::clear_all_tab_stops},
      {PcKey::kAltX, &L::release_host_xoff},
      {PcKey::kAltB, &L::send_answerback},
      {PcKey::kAltN, &L::toggle_show_escapes},
      {PcKey::kAltM, &L::toggle_transparent_receive},
      {PcKey::kUp, &L::send_cursor_key},
      {PcKey::kLeft, &L::send_cursor_key},
      {PcKey::kRight, &L::send_cursor_key},
      {PcKey::kDown, &L::send_cursor_key},
      {PcKey::kCtrlF1, &L::run_setup},
      {PcKey::kCtrlF2, &L::change_directory},
      {PcKey::kCtrlF3, &L::receive_front_end},
      {PcKey::kCtrlF4, &L::transmit_front_end},
      {PcKey::kCtrlF5, &L::print_screen},
      {PcKey::kCtrlF6, &L::toggle_auto_print},
      {PcKey::kCtrlF7, &L::send_break},
      {PcKey::kCtrlF8, &L::terminate_program},
      {PcKey::kCtrlF9, &L::dialing_directory},
      {PcKey::kCtrlF10, &L::restart_terminal},
      {PcKey::kCtrlPrtSc, &L::toggle_auto_print},
      {PcKey::kAltEquals, &L::send_delete},
  };
  // Filled in three passes, and the order matters: beep goes everywhere first, the bindings then
  // replace it, and the macro keys come last. A later write wins, so a key listed twice in
  // kBindings would take its last row, and one inside the macro range would become send_macro.
  std::array<Action, kKeyCodes> table{};
  table.fill(&L::beep);
  for (const Binding& b : kBindings) table[code_of(b.key)] = b.action;
  // The range includes both ends, so kLastMacroKey plays a macro too. It relies on the macro keys
  // having consecutive codes.
  for (int code = code_of(kFirstMacroKey); code <= code_of(kLastMacroKey); ++code) table[code] = &L::send_macro;
  return table;
}();

// The has_key_entry test comes before the lookup because the index itself is not checked. An
// action need not return here: the restart, redraw and terminate keys throw, and the exception
// passes through this call to the frame's run loop.
void LocalCommands::run_local_command(PcKey key) {
  if (!has_key_entry(key)) {
    beep(key);
    return;
  }
  (this->*local_command_table[code_of(key)])(key);
}

void LocalCommands::send_nul(PcKey) { keys_.send_typed_byte(kTypedNul); }
void LocalCommands::send_backspace(PcKey) { keys_.send_typed_byte(kTypedBackspace); }
void LocalCommands::send_delete(PcKey) { keys_.send_typed_byte(kTypedDelete); }
// Bound to all four arrow keys; the key is passed on because it alone tells the direction.
void LocalCommands::send_cursor_key(PcKey key) { keys_.send_cursor_key(key); }

void LocalCommands::send_cursor_position_report(PcKey) { emulator_.send_cursor_position(); }
void LocalCommands::send_status_report(PcKey) { emulator_.send_terminal_ok(); }
void LocalCommands::send_printer_status_report(PcKey) { emulator_.send_printer_status(); }
// The same emulator call that answers ESC Z in VT52 mode, here sent without the host asking.
void LocalCommands::send_device_attributes(PcKey) { emulator_.send_identity(); }
void LocalCommands::send_answerback(PcKey) { emulator_.send_answerback(); }

void LocalCommands::toggle_local_echo(PcKey) {
  settings_.toggle_local_echo();
}

void LocalCommands::toggle_show_escapes(PcKey) { settings_.toggle_show_escapes(); }

// Unlike the local echo and show escapes toggles, this one must also be published to the serial
// side. Publishing comes second so that the new value is what goes out.
void LocalCommands::toggle_transparent_receive(PcKey) {
  settings_.toggle_transparent_receive();
  serial_.publish_handler_settings();
}

// Acts as a received XON, which does nothing while automatic XON/XOFF is off.
void LocalCommands::release_host_xoff(PcKey) { emulator_.host_xon(); }

void LocalCommands::set_tab_stop(PcKey) { emulator_.set_tab_stop(); }
void LocalCommands::clear_all_tab_stops(PcKey) { emulator_.clear_all_tab_stops(); }

// The printer's own operations: unlike media copy they print whether or not it is ready.
void LocalCommands::printer_controller_on(PcKey) { printer_.printer_controller_on(); }
void LocalCommands::printer_controller_off(PcKey) { printer_.printer_controller_off(); }
void LocalCommands::print_cursor_line(PcKey) { printer_.print_cursor_line(); }
void LocalCommands::print_screen(PcKey) { printer_.print_screen(); }
// Reached from two keys, Ctrl-F6 and Ctrl-PrtSc.
void LocalCommands::toggle_auto_print(PcKey) { printer_.auto_print_toggle(); }

void LocalCommands::send_break(PcKey) { serial_.send_break(); }
void LocalCommands::change_directory(PcKey) { disk_commands_.change_directory(); }
void LocalCommands::receive_front_end(PcKey) { capture_.receive_front_end(false); }
void LocalCommands::transmit_front_end(PcKey) { upload_.transmit_front_end(false); }
// The zarin:: is needed in these four: without it the name would find the member function itself,
// not the free function that throws. None of them returns, so nothing may be placed after the
// call, and whatever is in progress is released only by its destructors.
void LocalCommands::reinstall_and_redraw(PcKey) { zarin::reinstall_and_redraw(); }
void LocalCommands::redraw_help_screen(PcKey) { zarin::redraw_help_screen(); }
// Restarts without keep_received, unlike the host's own reset, so received bytes still waiting are
// not asked to be kept.
void LocalCommands::restart_terminal(PcKey) { zarin::restart_terminal(); }
void LocalCommands::terminate_program(PcKey) { zarin::terminate_program(); }

// Returns normally whether or not the command processor could be loaded; the error is shown inside
// the call.
void LocalCommands::dos_shell(PcKey) {
  zarin::dos_shell(video_, machine_, facts_, screen_, status_, serial_, waits_, frame_);
}
void LocalCommands::run_help(PcKey) { help_.run_help(); }
// Not in local_command_table, whose actions return nothing: the caller gets the view's own result.
// Shift-PgUp passes true to the view, and any other key passes false.
bool LocalCommands::view_history(PcKey key) { return history_view_.run(key == PcKey::kShiftPgUp); }
void LocalCommands::macro_editor(PcKey) {
  // After F1 the editor goes straight back to the emulator: the line's sending drew nothing.
  if (macros_.edit() != EditorResult::kLeft) return;
  // Reached only when the editor was left with kLeft; the status line and the cursor shape are
  // then put back. A new way out of the editor that disturbs either must come through here too.
  status_.status_line_redraw();
  screen_.apply_cursor_shape();
}
void LocalCommands::send_macro(PcKey key) { macros_.play_key(key); }
// Follows the same rule as macro_editor: any result but kLeft returns at once, with no redraw of
// the status line and no change to the cursor shape.
void LocalCommands::dialing_directory(PcKey) {
  if (dialer_.edit() != EditorResult::kLeft) return;
  status_.status_line_redraw();
  screen_.apply_cursor_shape();
}

// Takes a key it does not use so that it fits the table, where it is both the default entry and
// the action of Alt-I. run_local_command also calls it directly for a key that has no entry.
void LocalCommands::beep(PcKey) { waits_.beep(); }

}  // namespace zarin
