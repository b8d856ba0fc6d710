#include "platform/linux/crash_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace zarin {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
constexpr std::size_t kMaxSequenceBytes = 256;

// Everything the handler needs, prepared beforehand: it only calls write and tcsetattr.
int g_fd = -1;
termios g_saved{};
char g_sequences[kMaxSequenceBytes];
std::size_t g_sequence_length = 0;
struct sigaction g_previous[std::size(kCrashSignals)];

void on_crash(int sig) {
  if (g_fd >= 0) {
    [[maybe_unused]] ssize_t n = write(g_fd, g_sequences, g_sequence_length);
    tcsetattr(g_fd, TCSANOW, &g_saved);
  }
  // SA_RESETHAND put the default action back and SA_NODEFER lets it act at once.
  raise(sig);
}

}  // namespace

CrashRestore::CrashRestore(int fd, const termios& saved, std::string_view exit_sequences) {
  g_saved = saved;
  g_sequence_length = std::min(exit_sequences.size(), kMaxSequenceBytes);
  std::copy_n(exit_sequences.begin(), g_sequence_length, g_sequences);
  g_fd = fd;
  struct sigaction sa {};
  sa.sa_handler = on_crash;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &sa, &g_previous[i]);
}

CrashRestore::~CrashRestore() {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &g_previous[i], nullptr);
  g_fd = -1;
}

}  // namespace zarin
