// The real program in tmux on a shell: stars the host's programs print, and a star typed and
// echoed alone, are shown as they came (the one held back for a moment at the end of what
// came); the stars of a ZMODEM header are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

class HostZmodemInTmux : public TransferInTmux {
 protected:
  std::string shell() { return command("env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"); }
  void type(TmuxSession& p, const std::string& line) { p.keys(shell_quote(line) + " Enter"); }
};

TEST_F(HostZmodemInTmux, StarsAreShownAsTheyCameButAHeadersAreNot) {
  TmuxSession p(shell());
  start(p, "shell$");
  // "**" ZDLE "B02" begins no header that starts a transfer: all of it is shown (CAN shows nothing).
  type(p, "clear; printf '1*\\n2**\\n3**\\030x\\n4 **\\030B02'; printf 'Q\\n5*'");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("5*shell$"); })) << p.screen_text();
  const std::vector<std::string> rows = p.screen();
  EXPECT_EQ(rows[0], "1*") << p.screen_text();
  EXPECT_EQ(rows[1], "2**") << p.screen_text();
  EXPECT_EQ(rows[2], "3**x") << p.screen_text();
  EXPECT_EQ(rows[3], "4 **B02Q") << p.screen_text();
  // A star typed at the prompt comes back alone: it is shown once the line has been quiet.
  p.keys("'*'");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("5*shell$ *"); })) << p.screen_text();
  // A sender's ZRQINIT starts a receive, and its stars are not shown; Ctrl-X stops it.
  p.keys("C-u");
  type(p, "clear; printf '4 **\\030B00000000000000\\r\\212\\021'");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("ZMODEM receive"); })) << p.screen_text();
  p.keys("C-x");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("stopped"); })) << p.screen_text();
  EXPECT_EQ(p.screen()[0], "4") << p.screen_text();
  EXPECT_EQ(p.screen_text().find("**"), std::string::npos) << "the header's stars are not shown:\n" << p.screen_text();
}

}  // namespace
}  // namespace zarin::test
