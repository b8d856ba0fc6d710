// The same host output through the receive path's short cuts (runs of text and sequences taken
// at once among them) and through its general paths only: the video memory of both pages, the
// cursors, the bytes sent, the printer output, the terminal state and what a tap on the ring
// got (as a capture would) must come out the same after every chunk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_terminal.h"

namespace {

using namespace zarin;

[[noreturn]] void differ(const char* what, long where) {
  std::fprintf(stderr, "short cut and general path differ: %s (%ld)\n", what, where);
  std::abort();
}

// Every byte taken, through a buffer small enough to fill inside runs.
struct Tap : ReceiveTap {
  explicit Tap(RxRing& ring) : ring(ring) { ring.set_tap(this, buffer, buffer + sizeof buffer); }
  ~Tap() override { ring.set_tap(nullptr); }
  void tap_full() override {
    got.append(reinterpret_cast<const char*>(buffer), sizeof buffer);
    ring.tap_into(buffer, buffer + sizeof buffer);
  }
  // A capture the host opened has the ring's tap while it runs (and takes it away when it
  // ends): then this tap holds nothing.
  std::string all() const {
    const uint8_t* at = ring.tap_position();
    const bool ours = at >= buffer && at <= buffer + sizeof buffer;
    return got + std::string(reinterpret_cast<const char*>(buffer), ours ? at - buffer : 0);
  }
  RxRing& ring;
  uint8_t buffer[61] = {};
  std::string got;
};

void compare(fuzz::FuzzTerminal& fast, fuzz::FuzzTerminal& general) {
  for (int page = 0; page < 2; ++page) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (!(fast.sim.video.cell(r, c, page) == general.sim.video.cell(r, c, page))) differ("cell", r * 100 + c);
    const CursorPos a = fast.sim.video.video_get_cursor(page), b = general.sim.video.video_get_cursor(page);
    if (a.row != b.row || a.col != b.col) differ("cursor", page);
  }
  if (fast.port().sent != general.port().sent) differ("bytes sent", static_cast<long>(fast.port().sent.size()));
  if (fast.sim.printers.output[0] != general.sim.printers.output[0]) differ("printer output", 0);
  if (fast.sim.speaker.tones.size() != general.sim.speaker.tones.size()) differ("beeps", 0);
  if (!(fast.sys.term() == general.sys.term())) differ("terminal state", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < fuzz::kPickBytes) return 0;
  fuzz::FuzzTerminal fast(data[0], data[1]);
  fuzz::FuzzTerminal general(data[0], data[1]);
  general.sys.use_general_paths_only();
  Tap fast_tap(fast.sys.serial.rx), general_tap(general.sys.serial.rx);
  for (std::size_t pos = fuzz::kPickBytes; pos < size; pos += fuzz::kChunk) {
    const std::size_t n = std::min(fuzz::kChunk, size - pos);
    fast.feed(data + pos, n);
    general.feed(data + pos, n);
    compare(fast, general);
    if (fast_tap.all() != general_tap.all()) differ("bytes tapped", static_cast<long>(fast_tap.all().size()));
  }
  return 0;
}
