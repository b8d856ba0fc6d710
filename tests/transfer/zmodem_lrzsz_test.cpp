// ZMODEM against lrzsz over a real pty (an exec: line): sz sending one file and three to the
// receiver, and rz receiving them from the transmitter, files of 0, 1, 1023, 1024, 1025 and
// 3,000,000 random bytes; each arrives byte for byte at its exact size, and the far end
// reports success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"

namespace zarin::test {
namespace {

// sz and rz are in lrzsz too.
bool zmodem_peers_installed() { return std::system("command -v sz >/dev/null && command -v rz >/dev/null") == 0; }

struct Case {
  PeerRole peer;
  std::vector<std::size_t> sizes;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.peer == PeerRole::kSender ? "FromSz" : "ToRz";
  for (const std::size_t s : info.param.sizes) name += "_" + std::to_string(s);
  return name;
}

// A time well in the past, so that a file that kept the time it was written at shows.
const std::filesystem::file_time_type kSentTime = std::chrono::floor<std::chrono::seconds>(
    std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));

std::string file_name(std::size_t i) { return "file" + std::to_string(i) + ".bin"; }

class ZmodemLrzsz : public testing::TestWithParam<Case> {};

TEST_P(ZmodemLrzsz, EveryFileArrivesWholeAndTheFarEndReportsSuccess) {
  if (!zmodem_peers_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const Case c = GetParam();
  SimPlatform home;
  const std::string dir = home.dir;
  const std::string from = dir + (c.peer == PeerRole::kSender ? "/far" : "/near");
  const std::string to = dir + (c.peer == PeerRole::kSender ? "/near" : "/far");
  std::filesystem::create_directories(from);
  std::filesystem::create_directories(to);
  std::vector<std::string> data, names, paths;
  for (std::size_t i = 0; i < c.sizes.size(); ++i) {
    data.push_back(random_bytes(c.sizes[i], static_cast<unsigned>(c.sizes[i] + i)));
    names.push_back(file_name(i));
    paths.push_back(from + "/" + names.back());
    std::ofstream(paths.back(), std::ios::binary) << data.back();
    std::filesystem::last_write_time(paths.back(), kSentTime);
  }
  std::string program = c.peer == PeerRole::kSender ? "(cd far && sz" : "(cd far && rz";
  if (c.peer == PeerRole::kSender)
    for (const std::string& n : names) program += " " + n;
  program += ")";
  LrzszPeer peer(dir, c.peer, LrzszPeer::Program{program, ""});
  peer.stop_once_ended(std::chrono::seconds(5));
  System& sys = peer.sys();
  // The far end is ready once it has said its first header: its terminal is raw by then.
  ASSERT_TRUE(peer.line().wait_until([&] { return sys.serial.rx_count() >= 20; }, 10000)) << peer.log();
  const bool returned = peer.transfer([&] {
    if (c.peer == PeerRole::kSender) sys.zmodem.zmodem_receive(to);
    else sys.zmodem.zmodem_transmit(paths);
  });
  EXPECT_TRUE(returned);
  EXPECT_EQ(sys.zmodem.failure(), "");
  EXPECT_EQ(sys.zmodem.files_done(), c.sizes.size());
  const std::optional<int> status = peer.exit_status(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << peer.log();
  EXPECT_EQ(*status, 0) << peer.log();
  for (std::size_t i = 0; i < c.sizes.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string got = read_whole(to + "/" + names[i]);
    EXPECT_EQ(got.size(), data[i].size());
    EXPECT_TRUE(got == data[i]);
    // The sender's modification time goes with the file, both ways (whole seconds).
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(to + "/" + names[i])),
              kSentTime);
  }
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver}) {
    for (const std::size_t size : {0, 1, 1023, 1024, 1025, 3000000}) cases.push_back({peer, {size}});
    cases.push_back({peer, {1025, 0, 200000}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemLrzsz, testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace zarin::test

namespace zarin::test {
namespace {

// Sessions with lrzsz that do not run to the end: a cancel key in the middle of a receive
// (eight CANs and eight backspaces; sz gives up, and what arrived is kept), the same file
// sent again with sz -r going on from it, a cancel key at the send (rz gives up), rz
// refusing a file it has (ZSKIP) while taking the next, and rz -r going on from the start of
// the file it has.
enum class Stop { kReceiveCancelledThenResumed, kSendCancelled, kSkippedByRz, kResumedByRz };

std::string stop_name(const testing::TestParamInfo<Stop>& info) {
  switch (info.param) {
    case Stop::kReceiveCancelledThenResumed: return "ReceiveCancelledThenResumed";
    case Stop::kSendCancelled: return "SendCancelled";
    case Stop::kResumedByRz: return "ResumedByRz";
    default: return "SkippedByRz";
  }
}

class ZmodemLrzszStops : public testing::TestWithParam<Stop> {};

TEST_P(ZmodemLrzszStops, TheSessionEndsAsItShould) {
  if (!zmodem_peers_installed()) GTEST_SKIP() << "lrzsz is not installed";
  SimPlatform home;
  const std::string dir = home.dir;
  std::filesystem::create_directories(dir + "/far");
  std::filesystem::create_directories(dir + "/near");
  const std::string data = random_bytes(30'000'000, 77);
  const auto ready = [](LrzszPeer& peer) {
    System& sys = peer.sys();
    return peer.line().wait_until([&] { return sys.serial.rx_count() >= 20; }, 10000);
  };
  switch (GetParam()) {
    case Stop::kReceiveCancelledThenResumed: {
      std::ofstream(dir + "/far/f.bin", std::ios::binary) << data;
      const std::string got = dir + "/near/f.bin";
      {
        LrzszPeer peer(dir, PeerRole::kSender, LrzszPeer::Program{"(cd far && sz f.bin)", ""});
        ASSERT_TRUE(ready(peer)) << peer.log();
        bool typed = false;
        peer.line().real_machine().on_wait = [&] {
          std::error_code ec;
          if (!typed && std::filesystem::file_size(got, ec) > 0 && !ec) {
            typed = true;
            peer.line().sim().keyboard.type("\x18");
          }
        };
        peer.sys().zmodem.zmodem_receive(dir + "/near");
        peer.line().real_machine().on_wait = nullptr;
        EXPECT_EQ(peer.sys().zmodem.failure(), "cancelled from the keyboard");
        // sz sees the abort once what it still writes is taken, as the terminal goes on to.
        Serial& serial = peer.sys().serial;
        peer.line().wait_until(
            [&] {
              while (!serial.rx_empty()) serial.rx_take();
              return !read_whole(peer.status_path()).empty();
            },
            15000);
        const std::optional<int> status = peer.exit_status(std::chrono::seconds(0));
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
        const std::string part = read_whole(got);
        EXPECT_LT(part.size(), data.size());
        EXPECT_TRUE(data.compare(0, part.size(), part) == 0) << "what was kept is the start of the file";
      }
      std::filesystem::remove(dir + "/peer.status");
      LrzszPeer again(dir, PeerRole::kSender, LrzszPeer::Program{"(cd far && sz -r f.bin)", ""});
      again.stop_once_ended(std::chrono::seconds(5));
      ASSERT_TRUE(ready(again)) << again.log();
      again.transfer([&] { again.sys().zmodem.zmodem_receive(dir + "/near"); });
      EXPECT_EQ(again.sys().zmodem.failure(), "");
      EXPECT_EQ(again.exit_status(std::chrono::seconds(30)), 0) << again.log();
      EXPECT_TRUE(read_whole(got) == data);
      break;
    }
    case Stop::kSendCancelled: {
      std::ofstream(dir + "/near/f.bin", std::ios::binary) << data;
      LrzszPeer peer(dir, PeerRole::kReceiver, LrzszPeer::Program{"(cd far && rz)", ""});
      ASSERT_TRUE(ready(peer)) << peer.log();
      peer.line().sim().keyboard.type("\x03");
      peer.sys().zmodem.zmodem_transmit({dir + "/near/f.bin"});
      EXPECT_EQ(peer.sys().zmodem.failure(), "cancelled from the keyboard");
      const std::optional<int> status = peer.exit_status(std::chrono::seconds(15));
      ASSERT_TRUE(status.has_value());
      EXPECT_NE(*status, 0);
      break;
    }
    case Stop::kResumedByRz: {
      // rz -r has the start of the file: it asks where to go on from (ZRPOS past what it has,
      // after comparing CRCs where it asks for them).
      const std::string file = data.substr(0, 200000);
      std::ofstream(dir + "/near/f.bin", std::ios::binary) << file;
      std::ofstream(dir + "/far/f.bin", std::ios::binary) << file.substr(0, 70000);
      LrzszPeer peer(dir, PeerRole::kReceiver, LrzszPeer::Program{"(cd far && rz -r)", ""});
      peer.stop_once_ended(std::chrono::seconds(5));
      ASSERT_TRUE(ready(peer)) << peer.log();
      peer.transfer([&] { peer.sys().zmodem.zmodem_transmit({dir + "/near/f.bin"}); });
      EXPECT_EQ(peer.sys().zmodem.failure(), "");
      EXPECT_EQ(peer.exit_status(std::chrono::seconds(30)), 0) << peer.log();
      EXPECT_TRUE(read_whole(dir + "/far/f.bin") == file);
      break;
    }
    case Stop::kSkippedByRz: {
      std::ofstream(dir + "/near/had.bin", std::ios::binary) << "new";
      std::ofstream(dir + "/far/had.bin", std::ios::binary) << "old";
      std::ofstream(dir + "/near/new.bin", std::ios::binary) << data.substr(0, 5000);
      LrzszPeer peer(dir, PeerRole::kReceiver, LrzszPeer::Program{"(cd far && rz)", ""});
      peer.stop_once_ended(std::chrono::seconds(5));
      ASSERT_TRUE(ready(peer)) << peer.log();
      peer.transfer([&] { peer.sys().zmodem.zmodem_transmit({dir + "/near/had.bin", dir + "/near/new.bin"}); });
      EXPECT_EQ(peer.sys().zmodem.failure(), "");
      EXPECT_EQ(peer.sys().zmodem.files_done(), 1u);
      EXPECT_EQ(read_whole(dir + "/far/had.bin"), "old");
      EXPECT_TRUE(read_whole(dir + "/far/new.bin") == data.substr(0, 5000));
      EXPECT_NE(peer.screen().find("had.bin skipped by the receiver"), std::string::npos) << peer.screen();
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemLrzszStops,
                         testing::Values(Stop::kReceiveCancelledThenResumed, Stop::kSendCancelled, Stop::kSkippedByRz,
                                         Stop::kResumedByRz),
                         stop_name);

}  // namespace
}  // namespace zarin::test
