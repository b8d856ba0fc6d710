// The escape and control-sequence parser: pushed the bytes after ESC as they come, it keeps its
// place, intermediates and parameters in the terminal state and runs the final byte's action.
// A sequence cut off by the end of what was received waits in its state for the next byte.
#include "emulator/emulator.h"

#include "display/screen.h"
#include "frame/beep_wait.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {
constexpr uint8_t kCsiIntroducer = '[';
constexpr uint8_t kSeparator = ';';
constexpr uint8_t kSubSeparator = ':';
constexpr uint8_t kFirstMarker = '<';
constexpr uint8_t kLastMarker = '?';
constexpr uint8_t kDecimalBase = 10;
constexpr uint8_t kCancelledFinal = 'a';     // what CAN, SUB and the time-out leave as the next byte
constexpr int kSequenceTimeoutChanges = 5;   // changes of the clock's seconds
constexpr std::string_view kEscapeMarker = "<ESC>";

// CAN and SUB end a sequence; bit 7 is cleared before the test.
constexpr bool is_cancel(uint8_t seven_bit) { return seven_bit == kCan || seven_bit == kSub; }
}  // namespace

void Emulator::escape_sequence(uint8_t) {
  if (settings_.show_escapes()) {
    for (char c : kEscapeMarker) screen_.screen_put_char(static_cast<uint8_t>(c));
    if (SessionLog* log = shown_log()) {
      log->put_run({reinterpret_cast<const uint8_t*>(kEscapeMarker.data()), kEscapeMarker.size()});
    }
    return;
  }
  term.params[0] = term.params[1] = 0;
  term.intermediate = term.intermediate2 = 0;
  term.parse_state = ParseState::kEscape;
  continue_sequence();
}

// Every byte of the sequence that is waiting, up to its final: those lying in one piece are
// read where they lie and taken together, a cancel and the rest one by one. An action may start
// another sequence (VT52 ESC Y), which goes on in the same way.
[[gnu::flatten]] void Emulator::continue_sequence() {
  sequence_deadline_.reset();  // counted afresh after each byte
  RxRing& rx = serial_.rx;
  while (sequence_in_progress()) {
    const std::span<const uint8_t> run = rx.waiting_run(RxRing::kMostInRun);
    const uint8_t* const end = run.data() + run.size();
    const uint8_t* const stop = absorb_run(run.data(), end);
    const auto read = static_cast<std::size_t>(stop - run.data());
    if (stop != end && !is_cancel(*stop & kSevenBitMask)) {
      rx.take_run(read + 1);
      finish_sequence(*stop & kSevenBitMask);
      continue;
    }
    if (read != 0) rx.take_run(read);
    if (stop == end && !run.empty()) continue;
    // A cancel, or no run to read in place: one byte by itself.
    if (rx.empty()) return;
    const uint8_t b = rx.take_waiting() & kSevenBitMask;
    if (is_cancel(b)) cancel_sequence();
    else sequence_byte(b);
  }
}

// A byte of a sequence taken from the ring, and those waiting behind it.
void Emulator::take_sequence_byte(uint8_t b) {
  b &= kSevenBitMask;
  if (is_cancel(b)) cancel_sequence();
  else sequence_byte(b);
  continue_sequence();
}

const uint8_t* Emulator::absorb_run(const uint8_t* at, const uint8_t* end) {
  for (; at != end; ++at) {
    if (term.parse_state == ParseState::kControlSequence) return absorb_parameters(at, end);
    const uint8_t b = *at & kSevenBitMask;
    if (is_cancel(b) || !absorb(b)) return at;
  }
  return end;
}

