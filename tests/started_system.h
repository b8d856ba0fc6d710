// A system on the sim platform as start-up leaves it, for every test of the running program:
// the program's own start-up steps run (the banner's key typed, the data files loaded, or
// created at this first start, in the sim directory, the line installed) up to the main loop.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "sim_system.h"

namespace zarin::test {

// Runs start-up on a system built on this sim machine. The test begins on an empty emulation
// area, with none of start-up's beeps counted.
inline void start_system(System& sys, SimPlatform& sim) {
  sim.keyboard.type(" ");
  sys.frame.start();
  sys.screen.clear_screen_area();
  sys.screen.cursor_home();
  sim.speaker.tones.clear();
}

struct StartedSystem : SimSystem {
  StartedSystem() { start_system(sys, sim); }

  // Host bytes, interpreted.
  void feed(const std::string& bytes) {
    host(bytes);
    drain();
  }
  Cell cell(int row, int col) const { return sim.video.cell(row, col); }
  int beeps() const { return sim.speaker.count(kBeepDivisor); }
  // The bytes of a file in the sim directory; empty when there is none.
  std::string file(const std::string& name) const {
    std::ifstream in(sim.path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Every cell of the terminal page, the status row included.
  TextVideo::Page page0() const {
    TextVideo::Page p;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) p[r * kColumns + c] = sim.video.cell(r, c, 0);
    return p;
  }
};

}  // namespace zarin::test
