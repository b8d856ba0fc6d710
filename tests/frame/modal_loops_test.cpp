// Every kind of loop the program can be in serves the termination signal and ends the program
// in order, and a loop that never sleeps still lets the screen be presented.
#include <gtest/gtest.h>

#include <functional>

#include "started_system.h"

namespace zarin::test {
namespace {

constexpr uint8_t kCtrlW = 0x17;  // a macro's 5-second pause
// Start-up creates the missing data files, each with a message that stands for two seconds.
constexpr uint64_t kEnter = 10'000'000;

bool shows_terminated(const SimSystem& s) {
  for (int r = 0; r < kRows; ++r)
    if (s.row(r).find("ZARIN Terminated...") != std::string::npos) return true;
  return false;
}

TEST(ModalLoops, TerminationSignalEndsTheProgramInOrderFromEveryKindOfWait) {
  struct Case {
    const char* loop;
    bool type_banner_key;
    // Puts the program into the loop, half a second after start.
    std::function<void(SimSystem&)> enter;
    // Checked when the signal comes: the program is inside the loop.
    std::function<void(SimSystem&)> inside;
    // Checked after the end: what the loop had put up is down.
    std::function<void(SimSystem&)> after;
    // When the signal comes, after entering: well inside the loop's own time-outs.
    uint64_t signal_after_us = 50'000;
  };
  const auto none = [](SimSystem&) {};
  const Case cases[] = {
      {"banner key", false, none, [](SimSystem& s) { EXPECT_EQ(s.row(5), "Press any key to continue...."); }, none},
      {"main loop idle", true, none, [](SimSystem& s) { EXPECT_EQ(s.row(1).substr(0, 2), "\xB3 "); }, none},
      {"sequence byte", true, [](SimSystem& s) { s.host("\x1b["); },
       [](SimSystem& s) { EXPECT_EQ(s.sys.serial.rx_count(), 0); }, none},
      {"transmitter", true,
       [](SimSystem& s) {
         s.sim.serial.ports[0].stuck = true;
         s.sim.keyboard.type("a");
       },
       [](SimSystem& s) {
         EXPECT_FALSE(s.sim.keyboard.key_available());
         EXPECT_EQ(s.sent(), "");
       },
       none},
      {"timed wait of a bell", true, [](SimSystem& s) { s.host("\a"); },
       [](SimSystem& s) {
         ASSERT_FALSE(s.sim.speaker.tones.empty());
         EXPECT_EQ(s.sim.speaker.tones.back().stop_us, 0u) << "still sounding";
       },
       [](SimSystem& s) { EXPECT_NE(s.sim.speaker.tones.back().stop_us, 0u) << "the tone was stopped"; }},
      {"break", true, [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kCtrlF7); },
       [](SimSystem& s) { EXPECT_TRUE(s.sim.serial.ports[0].break_on); },
       [](SimSystem& s) { EXPECT_FALSE(s.sim.serial.ports[0].break_on); }, 150'000},
      {"hold screen", true,
       [](SimSystem& s) {
         s.sim.keyboard.set_shift(kScrollLock);
         s.host("held");
       },
       [](SimSystem& s) { EXPECT_EQ(s.row(5), ""); }, none},
      {"setup keys", true, [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kCtrlF1); },
       [](SimSystem& s) { EXPECT_EQ(s.sim.video.displayed_page(), 1); },
       [](SimSystem& s) { EXPECT_EQ(s.sim.video.displayed_page(), 0); }},
      {"macro pause", true,
       [](SimSystem& s) {
         s.sys.macros.list.line(0).text[1] = kCtrlW;
         s.sim.keyboard.press_extended(PcKey::kAltF1);
       },
       [](SimSystem& s) { EXPECT_EQ(s.sent(), " "); }, none, 1'000'000},
      {"macro editor keys", true, [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kAltK); },
       [](SimSystem& s) { EXPECT_EQ(s.row(0, 1), "ZARIN Macro Keys"); },
       [](SimSystem& s) { EXPECT_EQ(s.sim.video.displayed_page(), 0); }},
      {"silent wait of the hang-up", true,
       [](SimSystem& s) {
         s.sim.keyboard.press_extended(PcKey::kCtrlF9);
         s.sim.keyboard.press_extended(PcKey::kF5);
       },
       [](SimSystem& s) {
         EXPECT_EQ(s.sim.video.displayed_page(), 1);
         EXPECT_EQ(s.sent(), "+++");
       },
       [](SimSystem& s) { EXPECT_EQ(s.sim.video.displayed_page(), 0); }, 3'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    SimSystem s;
    if (c.type_banner_key) s.sim.keyboard.type("x");
    s.sim.machine.at(kEnter, [&] { c.enter(s); });
    s.sim.machine.at(kEnter + c.signal_after_us, [&] {
      c.inside(s);
      s.sim.machine.terminate = true;
    });
    EXPECT_EQ(s.sys.run(), 0);
    EXPECT_TRUE(shows_terminated(s));
    c.after(s);
  }
}

TEST(ModalLoops, AHostThatNeverStopsLeavesFramesAndTheSignalServed) {
  SimSystem s;
  s.sim.keyboard.type("x");
  const std::string burst(500, 'y');
  long floods = 0;
  s.sim.machine.at(kEnter, [&] {
    s.host(burst);
    const long waits_before = s.sim.machine.waits;
    // The far end keeps the ring from ever running empty; the program never sleeps.
    s.sim.machine.on_tick = [&, waits_before] {
      EXPECT_EQ(s.sim.machine.waits, waits_before);
      if (++floods == 200) s.sim.machine.terminate = true;
      else s.host(burst);
    };
  });
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_EQ(floods, 200);
  EXPECT_TRUE(shows_terminated(s));
}

TEST(ModalLoops, TimedWaitsInterpretOnlyWhenAskedOrInsideOneThatDoes) {
  StartedSystem s;
  s.host("kept");
  s.sys.waits.timed_wait(10);
  EXPECT_EQ(s.row(0), "") << "a plain wait leaves received bytes in the ring";
  s.sys.waits.timed_wait(10, Received::kInterpret);
  EXPECT_EQ(s.row(0), "kept");
  // A bell inside an interpreting wait beeps with a wait of its own, which interprets too.
  s.sim.machine.at(10'000, [&] { s.host("\a"); });
  s.sim.machine.at(60'000, [&] { s.host("!"); });
  s.sys.waits.timed_wait(20, Received::kInterpret);
  EXPECT_EQ(s.row(0), "kept!");
}

}  // namespace
}  // namespace zarin::test
