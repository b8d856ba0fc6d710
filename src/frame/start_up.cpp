// Start-up, re-entry and termination of the program.
#include <algorithm>

#include "dialer/dialer.h"
#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/critical_error.h"
#include "frame/frame.h"
#include "frame/start_up_facts.h"
#include "macros/macros.h"
#include "platform/dos_console.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/serial_port.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/setup.h"
#include "transfer/capture.h"

namespace zarin {

namespace {

constexpr std::string_view kComspec = "COMSPEC=";
constexpr std::string_view kDataDirVar = "ZARIN=";
constexpr std::string_view kShellVar = "SHELL=";
constexpr std::string_view kDefaultShell = "/bin/sh";

constexpr std::string_view kNotice[] = {
    "A VT102 and VT52 terminal with a status line, setup screens and file transfer,",
    "for serial lines, modems, ptys and TCP connections.",
};

constexpr std::string_view kHelpBox[] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n",
    "\xB3 Press Ctrl F8 to Exit   \xB3\r\n",
    "\xB3 Press Ctrl F1 for SETUP \xB3\r\n",
    "\xB3 Press Alt H for HELP    \xB3\r\n",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n",
};

// The value of the first entry that begins with `name` (its "=" included), compared from the
// entry's first byte and case-sensitively; the whole value, however long, as paths here are.
// found is false when no entry begins with it.
std::string find_variable(const std::vector<std::string>& env, std::string_view name, bool& found) {
  for (const std::string& entry : env) {
    if (entry.compare(0, name.size(), name) == 0) {
      found = true;
      return entry.substr(name.size());
    }
  }
  found = false;
  return {};
}

}  // namespace

void Frame::write_dos_line(std::string_view text) {
  TextVideo& v = video_;
  dos_write_text(v, "\n\r");
  dos_write_text(v, text);
  dos_write_text(v, "\n\r");
}

void Frame::read_environment() {
  const std::vector<std::string> env = machine_.environment();
  bool found = false;
  facts_.command_processor_path = find_variable(env, kShellVar, found);
  if (!found || facts_.command_processor_path.empty()) facts_.command_processor_path = kDefaultShell;
  std::string comspec = find_variable(env, kComspec, found);
  if (found) facts_.command_processor_path = comspec;

  // Fixed here as an absolute path: a change of directory (Ctrl-F2) must not move the data
  // files. Without ZARIN= they are in the platform's own place, if it has one; a relative (or
  // empty) directory is taken from the directory current at start-up.
  facts_.data_directory = find_variable(env, kDataDirVar, found);
  if (!found) facts_.data_directory = machine_.data_directory_default();
  if (!facts_.data_directory.starts_with('/')) {
    std::string here = files_.current_directory();
    if (here.empty() || here.back() != '/') here += '/';
    facts_.data_directory = here + facts_.data_directory;
  }
  if (facts_.data_directory.back() != '/') facts_.data_directory += '/';
}

void Frame::show_banner() {
  TextVideo& v = video_;
  dos_write_text(v, std::string(20, ' '));
  dos_write_text(v, frame_text::kTitle);
  dos_write_text(v, "\r\n\r\n");
  for (std::string_view line : kNotice) {
    dos_write_text(v, line);
    dos_write_text(v, "\r\n");
  }
  dos_write_text(v, "\r\n");
  dos_write_text(v, frame_text::kPressAnyKey);
  // The key is discarded whole: a key without a character brings its code after the 0.
  if (read_key_waiting() == 0) read_key_waiting();
}

void Frame::start_up() {
  Machine& m = machine_;
  facts_.machine_model = m.machine_model();
  facts_.dos_major_version = m.dos_major_version();
  facts_.screen_save_block.assign(kScreenSaveBytes, 0);
  const CursorShape shape = video_.cursor_shape();
  facts_.exit_cursor_shape = static_cast<uint16_t>(shape.first << 8 | shape.last);
  read_environment();
  screen_.clear_status_row();
  screen_.clear_screen_area();
  screen_.cursor_home();
  show_banner();
}

