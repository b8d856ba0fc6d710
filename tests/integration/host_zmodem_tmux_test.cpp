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
  type(p, "clear; printf '1*\\n2**\\n3**\\030x\\n4 **\\030B00'; printf 'Q\\n5*'");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("5*shell$"); })) << p.screen_text();
  const std::vector<std::string> rows = p.screen();
  EXPECT_EQ(rows[0], "1*") << p.screen_text();
  EXPECT_EQ(rows[1], "2**") << p.screen_text();
  EXPECT_EQ(rows[2], "3**x") << p.screen_text();
  EXPECT_EQ(rows[3], "4 Q") << "the header's bytes are not shown:\n" << p.screen_text();
  // A star typed at the prompt comes back alone: it is shown once the line has been quiet.
  p.keys("'*'");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("5*shell$ *"); })) << p.screen_text();
}

}  // namespace
}  // namespace zarin::test
