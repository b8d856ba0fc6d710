// Keys to the line: poll_keyboard handles at most one key per pass of the main loop.
#pragma once

#include <cstdint>

namespace zarin {

class System;

class KeyInput {
 public:
  explicit KeyInput(System& sys) : sys_(sys) {}

  void poll_keyboard();

 private:
  System& sys_;
};

}  // namespace zarin
