// An lrzsz tool run on the far end of a line the test holds (a pty's master, say), in a
// directory of its own, and how it ended.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zarin::test {

// An lrzsz program in dir with the device's far end as its terminal; its messages in peer.log.
inline pid_t run_peer(int far_end, const std::string& dir, std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid == 0) {
    fcntl(far_end, F_SETFL, 0);  // lrzsz reads its terminal blocking
    dup2(far_end, STDIN_FILENO);
    dup2(far_end, STDOUT_FILENO);
    const int log = open((dir + "/peer.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

inline std::optional<int> exit_status(pid_t pid, std::chrono::seconds most) {
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + most;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

}  // namespace zarin::test
