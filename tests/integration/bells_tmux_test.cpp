// The real program in tmux: a host that sends a long run of bells. They ring, and the text
// behind them shows at once instead of a tenth of a second per bell later.
#include "transfer_tmux.h"

namespace zarin::test {
namespace {

using BellsInTmux = TransferInTmux;

TEST_F(BellsInTmux, TextBehindARunOfBellsShowsAtOnce) {
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  p.count_bells(dir_ / "bells");
  ASSERT_TRUE(host.send(std::string(300, '\a') + "\r\nafter the bells"));
  // One bell's wait each would be 36 s.
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("after the bells"); }, 4)) << p.screen_text();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.bells() >= 1; })) << "the bells ring";
  p.keys("k");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received() == "k"; })) << "keys go on";
}

}  // namespace
}  // namespace zarin::test
