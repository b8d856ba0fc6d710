// A virtual X display (Xvfb) for running the real program in a real xterm, driven with
// xdotool, and the processes a test starts there, each ended by its id when the test is done.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tmux_session.h"

extern char** environ;

namespace zarin::test {

class Child {
 public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(Child&& o) noexcept : pid_(std::exchange(o.pid_, -1)) {}
  Child& operator=(Child&& o) noexcept {
    std::swap(pid_, o.pid_);
    return *this;
  }
  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Starts argv with the environment plus `env` (NAME=VALUE, replacing the same names); out_fd,
// when given, is the child's descriptor 3. Everything is made before the fork.
inline Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd = -1) {
  std::vector<std::string> env_text(env);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || mine.rfind(name, 0) == 0;
    if (!replaced) env_text.push_back(entry);
  }
  std::vector<char*> envp, args;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text(argv);
  for (std::string& a : argv_text) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return Child(pid);
  if (out_fd >= 0) dup2(out_fd, 3);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

inline bool installed(const char* tool) { return !run_output(std::string("command -v ") + tool).empty(); }

// Xvfb on a display number of its own choice, told on a pipe; name() is empty when it could
// not be started.
class XDisplay {
 public:
  static constexpr int kStartSeconds = 10;

  XDisplay() {
    int p[2];
    if (pipe(p) != 0) return;
    server_ = spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, p[1]);
    close(p[1]);
    std::string number;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
      pollfd pf{p[0], POLLIN, 0};
      if (poll(&pf, 1, 100) <= 0) continue;
      char buf[16];
      const ssize_t n = read(p[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    close(p[0]);
    if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
  }

  const std::string& name() const { return name_; }
  std::string xdotool(const std::string& args) const {
    return run_output("DISPLAY=" + name_ + " xdotool " + args + " 2>/dev/null");
  }
  // The first xterm window on the display, focused for the keys xdotool types; empty when none.
  std::string focused_xterm() const {
    const std::string windows = xdotool("search --sync --class xterm");
    if (windows.empty()) return {};
    const std::string first = windows.substr(0, windows.find('\n'));
    xdotool("windowfocus --sync " + first);
    return first;
  }

 private:
  Child server_;
  std::string name_;
};

// What a test of the program in an xterm holds: the program, the display, a directory of its
// own with the host of the program's line, and the xterm; TestBase is the test's gtest base.
template <class TestBase>
class XtermTest : public TestBase {
 protected:
  // Empty when the test can run (Xvfb, xterm, xdotool and `tools` there); otherwise why not.
  std::string set_up(const std::string& what, const std::string& name, std::initializer_list<const char*> tools) {
    binary_ = real_program();
    if (binary_.empty()) return "no ZARIN_BINARY";
    for (const char* tool : {"Xvfb", "xterm", "xdotool"})
      if (!installed(tool)) return std::string("no ") + tool;
    for (const char* tool : tools)
      if (!installed(tool)) return std::string("no ") + tool;
    display_ = std::make_unique<XDisplay>();
    if (display_->name().empty()) return "no X display server could be started";
    dir_ = fresh_test_directory(what, name);
    host_ = std::make_unique<RecordingHost>(dir_);
    return {};
  }
  void TearDown() override {
    xterm_ = Child();
    display_.reset();
    host_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string binary_;
  std::unique_ptr<XDisplay> display_;
  std::filesystem::path dir_;
  std::unique_ptr<RecordingHost> host_;
  Child xterm_;
};

}  // namespace zarin::test
