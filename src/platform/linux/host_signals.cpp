#include "platform/linux/host_signals.h"

#include <signal.h>

#include <atomic>
#include <iterator>

#include "platform/linux/wake.h"

namespace zarin {

namespace {

// Every signal whose default ends the process, except the faults the crash restore answers
// and SIGKILL: each asks for the orderly end, so the terminal is always given back. The
// real-time signals are added at run time.
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
                                       SIGSTKFLT};
// A dead printer command or connection shows as a write error (EPIPE), a file-size limit as
// the write error of a full disk or a printer out of paper (EFBIG).
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};

std::atomic<bool> g_terminate{false};
std::atomic<bool> g_resize{false};
std::atomic<WakeSignal*> g_wake{nullptr};
static_assert(std::atomic<WakeSignal*>::is_always_lock_free);

struct sigaction g_saved[NSIG];
bool g_changed[NSIG];
struct sigaction g_saved_keyboard[std::size(kKeyboardSignals)];

void wake_main_thread() {
  if (WakeSignal* w = g_wake.load()) w->notify();
}

void on_termination(int) {
  g_terminate.store(true);
  wake_main_thread();
}

void on_resize(int) {
  g_resize.store(true);
  wake_main_thread();
}

void install(int sig, void (*handler)(int), struct sigaction* saved) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, saved);
}

void take_over(int sig, void (*handler)(int)) {
  install(sig, handler, &g_saved[sig]);
  g_changed[sig] = true;
}

}  // namespace

HostSignals::HostSignals(WakeSignal& wake) {
  g_terminate.store(false);
  g_resize.store(false);
  g_wake.store(&wake);
  for (int sig : kTerminationSignals) take_over(sig, on_termination);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take_over(sig, on_termination);
  for (int sig : kIgnoredSignals) take_over(sig, SIG_IGN);
  take_over(SIGWINCH, on_resize);
}

HostSignals::~HostSignals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_changed[sig]) continue;
    sigaction(sig, &g_saved[sig], nullptr);
    g_changed[sig] = false;
  }
  g_wake.store(nullptr);
}

bool HostSignals::termination_requested() const { return g_terminate.load(std::memory_order_relaxed); }

bool HostSignals::take_resize() {
  if (!g_resize.load(std::memory_order_relaxed)) return false;
  return g_resize.exchange(false);
}

KeyboardSignalsIgnored::KeyboardSignalsIgnored() {
  for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i)
    install(kKeyboardSignals[i], SIG_IGN, &g_saved_keyboard[i]);
}

KeyboardSignalsIgnored::~KeyboardSignalsIgnored() {
  for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i)
    sigaction(kKeyboardSignals[i], &g_saved_keyboard[i], nullptr);
}

}  // namespace zarin
