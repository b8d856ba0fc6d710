// The session log of the real program (--log FILE) against a host on an exec: line that floods
// numbered lines: killed with SIGKILL mid-flood, the program leaves every line it had shown a
// moment before in the file, whole, stamped and in order; a log on a full disk stops with its
// message on the status line while the terminal goes on.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFirstPartLines = 20000;
constexpr auto kShownBeforeTheKill = std::chrono::milliseconds(150);
constexpr int kStatusRow = 24;
constexpr int kLockKeysColumn = 25;

// Lines A000001 ... as fast as they go, then "END OF THE FIRST RUN", a pause, then B000001 ... ten
// every hundredth of a second for as long as it runs: too few to fill a write of the log by
// themselves, so that only the log's time limit puts them in the file.
constexpr const char* kFloodingHost = R"(import sys, time, tty
tty.setraw(0)
out = sys.stdout
for i in range(1, %d + 1):
    out.write("A%%06d\r\n" %% i)
out.write("END OF THE FIRST RUN\r\n")
out.flush()
time.sleep(1)
i = 0
while True:
    i += 1
    out.write("B%%06d\r\n" %% i)
    if i %% 10 == 0:
        out.flush()
        time.sleep(0.01)
)";

class SessionLogInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    dir_ = fresh_test_directory("log", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void start(const std::string& log, const std::string& host, const std::string& options = "") {
    session_ = std::make_unique<TmuxSession>("cd " + shell_quote(dir_.string()) + " && exec env ZARIN=" +
                                             shell_quote(dir_.string() + "/") + " " + binary_ + options +
                                             " --log " + shell_quote(log) + " --com1 " + shell_quote("exec:" + host));
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

// The highest B line the screen shows with a line below it: one the host has finished.
int last_finished_b_line(const std::vector<std::string>& rows) {
  int last = 0;
  for (std::size_t r = 0; r + 1 < rows.size() && r < 23; ++r) {
    if (rows[r].size() == 7 && rows[r][0] == 'B' && !rows[r + 1].empty()) last = std::max(last, std::stoi(rows[r].substr(1)));
  }
  return last;
}

TEST_F(SessionLogInTmux, AKillMidFloodLosesNoLineShownAMomentBefore) {
  {
    char script[1024];
    std::snprintf(script, sizeof script, kFloodingHost, kFirstPartLines);
    std::ofstream(dir_ / "flood.py") << script;
  }
  const fs::path log = dir_ / "session.log";
  start(log.string(), "python3 " + (dir_ / "flood.py").string());
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("END OF THE FIRST RUN"); }, 30)) << session_->screen_text();
  int shown = 0;
  ASSERT_TRUE(TmuxSession::wait_until([&] { return (shown = last_finished_b_line(session_->screen())) > 0; }, 30))
      << session_->screen_text();
  std::this_thread::sleep_for(kShownBeforeTheKill);
  ASSERT_EQ(kill(session_->pane_pid(), SIGKILL), 0);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->ended(); }));

  const std::string text = read_file(log);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "only whole lines";
  const std::regex line_form(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (A\d{6}|END OF THE FIRST RUN|B\d{6}))");
  std::istringstream in(text);
  std::string line, last_stamp;
  int a = 0, b = 0;
  bool ended_a = false;
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_form)) << "line " << a + b + 1 << ": " << line;
    ASSERT_GE(m[1].str(), last_stamp) << line;
    last_stamp = m[1].str();
    const std::string what = m[2].str();
    if (what[0] == 'A') {
      ASSERT_FALSE(ended_a);
      ASSERT_EQ(std::stoi(what.substr(1)), ++a) << "no A line lost";
    } else if (what[0] == 'E') {
      ASSERT_EQ(a, kFirstPartLines);
      ended_a = true;
    } else {
      ASSERT_TRUE(ended_a);
      ASSERT_EQ(std::stoi(what.substr(1)), ++b) << "no B line lost";
    }
  }
  EXPECT_TRUE(ended_a);
  EXPECT_GE(b, shown) << "every line the screen showed " << kShownBeforeTheKill.count() << " ms before the kill";
}

// A UTF-8 host's lines with CR overwrites, renditions and a cursor address, and a line not
// ended when the program is ended with Ctrl-F8.
TEST_F(SessionLogInTmux, KeepsLinesAsShownFromAUtf8HostAndTheLastOneAtTheEnd) {
  std::ofstream(dir_ / "host.sh")
      << "printf 'progress 10%%\\rprogress 100%%\\r\\n'\n"
         "printf '\\033[1mbold\\033[0m caf\\303\\251 \\342\\224\\202 \\033[5;10Hand on\\r\\n'\n"
         "sleep 0.3\n"
         "printf 'tab\\there\\r\\nnot ended'\n"
         "sleep 30\n";
  const fs::path log = dir_ / "session.log";
  start(log.string(), "sh " + (dir_ / "host.sh").string(), " --utf8");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("not ended"); })) << session_->screen_text();
  session_->keys("C-F8");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->ended(); })) << session_->screen_text();

  const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
  std::istringstream in(read_file(log));
  std::vector<std::string> lines, stamps;
  for (std::string line; std::getline(in, line);) {
    ASSERT_TRUE(std::regex_search(line.substr(0, 24), stamp)) << line;
    stamps.push_back(line.substr(0, 23));
    lines.push_back(line.substr(24));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"progress 100%", "bold café │ and on", "tab     here", "not ended"}));
  ASSERT_EQ(stamps.size(), 4u);
  EXPECT_LE(stamps[0], stamps[1]);
  EXPECT_LT(stamps[1], stamps[2]) << "the host paused 0.3 s between them";
  EXPECT_LE(stamps[2], stamps[3]);
}

TEST_F(SessionLogInTmux, AFullDiskStopsTheLogWithItsMessageAndTheTerminalGoesOn) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream(dir_ / "host.sh") << "printf 'first line\\r\\n'; read x; printf 'after %s\\r\\n' \"$x\"; sleep 30\n";
  start("/dev/full", "sh " + (dir_ / "host.sh").string());
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("first line"); })) << session_->screen_text();
  ASSERT_TRUE(TmuxSession::wait_until([&] {
    return session_->screen()[kStatusRow].find("LOG WRITE ERROR") == kLockKeysColumn;
  })) << session_->screen_text();
  session_->keys("typed Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("after typed"); })) << session_->screen_text();
  EXPECT_EQ(session_->screen()[kStatusRow].find("LOG WRITE ERROR"), static_cast<std::size_t>(kLockKeysColumn));
}

}  // namespace
}  // namespace zarin::test
