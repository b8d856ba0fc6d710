// The real program in tmux with a host that records what it receives: keys reach the far end
// of the line as the key-string tables say, Alt keys in every form a terminal sends them, the
// status line shows the label and a running clock, and the platform's Scroll Lock holds the
// output until it is pressed again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStatusRow = 24;

class KeyboardInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string binary = real_program();
    if (binary.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    if (run_output("command -v python3").empty()) GTEST_SKIP() << "no python3";
    dir_ = fresh_test_directory("keys-it", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    host_ = std::make_unique<RecordingHost>(dir_);
    session_ = std::make_unique<TmuxSession>(
        "ZARIN=" + dir_.string() + " " + binary + " --com1 " +
            shell_quote("exec:" + host_->command()),
        "zarin-keys");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); }))
        << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status().starts_with(U"ON LINE  V8.1"); }))
        << "no status line";
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows(RecordingHost::kReady); }))
        << "the host did not start";
  }
  void TearDown() override {
    session_.reset();
    host_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::u32string status() { return session_->row(kStatusRow); }

  // The keys are pressed and the host must have received exactly `expected` since the last
  // check.
  void expect_sent(const std::string& keys, const std::string& expected) {
    session_->keys(keys);
    const std::string want = seen_ + expected;
    EXPECT_TRUE(TmuxSession::wait_until([&] { return host_->received().size() >= want.size(); }))
        << keys;
    EXPECT_EQ(host_->received(), want) << keys;
    seen_ = host_->received();
  }
  // The host sends bytes that end with visible text, and the screen shows the text.
  void host_sends(const std::string& bytes, const std::string& shown) {
    ASSERT_TRUE(host_->send(bytes));
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows(shown); })) << shown;
  }

  fs::path dir_;
  std::unique_ptr<RecordingHost> host_;
  std::unique_ptr<TmuxSession> session_;
  std::string seen_;
};

TEST_F(KeyboardInTmux, KeysReachTheHostAsTheTablesSay) {
  expect_sent("F1", "\x1bOP");
  expect_sent("Up", "\x1b[A");
  host_sends("\x1b[?1hckm ", "ckm");
  expect_sent("Up", "\x1b[A");  // cursor key mode alone changes nothing

  ASSERT_TRUE(host_->send("\x1b="));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status()[40] == U'\u03b1'; }))
      << "no keypad mark";
  expect_sent("Up", "\x1bOA");
  expect_sent("S-F3", "\x1bOy");
  expect_sent("F5", "\x1bOt");
  ASSERT_TRUE(host_->send("\x1b>"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status()[40] == U' '; }));
  expect_sent("Up", "\x1b[A");

  expect_sent("BSpace", "\x7f");
  host_sends("\x1b[20hnl ", "nl");
  expect_sent("Enter", "\r\n");
  // F5 and Ctrl-Left beep in the normal tables: only the z arrives.
  expect_sent("F5 C-Left z", "z");
  expect_sent("C-c", "\x03");
}

// Alt in the forms tmux sends it: ESC and the character, and the character with bit 7 set
// as a raw byte. tmux sends Alt ESC-prefixed and does not say it refused that, so a UTF-8
// character is a typed character: it goes out as its PC code, or beeps where the PC has none.
// Alt-W sends the status report, Alt-= a DEL. (The UTF-8 encoded meta form of a terminal that
// refused the ESC prefix is shown in a real xterm.)
TEST_F(KeyboardInTmux, AltKeysInEveryFormTheTerminalSends) {
  expect_sent("M-w", "\x1b[0n");
  expect_sent("M-=", "\x7f");
  expect_sent("-H f7", "\x1b[0n");
  expect_sent("-H bd", "\x7f");
  expect_sent("-l " + shell_quote("\u00f7"), "\xf6");  // the character, in the PC's code
  expect_sent("-l " + shell_quote("\u00bd"), "\xab");
  expect_sent("-l " + shell_quote("\u20ac") + " z", "z");  // no PC code: refused
}

TEST_F(KeyboardInTmux, StatusLineShowsALabelAndARunningClock) {
  const std::regex clock("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  auto clock_text = [&] {
    std::u32string s = status().substr(50, 8);
    return std::string(s.begin(), s.end());
  };
  const std::string first = clock_text();
  EXPECT_TRUE(std::regex_match(first, clock)) << first;
  EXPECT_TRUE(TmuxSession::wait_until([&] { return clock_text() != first; }, 5));
  EXPECT_TRUE(std::regex_match(clock_text(), clock)) << clock_text();
  EXPECT_EQ(status().substr(0, 13), U"ON LINE  V8.1");
}

TEST_F(KeyboardInTmux, ScrollLockHoldsTheOutputUntilPressedAgain) {
  session_->keys("S-F12");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status().substr(35, 3) == U"SCR"; }));
  ASSERT_TRUE(host_->send("held-text"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(session_->shows("held-text"));

  session_->keys("S-F12");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->shows("held-text"); }));
  EXPECT_EQ(status().substr(35, 3), U"   ");
}

}  // namespace
}  // namespace zarin::test
