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
#include "frame/frame_set_up.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"

namespace zarin {

class BeepWait;
class Capture;
class Clock;
class CriticalErrorPrompt;
class Dialer;
class Emulator;
class FileSystem;
class IdleHook;
class KeyInput;
class Keyboard;
class Machine;
class Macros;
class Screen;
class Serial;
class SerialPorts;
class Setup;
struct StartUpFacts;
class StatusLine;
class TextVideo;

namespace frame_text {
inline constexpr std::string_view kTitle = "*****  ZARIN  VT100/102 Emulator  *****";
inline constexpr std::string_view kPressAnyKey = "Press any key to continue....";
inline constexpr std::string_view kNeeds80Columns = "Emulator Requires an 80 Column Display";
inline constexpr std::string_view kOldVersion1 = "Found old version of PARAMS.DAT file.";
inline constexpr std::string_view kOldVersion2 = "Delete it and restart ZARIN";
inline constexpr std::string_view kTerminated = "ZARIN Terminated...";
}  // namespace frame_text

class Frame final : public Waiting, public FrameSetUp {
 public:
  Frame(TextVideo& video, Clock& clock, Keyboard& keyboard, SerialPorts& ports, FileSystem& files,
        Machine& machine, StartUpFacts& facts, Setup& setup, BeepWait& waits, Emulator& emulator,
        Screen& screen, StatusLine& status, Serial& serial, Capture& capture, Dialer& dialer, Macros& macros,
        KeyInput& keys, CriticalErrorPrompt& critical_errors)
      : video_(video),
        clock_(clock),
        keyboard_(keyboard),
        ports_(ports),
        files_(files),
        machine_(machine),
        facts_(facts),
        setup_(setup),
        waits_(waits),
        emulator_(emulator),
        screen_(screen),
        status_(status),
        serial_(serial),
        capture_(capture),
        dialer_(dialer),
        macros_(macros),
        keys_(keys),
        critical_errors_(critical_errors) {}

  // Start-up, the main loop and every re-entry, until the orderly end; returns the exit status.
  int run();
  // The same steps up to the main loop, not entering it: the system as it stands when it
  // first waits for the host or a key.
  void start();
  // The terminal: received bytes, keys and the status line, until a request unwinds it. Run
  // by itself on a started system, it is the terminal without start-up.
  [[noreturn]] void main_loop();

  void select_mode_key_table() override;
  void apply_flow_levels();
  void install_handlers(bool keep_received = false) override;

  void wait(unsigned wake_on, unsigned hundredths, Received received = Received::kWait) override;
  void interpret_received() override;
  unsigned hundredths_to_next_clock() override;
  uint8_t read_key_waiting() override;
  uint8_t read_prompt_key() override;
  // The hook runs from every wait and pump from now on.
  void add_idle_hook(IdleHook& hook) { idle_hooks_.push_back(&hook); }

 private:
  void start_up();
  void read_environment();
  void show_banner();
  void run_from(const ReentryRequest& entry);
  // A re-entry's steps, up to the main loop.
  void enter(const ReentryRequest& entry);
  void restart_steps();
  void reinstall_steps(bool keep_received);
  void help_screen_steps();
  void early_exit();
  void termination_steps();
  void write_dos_line(std::string_view text);
  void pump_now() override;
  void keep_status_clock();
  void check_termination();
  void run_idle_hooks();
  unsigned hundredths_until_idle_hooks_due(unsigned most);

  uint32_t pump_tick_ = 0;
  std::vector<IdleHook*> idle_hooks_;
  TextVideo& video_;
  Clock& clock_;
  Keyboard& keyboard_;
  SerialPorts& ports_;
  FileSystem& files_;
  Machine& machine_;
  StartUpFacts& facts_;
  Setup& setup_;
  BeepWait& waits_;
  Emulator& emulator_;
  Screen& screen_;
  StatusLine& status_;
  Serial& serial_;
  Capture& capture_;
  Dialer& dialer_;
  Macros& macros_;
  KeyInput& keys_;
  CriticalErrorPrompt& critical_errors_;
};

}  // namespace zarin
