// A pseudo terminal for tests of the linux platform: the program side as FILE*s, the user's
// side as a descriptor the test reads what was drawn from and writes keys to.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zarin::test {

class PtyTerminal {
 public:
  PtyTerminal(int rows = 25, int columns = 80) {
    unsetenv("LINES");  // the terminal's own size must count
    unsetenv("COLUMNS");
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
  }
  ~PtyTerminal() {
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
    hang_up();
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  FILE* out() const { return out_; }
  FILE* in() const { return in_; }
  int slave() const { return slave_; }
  int master() const { return master_; }

  // Everything the program side wrote, collected until the line stays quiet for quiet_ms.
  std::string drain(int quiet_ms = 50) {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) return got;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  // The user's side goes away, as when the terminal window is closed.
  void hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void type(const std::string& keys) {
    [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};

}  // namespace zarin::test
