#include "platform/linux/host_signals.h"

#include <signal.h>

#include <atomic>
#include <iterator>

#include "platform/linux/wake.h"

namespace zarin {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};
// Signals whose disposition this program changes, which a child must not inherit.
constexpr int kChildDefaults[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH};

std::atomic<bool> g_terminate{false};
std::atomic<bool> g_resize{false};
std::atomic<WakeSignal*> g_wake{nullptr};
static_assert(std::atomic<WakeSignal*>::is_always_lock_free);

struct sigaction g_saved_termination[std::size(kTerminationSignals)];
struct sigaction g_saved_winch;
struct sigaction g_saved_pipe;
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

}  // namespace

HostSignals::HostSignals(WakeSignal& wake) {
  g_terminate.store(false);
  g_resize.store(false);
  g_wake.store(&wake);
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    install(kTerminationSignals[i], on_termination, &g_saved_termination[i]);
  install(SIGWINCH, on_resize, &g_saved_winch);
  install(SIGPIPE, SIG_IGN, &g_saved_pipe);
  install(SIGXFSZ, SIG_IGN, nullptr);  // a file size limit shows as a short write, as a full disk
}

HostSignals::~HostSignals() {
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    sigaction(kTerminationSignals[i], &g_saved_termination[i], nullptr);
  sigaction(SIGWINCH, &g_saved_winch, nullptr);
  sigaction(SIGPIPE, &g_saved_pipe, nullptr);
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

void reset_signals_for_exec() {
  for (int sig : kChildDefaults) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace zarin
