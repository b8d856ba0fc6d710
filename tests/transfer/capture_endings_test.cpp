// A capture keeps every byte received on every way the program goes: restarts leave it
// running, and the orderly end (Ctrl-F8 or a termination signal) writes what the file still
// lacks, also what was waiting in the receive ring.
#include <gtest/gtest.h>

#include <functional>

#include "transfer_fixture.h"

namespace zarin::test {
namespace {

// Start-up creates the missing data files, each with a message that stands for two seconds.
constexpr uint64_t kEnter = 10'000'000;
constexpr uint64_t kSecond = 1'000'000;

TEST(CaptureEndings, EveryByteReceivedIsInTheFileAfterARestartAndAtTheEnd) {
  const struct {
    const char* name;
    std::function<void(SimSystem&)> between;
    std::string between_bytes;  // what the file gets from it
  } betweens[] = {
      {"nothing", [](SimSystem&) {}, ""},
      {"Ctrl-F10", [](SimSystem& s) { s.sim.keyboard.press_extended(kCtrlF10); }, ""},
      {"the host's reset", [](SimSystem& s) { s.host("\x1b" "c"); }, "\x1b" "c"},
      {"Alt-R", [](SimSystem& s) { s.sim.keyboard.press_extended(kAltR); }, ""},
      {"the line goes away", [](SimSystem& s) { s.sim.serial.ports[0].notice = "line gone"; }, ""},
  };
  const struct {
    const char* name;
    std::function<void(SimSystem&)> end;
  } ends[] = {
      {"Ctrl-F8", [](SimSystem& s) { s.sim.keyboard.press_extended(kCtrlF8); }},
      {"termination signal", [](SimSystem& s) { s.sim.machine.terminate = true; }},
  };
  for (const auto& between : betweens) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(between.name) + ", then " + end.name);
      SimSystem s;
      s.sim.keyboard.type("x");
      s.sim.machine.at(kEnter, [&] {
        s.sim.keyboard.press_extended(kCtrlF3);
        s.sim.keyboard.type("cap.txt\r");
      });
      s.sim.machine.at(kEnter + kSecond, [&] {
        EXPECT_EQ(s.sys.capture.capture_active, 1);
        s.host("the rest of a line\r\nAAA");
      });
      s.sim.machine.at(kEnter + 2 * kSecond, [&] { between.between(s); });
      s.sim.machine.at(kEnter + 5 * kSecond, [&] {
        EXPECT_EQ(s.sys.capture.capture_active, 1);
        s.host("BBB");
      });
      // The end comes right behind bytes the main loop has not taken yet.
      s.sim.machine.at(kEnter + 6 * kSecond, [&] {
        s.host("CCC" + payload(300));
        end.end(s);
      });
      EXPECT_EQ(s.sys.run(), 0);
      EXPECT_EQ(Transfers::read(s.sim.path("cap.txt")), records("AAA" + between.between_bytes + "BBBCCC" + payload(300)));
    }
  }
}

TEST(CaptureEndings, WholeRecordsReachTheFileWhileTheCaptureRuns) {
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "a host that never pauses for long" : "a host that pauses");
    SimSystem s;
    s.sim.keyboard.type("x");
    s.sim.machine.at(kEnter, [&] {
      s.sim.keyboard.press_extended(kCtrlF3);
      s.sim.keyboard.type("cap.txt\r");
    });
    s.sim.machine.at(kEnter + kSecond, [&] { s.host("\n" + payload(300)); });
    if (trickle) {
      for (uint64_t t = kEnter + kSecond + 20'000; t < kEnter + 4 * kSecond; t += 20'000)
        s.sim.machine.at(t, [&] { s.host("."); });
    }
    std::string half_a_second_on, at_four_seconds;
    s.sim.machine.at(kEnter + 3 * kSecond / 2, [&] { half_a_second_on = Transfers::read(s.sim.path("cap.txt")); });
    s.sim.machine.at(kEnter + 4 * kSecond, [&] {
      at_four_seconds = Transfers::read(s.sim.path("cap.txt"));
      s.sim.machine.terminate = true;
    });
    EXPECT_EQ(s.sys.run(), 0);
    if (trickle) {
      EXPECT_EQ(half_a_second_on, "") << "nothing written while the host keeps sending";
      EXPECT_EQ(at_four_seconds.size() % 128, 0u);
      EXPECT_GE(at_four_seconds.size(), 256u) << "held at most about a second";
    } else {
      EXPECT_EQ(half_a_second_on, payload(256)) << "written once the host paused";
    }
  }
}

TEST(CaptureEndings, TheEndTakesWaitingBytesOnlyUpToASub) {
  Transfers s;
  s.command(kCtrlF3, "cap.txt\r");
  s.host("\nshown");
  s.drain();
  s.host("waiting\x1a" "after");
  s.sys.capture.close_at_end();
  EXPECT_EQ(s.file("cap.txt"), records("shownwaiting\x1a"));
}

}  // namespace
}  // namespace zarin::test
