// YMODEM with lrzsz over a line that flips bits and drops bytes (zarin-noise-proxy between
// the system's exec: line and sb or rb), seeded: a file the system reports whole is the file
// sent, byte for byte and of its exact size; otherwise the transfer says it failed.
// ZARIN_NOISE_TRANSFERS sets how many transfers each case runs at once (2 by default); the
// counts are printed. The rows of 1 % are run by the benchmark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"

namespace zarin::test {
namespace {

struct Case {
  PeerRole peer;
  double spoiled;  // the share of bytes spoiled, half by a flipped bit, half dropped
};

enum class Outcome { kWhole, kWrong, kFailed };

struct Result {
  Outcome outcome = Outcome::kFailed;
  std::string detail;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.peer == PeerRole::kSender ? "FromSb" : "ToRb") +
         (info.param.spoiled < 0.005 ? "PointOnePercent" : "OnePercent");
}

std::size_t file_size(const Case& c) { return c.spoiled < 0.005 ? 8000 : 2000; }

Result one_transfer(const Case& c, unsigned seed) {
  SimPlatform home;
  const std::string from = home.dir + "/from";
  const std::string to = home.dir + "/to";
  std::filesystem::create_directory(from);
  std::filesystem::create_directory(to);
  const std::string data = random_bytes(file_size(c), seed);
  std::ofstream(from + "/noisy.bin", std::ios::binary) << data;
  const bool sb = c.peer == PeerRole::kSender;
  LrzszPeer peer(sb ? from : to, c.peer, LrzszPeer::Typed{sb ? "sb noisy.bin" : "rb"},
                 NoisyLine{seed, c.spoiled}.through());
  peer.stop_once_ended(std::chrono::seconds(8));
  Result r;
  r.detail = "seed " + std::to_string(seed) + "\n";
  peer.wait_ready();
  System& sys = peer.sys();
  bool whole = false;
  if (sb) {
    sys.incoming.choose_directory(to);
    peer.transfer([&] { whole = sys.ymodem.ymodem_receive(); });
  } else {
    peer.transfer([&] { whole = sys.ymodem.ymodem_transmit({from + "/noisy.bin"}); });
    peer.exit_status(std::chrono::seconds(whole ? 30 : 0));
  }
  const std::string got = read_whole(to + "/noisy.bin");
  r.detail += "received " + std::to_string(got.size()) + " bytes\n" + peer.screen() + peer.log();
  r.outcome = !whole ? Outcome::kFailed : got == data ? Outcome::kWhole : Outcome::kWrong;
  return r;
}

class YmodemNoise : public testing::TestWithParam<Case> {};

TEST_P(YmodemNoise, AFileReportedWholeIsTheFileSent) {
  ASSERT_FALSE(noise_proxy().empty()) << "zarin-noise-proxy is not built beside the tests";
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const Case c = GetParam();
  const unsigned base = (c.peer == PeerRole::kSender ? 3000u : 4000u) + (c.spoiled < 0.005 ? 0u : 10000u);
  const std::vector<Result> results =
      noisy_transfers_at_once<Result>(base, [&c](unsigned seed) { return one_transfer(c, seed); });
  int counts[3] = {0, 0, 0};
  for (const Result& r : results) {
    ++counts[static_cast<int>(r.outcome)];
    EXPECT_NE(r.outcome, Outcome::kWrong) << r.detail;
  }
  std::printf("[ NOISE    ] YMODEM %s %.1f %% spoiled, %zu bytes: whole %d, wrong %d, failed %d\n",
              c.peer == PeerRole::kSender ? "sb -> zarin" : "zarin -> rb", 100 * c.spoiled, file_size(c), counts[0],
              counts[1], counts[2]);
}

INSTANTIATE_TEST_SUITE_P(Noise, YmodemNoise,
                         testing::Values(Case{PeerRole::kSender, 0.001}, Case{PeerRole::kReceiver, 0.001}), case_name);
// On the noisier line most tries end in a time-out of ten seconds: minutes a transfer. These
// are the benchmark's (label "bench").
INSTANTIATE_TEST_SUITE_P(NoiseBench, YmodemNoise,
                         testing::Values(Case{PeerRole::kSender, 0.01}, Case{PeerRole::kReceiver, 0.01}), case_name);

}  // namespace
}  // namespace zarin::test
