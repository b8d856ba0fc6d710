// Work that falls due with time and is done whenever the system waits or loops: the frame runs
// every hook it was given from its one wait and its pump, and sleeps no longer than they allow.
#pragma once

namespace zarin {

class IdleHook {
 public:
  virtual ~IdleHook() = default;
  // Does the work if it is due now.
  virtual void run_when_due() = 0;
  // How long the system may sleep before the work is due; at most `most`.
  virtual unsigned hundredths_until_due(unsigned most) = 0;
};

}  // namespace zarin
