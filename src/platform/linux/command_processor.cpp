/*
 * Runs the program in a forked child and waits for it to end. Whether it started at all is learned
 * from a close-on-exec pipe, and its own exit status is not passed on.
 */
#include "platform/linux/command_processor.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/linux/child_process.h"
#include "platform/linux/host_signals.h"

namespace zarin {

uint8_t run_interactive(const std::string& path) {
  // The child reports a failed exec through this pipe; it closes unread when exec works.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return static_cast<uint8_t>(DosError::kInsufficientMemory);
  KeyboardSignalsIgnored ignored;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return static_cast<uint8_t>(DosError::kInsufficientMemory);
  }
  if (pid == 0) {
    close(report[0]);
    prepare_child(report[1]);
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // A name without a slash is searched for in PATH.
    if (path.find('/') != std::string::npos) execv(path.c_str(), argv);
    else execvp(path.c_str(), argv);
    const int err = errno;
    [[maybe_unused]] ssize_t n = write(report[1], &err, sizeof err);
    _exit(127);
  }
  // The parent's copy has to be closed before the read, which would otherwise never see the end of
  // the pipe when exec works.
  close(report[1]);
  int err = 0;
  ssize_t got;
  do got = read(report[0], &err, sizeof err); while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A status of 127 would not do as the sign, since a program that ran can end with it too.
  return got > 0 ? static_cast<uint8_t>(DosError::kFileNotFound) : 0;
}

}  // namespace zarin
