// Load LEDs: the host's four lamps, kept in led_state and shown in the status line.
#include "emulator/emulator.h"

#include "display/status_line.h"

namespace zarin {

namespace {
constexpr uint8_t kLedsOff = 0;
constexpr uint8_t kLedCount = 4;
constexpr std::string_view kLedText[kLedCount] = {"L1", "L2", "L3", "L4"};
constexpr int kLedWidth = 2;
}  // namespace

void Emulator::load_leds() {
  const uint16_t n = stored_params();
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t p = term.params[i];
    if (p > kLedCount) continue;
    if (p == kLedsOff) {
      term.led_state = 0;
      status_.show_leds(0);
      continue;
    }
    term.led_state |= static_cast<uint8_t>(1u << (p - 1));
    status_.write_text(status_col::kLeds + kLedWidth * (p - 1), kLedText[p - 1]);
  }
}

}  // namespace zarin
