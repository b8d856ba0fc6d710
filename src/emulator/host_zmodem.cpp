// The host's ZMODEM, found in what it sends: a hex header of "**", ZDLE, "B" and its type in two
// hex digits, 00 (ZRQINIT: the host's sender offers files) or 01 (ZRINIT: its receiver waits
// for them). Its bytes are held back, not shown, for as long as they may still be one; bytes
// that turn out to be text are shown as they came, none lost and none out of order.
#include <array>

#include "emulator/emulator.h"
#include "serial/serial.h"
#include "transfer/file_transfers.h"

namespace zarin {

namespace {
constexpr uint8_t kZdle = 0x18;
constexpr uint8_t kOffersFiles = '0';   // ZRQINIT's last digit
constexpr uint8_t kAsksForFiles = '1';  // ZRINIT's
// The header up to its type's last digit, which is either of the two above.
constexpr std::array<uint8_t, 6> kHeader = {kZmodemPad, kZmodemPad, kZdle, 'B', '0', kOffersFiles};
constexpr std::size_t kTypePlace = kHeader.size() - 1;

constexpr bool continues_header(std::size_t at, uint8_t b) {
  return at == kTypePlace ? (b == kOffersFiles || b == kAsksForFiles) : b == kHeader[at];
}
}  // namespace

// Held back only while what is waiting behind it is the header so far. In printer controller
// mode what comes is printed, a header too.
void Emulator::zmodem_pad(uint8_t code) {
  const std::span<const uint8_t> next = serial_.rx.waiting_run(kHeader.size() - 1);
  bool may_begin = term.printer_controller == 0;
  for (std::size_t i = 0; i < next.size() && may_begin; ++i) may_begin = continues_header(i + 1, next[i]);
  if (!may_begin) {
    put_char(code);
    return;
  }
  header_held_ = 1;
  header_deadline_.reset();
}

void Emulator::zmodem_header_byte(uint8_t b) {
  header_deadline_.reset();  // it starts afresh when the ring runs empty again
  if (continues_header(header_held_, b)) {
    if (++header_held_ < kHeader.size()) return;
    header_held_ = 0;
    transfers_.host_zmodem(b == kOffersFiles);
    return;
  }
  // What was held is text. Only "**" ends in what may begin a header again: after a third
  // star the first is shown, the other two still held.
  if (header_held_ == 2 && b == kZmodemPad) {
    put_char(kZmodemPad);
    return;
  }
  show_zmodem_header_as_text();
  dispatch(b);
}

void Emulator::show_zmodem_header_as_text() {
  const uint8_t held = std::exchange(header_held_, 0);
  header_deadline_.reset();
  for (uint8_t i = 0; i < held; ++i) {
    const uint8_t c = kHeader[i];
    if (c == kZmodemPad) put_char(c);
    else (this->*receive_dispatch_table[c])(c);
  }
}

void Emulator::end_overdue_header() {
  if (!header_deadline_ || !serial_.rx_empty()) return;
  header_deadline_->look();
  if (header_deadline_->run_out()) show_zmodem_header_as_text();
}

}  // namespace zarin
