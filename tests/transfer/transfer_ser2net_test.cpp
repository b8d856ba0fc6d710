// XMODEM and ZMODEM through ser2net: lrzsz on the far side of the pty that ser2net serves,
// the system on a telnet: line to it. Random files are full of bytes FF, each doubled on the
// wire one way and undoubled the other: both ways the file arrives whole (XMODEM's padded to
// its blocks, ZMODEM's at its size).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "far_tool.h"
#include "lrzsz_peer.h"
#include "serial/pty_device.h"
#include "serial/ser2net_server.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

class XmodemSer2net : public testing::Test {
 protected:
  void SetUp() override {
    if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
    if (!ser2net_installed()) GTEST_SKIP() << "ser2net is not installed";
    server_ = std::make_unique<Ser2net>(device_.path(), std::vector<Ser2net::Accepter>{Ser2net::Accepter::kRfc2217});
    line_ = std::make_unique<RealLine>("telnet:" + server_->host_port(), true, Timing::kReal);
    // ser2net has the device open and set up once its speed is the line's (it opens at 9600).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      const termios t = device_.settings();
      if (cfgetospeed(&t) == B1200 || std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string log() const { return read_whole(dir_ + "/peer.log"); }

  SimPlatform home_;  // a directory of its own
  const std::string dir_ = home_.dir;
  PtyDevice device_;
  std::unique_ptr<Ser2net> server_;
  std::unique_ptr<RealLine> line_;
};

TEST_F(XmodemSer2net, AFileFromSxArrivesWhole) {
  const std::string data = random_bytes(100000, 41);
  std::ofstream(dir_ + "/sends.bin", std::ios::binary) << data;
  const pid_t sx = run_peer(device_.master(), dir_, {"sx", "-X", "-k", "sends.bin"});
  const auto ready_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (log().find("receive command now") == std::string::npos && std::chrono::steady_clock::now() < ready_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  FileSystem& files = line_->sim().platform.files;
  const DosResult<int> f = files.create(dir_ + "/got.bin");
  ASSERT_TRUE(f.ok());
  line_->sys().xmodem.xmodem_receive(OpenFile(files, f.value), 'k');
  EXPECT_EQ(exit_status(sx, std::chrono::seconds(20)), 0) << log();
  const std::string got = read_whole(dir_ + "/got.bin");
  EXPECT_EQ(got.substr(0, data.size()), data);  // 1K blocks: the tail may be padded further
  EXPECT_EQ(got.size() % xmodem::kBlockBytes, 0u);
  EXPECT_EQ(line_->sys().xmodem.xmodem_aborted, 0);
}

TEST_F(XmodemSer2net, AFileToRxArrivesWhole) {
  const std::string data = random_bytes(100000, 43);
  std::ofstream(dir_ + "/send.bin", std::ios::binary) << data;
  const pid_t rx = run_peer(device_.master(), dir_, {"rx", "-X", "-c", "got.bin"});
  FileSystem& files = line_->sim().platform.files;
  const DosResult<int> f = files.open(dir_ + "/send.bin", OpenMode::kRead);
  ASSERT_TRUE(f.ok());
  line_->sys().xmodem.xmodem_transmit(OpenFile(files, f.value), 0);
  EXPECT_EQ(line_->sys().xmodem.xmodem_aborted, 0);
  EXPECT_EQ(exit_status(rx, std::chrono::seconds(20)), 0) << log();
  EXPECT_EQ(read_whole(dir_ + "/got.bin"), padded(data));
}

// The same line and server for ZMODEM.
using ZmodemSer2net = XmodemSer2net;

TEST_F(ZmodemSer2net, FilesFromSzArriveWholeAtTheirSize) {
  const std::string a = random_bytes(300000, 47);
  const std::string b = random_bytes(1025, 53);
  std::filesystem::create_directories(dir_ + "/far");
  std::filesystem::create_directories(dir_ + "/near");
  std::ofstream(dir_ + "/far/a.bin", std::ios::binary) << a;
  std::ofstream(dir_ + "/far/b.bin", std::ios::binary) << b;
  const pid_t sz = run_peer(device_.master(), dir_ + "/far", {"sz", "a.bin", "b.bin"});
  line_->sys().zmodem.zmodem_receive(dir_ + "/near");
  EXPECT_EQ(line_->sys().zmodem.failure(), "");
  EXPECT_EQ(line_->sys().zmodem.files_done(), 2u);
  EXPECT_EQ(exit_status(sz, std::chrono::seconds(20)), 0) << read_whole(dir_ + "/far/peer.log");
  EXPECT_TRUE(read_whole(dir_ + "/near/a.bin") == a);
  EXPECT_TRUE(read_whole(dir_ + "/near/b.bin") == b);
}

TEST_F(ZmodemSer2net, AFileToRzArrivesWholeAtItsSize) {
  const std::string data = random_bytes(300000, 59);
  std::filesystem::create_directories(dir_ + "/far");
  std::ofstream(dir_ + "/send.bin", std::ios::binary) << data;
  const pid_t rz = run_peer(device_.master(), dir_ + "/far", {"rz"});
  line_->sys().zmodem.zmodem_transmit({dir_ + "/send.bin"});
  EXPECT_EQ(line_->sys().zmodem.failure(), "");
  EXPECT_EQ(exit_status(rz, std::chrono::seconds(20)), 0) << read_whole(dir_ + "/far/peer.log");
  EXPECT_TRUE(read_whole(dir_ + "/far/send.bin") == data);
}

}  // namespace
}  // namespace zarin::test
