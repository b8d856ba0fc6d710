// Puts the user's terminal back when the program dies of a fault signal (SIGSEGV, SIGBUS,
// SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP): the terminal's exit sequences and the modes saved
// at start-up, written with async-signal-safe calls only; then the signal takes its default
// course.
#pragma once

#include <termios.h>

#include <string_view>

namespace zarin {

class CrashRestore {
 public:
  // fd: the terminal; saved: its modes before the program changed them.
  CrashRestore(int fd, const termios& saved, std::string_view exit_sequences);
  ~CrashRestore();
  CrashRestore(const CrashRestore&) = delete;
  CrashRestore& operator=(const CrashRestore&) = delete;
};

}  // namespace zarin
