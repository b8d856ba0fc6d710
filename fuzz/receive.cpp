// Arbitrary host output through the whole receive path on the sim machine. After every call
// of process_received_byte: the cursor is in the emulation area, the margins and the
// addressing range are on the screen in order, and row 24 changed only inside its fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_terminal.h"

namespace {

using namespace zarin;

// Columns of row 24 that some status field may write (the lock-key and modem fields blank
// their whole spans).
bool status_field_column(int col) {
  struct Span { int from, to; };
  static constexpr Span kFields[] = {
      {status_col::kLabel, 12},       {status_col::kKbdLocked, 23}, {status_col::kCaps, status_col::kLockKeysEnd},
      {status_col::kKeypad, status_col::kAutoPrint}, {status_col::kCapture, 47}, {status_col::kClock, 57},
      {status_col::kDsr, 69},         {status_col::kLeds, status_col::kLedsEnd},
  };
  for (const Span& s : kFields)
    if (col >= s.from && col <= s.to) return true;
  return false;
}

[[noreturn]] void fail(const char* what, int a, int b) {
  std::fprintf(stderr, "invariant broken: %s (%d, %d)\n", what, a, b);
  std::abort();
}

void check(System& sys, const TextVideo& v, const Cell (&status_before)[kColumns]) {
  const CursorPos cur = v.video_get_cursor();
  if (cur.row > 23 || cur.col > 79) fail("cursor outside the emulation area", cur.row, cur.col);
  const TerminalState& t = sys.term();
  if (t.scroll_top > t.scroll_bottom || t.scroll_bottom > 23) fail("margins", t.scroll_top, t.scroll_bottom);
  if (t.origin_top > t.origin_bottom || t.origin_bottom > 23) fail("addressing range", t.origin_top, t.origin_bottom);
  for (int c = 0; c < kColumns; ++c)
    if (!status_field_column(c) && !(v.cell(kStatusRow, c) == status_before[c])) fail("status row outside its fields", c, v.cell(kStatusRow, c).ch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < zarin::fuzz::kPickBytes) return 0;
  zarin::fuzz::FuzzTerminal t(data[0], data[1]);
  Cell status_before[kColumns];
  t.before_each = [&] {
    for (int c = 0; c < kColumns; ++c) status_before[c] = t.sim.video.cell(kStatusRow, c);
  };
  for (std::size_t pos = zarin::fuzz::kPickBytes; pos < size; pos += zarin::fuzz::kChunk) {
    t.feed(data + pos, std::min(zarin::fuzz::kChunk, size - pos), [&] { check(t.sys, t.sim.video, status_before); });
  }
  return 0;
}
