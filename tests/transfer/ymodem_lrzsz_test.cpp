// YMODEM with lrzsz over a real pty (an exec: line): sb sending one file or three in a batch
// to the receiver, and the transmitter sending to rb. Every file arrives byte for byte at its
// exact size (no 1Ah filling) with its modification time, and the far end reports success.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"

namespace zarin::test {
namespace {

constexpr int64_t kFirstModified = 1'500'000'000;

struct Case {
  PeerRole peer;
  std::vector<std::size_t> sizes;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.peer == PeerRole::kSender ? "FromSb" : "ToRb";
  for (const std::size_t size : info.param.sizes) name += "_" + std::to_string(size);
  return name + "Bytes";
}

int64_t modified_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

// The files f0.bin ... in `dir`, each with its own content and time.
std::vector<std::string> make_files(const std::string& dir, const std::vector<std::size_t>& sizes) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = "f" + std::to_string(i) + ".bin";
    std::ofstream(dir + "/" + name, std::ios::binary) << random_bytes(sizes[i], static_cast<unsigned>(sizes[i] + i));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(kFirstModified + 1000 * i), 0}};
    utimensat(AT_FDCWD, (dir + "/" + name).c_str(), times, 0);
    names.push_back(name);
  }
  return names;
}

class YmodemLrzsz : public testing::TestWithParam<Case> {};

TEST_P(YmodemLrzsz, EveryFileArrivesWholeWithItsSizeAndTime) {
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const Case c = GetParam();
  SimPlatform home;
  const std::string from = home.dir + "/from";
  const std::string to = home.dir + "/to";
  std::filesystem::create_directory(from);
  std::filesystem::create_directory(to);
  const std::vector<std::string> names = make_files(from, c.sizes);
  std::string sb = "sb";
  for (const std::string& n : names) sb += " " + n;
  LrzszPeer peer(c.peer == PeerRole::kSender ? from : to, c.peer, LrzszPeer::Typed{c.peer == PeerRole::kSender ? sb : "rb"});
  // rb's answer to the empty block 0 can go with its terminal: the transmitter tries the
  // block three times, a second each.
  peer.stop_once_ended(std::chrono::seconds(8));
  System& sys = peer.sys();
  ASSERT_TRUE(peer.wait_ready()) << peer.log();
  bool whole = false;
  if (c.peer == PeerRole::kSender) {
    ASSERT_TRUE(sys.incoming.choose_directory(to));
    EXPECT_TRUE(peer.transfer([&] { whole = sys.ymodem.ymodem_receive(); }));
  } else {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(from + "/" + n);
    EXPECT_TRUE(peer.transfer([&] { whole = sys.ymodem.ymodem_transmit(paths); }));
  }
  EXPECT_TRUE(whole) << peer.screen();
  const std::optional<int> status = peer.exit_status(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << peer.log();
  EXPECT_EQ(*status, 0) << peer.log();
  for (const std::string& n : names) {
    const std::string sent = read_whole(from + "/" + n);
    const std::string got = read_whole(to + "/" + n);
    EXPECT_EQ(got.size(), sent.size()) << n;
    EXPECT_TRUE(got == sent) << n;
    EXPECT_EQ(modified_of(to + "/" + n), modified_of(from + "/" + n)) << n;
  }
}

constexpr std::size_t kThreeMegabytes = 3 * 1024 * 1024;

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{1024},
                                   std::size_t{1025}, kThreeMegabytes})
      cases.push_back({peer, {size}});
    cases.push_back({peer, {1025, 0, 130}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, YmodemLrzsz, testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace zarin::test
