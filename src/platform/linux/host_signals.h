// The signals the program answers: every signal that would end it (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGUSR1 ... the real-time ones) asks for the orderly end, SIGWINCH for a redraw;
// each sets a flag and wakes the main thread's wait. SIGPIPE and SIGXFSZ are ignored, so a
// dead printer command or connection and a file-size limit show as write errors. The faults
// are the crash restore's.
#pragma once

namespace zarin {

class WakeSignal;

class HostSignals {
 public:
  // Installs the handlers; the previous dispositions come back on destruction. One at a time.
  explicit HostSignals(WakeSignal& wake);
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  bool termination_requested() const;
  // True once after each SIGWINCH.
  bool take_resize();
};

// While a command processor runs on the user's terminal, Ctrl-C and Ctrl-\ typed there reach
// our process group too: they are the command's, not ours.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored();
  ~KeyboardSignalsIgnored();
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;
};

}  // namespace zarin
