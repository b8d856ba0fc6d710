// The program's non-local exits: a restart-like re-entry or the orderly end abandons whatever
// is in progress and is caught by the frame's run loop, which continues from the right step.
#pragma once

namespace zarin {

enum class Reentry {
  kRestart,        // restart_terminal: start-up from the scrolling region on
  kReinstall,      // reinstall_and_redraw: key tables, handlers, help box
  kRedrawHelp,     // redraw_help_screen: clear, home, help box
};

struct ReentryRequest {
  Reentry point;
  // The host's reset: what it sent after the reset is shown after it, not dropped.
  bool keep_received = false;
};

struct TerminationRequest {};

// The early exit before the handlers are installed: nothing to release.
struct EarlyExitRequest {};

// Asked for from wherever a command or the host wants it; the frame's run loop catches them.
[[noreturn]] inline void restart_terminal() { throw ReentryRequest{Reentry::kRestart}; }
// The host's ESC c: a restart that keeps what is waiting in the receive ring.
[[noreturn]] inline void restart_keeping_received() { throw ReentryRequest{Reentry::kRestart, true}; }
[[noreturn]] inline void reinstall_and_redraw() { throw ReentryRequest{Reentry::kReinstall}; }
[[noreturn]] inline void redraw_help_screen() { throw ReentryRequest{Reentry::kRedrawHelp}; }
[[noreturn]] inline void terminate_program() { throw TerminationRequest{}; }

}  // namespace zarin
