// Port selection, installation and release of the receive handler, the modem status, and the
// line's notices (a line that could not be opened or went away) shown to the user.
#include <string>

#include "frame/system.h"
#include "serial/serial.h"

namespace zarin {

Serial::Serial(System& sys) : sys_(sys), capture_active_(sys.capture.capture_active) {}

Serial::~Serial() {
  // A system torn down without the termination steps must not leave its handler in the
  // vector of a port whose receive context outlives it.
  if (installed_) {
    InterruptsOff off(sys_.pc.serial);
    serial_release();
  }
}

SerialPort& Serial::port() { return sys_.pc.serial.port(active_port.load(std::memory_order_relaxed)); }

void Serial::serial_select_port() { active_port = sys_.settings().port_com2 != 0 ? 1 : 0; }

void Serial::serial_install() {
  const int n = active_port.load(std::memory_order_relaxed);
  SerialPort& p = port();
  SerialReceiver* previous = p.set_receiver(this);
  // The handler found at a port's first install is the one put back at every release; an
  // install without a release between must not take our own handler for it.
  if (!ever_installed_[n] && previous != this) {
    saved_vector_[n] = previous;
    ever_installed_[n] = true;
  }
  p.set_auto_wrap(sys_.settings().auto_wrap == 1);
  p.initialise(sys_.settings().line_setting);
  p.enable_receive(true);
  p.set_modem_control(kModemControlOn);
  installed_port_ = n;
  installed_ = true;
  // An install is followed by a status-line redraw and often by the help screen, which
  // clears the emulation area: a notice from opening the line waits for the refresh after.
  hold_notice_ = true;
}

void Serial::serial_release() {
  if (!installed_) return;
  SerialPort& p = sys_.pc.serial.port(installed_port_);
  p.enable_receive(false);
  p.set_receiver(saved_vector_[installed_port_]);
  installed_ = false;
}

uint8_t Serial::modem_status() {
  show_line_notice();
  return port().modem_status();
}

void Serial::show_line_notice() {
  if (hold_notice_) {
    hold_notice_ = false;
    return;
  }
  const std::string text = port().take_notice();
  if (text.empty()) return;
  std::string message;
  if (sys_.pc.video.video_get_cursor().col != 0) message += "\r\n";
  for (char c : text) message += c == '$' ? '?' : c;  // "$" would end the message early
  message += "\r\n";
  sys_.waits.show_message(message);
}

}  // namespace zarin
