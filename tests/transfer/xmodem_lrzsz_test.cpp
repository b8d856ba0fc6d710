// Interoperability with lrzsz over a real pty (an exec: line): sx sending to the receiver and
// rx receiving from the transmitter, checksum and CRC, files of 0, 1, 128, 129 and 300,000
// random bytes, and in 1K mode. The file arrives padded with 1Ah to whole blocks, byte for
// byte, and the far end reports success.
#include <gtest/gtest.h>

#include <fstream>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

// ZARIN's XMODEM receive into got.bin, or its send of send.bin holding data, with the option
// letter of the prompt; the transfer's result.
bool receive_from(LrzszPeer& peer, const std::string& dir, uint8_t option) {
  FileSystem& files = peer.line().sim().platform.files;
  const DosResult<int> f = files.create(dir + "/got.bin");
  EXPECT_TRUE(f.ok());
  return f.ok() && peer.transfer([&] { peer.sys().xmodem.xmodem_receive(OpenFile(files, f.value), option); });
}
bool transmit_to(LrzszPeer& peer, const std::string& dir, const std::string& data, uint8_t option) {
  FileSystem& files = peer.line().sim().platform.files;
  std::ofstream(dir + "/send.bin", std::ios::binary) << data;
  const DosResult<int> f = files.open(dir + "/send.bin", OpenMode::kRead);
  EXPECT_TRUE(f.ok());
  return f.ok() && peer.transfer([&] { peer.sys().xmodem.xmodem_transmit(OpenFile(files, f.value), option); });
}

// The far end ended with success, and rx has the file padded to 128 (a 1K tail goes in
// 128-byte blocks too).
void expect_peer_ended_well(LrzszPeer& peer, PeerRole role, const std::string& data) {
  const std::optional<int> status = peer.exit_status(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << peer.log();
  EXPECT_EQ(*status, 0) << peer.log();
  if (role == PeerRole::kReceiver) {
    EXPECT_EQ(read_whole(peer.received_path()), padded(data));
  }
}

struct Case {
  PeerRole peer;
  bool crc;
  std::size_t size;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(c.peer == PeerRole::kSender ? "FromSx" : "ToRx") + (c.crc ? "Crc" : "Checksum") +
         std::to_string(c.size) + "Bytes";
}

class XmodemLrzsz : public testing::TestWithParam<Case> {};

TEST_P(XmodemLrzsz, TheFileArrivesPaddedAndTheFarEndReportsSuccess) {
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const Case c = GetParam();
  SimPlatform home;  // a directory of its own
  const std::string dir = home.dir;
  const std::string data = random_bytes(c.size, static_cast<unsigned>(c.size * 3 + c.crc));
  LrzszPeer peer(dir, c.peer, c.crc, data);
  peer.stop_once_ended();
  System& sys = peer.sys();
  ASSERT_TRUE(peer.wait_ready()) << peer.log();
  if (c.peer == PeerRole::kSender) {
    EXPECT_TRUE(receive_from(peer, dir, c.crc ? 'C' : 'X'));
    EXPECT_EQ(read_whole(dir + "/got.bin"), padded(data));
    EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
    EXPECT_NE(peer.screen().find(" - Verified\nXMODEM Terminated\n"), std::string::npos) << peer.screen();
  } else {
    if (transmit_to(peer, dir, data, 0)) {
      EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
      EXPECT_NE(peer.screen().find("EOT Transmitted - ACKed - Verified\nXMODEM Terminated\n"), std::string::npos)
          << peer.screen();
    } else {
      // The answer to the EOT went with rx's terminal as rx ended.
      EXPECT_NE(peer.screen().find("EOT Transmitted\nCOM1: program ended\n"), std::string::npos) << peer.screen();
    }
  }
  expect_peer_ended_well(peer, c.peer, data);
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver})
    for (const bool crc : {true, false})
      for (const std::size_t size : {0, 1, 128, 129, 300000}) cases.push_back({peer, crc, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, XmodemLrzsz, testing::ValuesIn(all_cases()), case_name);

// 1K mode: sx -k sending to the receiver's "k", and the transmitter's "k" sending to rx -c
// in 1024-byte blocks, or to a plain rx (which asks for the checksum) in 128-byte ones. A
// sender may fill up its last block to 1024 bytes: what arrives is the file, then 1Ah up to a
// whole number of 128-byte blocks, less than one 1024-byte block of it.
struct OneKCase {
  PeerRole peer;
  bool crc;  // rx -c
  std::size_t size;
};

std::string one_k_case_name(const testing::TestParamInfo<OneKCase>& info) {
  const OneKCase& c = info.param;
  return std::string(c.peer == PeerRole::kSender ? "FromSxK" : c.crc ? "ToRxCrc" : "ToRxChecksum") +
         std::to_string(c.size) + "Bytes";
}

testing::AssertionResult arrived_padded(const std::string& got, const std::string& data) {
  if (got.size() < data.size() || got.compare(0, data.size(), data) != 0)
    return testing::AssertionFailure() << got.size() << " bytes, not starting with the " << data.size() << " sent";
  if (got.size() % xmodem::kBlockBytes != 0 || got.size() - data.size() >= xmodem::kLongBlockBytes)
    return testing::AssertionFailure() << got.size() << " bytes for " << data.size();
  if (got.find_first_not_of(static_cast<char>(xmodem::kFiller), data.size()) != std::string::npos)
    return testing::AssertionFailure() << "filler other than 1Ah";
  return testing::AssertionSuccess();
}

class XmodemOneKLrzsz : public testing::TestWithParam<OneKCase> {};

TEST_P(XmodemOneKLrzsz, TheFileArrivesPaddedAndTheFarEndReportsSuccess) {
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  const OneKCase c = GetParam();
  SimPlatform home;
  const std::string dir = home.dir;
  const std::string data = random_bytes(c.size, static_cast<unsigned>(c.size * 5));
  LrzszPeer peer(dir, c.peer, c.crc, data, "", true);
  peer.stop_once_ended();
  System& sys = peer.sys();
  ASSERT_TRUE(peer.wait_ready()) << peer.log();
  if (c.peer == PeerRole::kSender) {
    EXPECT_TRUE(receive_from(peer, dir, 'k'));
    EXPECT_TRUE(arrived_padded(read_whole(dir + "/got.bin"), data));
    // Long blocks came: no more blocks than a whole 128-byte tail after the long ones makes.
    EXPECT_LE(sys.xmodem.block_count - 1u, one_k_sizes(c.size).size()) << peer.screen();
    EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
    EXPECT_NE(peer.screen().find(" - Verified\nXMODEM Terminated\n"), std::string::npos) << peer.screen();
  } else {
    if (transmit_to(peer, dir, data, 'k')) {
      EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
    }
    const std::size_t blocks = c.crc ? one_k_sizes(c.size).size() : padded(data).size() / xmodem::kBlockBytes;
    EXPECT_EQ(sys.xmodem.block_count, blocks) << peer.screen();
  }
  expect_peer_ended_well(peer, c.peer, data);
}

std::vector<OneKCase> one_k_cases() {
  std::vector<OneKCase> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver})
    for (const std::size_t size : {1023, 1024, 1025, 300000}) cases.push_back({peer, true, size});
  cases.push_back({PeerRole::kReceiver, false, 1025});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, XmodemOneKLrzsz, testing::ValuesIn(one_k_cases()), one_k_case_name);

}  // namespace
}  // namespace zarin::test
