// The receive path's entry and the control characters: one action per 7-bit code, the printable
// codes going straight to the screen writer.
#include "emulator/emulator.h"

#include "display/screen.h"
#include "display/status_line.h"
#include "platform/clock.h"
#include "platform/cp437_unicode.h"
#include "platform/text_video.h"
#include "printer/printer_support.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/file_transfers.h"

namespace zarin {

namespace {

constexpr std::array<Emulator::ControlAction, 128> make_receive_dispatch_table() {
  using E = Emulator;
  std::array<Emulator::ControlAction, 128> t{};
  t.fill(&E::put_char);
  for (int code = 0; code < kFirstPrintable; ++code) t[code] = &E::ignore_control;
  t[0x04] = &E::end_of_transmission;
  t[0x05] = &E::send_answerback;
  t[0x07] = &E::ring_bell;       // BEL: the screen writer beeps
  t[0x08] = &E::put_char;        // BS
  t[0x09] = &E::horizontal_tab;
  t[0x0A] = &E::put_line_feed;   // LF
  t[0x0B] = &E::put_line_feed;   // VT
  t[0x0C] = &E::put_line_feed;   // FF
  t[0x0D] = &E::put_char;        // CR
  t[0x0E] = &E::shift_out;
  t[0x0F] = &E::shift_in;
  t[0x11] = &E::host_xon;
  t[0x13] = &E::host_xoff;
  t[0x1A] = &E::substitute;
  t[0x1B] = &E::escape_sequence;
  t[kZmodemPad] = &E::zmodem_pad;
  return t;
}

}  // namespace

const std::array<Emulator::ControlAction, 128> receive_dispatch_table = make_receive_dispatch_table();

inline void Emulator::put_glyph_logged(uint8_t ch) {
  if (session_log.on()) [[unlikely]] log_glyph(ch);
  screen_.screen_put_glyph(ch);
}

void Emulator::put_eight_bit_char(uint8_t b) {
  if (session_log.on()) [[unlikely]] log_glyph(translate_character(b));
  screen_.screen_put_char(b);
}

void Emulator::log_glyph(uint8_t ch) {
  if (SessionLog* log = shown_log()) log->put(ch);
}

bool Emulator::process_received_byte(Take take) {
  Serial& serial = serial_;
  if (serial.rx_empty()) {
    status_.status_update_clock_modem();
    if (term.last_received != 0) last_word_ = {term.last_received, clock_.tick_count()};
    term.last_received = 0;
    start_sequence_countdown();
    if (session_log.on()) session_log.quiet();
    if (header_held_ != 0 && !header_deadline_) header_deadline_.emplace(clock_, kZmodemHoldHundredths);
    return false;
  }
  screen_.hold_while_scroll_lock();  // a held screen takes neither characters nor sequences
  const uint8_t b = serial.rx_take_waiting();
  // Every code from 20h to 7Fh but "*" is written (the table's entry for them); taken directly
  // here, as this is the path of nearly every byte, unless it comes while a UTF-8 character or
  // a sequence is incomplete or a ZMODEM header may be coming. The rest is out of line, so that
  // this stays a short function.
  if (is_printable(b) && b != kZmodemPad && !utf8_.pending() && !sequence_in_progress() && header_held_ == 0) {
    term.last_received = b;
    screen_.put_printable(b);
    if (session_log.on()) [[unlikely]] {
      put_logged_printables(take);
      return true;
    }
    if (take == Take::kRun) put_printable_run();
    return true;
  }
  dispatch(b);
  return true;
}

// The printable bytes right behind a printable one, taken and written in one piece for as long
// as each would be written the plain way: what one call per byte would do, with the cost of
// one. It follows only a byte that took the short path, so no UTF-8 character is incomplete,
// and the ASCII bytes it takes leave the decoder as it is.
void Emulator::put_printable_run() { put_printable_run_to(nullptr); }

// The run is logged before it is taken: once taken, its place in the ring is the line's again.
void Emulator::put_printable_run_to(SessionLog* log) {
  Serial& serial = serial_;
  const std::span<const uint8_t> run = serial.rx.waiting_run(kColumns);
  if (run.empty()) return;
  const std::size_t n = screen_.put_printable_run(run);
  if (n == 0) return;
  term.last_received = run[n - 1];
  if (log != nullptr) {
    if (const uint8_t set = term.active_charset(); set == kAsciiSet) {
      log->put_run(run.first(n));
    } else {
      for (uint8_t b : run.first(n)) log->put(translate_in(set, b));
    }
  }
  serial.rx.take_run(n);
}

// Steps 5 and 6 for every byte but a printable one: the eight-bit rule and the receive
// dispatch table. A capture got the byte as it was taken. From a UTF-8 host every byte of
// 80h and above, and every byte while a character is incomplete, is the decoder's.
void Emulator::dispatch(uint8_t b) {
  if (header_held_ != 0) [[unlikely]] {
    zmodem_header_byte(b);
    return;
  }
  // No sequence is in progress while a UTF-8 character is (its ESC broke the character off),
  // so one look at both states serves the decoder's bytes.
  if (host_utf8_ && ((b & kSeventhBit) | utf8_.pending()) &&
      (term.printer_controller | static_cast<uint8_t>(term.parse_state)) == 0) {
    term.last_received = b;
    receive_utf8(b);
    return;
  }
  // The bytes of a sequence are the parser's: none becomes last_received (its ESC did).
  if (sequence_in_progress()) {
    take_sequence_byte(b);
    return;
  }
  term.last_received = b;
  if (b & kSeventhBit) {
    if (settings_.eight_bit_display()) {
      put_eight_bit_char(b);
      return;
    }
    b &= kSevenBitMask;
  }
  (this->*receive_dispatch_table[b])(b);
}

// A character the PC has is written as its glyph and any other as the substitute, even where
// the PC's code is that of a control character: no byte of a UTF-8 sequence acts as one. A
// byte that breaks a character off is taken as itself after the substitute.
void Emulator::receive_utf8(uint8_t b) {
  switch (utf8_.feed(b)) {
    case Utf8Decoder::Step::kMore: return;
    case Utf8Decoder::Step::kCharacter: {
      const int pc = unicode_to_cp437(utf8_.character());
      put_glyph_logged(pc == kNoCp437 ? kSubstituteGlyph : static_cast<uint8_t>(pc));
      return;
    }
    case Utf8Decoder::Step::kMalformed: put_glyph_logged(kSubstituteGlyph); return;
    case Utf8Decoder::Step::kBroken:
      put_glyph_logged(kSubstituteGlyph);
      dispatch(b);
      return;
  }
}

void Emulator::end_partial_character() {
  if (!utf8_.pending()) return;
  utf8_.reset();
  put_glyph_logged(kSubstituteGlyph);
}

void Emulator::put_logged_printables(Take take) {
  SessionLog* log = shown_log();
  if (log != nullptr) log->put(translate_character(term.last_received));
  if (take == Take::kRun) put_printable_run_to(log);
}

void Emulator::ignore_control(uint8_t) {}

// BS, CR and the printable codes. The log is given them first, so that the screen's write is
// the last step.
void Emulator::put_char(uint8_t code) {
  if (session_log.on()) [[unlikely]] log_char(code);
  screen_.screen_put_char(code);
}

void Emulator::log_char(uint8_t code) {
  SessionLog* log = shown_log();
  if (log == nullptr) return;
  if (code == kBs) log->backspace();
  else if (code == kCr) log->carriage_return();
  else if (code == kLf) log->line_feed();
  else log->put(translate_character(code));
}

void Emulator::ring_bell(uint8_t) { screen_.put_received_bell(); }

// VT and FF move the cursor exactly as LF does.
void Emulator::put_line_feed(uint8_t) {
  if (session_log.on()) [[unlikely]] log_char(kLf);
  screen_.screen_put_char(kLf);
}

void Emulator::end_of_transmission(uint8_t) {
  if (settings_.break_with_eot()) serial_.send_break();
}

void Emulator::send_answerback(uint8_t) {
  const Settings& s = settings_;
  for (uint8_t b : s.answerback_text()) {
    if (b == s.answerback_delimiter()) return;
    serial_.serial_send_byte(b);
  }
}

// In auto print the printer gets a space for every column the cursor moves, so that the
// printed line keeps the screen's layout. Printer controller mode prints no screen layout.
void Emulator::horizontal_tab(uint8_t) {
  TextVideo& v = video_;
  const CursorPos cur = v.video_get_cursor();
  if (cur.col >= kLastColumn) return;
  const Settings& s = settings_;
  int col = cur.col + 1;
  while (col < kLastColumn && !s.tab_stop_at(col)) ++col;
  if (term.printer_controller == 0)
    for (int c = cur.col; c < col; ++c) printer_.printer_echo(' ');
  v.video_set_cursor(cur.row, col);
  if (SessionLog* log = shown_log()) log->tab();
}

void Emulator::shift_out(uint8_t) { term.active_set = CharsetSlot::kG1; }
void Emulator::shift_in(uint8_t) { term.active_set = CharsetSlot::kG0; }

void Emulator::host_xon(uint8_t) { serial_.host_xon(); }
void Emulator::host_xoff(uint8_t) { serial_.host_xoff_received(); }

// A SUB outside a sequence ends a capture unless received data is taken transparently; the
// byte itself has already gone to the file.
void Emulator::substitute(uint8_t) { transfers_.stop_capture_on_sub(); }

}  // namespace zarin
