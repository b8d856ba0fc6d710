#include "platform/linux/child_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace zarin {

namespace {

constexpr int kFirstInherited = 3;  // after standard input, output and error
// The kernel's sigaction record, all zero: SIG_DFL, no flags, an empty mask, whatever the
// architecture's field order. Larger than any architecture's record.
constexpr unsigned long kDefaultAction[8] = {};
constexpr long kKernelSigsetBytes = (NSIG - 1) / 8;

// Closes from..to; a kernel without close_range gets a close of each.
void close_descriptors(unsigned from, unsigned to) {
  if (from > to) return;
  if (close_range(from, to, 0) == 0) return;
  rlimit limit{};
  const unsigned last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < to ? static_cast<unsigned>(limit.rlim_cur) : to;
  for (unsigned fd = from; fd <= last && fd < static_cast<unsigned>(INT_MAX); ++fd) close(static_cast<int>(fd));
}

}  // namespace

void prepare_child(int keep_fd) {
  // Straight to the kernel: the C library refuses to touch the two signals it reserves, which
  // an ignoring parent may have handed down as well.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) syscall(SYS_rt_sigaction, sig, kDefaultAction, nullptr, kKernelSigsetBytes);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (keep_fd < kFirstInherited) {
    close_descriptors(kFirstInherited, UINT_MAX);
  } else {
    close_descriptors(kFirstInherited, static_cast<unsigned>(keep_fd) - 1);
    close_descriptors(static_cast<unsigned>(keep_fd) + 1, UINT_MAX);
  }
}

}  // namespace zarin
