// Port selection, installation and release of the receive handler, the modem status, and the
// line's notices (a line that could not be opened or went away) shown to the user.
#include <string>

#include "frame/system.h"
#include "serial/serial.h"

namespace zarin {

namespace {
// How often the handler looks at the transmitter around its XOFF before writing anyway: a
// stuck transmitter must not hang the receive context.
constexpr int kHandlerTransmitterPolls = 64;
}  // namespace

Serial::Serial(System& sys) : rx(sys.pc.serial, *this), sys_(sys) {}

Serial::~Serial() {
  // A system torn down without the termination steps must not leave its handler in the
  // vector of a port whose receive context outlives it.
  if (installed_) {
    InterruptsOff off(sys_.pc.serial);
    serial_release();
  }
}

SerialPort& Serial::port() { return sys_.pc.serial.port(active_port.load(std::memory_order_relaxed)); }

void Serial::serial_select_port() { active_port = sys_.settings().port() == Port::kCom2 ? 1 : 0; }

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
  publish_handler_settings();
  p.set_auto_wrap(sys_.settings().auto_wrap());
  p.initialise(sys_.settings().line_setting());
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

void Serial::publish_handler_settings() {
  const Settings& s = sys_.settings();
  rx.publish({s.mark_receive_errors(), s.transparent_receive(), s.auto_xon_xoff()});
}

void Serial::set_transparent_receive(bool on) {
  sys_.settings().set_transparent_receive(on);
  publish_handler_settings();
}

void Serial::write_xoff_now() {
  SerialPort& p = port();
  for (int i = 0; i < kHandlerTransmitterPolls && !p.transmitter_ready(); ++i) {
  }
  p.write_byte(kXoff);
  for (int i = 0; i < kHandlerTransmitterPolls && !p.transmitter_ready(); ++i) {
  }
}

void Serial::apply_flow_levels() { rx.set_levels(sys_.settings().flow_level() == FlowLevel::kHigh); }

void Serial::restart_flow() {
  apply_flow_levels();
  rx.forget_xoff();
  serial_send_byte(kXon);
  rx.flush();
}

void Serial::flow_control_switched_off() {
  if (rx.xoff_sent()) {
    rx.forget_xoff();
    transmit(kXon);
  }
  if (host_xoff_ == 1) {
    host_xoff_ = 0;
    sys_.status.show_xoff_mark(false);
  }
}

void Serial::host_xon() {
  if (!sys_.settings().auto_xon_xoff()) return;
  host_xoff_ = 0;
  sys_.status.show_xoff_mark(false);
}

void Serial::host_xoff_received() {
  if (!sys_.settings().auto_xon_xoff()) return;
  host_xoff_ = 1;
  sys_.status.show_xoff_mark(true);
}

void Serial::forget_host_xoff() {
  host_xoff_ = 0;
  sys_.status.show_xoff_mark(false);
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
