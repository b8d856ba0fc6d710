// Interoperability with lrzsz over a real pty (an exec: line): sx sending to the receiver and
// rx receiving from the transmitter, checksum and CRC, files of 0, 1, 128, 129 and 300,000
// random bytes. The file arrives padded with 1Ah to whole blocks, byte for byte, and the far
// end reports success.
#include <gtest/gtest.h>

#include <fstream>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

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
  FileSystem& files = peer.line().sim().platform.files;
  ASSERT_TRUE(peer.wait_ready()) << peer.log();
  if (c.peer == PeerRole::kSender) {
    const DosResult<int> f = files.create(dir + "/got.bin");
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(peer.transfer([&] { sys.xmodem.xmodem_receive(OpenFile(files, f.value), c.crc ? 'C' : 'X'); }));
    EXPECT_EQ(read_whole(dir + "/got.bin"), padded(data));
    EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
    EXPECT_NE(peer.screen().find(" - Verified\nXMODEM Terminated\n"), std::string::npos) << peer.screen();
  } else {
    std::ofstream(dir + "/send.bin", std::ios::binary) << data;
    const DosResult<int> f = files.open(dir + "/send.bin", OpenMode::kRead);
    ASSERT_TRUE(f.ok());
    if (peer.transfer([&] { sys.xmodem.xmodem_transmit(OpenFile(files, f.value)); })) {
      EXPECT_EQ(sys.xmodem.xmodem_aborted, 0);
      EXPECT_NE(peer.screen().find("EOT Transmitted - ACKed - Verified\nXMODEM Terminated\n"), std::string::npos)
          << peer.screen();
    } else {
      // The answer to the EOT went with rx's terminal as rx ended.
      EXPECT_NE(peer.screen().find("EOT Transmitted\nCOM1: program ended\n"), std::string::npos) << peer.screen();
    }
  }
  const std::optional<int> status = peer.exit_status(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << peer.log();
  EXPECT_EQ(*status, 0) << peer.log();
  if (c.peer == PeerRole::kReceiver) {
    EXPECT_EQ(read_whole(peer.received_path()), padded(data));
  }
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const PeerRole peer : {PeerRole::kSender, PeerRole::kReceiver})
    for (const bool crc : {true, false})
      for (const std::size_t size : {0, 1, 128, 129, 300000}) cases.push_back({peer, crc, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, XmodemLrzsz, testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace zarin::test
