// What the transfer benchmarks share: a program started on one side of a pty, waited for, and
// the median of a series of timed rounds.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zarin::bench {

// A program with its standard input and output on fd, in dir, its messages in log (empty:
// thrown away); on the slave side it gets the pty as its controlling terminal.
inline pid_t spawn(const std::vector<std::string>& argv, int fd, bool controlling, const std::string& dir,
                   const std::string& log = "") {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (controlling) {
    setsid();
    ioctl(fd, TIOCSCTTY, 0);
  }
  dup2(fd, STDIN_FILENO);
  dup2(fd, STDOUT_FILENO);
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int messages = log.empty() ? open("/dev/null", O_WRONLY) : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(messages, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 when it was killed after `most`.
inline int wait_exit(pid_t pid, std::chrono::steady_clock::duration most) {
  const auto end = std::chrono::steady_clock::now() + most;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(100);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <typename Round>
struct Series {
  const char* name;
  std::vector<Round> rounds;
  double median_seconds() const {
    std::vector<double> t;
    for (const Round& r : rounds) t.push_back(r.seconds);
    return median(t);
  }
};

}  // namespace zarin::bench
