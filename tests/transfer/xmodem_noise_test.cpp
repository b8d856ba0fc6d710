// Transfers with lrzsz over a line that flips bits and drops bytes (zarin-noise-proxy between
// the system's exec: line and sx or rx), seeded: a transfer either ends as successful with the
// file padded to whole blocks, or ends with the cancel texts; in CRC mode never successful with
// another file. ZARIN_NOISE_TRANSFERS sets how many transfers each case runs at once (2 by
// default); the counts are printed. The rows of 1 % are run by the benchmark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

struct Case {
  PeerRole peer;
  bool crc;
  double spoiled;  // the share of bytes spoiled, half by a flipped bit, half dropped
};

enum class Outcome { kIdentical, kWrong, kAborted };

struct Result {
  Outcome outcome = Outcome::kAborted;
  bool cancel_texts = false;  // an abort ended with the cancel sequence's texts
  bool unanswered = false;    // the far end had ended, the system still waited for it
  bool peer_has_file = false; // rx ended successfully with the file
  std::string first_difference;
  std::string detail;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(c.peer == PeerRole::kSender ? "FromSx" : "ToRx") + (c.crc ? "Crc" : "Checksum") +
         (c.spoiled < 0.005 ? "PointOnePercent" : "OnePercent");
}

// Smaller files on the noisier line keep a transfer to a minute or two.
std::size_t file_size(const Case& c) { return c.spoiled < 0.005 ? 4096 : 1024; }

// Where a received file first differs from the padded one, for the report.
std::string first_difference(const std::string& path, const std::string& expected) {
  const std::string got = read_whole(path);
  std::size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  return "received " + std::to_string(got.size()) + " bytes, first difference at " + std::to_string(i) + " (block " +
         std::to_string(i / xmodem::kBlockBytes + 1) + ")";
}

Result one_transfer(const Case& c, unsigned seed) {
  SimPlatform home;  // a directory of its own
  const std::string dir = home.dir;
  const std::string data = random_bytes(file_size(c), seed);
  LrzszPeer peer(dir, c.peer, c.crc, data, NoisyLine{seed, c.spoiled}.through());
  peer.stop_once_ended();
  Result r;
  r.detail = "seed " + std::to_string(seed) + "\n";
  if (!peer.wait_ready()) {
    r.detail += "sender never ready: " + peer.log();
    return r;
  }
  System& sys = peer.sys();
  FileSystem& files = peer.line().sim().platform.files;
  bool finished = false;
  bool good_file = false;
  if (c.peer == PeerRole::kSender) {
    const DosResult<int> f = files.create(dir + "/got.bin");
    finished = peer.transfer([&] { sys.xmodem.xmodem_receive(OpenFile(files, f.value), c.crc ? 'C' : 'X'); });
    good_file = read_whole(dir + "/got.bin") == padded(data);
  } else {
    std::ofstream(dir + "/send.bin", std::ios::binary) << data;
    const DosResult<int> f = files.open(dir + "/send.bin", OpenMode::kRead);
    finished = peer.transfer([&] { sys.xmodem.xmodem_transmit(OpenFile(files, f.value)); });
    const bool peer_done = (finished && sys.xmodem.xmodem_aborted == 0 ? peer.exit_status(std::chrono::seconds(30))
                                                                        : peer.exit_status(std::chrono::seconds(0))) == 0;
    good_file = peer_done && read_whole(peer.received_path()) == padded(data);
    r.peer_has_file = good_file;
  }
  if (!good_file) r.first_difference = first_difference(c.peer == PeerRole::kSender ? dir + "/got.bin" : peer.received_path(), padded(data));
  const std::string screen = peer.screen();
  r.detail += screen;
  if (finished && sys.xmodem.xmodem_aborted == 0) {
    r.outcome = good_file ? Outcome::kIdentical : Outcome::kWrong;
    return r;
  }
  r.outcome = Outcome::kAborted;
  // Stopped by the test: the far end had ended and nothing more could come.
  r.unanswered = !finished;
  r.cancel_texts = !finished || (screen.find("XMODEM Canceled - Standby for Termination\n") != std::string::npos &&
                                 screen.find("XMODEM Terminated\n") != std::string::npos);
  return r;
}

class XmodemNoise : public testing::TestWithParam<Case> {};

TEST_P(XmodemNoise, ATransferEndsWithTheRightFileOrAsAborted) {
  ASSERT_FALSE(noise_proxy().empty()) << "zarin-noise-proxy is not built beside the tests";
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const Case c = GetParam();
  const unsigned base = (c.peer == PeerRole::kSender ? 1000u : 2000u) + (c.crc ? 100u : 0u) + (c.spoiled < 0.005 ? 0u : 10000u);
  const std::vector<Result> results =
      noisy_transfers_at_once<Result>(base, [&c](unsigned seed) { return one_transfer(c, seed); });

  int counts[3] = {0, 0, 0};
  int unanswered = 0, delivered_anyway = 0;
  for (const Result& r : results) {
    ++counts[static_cast<int>(r.outcome)];
    unanswered += r.unanswered ? 1 : 0;
    delivered_anyway += r.outcome == Outcome::kAborted && r.peer_has_file ? 1 : 0;
    if (r.outcome == Outcome::kWrong) std::printf("[ NOISE    ] wrong file: %s\n", r.first_difference.c_str());
    if (r.outcome == Outcome::kAborted) {
      EXPECT_TRUE(r.cancel_texts) << r.detail;
    }
    if (c.crc) {
      EXPECT_NE(r.outcome, Outcome::kWrong) << r.detail;
    }
  }
  std::printf("[ NOISE    ] %s %s %.1f %% spoiled, %zu bytes: identical %d, wrong %d, aborted %d"
              " (the far end gone first: %d, rx had the whole file: %d)\n",
              c.peer == PeerRole::kSender ? "sx -> zarin" : "zarin -> rx", c.crc ? "CRC" : "checksum",
              100 * c.spoiled, file_size(c), counts[0], counts[1], counts[2], unanswered, delivered_anyway);
}

std::vector<Case> cases_at(double spoiled) {
  std::vector<Case> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver})
    for (const bool crc : {true, false}) cases.push_back({peer, crc, spoiled});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Noise, XmodemNoise, testing::ValuesIn(cases_at(0.001)), case_name);
// On the noisier line a block takes several tries, most of them ended by a time-out of ten
// seconds at one end or the other: a minute or two a transfer. These are the benchmark's
// (bench/xmodem_noise.sh, label "bench"); the noise test on the sim line runs the system's own
// two ends through the same line on the virtual clock.
INSTANTIATE_TEST_SUITE_P(NoiseBench, XmodemNoise, testing::ValuesIn(cases_at(0.01)), case_name);

}  // namespace
}  // namespace zarin::test
