// The receive ring: order across the wrap, the capacity marks, the filters, the flush and the
// capture's tap under runs.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "serial_fixture.h"

namespace zarin::test {
namespace {

TEST(RxRing, KeepsOrderAcrossTheWrap) {
  InstalledLine line;
  line.s.sys.settings().record().auto_xon_xoff = 0;
  line.s.sys.serial.publish_handler_settings();
  std::string all;
  for (int round = 0; round < 5; ++round) {
    std::string chunk;
    for (int i = 0; i < 1500; ++i) chunk.push_back(static_cast<char>('A' + (round * 7 + i) % 26));
    line.port().receive(chunk);
    EXPECT_EQ(line.serial().rx_count(), 1500);
    EXPECT_EQ(line.take_all(), chunk);
  }
  EXPECT_TRUE(line.serial().rx_empty());
  EXPECT_EQ(line.serial().rx_count(), 0);
}

// With 2046 waiting the next byte is stored as "#"; with 2047 every further byte is lost
// until one is taken.
TEST(RxRing, MarksAndLosesBytesAtCapacity) {
  InstalledLine line;
  line.s.sys.settings().record().auto_xon_xoff = 0;
  line.s.sys.serial.publish_handler_settings();
  line.host_bytes(2045, 'x');
  line.port().receive("abcd");
  EXPECT_EQ(line.serial().rx_count(), 2047);
  line.serial().rx_take();
  line.port().receive("ef");
  const std::string got = line.take_all();
  ASSERT_EQ(got.size(), 2047u);
  EXPECT_EQ(got.substr(2040), std::string(4, 'x') + "a#" "#");
  EXPECT_TRUE(line.port().sent.empty());
}

struct FilterCase {
  uint8_t mark_receive_errors;
  uint8_t transparent_receive;
  uint8_t line_status;
  uint8_t byte;
  int stored;  // the byte that waits, or -1 when it was dropped
};

class RxFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(RxFilter, MarksErrorsAndDropsNulAndDel) {
  const FilterCase& c = GetParam();
  InstalledLine line;
  line.s.sys.settings().record().mark_receive_errors = c.mark_receive_errors;
  line.s.sys.settings().record().transparent_receive = c.transparent_receive;
  line.s.sys.serial.publish_handler_settings();
  line.port().receive_byte(c.byte, c.line_status);
  const std::string got = line.take_all();
  if (c.stored < 0) {
    EXPECT_EQ(got, "");
  } else {
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(got[0]), c.stored);
  }
  EXPECT_EQ(line.serial().rx.last_line_status(), c.line_status | kLsrDataReady);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RxFilter,
    testing::Values(FilterCase{1, 0, kLsrParity, 'A', '!'}, FilterCase{1, 0, kLsrFraming, 'A', '!'},
                    FilterCase{1, 0, kLsrOverrun, 'A', '!'}, FilterCase{1, 0, kLsrParity, 0x00, '!'},
                    FilterCase{1, 0, kLsrFraming, 0x7F, '!'}, FilterCase{1, 0, kLsrBreak, 0x00, -1},
                    FilterCase{1, 0, 0, 'A', 'A'}, FilterCase{0, 0, kLsrParity, 'A', 'A'},
                    FilterCase{0, 0, kLsrParity, 0x00, -1}, FilterCase{0, 0, 0, 0x00, -1},
                    FilterCase{0, 0, 0, 0x7F, -1}, FilterCase{0, 1, 0, 0x00, 0x00}, FilterCase{0, 1, 0, 0x7F, 0x7F},
                    FilterCase{0, 0, 0, 0xFF, 0xFF}, FilterCase{1, 1, kLsrParity, 0x00, '!'}));

TEST(RxRing, FlushDiscardsWhatWaitsAndTheLevelsCountFromEmpty) {
  InstalledLine line;
  line.host_bytes(1000, 'x');
  line.serial().rx_flush();
  EXPECT_TRUE(line.serial().rx_empty());
  line.port().receive("ab");
  EXPECT_EQ(line.serial().rx_take(), 'a');
  line.serial().rx_flush();
  line.host_bytes(kHighXoffLevel - 1, 'y');
  EXPECT_TRUE(line.port().sent.empty());
  line.host_bytes(1, 'y');
  EXPECT_EQ(line.s.sent(), "\x13");
  // The stop is owed its XON at once: nothing is left that would ever drain to the level.
  line.serial().rx_flush();
  EXPECT_EQ(line.s.sent(), "\x13\x11");
  EXPECT_FALSE(line.serial().rx.xoff_sent());
  line.serial().rx_flush();
  EXPECT_EQ(line.s.sent(), "\x13\x11");
}

TEST(RxRing, TakeOnAnEmptyRingLeavesItSound) {
  InstalledLine line;
  EXPECT_EQ(line.serial().rx_take(), 0);
  line.port().receive("q");
  EXPECT_EQ(line.take_all(), "q");
  EXPECT_EQ(line.serial().rx_count(), 0);
}

TEST(RxRing, ReleasedPortHandsNothingOver) {
  InstalledLine line;
  line.serial().serial_release();
  line.port().receive("lost");
  line.serial().serial_install();
  line.port().receive("kept");
  EXPECT_EQ(line.take_all(), "kept");
}

// A run handed over at once (as the linux receiver does) leaves the ring, the XOFF and the last
// line status exactly as the same bytes handed over one by one, across the level, the
// capacity marks and the end of the ring, with error bits and filtered bytes among them, and
// as plain data without line status.
TEST(RxRing, ARunIsTheSameAsItsBytesOneByOne) {
  struct Case {
    int waiting;  // bytes already in the ring
    int length;
    uint8_t mark_receive_errors;
    bool plain = false;  // no line status with the run
    uint8_t transparent = 0;
    int taken = 0;       // of the waiting bytes, taken off before the run
  };
  for (const Case& c : {Case{0, 3000, 0}, Case{1500, 700, 1}, Case{2040, 20, 0}, Case{100, 256, 1},
                        Case{0, 3000, 0, true}, Case{1800, 600, 0, true, 0, 1700},
                        Case{1800, 600, 0, true, 1, 1700}, Case{2040, 20, 0, true}}) {
    std::string bytes;
    std::vector<uint8_t> status;
    for (int i = 0; i < c.length; ++i) {
      bytes.push_back(static_cast<char>(i % 7 == 3 ? 0 : i % 11 == 5 ? 0x7F : 'A' + i % 26));
      status.push_back(static_cast<uint8_t>(kLsrDataReady | (i % 13 == 4 ? kLsrParity : 0)));
    }
    if (c.plain) status.assign(status.size(), kLsrDataReady);
    InstalledLine one, run;
    for (InstalledLine* line : {&one, &run}) {
      line->s.sys.settings().record().mark_receive_errors = c.mark_receive_errors;
      line->s.sys.settings().record().transparent_receive = c.transparent;
      line->s.sys.serial.publish_handler_settings();
      line->host_bytes(c.waiting, 'w');
      for (int i = 0; i < c.taken; ++i) line->serial().rx_take();
    }
    for (int i = 0; i < c.length; ++i) one.port().receive_byte(static_cast<uint8_t>(bytes[i]), status[i]);
    {
      InterruptsOff off(run.s.sim.serial);
      run.serial().serial_interrupt_run(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        c.plain ? nullptr : status.data(), bytes.size());
    }
    EXPECT_EQ(run.serial().rx.last_line_status(), one.serial().rx.last_line_status()) << c.waiting;
    EXPECT_EQ(run.s.sent(), one.s.sent()) << c.waiting;
    EXPECT_EQ(run.take_all(), one.take_all()) << c.waiting;
  }
}

// A tap with a small buffer that it empties into what it got each time the ring says it is
// full, as a capture writes its block.
struct SmallTap : ReceiveTap {
  explicit SmallTap(RxRing& ring) : ring(ring) { ring.set_tap(this, buffer, buffer + kSize); }
  ~SmallTap() override { ring.set_tap(nullptr); }
  void tap_full() override {
    EXPECT_EQ(ring.tap_position(), buffer + kSize);
    got.append(reinterpret_cast<const char*>(buffer), kSize);
    ++fills;
    ring.tap_into(buffer, buffer + kSize);
  }
  std::string all() const {
    return got + std::string(reinterpret_cast<const char*>(buffer), ring.tap_position() - buffer);
  }
  static constexpr std::size_t kSize = 7;
  RxRing& ring;
  uint8_t buffer[kSize] = {};
  std::string got;
  int fills = 0;
};

// Runs taken at once give the tap each byte once, in order, as single takes do; the run stops
// short of the byte that fills the tap's buffer, so that the tap hears of every fill.
TEST(RxRing, RunsGiveTheTapEveryByteAndEveryFill) {
  for (const std::size_t most : {std::size_t{1}, std::size_t{5}, std::size_t{100}}) {
    InstalledLine line;
    std::string sent;
    for (int i = 0; i < 1500; ++i) sent.push_back(static_cast<char>('A' + i % 26));
    line.port().receive(sent);
    RxRing& ring = line.serial().rx;
    SmallTap tap(ring);
    std::string taken;
    while (!ring.empty()) {
      const std::span<const uint8_t> run = ring.waiting_run(most);
      EXPECT_LT(ring.tap_position() + run.size(), tap.buffer + SmallTap::kSize) << "the run fills the buffer";
      if (run.empty()) {
        taken.push_back(static_cast<char>(ring.take_waiting()));
        continue;
      }
      taken.append(reinterpret_cast<const char*>(run.data()), run.size());
      ring.take_run(run.size());
    }
    EXPECT_EQ(taken, sent) << most;
    EXPECT_EQ(tap.all(), sent) << most;
    EXPECT_EQ(tap.fills, static_cast<int>(sent.size() / SmallTap::kSize)) << most;
  }
}

}  // namespace
}  // namespace zarin::test
