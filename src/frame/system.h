// The whole terminal: the settings, the terminal state and one object per subsystem,
// built in order on a platform and wired to each other.
#pragma once

#include "display/screen.h"
#include "display/scrollback.h"
#include "dialer/dialer.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/critical_error.h"
#include "frame/frame.h"
#include "frame/local_commands.h"
#include "keyboard/key_input.h"
#include "macros/macros.h"
#include "platform/platform.h"
#include "printer/printer_support.h"
#include "serial/serial.h"
#include "setup/setup.h"
#include "transfer/capture.h"
#include "transfer/host_transfers.h"
#include "transfer/incoming_files.h"
#include "transfer/transfer_progress.h"
#include "transfer/upload.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/zmodem.h"
#include "transfer/zmodem_host_start.h"
#include "utilities/help_viewer.h"
#include "utilities/scrollback_view.h"
#include "frame/line_input.h"
#include "utilities/disk_commands.h"

namespace zarin {

class System {
 public:
  explicit System(Platform& platform);
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Start-up to termination; returns the process exit status.
  int run() { return frame.run(); }

  Settings& settings() { return setup.settings; }
  // Every received byte by the general paths of the ring and the screen writer, never their
  // short cuts: what both give must be the same (the differential fuzzer compares them).
  void use_general_paths_only() {
    serial.rx.set_byte_by_byte(true);
    screen.set_general_path_only(true);
  }
  TerminalState& term() { return emulator.term; }

  Platform& pc;
  StartUpFacts facts;
  Frame frame;
  Setup setup;
  BeepWait waits;
  HostTransfers transfers;
  Emulator emulator;  // before the screen, which keeps a reference to the terminal state
  Screen screen;
  StatusLine status;
  Serial serial;
  Capture capture;  // after the line, whose receive ring it taps
  PrinterSupport printer;
  Dialer dialer;
  Macros macros;
  KeyInput keys;
  LineInput line_input;
  DiskCommands disk_commands;
  Upload upload;
  TransferProgress progress;
  IncomingFiles incoming;
  Xmodem xmodem;
  Ymodem ymodem;
  Zmodem zmodem;
  ZmodemHostStart zmodem_start;
  HelpViewer help;
  ScrollbackView history_view;
  CriticalErrorPrompt critical_errors;
  LocalCommands local_commands;
  // The screen only keeps a reference; last, so that the memory of the parts the flood goes
  // through lies as it did without it.
  Scrollback history;
};

}  // namespace zarin