// The margins and the addressing range of this step are the terminal state's reset, which
// follows the load.
void Frame::restart_steps() {
  const uint16_t equipment = machine_.equipment_list();
  facts_.printer_count = static_cast<uint8_t>(equipment >> kEquipPrinterShift & 3);
  facts_.video_mode_code = static_cast<uint8_t>(equipment >> kEquipVideoShift & 3);
  if (facts_.video_mode_code == kVideoModeMono) {
    screen_.block_cursor_shape = 0x000C;
    screen_.underline_cursor_shape = 0x0B0C;
  }
  if (facts_.video_mode_code == kVideoMode40Colour) {
    write_dos_line(frame_text::kNeeds80Columns);
    throw EarlyExitRequest{};
  }
  if (setup_.load_user_memory() == LoadResult::kFailed) throw EarlyExitRequest{};
  if (!setup_.settings.current_version()) {
    dos_write_text(video_, "\n\r");
    dos_write_text(video_, frame_text::kOldVersion1);
    write_dos_line(frame_text::kOldVersion2);
    throw EarlyExitRequest{};
  }
  serial_.serial_select_port();
  apply_flow_levels();
  if (dialer_.load() == LoadResult::kFailed) throw EarlyExitRequest{};
  if (macros_.load() == LoadResult::kFailed) throw EarlyExitRequest{};
}

void Frame::reinstall_steps(bool keep_received) {
  select_mode_key_table();
  install_handlers(keep_received);
  if (!keep_received) serial_.rx_flush();
}

void Frame::help_screen_steps() {
  screen_.clear_screen_area();
  screen_.cursor_home();
  for (std::string_view line : kHelpBox) waits_.show_message(line);
}

void Frame::start() {
  start_up();
  enter(ReentryRequest{Reentry::kRestart});
}

void Frame::run_from(const ReentryRequest& entry) {
  enter(entry);
  main_loop();
}

void Frame::enter(const ReentryRequest& entry) {
  const Reentry point = entry.point;
  if (point == Reentry::kRestart) restart_steps();
  // Every re-entry starts the emulator afresh (after the settings are loaded, which its
  // start-up values follow): nothing the host or a command set up before outlives it, and
  // the help box is drawn on the whole emulation area in plain text.
  emulator_.reset_terminal_state();
  if (point == Reentry::kRedrawHelp) status_.status_line_redraw();
  else reinstall_steps(entry.keep_received);
  help_screen_steps();
}

void Frame::select_mode_key_table() {
  setup_.settings.sync_mode_code();
  emulator_.set_mode_key_tables(emulator_.mode_normal_table());
}

void Frame::apply_flow_levels() { serial_.apply_flow_levels(); }

void Frame::install_handlers(bool keep_received) {
  TerminalState& t = emulator_.term;
  t.insert_mode = 0;
  files_.set_critical_error_exit(&critical_errors_);
  if (facts_.handlers_installed) serial_.serial_release();
  serial_.serial_install();
  facts_.handlers_installed = true;
  if (!keep_received) {
    serial_.rx_flush();
    emulator_.drop_partial_character();
  }
  status_.status_line_redraw();
  t.set_attributes_for_screen(setup_.settings.screen_reverse());
}

void Frame::early_exit() {
  facts_.ending = true;
  // A load that fails during a restart ends the program with the port released; the message
  // stays on the screen.
  if (facts_.handlers_installed) {
    InterruptsOff off(ports_);
    serial_.serial_release();
    facts_.handlers_installed = false;
  }
  capture_.close_at_end();
  video_.video_set_cursor_shape(static_cast<uint8_t>(facts_.exit_cursor_shape >> 8),
                                       static_cast<uint8_t>(facts_.exit_cursor_shape));
}

void Frame::termination_steps() {
  facts_.ending = true;
  {
    InterruptsOff off(ports_);
    if (facts_.handlers_installed) serial_.serial_release();
    facts_.handlers_installed = false;
    video_.video_set_page(0);
  }
  capture_.close_at_end();
  setup_.settings.set_screen_reverse(false);
  emulator_.reset_terminal_state();  // the whole emulation area is cleared, from row 0
  screen_.clear_screen_area();
  screen_.clear_status_row();
  screen_.cursor_home();
  video_.video_set_cursor_shape(static_cast<uint8_t>(facts_.exit_cursor_shape >> 8),
                                       static_cast<uint8_t>(facts_.exit_cursor_shape));
  write_dos_line(frame_text::kTerminated);
}

int Frame::run() {
  ReentryRequest entry{Reentry::kRestart};
  try {
    start_up();
  } catch (const TerminationRequest&) {
    termination_steps();
    return 0;
  }
  for (;;) {
    try {
      run_from(entry);
    } catch (const ReentryRequest& r) {
      entry = r;
    } catch (const TerminationRequest&) {
      termination_steps();
      return 0;
    } catch (const EarlyExitRequest&) {
      early_exit();
      return 1;
    }
  }
}

}  // namespace zarin
