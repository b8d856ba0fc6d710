// F5 in the dialing directory: the modem's escape and ATH0 between two silent waits, and the
// message that the line is on hook.
#include "../macros/list_fixture.h"
#include "dialer/dialer.h"

namespace zarin::test {
namespace {

TEST(HangUp, EscapeAndAth0FollowTwoSilentSecondsEach) {
  Lists s;
  std::vector<uint64_t> at;
  s.line().answer = [&](uint8_t) {
    at.push_back(s.sim.clock.now_us);
    return std::string();
  };
  int waiting_during = -1;
  s.sim.machine.at(500'000, [&] { s.host("OK\r\n"); });
  s.sim.machine.at(3'000'000, [&] { waiting_during = s.sys.serial.rx_count(); });
  const uint64_t start = s.sim.clock.now_us;
  s.dialer_editor(ext(PcKey::kDown) + ext(PcKey::kRight) + ext(PcKey::kF5));
  EXPECT_EQ(s.sent(), "+++ATH0\r");
  ASSERT_EQ(at.size(), 8u);
  EXPECT_GE(at[0] - start, 2'000'000u);
  EXPECT_LT(at[0] - start, 2'200'000u);
  EXPECT_GE(at[3] - at[2], 2'000'000u);
  EXPECT_LT(at[3] - at[2], 2'200'000u);
  EXPECT_EQ(waiting_during, 4) << "the modem's answer waits in the ring, not interpreted";
  EXPECT_EQ(s.row(0), "");
  EXPECT_EQ(s.row(24, kSetupPage), dialer_text::kOnHook);
  EXPECT_EQ(setup_cursor(s), (CursorPos{13, 1})) << "the cursor back and the editor going on";
  EXPECT_EQ(beeps(s), 0);
}

TEST(HangUp, TheMacroEditorHasNoF5) {
  Lists s;
  s.macro_editor(ext(PcKey::kF5));
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 1);
}

}  // namespace
}  // namespace zarin::test
