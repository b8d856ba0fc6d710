// The real machine: the user's terminal as screen and keyboard, the local clock, the terminal
// bell, printers, files, serial lines and the user's shell, gathered as one Platform.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/linux/crash_restore.h"
#include "platform/linux/host_signals.h"
#include "platform/linux/linux_machine.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/log_file.h"
#include "platform/linux/presenter.h"
#include "platform/linux/printers.h"
#include "platform/linux/serial_lines.h"
#include "platform/linux/terminal_bell.h"
#include "platform/linux/terminal_clipboard.h"
#include "platform/linux/terminal_keyboard.h"
#include "platform/linux/wake.h"
#include "platform/critical_error_files.h"
#include "platform/platform.h"
#include "platform/posix_files.h"

namespace zarin {

struct LinuxOptions {
  SerialLineOptions lines;
  std::string lpt1;  // empty: not configured
  std::string lpt2;
  bool mono = false;
  std::string log;  // --log FILE; empty: no session log
};

class LinuxPlatform {
 public:
  // Takes over the terminal on standard input and output. The locale must be UTF-8 already
  // (use_utf8_locale). Throws std::runtime_error when the terminal cannot be used.
  explicit LinuxPlatform(const LinuxOptions& options);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform() { return platform_; }
  // The --log file, or null.
  AppendFile* log_file() { return log_file_.get(); }
  // Gives the terminal back as the user had it and prints what the displayed page last held,
  // so the program's last messages stay readable. Once; the devices stay usable.
  void shutdown();

 private:
  uint16_t equipment(bool mono) const;

  std::unique_ptr<LogFile> log_file_;  // first: a file that cannot be opened stops the start
  TextVideo video_;
  WakeSignal wake_;
  HostSignals signals_;
  termios user_modes_{};
  Presenter presenter_;
  CrashRestore crash_restore_;
  TerminalKeyboard keyboard_;
  LocalClock clock_;
  TerminalBell speaker_;
  TerminalClipboard clipboard_;
  LinePrinters printers_;
  PosixFileSystem files_;
  CriticalErrorFiles dos_files_{files_};  // what the system sees: the critical-error exit in front
  std::unique_ptr<SerialPorts> serial_;
  LinuxMachine machine_;
  Platform platform_;
  bool shut_down_ = false;
};

}  // namespace zarin
