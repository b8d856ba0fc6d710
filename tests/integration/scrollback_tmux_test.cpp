// The history view of the real program in tmux, with a host on an exec: line: 5,000 numbered
// lines paged back to the first and searched, the host flooding while the view is open and
// the screen as it now is when the view closes, a copied line in tmux's clipboard, and vim,
// which scrolls inside regions and clears, leaving nothing in the history.
#include <gtest/gtest.h>

#include <regex>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStatusRow = 24;
constexpr int kLastRow = 23;

// "line 1\r\n" .. "line N\r\n".
std::string numbered(int from, int to) {
  std::string s;
  for (int n = from; n <= to; ++n) s += "line " + std::to_string(n) + "\r\n";
  return s;
}

class ScrollbackInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    if (run_output("command -v python3").empty()) GTEST_SKIP() << "no python3";
    dir_ = fresh_test_directory("scrollback-it", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    session_.reset();
    host_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The program with `host` on COM1, past its banner.
  void start(const std::string& host) {
    session_ = std::make_unique<TmuxSession>("ZARIN=" + dir_.string() + " " + binary_ + " --com1 " +
                                                 shell_quote("exec:" + host),
                                             "zarin-scrollback");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status().rfind("ON LINE", 0) == 0; })) << "no status line";
  }
  void start_recording_host() {
    host_ = std::make_unique<RecordingHost>(dir_);
    start(host_->command());
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows(RecordingHost::kReady); }))
        << "the host did not start";
  }
  // The host sends lines from..to, and the screen shows the last.
  void host_sends_lines(int from, int to) {
    ASSERT_TRUE(host_->send(numbered(from, to)));
    const std::string last = "line " + std::to_string(to);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return row(kLastRow - 1) == last; }, 30)) << session_->screen_text();
  }

  std::string status() { return session_->screen()[kStatusRow]; }
  std::string row(int r) {
    std::string s = session_->screen()[static_cast<std::size_t>(r)];
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // The view's position: {line, lines}, or {0, 0} while the view is not open.
  std::pair<long, long> position() {
    std::smatch m;
    const std::string s = status();
    if (!std::regex_search(s, m, std::regex("^SCROLLBACK (\\d+)/(\\d+)"))) return {0, 0};
    return {std::stol(m[1]), std::stol(m[2])};
  }
  bool view_open() { return position().second != 0; }
  // Keys pressed n times, a batch at a time.
  void press(const std::string& key, int n) {
    while (n > 0) {
      std::string keys;
      for (int i = 0; i < 40 && n > 0; ++i, --n) keys += key + " ";
      session_->keys(keys);
    }
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<RecordingHost> host_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(ScrollbackInTmux, FiveThousandLinesPagedBackToTheFirstAndSearched) {
  start_recording_host();
  host_sends_lines(1, 5000);
  const std::vector<std::string> live = session_->screen();

  session_->keys("M-v");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return view_open(); })) << status();
  const long lines = position().second;
  EXPECT_GT(lines, 5000);
  EXPECT_EQ(position().first, lines) << "opened on the screen's last row";
  press("PPage", static_cast<int>(lines / 24 + 2));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return position().first == 1; })) << status();
  // The first lines the host sent, below what the program wrote at its start.
  bool first_shown = false;
  for (int r = 0; r < kLastRow; ++r) first_shown |= row(r) == "line 1" && row(r + 1) == "line 2";
  EXPECT_TRUE(first_shown) << session_->screen_text();

  session_->keys("End / l i n e Space 2 5 Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return row(0) == "line 2599"; })) << session_->screen_text();
  session_->keys("n");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return row(0) == "line 2598"; })) << session_->screen_text();
  // Line 5000 is on the screen's last row but one.
  EXPECT_EQ(position().first, lines - 1 - (5000 - 2598)) << status();

  session_->keys("Escape");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !view_open(); })) << status();
  std::vector<std::string> now = session_->screen();
  for (int r = 0; r <= kLastRow; ++r) EXPECT_EQ(now[r], live[r]) << "row " << r;

  // Shift-PgUp as tmux passes it on opens the view a page up.
  session_->keys("S-PPage");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return view_open(); })) << status();
  EXPECT_EQ(position().first, lines - 24);
  EXPECT_EQ(row(0), "line 4954");
  session_->keys("C-c");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !view_open(); })) << status();
}

TEST_F(ScrollbackInTmux, TheHostFloodsWhileTheViewIsOpen) {
  start_recording_host();
  host_sends_lines(1, 100);
  session_->keys("M-v PPage");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return view_open() && row(0) == "line 54"; })) << session_->screen_text();
  const long before = position().second;

  ASSERT_TRUE(host_->send(numbered(101, 5100)));
  // The lines go on into the history behind the view, which stays where it was.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return position().second == before + 5000; }, 30)) << status();
  EXPECT_EQ(row(0), "line 54");

  session_->keys("Escape");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !view_open(); })) << status();
  EXPECT_EQ(row(kLastRow - 1), "line 5100");
  EXPECT_EQ(row(0), "line 5078");
  EXPECT_EQ(host_->received().find('\x13'), std::string::npos) << "the host was stopped";
}

TEST_F(ScrollbackInTmux, YCopiesTheCursorLineToTheClipboard) {
  start_recording_host();
  session_->allow_clipboard();
  host_sends_lines(1, 60);
  session_->keys("M-v Up Up y");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status().rfind("COPIED 1 LINE", 0) == 0; })) << status();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->paste_buffer() == "line 59"; }))
      << session_->paste_buffer();
  session_->keys("v Up Up y");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->paste_buffer() == "line 57\nline 58\nline 59"; }))
      << session_->paste_buffer();
  EXPECT_EQ(status().rfind("COPIED 3 LINES", 0), 0u) << status();
}

TEST_F(ScrollbackInTmux, VimLeavesNothingInTheHistory) {
  if (run_output("command -v vim").empty()) GTEST_SKIP() << "no vim";
  std::string text;
  for (int n = 1; n <= 300; ++n) text += "text line " + std::to_string(n) + "\n";
  std::ofstream(dir_ / "long.txt") << text;
  start("cd " + dir_.string() + " && vim -u NONE -N -i NONE -n long.txt");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("long.txt"); })) << session_->screen_text();
  // Down a line at a time past the screen's foot, a page at a time, and back up.
  press("j", 60);
  session_->keys("C-f C-f C-f C-b");
  press("k", 30);
  ASSERT_TRUE(TmuxSession::wait_until([&] {
    const std::vector<std::string> before = session_->screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return session_->screen() == before;
  })) << "vim never settled";
  session_->keys("M-v");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return view_open(); })) << status();
  EXPECT_EQ(position().second, 24) << "the history holds " << position().second - 24 << " lines";
}

}  // namespace
}  // namespace zarin::test
