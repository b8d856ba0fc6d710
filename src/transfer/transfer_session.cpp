// The frame every transfer runs in: the line's frame, the cancel keys and the waits.
#include "transfer/transfer_session.h"

#include "display/status_line.h"
#include "frame/control_flow.h"
#include "frame/waiting.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

TransferSession::TransparentReceive::TransparentReceive(TransferSession& s) : serial_(s.serial_) {
  serial_.set_transparent_receive(1);
}
TransferSession::TransparentReceive::~TransparentReceive() { serial_.set_transparent_receive(0); }

// Draining comes before the setting changes, so that bytes still queued leave in the frame they
// were meant for. The release and install then set the port up anew.
void TransferSession::reinitialise_line(uint8_t setting, bool drain) {
  Serial& serial = serial_;
  if (drain) serial.serial_drain_output();
  settings_.set_line_setting(setting);
  serial.serial_release();
  serial.serial_install();
}

bool TransferSession::line_8bit() {
  const uint8_t setting = settings_.line_setting();
  // Saved even when the frame already fits, since put_line_back() compares against it and then
  // finds nothing to undo.
  saved_line_setting = setting;
  if ((setting & kFrameBits) == kEightNoneOne) return false;
  // Only the low five bits are replaced: 0xFA becomes 0xE3, its top three bits kept.
  reinitialise_line(static_cast<uint8_t>((setting & ~kFrameBits) | kEightNoneOne), true);
  return true;
}

void TransferSession::put_line_back(bool drain) {
  if (settings_.line_setting() != saved_line_setting) reinitialise_line(saved_line_setting, drain);
}

SecondsCountdown TransferSession::seconds_wait(int seconds) {
  return SecondsCountdown::from_first_look(clock_, seconds + 1);
}

bool TransferSession::wait_over(SecondsCountdown& wait, SecondsCountdown* whole, bool waiting) {
  const bool changed = wait.look();
  // `wait` has been looked at above and `whole` comes first here, so short-circuiting skips
  // neither countdown. The pointer comparison keeps one countdown passed as both from being looked
  // at twice.
  if ((whole != nullptr && whole != &wait && whole->look()) || changed) status_.status_update_clock_modem();
  return (whole != nullptr && whole->run_out()) || (!waiting && wait.run_out());
}

void TransferSession::sleep_for_line(const SecondsCountdown& wait) {
  waiting_.wait(kWakeOnReceive | kWakeOnKey, wait.hundredths_to_next_change());
}

bool TransferSession::cancel_key_typed() {
  Keyboard& kb = keyboard_;
  if (!kb.key_available()) return false;
  const uint8_t k = kb.read_key();
  if (k == 0) {
    // An extended key is read whole; Ctrl-F8 ends the program as it does everywhere.
    if (pc_key(kb.read_key()) == PcKey::kCtrlF8) terminate_program();
    // Any other extended key is dropped with both its bytes read, so its second byte cannot pass
    // for a cancel key.
    return false;
  }
  return k == kCtrlX || k == kCtrlC;
}

}  // namespace zarin
