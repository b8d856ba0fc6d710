// A started system's line, COM1, seen from its receive ring and its port.
#pragma once

#include <string>

#include "started_system.h"

namespace zarin::test {

struct InstalledLine {
  explicit InstalledLine(uint8_t high_xoff_level = 1) {
    sys().settings().record().high_xoff_level = high_xoff_level;
    serial().apply_flow_levels();
  }
  System& sys() { return s.sys; }
  Serial& serial() { return s.sys.serial; }
  SimPort& port() { return s.sim.serial.ports[0]; }
  void host_bytes(int n, char b = 'x') { port().receive(std::string(n, b)); }
  // Everything waiting, taken as the consumer takes it.
  std::string take_all() {
    std::string got;
    while (!serial().rx_empty()) got.push_back(static_cast<char>(serial().rx_take()));
    return got;
  }
  void take(int n) {
    for (int i = 0; i < n; ++i) serial().rx_take();
  }
  int beeps() const { return s.beeps(); }

  StartedSystem s;
};

}  // namespace zarin::test
