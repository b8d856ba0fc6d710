// The terminal's answers to the host: identity, device status, cursor position and printer
// status, each a NUL-terminated template sent byte by byte.
#include <algorithm>
#include <iterator>

#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

namespace {

constexpr char kTerminalOkReport[] = "\x1b[0n";
constexpr char kCursorPositionReport[] = "\x1b[00;00R";
// Offsets into the template above: ESC is at 0, "[" at 1, the row digits at 2 and 3, ";" at 4 and
// the column digits at 5 and 6.
constexpr int kCursorRowField = 2;
constexpr int kCursorColumnField = 5;
constexpr char kVt102Identity[] = "\x1b[?6c";
constexpr char kVt100Identity[] = "\x1b[?1;0c";
constexpr char kVt52Identity[] = "\x1b/Z";
constexpr char kPrinterReadyReport[] = "\x1b[?10n";
constexpr char kPrinterNotReadyReport[] = "\x1b[?11n";
constexpr char kNoPrinterReport[] = "\x1b[?13n";

constexpr uint8_t kPrivateMarker = '?';
constexpr int kStatusRequests = 16;  // values 16 and above are ignored

using E = Emulator;
// Every slot gets a callable action first, so a request without an answer, 0 included, does
// nothing instead of calling through a null member pointer.
constexpr std::array<E::SequenceAction, kStatusRequests> make_status_table(bool is_private) {
  std::array<E::SequenceAction, kStatusRequests> t{};
  t.fill(&E::ignore_sequence);
  if (is_private) {
    t[15] = &E::send_printer_status;
  } else {
    t[5] = &E::send_terminal_ok;
    t[6] = &E::send_cursor_position;
  }
  return t;
}
constexpr auto kAnsiStatusTable = make_status_table(false);
constexpr auto kPrivateStatusTable = make_status_table(true);

}  // namespace

void Emulator::send_report(const char* report) {
  for (; *report != '\0'; ++report) sys_.serial.serial_send_byte(static_cast<uint8_t>(*report));
}

// Fills from the right over two zeros and writes no NUL: 7 gives "07", 80 gives "80", and of a
// number above 99 only the last two digits remain.
void Emulator::format_two_digits(unsigned n, char* place) {
  place[0] = place[1] = '0';
  for (int i = 1; i >= 0 && n > 0; --i, n /= 10) place[i] = static_cast<char>('0' + n % 10);
}

void Emulator::send_identity() {
  if (sys_.settings().answering_mode() == TerminalMode::kVt52) send_report(kVt52Identity);
  else send_report(sys_.settings().vt100_identity() ? kVt100Identity : kVt102Identity);
}

void Emulator::send_terminal_ok() { send_report(kTerminalOkReport); }

// Rows count from the top of the screen whether origin mode is set or not.
void Emulator::send_cursor_position() {
  // The copy includes the template's NUL, which send_report needs to stop.
  char report[sizeof kCursorPositionReport];
  std::copy(std::begin(kCursorPositionReport), std::end(kCursorPositionReport), report);
  const CursorPos cur = sys_.pc.video.video_get_cursor();
  // The video cursor counts from 0 and the report from 1: row 4, column 79 goes out as ESC
  // [05;80R.
  format_two_digits(cur.row + 1u, report + kCursorRowField);
  format_two_digits(cur.col + 1u, report + kCursorColumnField);
  send_report(report);
}

void Emulator::send_printer_status() {
  // The printer is asked for its state only if there is one.
  if (sys_.frame.printer_count == 0) send_report(kNoPrinterReport);
  else send_report(sys_.printer.printer_ready() ? kPrinterReadyReport : kPrinterNotReadyReport);
}

void Emulator::device_status_report() {
  const uint8_t p = term.params[0];
  // This bound keeps the table index valid. Parameters wrap modulo 256 in the parser, so 261
  // arrives here as 5.
  if (p >= kStatusRequests) return;
  const auto& table = term.intermediate == kPrivateMarker ? kPrivateStatusTable : kAnsiStatusTable;
  (this->*table[p])();
}

}  // namespace zarin
