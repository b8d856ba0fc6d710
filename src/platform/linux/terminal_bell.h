// The PC speaker on the linux platform: the host terminal's bell, once per tone. How long the
// tone lasts is the system's own timed wait.
#pragma once

#include "platform/linux/presenter.h"
#include "platform/speaker.h"

namespace zarin {

class TerminalBell : public Speaker {
 public:
  explicit TerminalBell(Presenter& presenter) : presenter_(presenter) {}
  void tone_on(uint16_t) override { presenter_.bell(); }
  void tone_off() override {}

 private:
  Presenter& presenter_;
};

}  // namespace zarin
