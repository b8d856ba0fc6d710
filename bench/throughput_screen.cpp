// zarin-throughput-screen FILE: the emulation area (rows 1-24) after a fresh terminal on the sim
// machine has interpreted FILE as host output, one row per line in UTF-8, trailing blanks
// dropped. The throughput script compares the real program's final screen with it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "frame/system.h"
#include "platform/cp437_unicode.h"
#include "platform/utf8.h"
#include "platform/sim/sim_platform.h"

namespace {
// The ring is kept filled past the longest sequence, so the parser never waits for a byte
// (on the sim machine such a wait would time the sequence out).
constexpr std::size_t kFillTo = 1800;
constexpr std::size_t kKeepAtLeast = 256;
}  // namespace

int main(int argc, char** argv) {
  using namespace zarin;
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarin-throughput-screen FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  SimPlatform sim;
  sim.machine.give_up_after_us = std::numeric_limits<uint64_t>::max() / 2;
  System sys(sim.platform);
  sys.frame.install_handlers();
  SimPort& port = sim.serial.ports[sys.serial.active_port];
  std::size_t pos = 0;
  auto waiting = [&] { return static_cast<std::size_t>(sys.serial.rx_count()); };
  while (pos < data.size()) {
    const std::size_t n = std::min(kFillTo - waiting(), data.size() - pos);
    port.receive(data.substr(pos, n));
    pos += n;
    while (waiting() > kKeepAtLeast) sys.emulator.process_received_byte();
  }
  while (sys.emulator.process_received_byte()) {
  }
  for (int r = 0; r <= kLastEmulationRow; ++r) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) append_utf8(row, cp437_to_unicode(sim.video.cell(r, c).ch));
    row.erase(row.find_last_not_of(' ') + 1);
    std::printf("%s\n", row.c_str());
  }
  return 0;
}
