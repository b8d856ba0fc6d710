// The real program in an xterm on a virtual X display, the window made smaller than 80x25 while
// the program runs and then large enough again: meanwhile the window shows a line that says
// so, the host's output is still taken and keys still reach the line; grown again, it shows
// the whole screen with what came meanwhile. The xterm runs the program under script(1), which
// records what the program writes and passes the window's size on.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"
#include "xterm_display.h"

namespace zarin::test {
namespace {

class XtermResize : public XtermTest<::testing::Test> {
 protected:
  void SetUp() override {
    if (const std::string why = set_up("xterm-resize", "notice", {"python3", "script"}); !why.empty())
      GTEST_SKIP() << why;
  }
  std::string written() const { return read_file(dir_ / "typescript"); }
  // Waits until what the program wrote after `from` holds `text`.
  bool writes(const std::string& text, std::size_t from) const {
    return TmuxSession::wait_until([&] { return written().find(text, from) != std::string::npos; });
  }
  void resize(const std::string& window, int columns, int rows) {
    display_->xdotool("windowsize --usehints " + window + " " + std::to_string(columns) + " " + std::to_string(rows));
  }
};

TEST_F(XtermResize, ASmallerWindowShowsANoticeUntilItIsLargeEnoughAgain) {
  const std::string program = "ZARIN=" + shell_quote(dir_.string() + "/") + " exec " + shell_quote(binary_) +
                              " --com1 " + shell_quote("exec:" + host_->command());
  xterm_ = spawn({"xterm", "-geometry", "80x25", "-e", "script", "-qfc", program, (dir_ / "typescript").string()},
                 {"DISPLAY=" + display_->name(), "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(writes("Press any key", 0)) << "no banner";
  const std::string window = display_->focused_xterm();
  ASSERT_FALSE(window.empty());
  display_->xdotool("key space");
  ASSERT_TRUE(writes(RecordingHost::kReady, 0)) << "the host did not start";

  std::size_t from = written().size();
  resize(window, 80, 24);
  EXPECT_TRUE(writes("This window is 80x24: ZARIN needs 80x25. The screen comes back when it grows.", from))
      << written().substr(from);
  ASSERT_TRUE(host_->send("sent while small\r\n"));
  display_->xdotool("key x");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host_->received().find('x') != std::string::npos; }))
      << "keys reach the line meanwhile";

  from = written().size();
  resize(window, 80, 25);
  EXPECT_TRUE(writes("sent while small", from)) << "the screen, with what came meanwhile";
  EXPECT_TRUE(writes(RecordingHost::kReady, from)) << "the whole screen";
  EXPECT_EQ(written().find("This window is", from), std::string::npos);
}

}  // namespace
}  // namespace zarin::test
