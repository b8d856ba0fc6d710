// Wakes the main thread's wait from another thread (the line receivers) or a signal handler.
#pragma once

namespace zarin {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int fd() const { return fd_; }  // readable while a wake is pending; poll() on it
  void notify();                  // async-signal-safe
  void drain();

 private:
  int fd_ = -1;
};

}  // namespace zarin
