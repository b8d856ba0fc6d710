// What a local command asks the frame to set up again after it changed what the frame set up:
// the handlers after another program had the terminal, the key tables after a change of mode.
#pragma once

namespace zarin {

class FrameSetUp {
 public:
  // Empties the receive ring too, unless keep_received.
  virtual void install_handlers(bool keep_received = false) = 0;
  virtual void select_mode_key_table() = 0;

 protected:
  ~FrameSetUp() = default;
};

}  // namespace zarin
