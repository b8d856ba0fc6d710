// ZMODEM with lrzsz over a line that flips bits and drops bytes (zarin-noise-proxy between the
// system and sz or rz, seeded), 0.1 % and 1 % of the bytes each way: a session the system
// reports whole has the files identical, byte for byte; one that is not says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"

namespace zarin::test {
namespace {

struct Case {
  PeerRole peer;
  double spoiled;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.peer == PeerRole::kSender ? "FromSz" : "ToRz") +
         (info.param.spoiled < 0.005 ? "PointOnePercent" : "OnePercent");
}

std::string noise_proxy() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path proxy = self.parent_path() / "zarin-noise-proxy";
  return std::filesystem::exists(proxy) ? proxy.string() : std::string();
}

enum class Outcome { kIdentical, kWrong, kFailed };

struct Result {
  Outcome outcome = Outcome::kFailed;
  std::string detail;
};

constexpr int kTransfersPerCase = 3;

Result one_session(const Case& c, unsigned seed) {
  SimPlatform home;
  const std::string dir = home.dir;
  std::filesystem::create_directories(dir + "/far");
  std::filesystem::create_directories(dir + "/near");
  const std::string data = random_bytes(c.spoiled < 0.005 ? 100000 : 20000, seed);
  const std::string from = (c.peer == PeerRole::kSender ? dir + "/far/" : dir + "/near/") + "f.bin";
  const std::string to = (c.peer == PeerRole::kSender ? dir + "/near/" : dir + "/far/") + "f.bin";
  std::ofstream(from, std::ios::binary) << data;
  char noise[256];
  std::snprintf(noise, sizeof noise, "%s --seed %u --flip %g --drop %g --", noise_proxy().c_str(), seed,
                c.spoiled / 2, c.spoiled / 2);
  const std::string program = c.peer == PeerRole::kSender ? "sh -c 'cd far && sz f.bin'" : "sh -c 'cd far && rz'";
  LrzszPeer peer(dir, c.peer, LrzszPeer::Program{program, noise});
  peer.stop_once_ended(std::chrono::seconds(5));
  System& sys = peer.sys();
  Result r;
  r.detail = "seed " + std::to_string(seed);
  if (!peer.line().wait_until([&] { return sys.serial.rx_count() >= 10; }, 10000)) return r;
  const bool returned = peer.transfer([&] {
    if (c.peer == PeerRole::kSender) sys.zmodem.zmodem_receive(dir + "/near");
    else sys.zmodem.zmodem_transmit({from});
  });
  const bool reported_whole = returned && sys.zmodem.failure().empty() && sys.zmodem.files_done() == 1;
  if (c.peer == PeerRole::kReceiver) peer.exit_status(std::chrono::seconds(reported_whole ? 30 : 0));
  const bool identical = read_whole(to) == data;
  r.detail += ": " + sys.zmodem.failure();
  r.outcome = !reported_whole ? Outcome::kFailed : identical ? Outcome::kIdentical : Outcome::kWrong;
  return r;
}

class ZmodemNoise : public testing::TestWithParam<Case> {};

TEST_P(ZmodemNoise, ASessionReportedWholeHasTheRightFile) {
  ASSERT_FALSE(noise_proxy().empty()) << "zarin-noise-proxy is not built beside the tests";
  if (std::system("command -v sz >/dev/null && command -v rz >/dev/null") != 0) GTEST_SKIP() << "no lrzsz";
  const Case c = GetParam();
  std::vector<Result> results(kTransfersPerCase);
  std::vector<std::thread> threads;
  const unsigned base = (c.peer == PeerRole::kSender ? 3000u : 4000u) + (c.spoiled < 0.005 ? 0u : 500u);
  for (int i = 0; i < kTransfersPerCase; ++i)
    threads.emplace_back([&, i] { results[i] = one_session(c, base + static_cast<unsigned>(i) * 7919u); });
  for (std::thread& t : threads) t.join();
  int counts[3] = {0, 0, 0};
  for (const Result& r : results) {
    ++counts[static_cast<int>(r.outcome)];
    EXPECT_NE(r.outcome, Outcome::kWrong) << r.detail;
    if (r.outcome == Outcome::kFailed) std::printf("[ NOISE    ] failed honestly, %s\n", r.detail.c_str());
  }
  std::printf("[ NOISE    ] zmodem %s %.1f %% spoiled: identical %d, wrong %d, failed %d\n",
              c.peer == PeerRole::kSender ? "sz -> zarin" : "zarin -> rz", 100 * c.spoiled, counts[0], counts[1],
              counts[2]);
}

INSTANTIATE_TEST_SUITE_P(Noise, ZmodemNoise,
                         testing::Values(Case{PeerRole::kSender, 0.001}, Case{PeerRole::kReceiver, 0.001}), case_name);
// On the noisier line lrzsz's 1024-byte subpackets rarely come through whole and a session
// takes minutes of real time: these are the benchmark's (label "bench"); the sim line's test
// runs the system's two ends through 1 % on the virtual clock.
INSTANTIATE_TEST_SUITE_P(NoiseBench, ZmodemNoise,
                         testing::Values(Case{PeerRole::kSender, 0.01}, Case{PeerRole::kReceiver, 0.01}), case_name);

}  // namespace
}  // namespace zarin::test
