// A system as start-up leaves it, for the commands that take the terminal screen over: the
// screen-save block taken, the data directory in the sim directory, the handlers installed.
#pragma once

#include <fstream>
#include <string>

#include "sim_system.h"

namespace zarin::test {

struct StartedSystem : SimSystem {
  StartedSystem() {
    sys.facts.screen_save_block.assign(kScreenSaveBytes, 0);
    sys.facts.data_directory = sim.dir + "/";
    sys.frame.select_mode_key_table();
    sys.frame.install_handlers();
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
