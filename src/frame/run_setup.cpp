// Ctrl-F1: the setup screens, then re-initialise exactly what the changed settings need; every
// other setting is read where it is used and takes effect by itself.
#include "frame/local_commands.h"
#include "frame/system.h"

namespace zarin {

void LocalCommands::run_setup(PcKey) {
  Settings& s = sys_.settings();
  TerminalState& t = sys_.term();
  const SettingsRecord before = s.record();

  sys_.setup.run_setup_screens();
  const CursorPos cursor = sys_.pc.video.video_get_cursor();
  const SettingsDiff changed = diff(before, s.record());

  if (changed.screen_reverse_changed) {
    t.set_attributes_for_screen(s.screen_reverse());
    sys_.screen.refresh_screen_background();
  }

  Serial& serial = sys_.serial;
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

  sys_.status.status_line_redraw();
  sys_.screen.apply_cursor_shape();
  sys_.pc.video.video_set_cursor(cursor.row, cursor.col);

  if (changed.mode_changed) {
    sys_.frame.select_mode_key_table();
    // The status line was drawn while the keypad table may still have been in force.
    sys_.status.show_keypad_mark(false);
  }
}

}  // namespace zarin
