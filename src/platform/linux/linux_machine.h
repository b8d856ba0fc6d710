// The rest of the PC on the linux platform: DOS version and model, the equipment list, the
// environment, the place of the data files, the user's shell as command processor, and the
// one wait of the program: it draws the screen, then sleeps in poll() on the terminal, the
// wake descriptor (received bytes, signals) and the deadline.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/linux/frame_pacing.h"
#include "platform/machine.h"
#include "platform/text_video.h"

namespace zarin {

class HostSignals;
class Presenter;
class TerminalKeyboard;
class WakeSignal;

class LinuxMachine : public Machine {
 public:
  using Clock = FramePacing::Clock;
  static constexpr auto kFrameInterval = FramePacing::kInterval;

  LinuxMachine(TextVideo& video, Presenter& presenter, TerminalKeyboard& keyboard,
               WakeSignal& wake, HostSignals& signals, uint16_t equipment);

  uint8_t dos_major_version() override { return kDosMajorVersion; }
  uint8_t machine_model() override { return kMachineModel; }
  uint16_t equipment_list() override { return equipment_; }
  std::vector<std::string> environment() override;
  uint8_t run_command_processor(const std::string& path) override;
  std::string shipped_file(const std::string& name) override;
  std::string data_directory_default() override;
  void wait(unsigned wake_on, unsigned hundredths) override;
  void tick() override;
  bool termination_requested() override;

  // Draws what changed now, whatever the frame rate says.
  void draw_now() { draw(Clock::now()); }

 private:
  static constexpr uint8_t kDosMajorVersion = 5;
  static constexpr uint8_t kMachineModel = 0xFC;  // a PC/AT

  void draw(Clock::time_point now);
  // caught_up: as for FramePacing::next_frame.
  void draw_if_due(Clock::time_point now, bool caught_up);
  // Bytes were handed over (or a signal came) since the last look: counts them as seen.
  void take_notices();
  // The wake descriptor was readable: clears it.
  void took_wake();
  // Waits without sleeping until a wake comes or `until`; true when one came.
  bool wait_awake_for_receive(Clock::time_point until);

  TextVideo& video_;
  Presenter& presenter_;
  TerminalKeyboard& keyboard_;
  WakeSignal& wake_;
  HostSignals& signals_;
  uint16_t equipment_;
  FramePacing pacing_;
  uint32_t seen_notices_ = 0;  // the wake's notices as the last look found them
};

}  // namespace zarin
