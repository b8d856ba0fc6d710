// The program frame: start-up, the main loop, restart, the orderly end, and the one place the
// system waits. A local command is a modal loop on this frame: it sleeps only through wait(),
// calls pump() on every pass of a loop that does not sleep, and holds what it puts up in scope
// objects (SavedScreen, LocalLabel, OpenFile, ReleasedLine) so that a restart or the end
// unwinding through it takes it down.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/control_flow.h"

namespace zarin {

class System;

// What a wait does with bytes received meanwhile: they wait in the ring, or are interpreted.
enum class Received : uint8_t { kWait, kInterpret };

inline constexpr std::size_t kScreenSaveBytes = 4096;

namespace frame_text {
inline constexpr std::string_view kTitle = "*****  ZARIN  VT100/102 Emulator  *****";
inline constexpr std::string_view kPressAnyKey = "Press any key to continue....";
inline constexpr std::string_view kNeeds80Columns = "Emulator Requires an 80 Column Display";
inline constexpr std::string_view kOldVersion1 = "Found old version of PARAMS.DAT file.";
inline constexpr std::string_view kOldVersion2 = "Delete it and restart ZARIN";
inline constexpr std::string_view kTerminated = "ZARIN Terminated...";
}  // namespace frame_text

class Frame {
 public:
  explicit Frame(System& sys) : sys_(sys) {}

  // Start-up, the main loop and every re-entry, until the orderly end; returns the exit status.
  int run();
  // The terminal: received bytes, keys and the status line, until a request unwinds it. Run
  // by itself on a started system, it is the terminal without start-up.
  [[noreturn]] void main_loop();

  [[noreturn]] void restart_terminal() { throw ReentryRequest{Reentry::kRestart}; }
  // The host's ESC c: a restart that keeps what is waiting in the receive ring.
  [[noreturn]] void restart_keeping_received() { throw ReentryRequest{Reentry::kRestart, true}; }
  [[noreturn]] void reinstall_and_redraw() { throw ReentryRequest{Reentry::kReinstall}; }
  [[noreturn]] void redraw_help_screen() { throw ReentryRequest{Reentry::kRedrawHelp}; }
  [[noreturn]] void terminate_program() { throw TerminationRequest{}; }

  void select_mode_key_table();
  void apply_flow_levels();
  // Empties the receive ring too, unless keep_received.
  void install_handlers(bool keep_received = false);

  // The one wait. Sleeps until one of wake_on (WakeOn bits) happens or `hundredths` pass.
  // With Received::kInterpret the bytes received meanwhile are interpreted, those already
  // waiting first; a received byte then also ends the sleep, so that the caller looks at its
  // own condition again. The presenter draws what changed before the system sleeps, and a
  // termination signal ends the program from here.
  void wait(unsigned wake_on, unsigned hundredths, Received received = Received::kWait);
  // Interprets what is waiting in the receive ring, at most about a ring's worth, so that a
  // host that never stops cannot keep the caller from its own clock.
  void interpret_received();
  // For loops that do not sleep: frames, the termination signal, the status clock and the
  // line's notices. Cheap enough for every pass of a loop.
  void pump() {
    if (++pump_passes_ % kPumpEvery == 0) pump_now();
  }
  // How long an idle loop may sleep before the status clock is due.
  unsigned hundredths_to_next_clock();
  // DOS 07h: the next key byte, waiting for it.
  uint8_t read_key_waiting();
  // The same for a prompt on the terminal screen: the status clock keeps time meanwhile.
  uint8_t read_prompt_key();

  // Frame variables.
  uint8_t machine_model = 0;
  uint8_t dos_major_version = 0;
  uint16_t exit_cursor_shape = 0x0607;
  std::string command_processor_path;
  std::string data_directory;
  uint8_t printer_count = 0;
  uint8_t video_mode_code = 0;
  std::vector<uint8_t> screen_save_block;  // empty: no block
  bool handlers_installed = false;
  bool ending = false;  // the orderly end (or the early exit) has begun

 private:
  void start_up();
  void read_environment();
  void show_banner();
  void run_from(const ReentryRequest& entry);
  void restart_steps();
  void reinstall_steps(bool keep_received);
  void help_screen_steps();
  void early_exit();
  void termination_steps();
  void write_dos_line(std::string_view text);
  void pump_now();
  void keep_status_clock();
  void check_termination();

  // The pump's real work runs on every this many calls.
  static constexpr unsigned kPumpEvery = 256;
  unsigned pump_passes_ = 0;
  uint32_t pump_tick_ = 0;
  System& sys_;
};

}  // namespace zarin
