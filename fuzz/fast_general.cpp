// The same host output through the receive path's short cuts and through its general paths
// only: the video memory of both pages, the cursors, the bytes sent, the printer output and
// the terminal state must come out the same after every chunk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_terminal.h"

namespace {

using namespace zarin;

[[noreturn]] void differ(const char* what, long where) {
  std::fprintf(stderr, "short cut and general path differ: %s (%ld)\n", what, where);
  std::abort();
}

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
  for (std::size_t pos = fuzz::kPickBytes; pos < size; pos += fuzz::kChunk) {
    const std::size_t n = std::min(fuzz::kChunk, size - pos);
    fast.feed(data + pos, n);
    general.feed(data + pos, n);
    compare(fast, general);
  }
  return 0;
}
