// Programs on either side of a pty pair for the transfer benchmarks: started with their
// standard input and output on one side, and waited for.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace zarin::bench {

using Clock = std::chrono::steady_clock;

// A program with its standard input and output on fd and its messages in log; on the slave
// side it gets the pty as its controlling terminal.
inline pid_t spawn(const std::vector<std::string>& argv, int fd, bool controlling, const std::string& dir,
            const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (controlling) {
    setsid();
    ioctl(fd, TIOCSCTTY, 0);
  }
  dup2(fd, STDIN_FILENO);
  dup2(fd, STDOUT_FILENO);
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int messages = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(messages, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

inline int wait_exit(pid_t pid, Clock::duration most) {
  const auto end = Clock::now() + most;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(100);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zarin::bench
