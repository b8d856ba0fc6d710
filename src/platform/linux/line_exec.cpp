// A program as the host: the command run by /bin/sh -c on a new pty whose terminal is 24 by
// 80, described to it as ZARIN with the auto wrap in force when it starts. The line is up
// while the pty is; the program is reaped when it ends.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/linux/child_process.h"
#include "platform/linux/host_environment.h"
#include "platform/linux/line_link.h"

extern char** environ;

namespace zarin {

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr unsigned short kRows = 24;
constexpr unsigned short kColumns = 80;
constexpr int kExecFailed = 127;
constexpr uint8_t kStart = 0x11;
constexpr uint8_t kStop = 0x13;
constexpr auto kHangupGrace = std::chrono::milliseconds(300);
constexpr auto kReapStep = std::chrono::milliseconds(10);

class ExecLink : public LineLink {
 public:
  ExecLink(std::string command, bool host_utf8, bool colour)
      : command_(std::move(command)), host_utf8_(host_utf8), colour_(colour) {}
  ~ExecLink() override { close(); }

  std::string open(uint8_t) override;
  void close() override;
  int fd() const override { return master_; }
  ssize_t write_some(const uint8_t* data, std::size_t n) override;
  bool holds_input() const override { return stopped_; }
  void set_auto_wrap(bool on) override { auto_wrap_ = on; }
  std::string ended(int) override { return "program ended"; }

 private:
  std::string failed(int err) { return "exec:" + command_ + ": " + error_text(err); }
  bool reap(bool wait);

  const std::string command_;
  const bool host_utf8_;
  const bool colour_;
  int master_ = -1;
  pid_t child_ = -1;
  bool stopped_ = false;
  bool auto_wrap_ = false;
};

// The pty's own output stop (IXON) can lose the CR LF of a new line that is being written at
// the moment it stops, so while the program's terminal asks for IXON its STOP and START
// characters are acted on here: the port stops reading, and the program waits on its full pty
// as it would on a stopped one.
ssize_t ExecLink::write_some(const uint8_t* data, std::size_t n) {
  const uint8_t first = data[0];
  if (first == kStop || first == kStart || stopped_) {
    termios t{};
    if (tcgetattr(master_, &t) == 0 && (t.c_iflag & IXON)) {
      if (first == t.c_cc[VSTOP]) {
        stopped_ = true;
        return 1;
      }
      if (first == t.c_cc[VSTART]) {
        stopped_ = false;
        return 1;
      }
      if (t.c_iflag & IXANY) stopped_ = false;
    } else {
      stopped_ = false;
    }
  }
  std::size_t plain = 1;
  while (plain < n && data[plain] != kStop && data[plain] != kStart) ++plain;
  return ::write(master_, data, plain);
}

std::string ExecLink::open(uint8_t) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master < 0) return failed(errno);
  char slave_name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slave_name, sizeof slave_name) != 0) {
    const int err = errno;
    ::close(master);
    return failed(err);
  }
  const winsize size{kRows, kColumns, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);

  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> user_env;
  for (char** e = environ; *e != nullptr; ++e) user_env.emplace_back(*e);
  std::vector<std::string> env_text = host_environment(user_env, host_terminal(auto_wrap_, colour_), host_utf8_);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = "sh", arg1 = "-c", arg2 = command_;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};

  const pid_t pid = fork();
  if (pid < 0) {
    const int err = errno;
    ::close(master);
    return failed(err);
  }
  if (pid == 0) {
    setsid();
    const int slave = ::open(slave_name, O_RDWR);  // the session's controlling terminal
    if (slave < 0) _exit(kExecFailed);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    prepare_child();
    execve(kShell, argv, envp.data());
    _exit(kExecFailed);
  }
  master_ = master;
  child_ = pid;
  stopped_ = false;
  return {};
}

bool ExecLink::reap(bool wait) {
  if (child_ <= 0) return true;
  if (waitpid(child_, nullptr, wait ? 0 : WNOHANG) == 0) return false;
  child_ = -1;
  return true;
}

void ExecLink::close() {
  if (master_ >= 0) ::close(master_);  // the program's terminal hangs up
  master_ = -1;
  if (reap(false)) return;
  kill(-child_, SIGHUP);
  kill(child_, SIGHUP);
  for (auto waited = std::chrono::milliseconds(0); waited < kHangupGrace; waited += kReapStep) {
    if (reap(false)) return;
    std::this_thread::sleep_for(kReapStep);
  }
  kill(-child_, SIGKILL);
  kill(child_, SIGKILL);
  reap(true);
}

}  // namespace

std::unique_ptr<LineLink> make_exec_link(const std::string& command, bool host_utf8, bool colour) {
  return std::make_unique<ExecLink>(command, host_utf8, colour);
}

}  // namespace zarin