// Bytes below 30h after ESC, control characters and ESC included, are intermediates: stored,
// not executed. Only two places exist: the byte after ESC and the one after that.
bool Emulator::absorb(uint8_t b) {
  switch (term.parse_state) {
    case ParseState::kEscape:
      if (b == kCsiIntroducer) {
        term.parse_state = ParseState::kControlSequence;
        term.param_count = 0;
        return true;
      }
      term.intermediate = b;
      if (b >= kFirstEscapeFinal) return false;
      term.parse_state = ParseState::kEscapeIntermediate;
      return true;
    case ParseState::kEscapeIntermediate:
      term.intermediate2 = b;
      if (b >= kFirstEscapeFinal) return false;
      term.parse_state = ParseState::kEscapeIntermediates;
      return true;
    case ParseState::kEscapeIntermediates: return b < kFirstEscapeFinal;
    case ParseState::kControlSequence: return absorb_parameters(&b, &b + 1) != &b;
    case ParseState::kAddressLine:
      term.address_line = b;
      term.parse_state = ParseState::kAddressColumn;
      return true;
    case ParseState::kAddressColumn:
    case ParseState::kGround: return false;
  }
  return false;
}

// Parameters are bytes modulo 256; those past the store are read and dropped. Controls,
// intermediates (below 30h) and ":" inside them are skipped. The one being read is kept in a
// register and stored when the bytes run out, so that it can go on with the next ones.
inline const uint8_t* Emulator::absorb_parameters(const uint8_t* at, const uint8_t* end) {
  uint16_t place = term.param_count;
  uint8_t value = place < kMaxParams ? term.params[place] : 0;
  for (; at != end; ++at) {
    const uint8_t b = *at & kSevenBitMask;
    if (b >= kFirstControlFinal || is_cancel(b)) break;
    if (b == kSeparator) {
      if (place < kMaxParams) term.params[place++] = value;
      value = 0;
    } else if (b < '0' || b == kSubSeparator) {
    } else if (b >= kFirstMarker && b <= kLastMarker) {
      term.intermediate = b;  // the private marker may stand anywhere; the last one counts
    } else {
      value = static_cast<uint8_t>(value * kDecimalBase + (b - '0'));
    }
  }
  if (place < kMaxParams) term.params[place] = value;
  term.param_count = place;
  return at;
}

// The mode (ANSI or VT52) is the one in force at the final byte.
void Emulator::finish_sequence(uint8_t b) {
  const ParseState state = std::exchange(term.parse_state, ParseState::kGround);
  switch (state) {
    case ParseState::kEscape: {
      const bool ansi = settings_.mode() == TerminalMode::kAnsi;
      (this->*(ansi ? ansi_escape_table : vt52_escape_table)[b - kFirstEscapeFinal])();
      return;
    }
    case ParseState::kEscapeIntermediate:
      // After one intermediate only a designation acts ("(" or ")" and a known set); every
      // other escape sequence with intermediates asks for nothing this terminal does.
      if (settings_.mode() == TerminalMode::kAnsi) designate_by_final(b);
      return;
    case ParseState::kControlSequence:
      if (term.param_count < kMaxParams) ++term.param_count;
      (this->*control_sequence_table[b - kFirstControlFinal])();
      return;
    case ParseState::kAddressColumn: cursor_to_address(term.address_line, b); return;
    case ParseState::kEscapeIntermediates:
    case ParseState::kAddressLine:
    case ParseState::kGround: return;
  }
}

void Emulator::sequence_byte(uint8_t b) {
  if (!absorb(b)) finish_sequence(b);
}

void Emulator::cancel_sequence() {
  screen_.screen_put_char(kSubstituteGlyph);
  if (SessionLog* log = shown_log()) log->put(kSubstituteGlyph);
  sequence_byte(kCancelledFinal);
}

// The countdown is dropped before the beep, whose own wait must not look at it again.
void Emulator::end_overdue_sequence() {
  end_overdue_header();
  if (!sequence_deadline_ || !serial_.rx_empty() || !sequence_deadline_->expired()) return;
  sequence_deadline_.reset();
  waits_.beep();
  cancel_sequence();
}

// The ring ran empty inside a sequence: its countdown starts, unless it already runs.
void Emulator::start_sequence_countdown() {
  if (sequence_in_progress() && !sequence_deadline_) sequence_deadline_.emplace(clock_, kSequenceTimeoutChanges);
}

}  // namespace zarin
