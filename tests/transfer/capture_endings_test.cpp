// A capture keeps every byte received on every way the program goes: restarts leave it
// running, and the orderly end (Ctrl-F8 or a termination signal) writes what the file still
// lacks, also what was waiting in the receive ring.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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
      {"Ctrl-F10", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kCtrlF10); }, ""},
      {"the host's reset", [](SimSystem& s) { s.host("\x1b" "c"); }, "\x1b" "c"},
      {"Alt-R", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kAltR); }, ""},
      {"the line goes away", [](SimSystem& s) { s.sim.serial.ports[0].notice = "line gone"; }, ""},
  };
  const struct {
    const char* name;
    std::function<void(SimSystem&)> end;
  } ends[] = {
      {"Ctrl-F8", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kCtrlF8); }},
      {"termination signal", [](SimSystem& s) { s.sim.machine.terminate = true; }},
  };
  for (const auto& between : betweens) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(between.name) + ", then " + end.name);
      SimSystem s;
      s.sim.keyboard.type("x");
      s.sim.machine.at(kEnter, [&] {
        s.sim.keyboard.press_extended(PcKey::kCtrlF3);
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

// Whatever has been received is in the file a tenth of a second later, the last record's
// first bytes included, whether the host pauses or never stops for long.
TEST(CaptureEndings, EveryByteReceivedIsInTheFileATenthOfASecondLater) {
  const struct {
    const char* name;
    uint64_t every_us;  // 0: a burst and silence
    std::size_t bytes;  // each time
  } hosts[] = {
      {"a burst, then silence", 0, 300},
      {"a byte every 20 ms", 20'000, 1},
      {"a byte every 2 ms", 2'000, 1},
      {"a line every 30 ms", 30'000, 40},
  };
  constexpr uint64_t kFrom = kEnter + kSecond, kTo = kEnter + 3 * kSecond, kTenth = kSecond / 10;
  for (const auto& h : hosts) {
    SCOPED_TRACE(h.name);
    SimSystem s;
    s.sim.keyboard.type("x");
    s.sim.machine.at(kEnter, [&] {
      s.sim.keyboard.press_extended(PcKey::kCtrlF3);
      s.sim.keyboard.type("cap.txt\r");
    });
    std::vector<std::pair<uint64_t, std::string>> sent;  // virtual time, bytes
    const auto send = [&](uint64_t at, const std::string& bytes) {
      s.sim.machine.at(at, [&s, &sent, at, bytes] {
        sent.emplace_back(at, bytes);
        s.host(bytes);
      });
    };
    send(kFrom, "\n" + payload(h.bytes));
    for (uint64_t t = kFrom + h.every_us; h.every_us != 0 && t < kTo; t += h.every_us) send(t, payload(h.bytes, 'A'));
    const auto received_by = [&](uint64_t t) {
      std::string text;
      for (const auto& [at, bytes] : sent)
        if (at <= t) text += bytes;
      return text.substr(text.find('\n') + 1);
    };
    int samples = 0, behind = 0;
    for (uint64_t t = kFrom + 7'000; t < kTo; t += 37'000) {
      s.sim.machine.at(t, [&, t] {
        ++samples;
        const std::string file = Transfers::read(s.sim.path("cap.txt"));
        const std::string due = received_by(t - kTenth), all = received_by(t);
        if (file.size() < due.size() || all.compare(0, file.size(), file) != 0) ++behind;
      });
    }
    s.sim.machine.at(kTo + kSecond, [&] { s.sim.machine.terminate = true; });
    EXPECT_EQ(s.sys.run(), 0);
    EXPECT_GT(samples, 50);
    EXPECT_EQ(behind, 0) << "samples that lacked bytes received a tenth of a second before";
    EXPECT_EQ(Transfers::read(s.sim.path("cap.txt")), records(received_by(kTo)));
  }
}

TEST(CaptureEndings, TheEndTakesWaitingBytesOnlyUpToASub) {
  Transfers s;
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  s.host("\nshown");
  s.drain();
  s.host("waiting\x1a" "after");
  s.sys.capture.close_at_end();
  EXPECT_EQ(s.file("cap.txt"), records("shownwaiting\x1a"));
}

}  // namespace
}  // namespace zarin::test
