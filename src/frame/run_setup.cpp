// Ctrl-F1: the setup screens, then re-initialise exactly what the changed settings need; every
// other setting is read where it is used and takes effect by itself.
#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/terminal_state.h"
#include "frame/frame_set_up.h"
#include "frame/local_commands.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "setup/setup.h"

namespace zarin {

void LocalCommands::run_setup(PcKey) {
  Settings& s = settings_;
  TerminalState& t = term_;
  const SettingsRecord before = s.record();

  setup_.run_setup_screens();
  const CursorPos cursor = video_.video_get_cursor();
  const SettingsDiff changed = diff(before, s.record());

  if (changed.screen_reverse_changed) {
    t.set_attributes_for_screen(s.screen_reverse());
    screen_.refresh_screen_background();
  }

  Serial& serial = serial_;
  serial.publish_handler_settings();
  // Compared with the port in use, not with the record before.
  if ((s.port() == Port::kCom2 ? 1 : 0) != serial.active_port) {
    serial.serial_release();
    serial.serial_select_port();
    serial.serial_install();
  } else if (changed.line_changed) {
    serial.serial_release();
    serial.serial_install();
  }

  if (changed.flow_level_changed) {
    serial.restart_flow();
  } else if (changed.flow_control_switched_off) {
    serial.flow_control_switched_off();
  }

  status_.status_line_redraw();
  screen_.apply_cursor_shape();
  video_.video_set_cursor(cursor.row, cursor.col);

  if (changed.mode_changed) {
    frame_.select_mode_key_table();
    // The status line was drawn while the keypad table may still have been in force.
    status_.show_keypad_mark(false);
  }
}

}  // namespace zarin
