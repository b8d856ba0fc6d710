// The history view of the real program in a real xterm on a virtual X display, keys typed by
// xdotool, what the view shows read back through the xterm's clipboard (OSC 52, taken with
// allowWindowOps): 5,000 numbered lines paged back to the first and copied whole, a search,
// and the host flooding while the view is open.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"
#include "xterm_display.h"

namespace zarin::test {
namespace {

// "line 1." .. "line N.", one a line (the full stop makes each text found only where it is).
std::string numbered(int from, int to, const char* end) {
  std::string s;
  for (int n = from; n <= to; ++n) s += "line " + std::to_string(n) + "." + end;
  return s;
}

class XtermScrollback : public XtermTest<::testing::Test> {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (const std::string why = set_up("xterm-scrollback", name, {"python3", "xclip"}); !why.empty())
      GTEST_SKIP() << why;
    const std::string program = "ZARIN=" + dir_.string() + " exec " + binary_ + " --com1 " +
                                shell_quote("exec:" + host_->command());
    xterm_ = spawn({"xterm", "-geometry", "80x25", "-xrm", "XTerm*allowWindowOps: true", "-e", "sh", "-c", program},
                   {"DISPLAY=" + display_->name(), "LC_ALL=C.UTF-8"});
    ASSERT_FALSE(display_->focused_xterm().empty()) << "no xterm";
    // The line (and so the host) is opened once the banner has had its key.
    ASSERT_TRUE(TmuxSession::wait_until([&] {
      display_->xdotool("key space");
      return host_->received().find(' ') != std::string::npos || host_->send("");
    })) << "the host did not start";
  }

  std::string clipboard() const {
    return run_output("DISPLAY=" + display_->name() + " xclip -o -selection clipboard 2>/dev/null");
  }
  // Keys typed, and the clipboard then holds `text`.
  bool copied(const std::string& keys, const std::string& text, int seconds = 10) {
    display_->xdotool("key --delay 5 " + keys);
    return TmuxSession::wait_until([&] { return clipboard() == text; }, seconds);
  }
};

TEST_F(XtermScrollback, FiveThousandLinesPagedBackCopiedAndSearched) {
  ASSERT_TRUE(host_->send(numbered(1, 5000, "\r\n")));
  // The view opens on the screen's last row, below "line 5000.": all of it has arrived.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return copied("alt+v Up y Escape", "line 5000."); }, 30))
      << clipboard();

  // Paged back to the first line and marked there, everything down to line 5000 copied: what
  // the program showed first, the host's first words and its 5,000 lines.
  display_->xdotool("key alt+v");
  display_->xdotool("key --delay 2 --repeat 230 Prior");
  std::string all = std::string(RecordingHost::kReady) + "\n" + numbered(1, 5000, "\n");
  all.pop_back();
  display_->xdotool("key --delay 5 v End Up y");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return clipboard().ends_with(all); }, 20))
      << "copied " << clipboard().size() << " bytes, wanted " << all.size() << " at the end";
  EXPECT_TRUE(copied("slash l i n e space 2 5 0 0 period Return y", "line 2500.")) << clipboard();
  EXPECT_TRUE(copied("n y", "line 2500.")) << "n finds no other";
  EXPECT_TRUE(copied("Up y", "line 2499.")) << clipboard();
  display_->xdotool("key Escape");
}

TEST_F(XtermScrollback, TheHostFloodsWhileTheViewIsOpen) {
  ASSERT_TRUE(host_->send(numbered(1, 100, "\r\n")));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return copied("alt+v Up y Escape", "line 100."); }, 30)) << clipboard();
  // A page up from the screen's last row, which is blank below line 100.
  ASSERT_TRUE(copied("alt+v Prior y", "line 77.")) << clipboard();
  ASSERT_TRUE(host_->send(numbered(101, 5100, "\r\n")));
  // The view stays on its line while the lines come in behind it; at the end the screen has
  // them all.
  EXPECT_TRUE(copied("Up y", "line 76.")) << clipboard();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return copied("End Up y", "line 5100."); }, 30)) << clipboard();
  display_->xdotool("key Escape");
  EXPECT_EQ(host_->received().find('\x13'), std::string::npos) << "the host was stopped";
}

}  // namespace
}  // namespace zarin::test
