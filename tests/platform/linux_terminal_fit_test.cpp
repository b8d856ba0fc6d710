// The look at the user's terminal before anything is drawn: its type must address the cursor,
// and a window smaller than 80x25 is asked to grow; one that grows is taken (and given its size
// back at the end), one that does not is refused naming both sizes.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "platform/linux/terminal_fit.h"
#include "pty_terminal.h"

namespace zarin {
namespace {

// The user's side of the pty: records what the program side writes and, if it is a terminal
// that takes the window-size request, resizes the pty as asked.
class UserSide {
 public:
  UserSide(test::PtyTerminal& pty, bool grows) : pty_(pty), grows_(grows), thread_([this] { run(); }) {}
  ~UserSide() {
    stop_ = true;
    thread_.join();
  }
  std::string seen() {
    std::lock_guard<std::mutex> g(mutex_);
    return seen_;
  }

 private:
  void run() {
    const std::regex request("\x1b\\[8;([0-9]+);([0-9]+)t");
    char buf[256];
    while (!stop_) {
      pollfd p{pty_.master(), POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = read(pty_.master(), buf, sizeof buf);
      if (n <= 0) continue;
      std::string all;
      {
        std::lock_guard<std::mutex> g(mutex_);
        seen_.append(buf, static_cast<std::size_t>(n));
        all = seen_;
      }
      std::smatch m;
      if (grows_ && std::regex_search(all, m, request)) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(std::stoi(m[1]));
        ws.ws_col = static_cast<unsigned short>(std::stoi(m[2]));
        ioctl(pty_.master(), TIOCSWINSZ, &ws);
        grows_ = false;  // once
      }
    }
  }

  test::PtyTerminal& pty_;
  std::atomic<bool> grows_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string seen_;
  std::thread thread_;
};

// Polls until the user's side has seen `text`; false after a generous time.
bool eventually_seen(UserSide& user, const std::string& text) {
  for (int i = 0; i < 200 && user.seen() != text; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return user.seen() == text;
}

winsize size_of(const test::PtyTerminal& pty) {
  winsize ws{};
  ioctl(pty.slave(), TIOCGWINSZ, &ws);
  return ws;
}

TEST(TerminalFit, ASmallWindowThatGrowsIsTakenAndGivenItsSizeBack) {
  struct Case { int rows, columns; const char* request, *give_back; } cases[] = {
      {24, 80, "\x1b[8;25;80t", "\x1b[8;24;80t"},
      {20, 100, "\x1b[8;25;100t", "\x1b[8;20;100t"},
  };
  for (const Case& c : cases) {
    test::PtyTerminal pty(c.rows, c.columns);
    UserSide user(pty, true);
    {
      const TerminalFit fit(pty.slave(), "xterm-256color");
      EXPECT_EQ(fit.refusal(), "");
      EXPECT_TRUE(fit.grew());
      EXPECT_EQ(size_of(pty).ws_row, 25);
      EXPECT_EQ(user.seen(), c.request);
    }
    EXPECT_TRUE(eventually_seen(user, std::string(c.request) + c.give_back)) << user.seen();
  }
}

TEST(TerminalFit, AWindowResizedByTheUserIsNotGivenTheOldSizeBack) {
  test::PtyTerminal pty(24, 80);
  UserSide user(pty, true);
  {
    const TerminalFit fit(pty.slave(), "xterm-256color");
    ASSERT_TRUE(fit.grew());
    winsize bigger{40, 120, 0, 0};
    ioctl(pty.master(), TIOCSWINSZ, &bigger);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(user.seen(), "\x1b[8;25;80t");
}

TEST(TerminalFit, AWindowThatFitsIsNotAskedAnything) {
  test::PtyTerminal pty(25, 80);
  UserSide user(pty, true);
  const TerminalFit fit(pty.slave(), "xterm-256color");
  EXPECT_EQ(fit.refusal(), "");
  EXPECT_FALSE(fit.grew());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(user.seen(), "");
}

TEST(TerminalFit, RefusalsNameWhatIsMissing) {
  struct Case { int rows, columns; const char* term, *refusal; } cases[] = {
      {24, 80, "xterm-256color",
       "needs a terminal of 80x25 at least (columns x lines); this one is 80x24\n"
       "  in tmux:  tmux resize-window -y 25   (new windows: tmux set -g default-size 80x25)\n"
       "  in xterm: xterm -geometry 80x25"},
      {25, 79, "xterm-256color",
       "needs a terminal of 80x25 at least (columns x lines); this one is 79x25\n"
       "  in tmux:  tmux resize-window -x 80   (new windows: tmux set -g default-size 80x25)\n"
       "  in xterm: xterm -geometry 80x25"},
      {25, 80, "dumb", "TERM=dumb cannot address the cursor; ZARIN needs a terminal that can"},
      {25, 80, "no-such-terminal", "TERM=no-such-terminal is not a terminal type known here (no terminfo entry)"},
      {25, 80, "", "TERM is not set: the type of this terminal is not known"},
  };
  for (const Case& c : cases) {
    test::PtyTerminal pty(c.rows, c.columns);
    UserSide user(pty, false);  // a terminal that ignores the request, as tmux does
    const TerminalFit fit(pty.slave(), c.term);
    EXPECT_EQ(fit.refusal(), c.refusal) << c.term;
    EXPECT_FALSE(fit.grew());
  }
}

}  // namespace
}  // namespace zarin
