// Media copy: the host's print requests in a control sequence, one table for the plain form
// and one for the "?" form. The two "off" requests act whatever the printer's state, so the
// host can always get its screen back; the others need a ready printer.
#include <array>

#include "emulator/terminal_state.h"
#include "printer/printer_support.h"

namespace zarin {

namespace {

using P = PrinterSupport;
using Request = void (P::*)();
constexpr int kRequests = 6;  // values 6 and above are ignored
constexpr uint8_t kPrivateMarker = '?';
constexpr uint8_t kOffRequest = 4;  // controller off, and with "?" auto print off

// 0 print screen, 4 controller off, 5 controller on; 1-3 nothing.
constexpr std::array<Request, kRequests> kPlainRequests = {
    &P::print_screen, nullptr, nullptr, nullptr, &P::printer_controller_off, &P::printer_controller_on,
};
// ? 1 print cursor line, ? 4 auto print off, ? 5 auto print on; 0, 2, 3 nothing.
constexpr std::array<Request, kRequests> kPrivateRequests = {
    nullptr, &P::print_cursor_line, nullptr, nullptr, &P::auto_print_off, &P::auto_print_on,
};

}  // namespace

void PrinterSupport::media_copy() {
  const TerminalState& t = term_;
  const uint8_t p = t.params[0];
  if (p >= kRequests) return;
  const Request r = (t.intermediate == kPrivateMarker ? kPrivateRequests : kPlainRequests)[p];
  if (r == nullptr) return;  // an empty entry asks for nothing
  if (p != kOffRequest && !printer_ready()) return;
  (this->*r)();
}

}  // namespace zarin
