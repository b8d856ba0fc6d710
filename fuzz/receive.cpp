// Arbitrary host output through the whole receive path on the sim machine. After every call
// of process_received_byte: the cursor is in the emulation area, the margins and the
// addressing range are on the screen in order, and row 24 changed only inside its fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "frame/system.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace zarin;

constexpr std::size_t kChunk = 1024;  // well under the ring's 2047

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
  if (size < 1) return 0;
  SimPlatform sim;
  sim.machine.give_up_after_us = std::numeric_limits<uint64_t>::max() / 2;
  System sys(sim.platform);

  // The first byte picks settings the interpretation depends on.
  const uint8_t pick = data[0];
  SettingsRecord& s = sys.settings();
  s.eight_bit_display = pick & 1;
  s.auto_wrap = pick >> 1 & 1;
  s.screen_reverse = pick >> 2 & 1;
  s.ansi_mode = pick >> 3 & 1 ? 0 : 1;
  s.transparent_receive = pick >> 4 & 1;
  s.margin_bell = pick >> 5 & 1;
  if (pick & 0x40) {
    sim.printers.configured = 1;
    sys.frame.printer_count = 1;
  }
  if (pick & 0x80) sys.frame.video_mode_code = kVideoModeMono;
  sys.frame.install_handlers();

  SimPort& port = sim.serial.ports[sys.serial.active_port];
  std::size_t pos = 1;
  Cell status_before[kColumns];
  while (pos < size) {
    const std::size_t n = std::min(kChunk, size - pos);
    port.receive(std::string(reinterpret_cast<const char*>(data + pos), n));
    pos += n;
    for (;;) {
      for (int c = 0; c < kColumns; ++c) status_before[c] = sim.video.cell(kStatusRow, c);
      uint8_t result = 0;
      try {
        result = sys.emulator.process_received_byte();
      } catch (const ReentryRequest&) {
        // ESC c asks the frame to restart; the state stays as it is here.
      }
      check(sys, sim.video, status_before);
      if (result == kReceiveBufferEmpty) break;
    }
  }
  return 0;
}
