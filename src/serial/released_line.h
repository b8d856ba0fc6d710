// The serial handler taken out for as long as the scope lasts (another program has the
// terminal) and installed again after it, also when a restart or the orderly end unwinds
// through it.
#pragma once

#include "serial/serial.h"

namespace zarin {

class ReleasedLine {
 public:
  explicit ReleasedLine(Serial& serial) : serial_(serial) { serial_.serial_release(); }
  // A command that installed the handler again itself (with the rest of its steps) leaves
  // nothing to do here.
  ~ReleasedLine() {
    if (!serial_.installed()) serial_.serial_install();
  }
  ReleasedLine(const ReleasedLine&) = delete;
  ReleasedLine& operator=(const ReleasedLine&) = delete;

 private:
  Serial& serial_;
};

}  // namespace zarin
