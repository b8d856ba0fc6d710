// The real program on a pty whose user side is a terminal that takes the window-size request,
// as xterm does: started in the common 80x24 window it asks for 80x25, takes the resize, shows
// its banner and runs, and asks for 80x24 again when it ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGrowRequest = "\x1b[8;25;80t";
constexpr const char* kGiveBackRequest = "\x1b[8;24;80t";

class GrowingTerminal {
 public:
  GrowingTerminal(const std::string& binary, const fs::path& dir) {
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("ZARIN", (dir.string() + "/").c_str(), 1);
      unsetenv("LINES");
      unsetenv("COLUMNS");
      execl(binary.c_str(), binary.c_str(), "--com1", "exec:cat", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GrowingTerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads what the program writes, growing the pty when asked, until `text` has come.
  bool wait_for(const std::string& text, int seconds = 10) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up || !read_some()) return false;
    }
    return true;
  }
  void type(const std::string& keys) { [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size()); }
  // Waits for the program to end, reading its last output; its exit status, or -1.
  // The exit status, waited for up to ten seconds (by the clock: once the program has closed
  // its terminal, reads come back at once).
  int end_status() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        while (read_some()) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (!read_some()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  int rows() const {
    winsize ws{};
    ioctl(master_, TIOCGWINSZ, &ws);
    return ws.ws_row;
  }

 private:
  bool read_some() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 50) < 0) return false;
    if (p.revents & POLLIN) {
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      output_.append(buf, static_cast<std::size_t>(n));
    } else if (p.revents & (POLLHUP | POLLERR)) {
      return false;
    }
    if (!grown_ && output_.find(kGrowRequest) != std::string::npos) {
      winsize ws{};
      ws.ws_row = 25;
      ws.ws_col = 80;
      ioctl(master_, TIOCSWINSZ, &ws);
      grown_ = true;
    }
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool grown_ = false;
  bool ended_ = false;
  std::string output_;
};

TEST(StartUpOnAGrowingTerminal, AnEightyByTwentyFourWindowGrowsAndGetsItsSizeBack) {
  const char* binary = std::getenv("ZARIN_BINARY");
  if (binary == nullptr || !fs::exists(binary)) GTEST_SKIP() << "ZARIN_BINARY is not set";
  const fs::path dir = fresh_test_directory("grow", "pty");
  {
    GrowingTerminal t(binary, dir);
    ASSERT_TRUE(t.wait_for(kGrowRequest)) << t.output();
    ASSERT_TRUE(t.wait_for("Press any key to continue....")) << t.output();
    EXPECT_EQ(t.rows(), 25);
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press Ctrl F8 to Exit")) << t.output();
    kill(t.pid(), SIGTERM);
    EXPECT_EQ(t.end_status(), 0) << t.output();
    EXPECT_NE(t.output().find(kGiveBackRequest), std::string::npos) << t.output();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zarin::test
