// A machine that is the sim machine in all but its waits and the request to end, for tests
// whose clock runs elsewhere (in real time, or shared with another system).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"

namespace zarin::test {

class SimMachineFront : public Machine {
 public:
  explicit SimMachineFront(SimMachine& sim) : sim_(sim) {}
  uint8_t dos_major_version() override { return sim_.dos_major_version(); }
  uint8_t machine_model() override { return sim_.machine_model(); }
  uint16_t equipment_list() override { return sim_.equipment_list(); }
  std::vector<std::string> environment() override { return sim_.environment(); }
  uint8_t run_command_processor(const std::string& path) override { return sim_.run_command_processor(path); }
  std::string shipped_file(const std::string& name) override { return sim_.shipped_file(name); }
  void tick() override {}

 private:
  SimMachine& sim_;
};

}  // namespace zarin::test
