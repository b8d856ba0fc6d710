// The system's transmitter sending to its own receiver over a line that flips bits and drops
// bytes in both directions, on the virtual clock (so every time-out of both ends is waited out
// in no real time), many seeds a case: each end either ends as successful or with the cancel
// texts, and a successful receiver has the file padded to whole blocks (in checksum mode a
// spoiled block can pass for a good one; in CRC mode never). The counts are printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim_line_pair.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

struct Case {
  bool crc;
  double spoiled;  // the share of bytes spoiled, half by a flipped bit, half dropped
  std::size_t bytes;
};

constexpr int kTransfersPerCase = 20;
constexpr int kReceiver = 0;
constexpr int kTransmitter = 1;

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(c.crc ? "Crc" : "Checksum") + (c.spoiled < 0.005 ? "PointOnePercent" : c.spoiled < 0.02 ? "OnePercent" : "ThreePercent");
}

bool shows_cancel_texts(const std::string& screen) {
  return screen.find("XMODEM Canceled - Standby for Termination\n") != std::string::npos &&
         screen.find("XMODEM Terminated\n") != std::string::npos;
}

class XmodemSimNoise : public testing::TestWithParam<Case> {};

TEST_P(XmodemSimNoise, EachEndEndsSuccessfulOrWithTheCancelTexts) {
  const Case c = GetParam();
  int identical = 0, wrong = 0, aborted = 0, transmitter_aborted = 0;
  uint64_t virtual_us = 0;
  for (int n = 0; n < kTransfersPerCase; ++n) {
    const unsigned seed = (c.crc ? 5000u : 6000u) + static_cast<unsigned>(c.spoiled * 10000) * 100 + static_cast<unsigned>(n);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string data = random_bytes(c.bytes, seed);
    SimLinePair pair(c.spoiled, seed);
    pair.run([&](PairedSystem& s) { s.receive(c.crc ? 'C' : 'X'); }, [&](PairedSystem& s) { s.transmit(data); });
    virtual_us += pair.elapsed_us();
    PairedSystem& receiver = pair.side(kReceiver);
    PairedSystem& transmitter = pair.side(kTransmitter);
    ASSERT_EQ(pair.failure(kReceiver), "") << receiver.screen();
    ASSERT_EQ(pair.failure(kTransmitter), "") << transmitter.screen();

    if (receiver.sys.xmodem.xmodem_aborted != 0) {
      ++aborted;
      EXPECT_TRUE(shows_cancel_texts(receiver.screen())) << receiver.screen();
    } else if (receiver.received() == padded(data)) {
      ++identical;
    } else {
      ++wrong;
      EXPECT_FALSE(c.crc) << "a CRC transfer ended successful with another file\n" << receiver.screen();
    }
    if (transmitter.sys.xmodem.xmodem_aborted != 0) {
      ++transmitter_aborted;
      EXPECT_TRUE(shows_cancel_texts(transmitter.screen())) << transmitter.screen();
    }
  }
  std::printf("[ NOISE    ] zarin -> zarin %s %.1f %% spoiled, %zu bytes: identical %d, wrong %d, aborted %d"
              " (the transmitter aborted: %d), %.0f s of virtual time\n",
              c.crc ? "CRC" : "checksum", 100 * c.spoiled, c.bytes, identical, wrong, aborted, transmitter_aborted,
              static_cast<double>(virtual_us) / 1e6);
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const bool crc : {true, false}) {
    cases.push_back({crc, 0.001, 4096});
    cases.push_back({crc, 0.01, 1024});
    cases.push_back({crc, 0.03, 1024});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SimNoise, XmodemSimNoise, testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace zarin::test
