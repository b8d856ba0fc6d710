// Port selection, installation and release of the receive handler, the modem status, and the
// line's notices (a line that could not be opened or went away) shown to the user.
#include <string>

#include "display/screen.h"
#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
// How often the handler looks at the transmitter around its XOFF before writing anyway: a
// stuck transmitter must not hang the receive context.
constexpr int kHandlerTransmitterPolls = 64;
}  // namespace

Serial::Serial(SerialPorts& ports, TextVideo& video, Clock& clock, Settings& settings, Screen& screen,
               StatusLine& status, BeepWait& waits, Waiting& waiting)
    : rx(ports, *this),
      ports_(ports),
      video_(video),
      clock_(clock),
      settings_(settings),
      screen_(screen),
      status_(status),
      waits_(waits),
      waiting_(waiting) {}

Serial::~Serial() {
  // A system torn down without the termination steps must not leave its handler in the
  // vector of a port whose receive context outlives it.
  if (installed_) {
    InterruptsOff off(ports_);
    serial_release();
  }
}

SerialPort& Serial::port() { return ports_.port(active_port.load(std::memory_order_relaxed)); }

void Serial::serial_select_port() { active_port = settings_.port() == Port::kCom2 ? 1 : 0; }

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
  p.set_auto_wrap(settings_.auto_wrap());
  p.initialise(settings_.line_setting());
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
  SerialPort& p = ports_.port(installed_port_);
  p.enable_receive(false);
  p.set_receiver(saved_vector_[installed_port_]);
  installed_ = false;
}

void Serial::publish_handler_settings() {
  const Settings& s = settings_;
  rx.publish({s.mark_receive_errors(), s.transparent_receive(), s.auto_xon_xoff()});
}

void Serial::set_transparent_receive(bool on) {
  settings_.set_transparent_receive(on);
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

void Serial::apply_flow_levels() { rx.set_levels(settings_.flow_level() == FlowLevel::kHigh); }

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
    status_.show_xoff_mark(false);
  }
}

void Serial::host_xon() {
  if (!settings_.auto_xon_xoff()) return;
  host_xoff_ = 0;
  status_.show_xoff_mark(false);
}

void Serial::host_xoff_received() {
  if (!settings_.auto_xon_xoff()) return;
  host_xoff_ = 1;
  status_.show_xoff_mark(true);
}

void Serial::forget_host_xoff() {
  host_xoff_ = 0;
  status_.show_xoff_mark(false);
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
  if (video_.video_get_cursor().col != 0) message += "\r\n";
  for (char c : text) message += c == '$' ? '?' : c;  // "$" would end the message early
  message += "\r\n";
  waits_.show_message(message);
}

}  // namespace zarin
