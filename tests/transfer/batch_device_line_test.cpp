// YMODEM and ZMODEM on a serial device line: the system's COM1 is a pty's slave opened as a
// device, an lrzsz tool on the master. Several files go each way, whole at their sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "far_tool.h"
#include "lrzsz_peer.h"
#include "serial/pty_device.h"
#include "serial/real_line.h"
#include "xmodem_fixture.h"

namespace zarin::test {
namespace {

struct Sizes {
  std::vector<std::size_t> bytes;
};

// Each test writes files into the sending side's directory, starts the tool as a process of its
// own on the pty's master, runs the system's side of the transfer to its end, then waits for the
// tool and compares the files that arrived.
class BatchDeviceLine : public testing::Test {
 protected:
  void SetUp() override {
    // Without the tools the tests are skipped, before any line is opened.
    if (std::system("command -v sz >/dev/null && command -v rb >/dev/null") != 0)
      GTEST_SKIP() << "lrzsz is not installed";
    std::filesystem::create_directories(far_);
    std::filesystem::create_directories(near_);
    line_ = std::make_unique<RealLine>(device_.path(), true, Timing::kReal);
  }
  // Files of these sizes written in dir; returns their names and contents.
  std::vector<std::pair<std::string, std::string>> files_in(const std::string& dir, const Sizes& sizes) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < sizes.bytes.size(); ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      // Every file gets its own seed (61, 62, 63), so contents delivered under the wrong name do
      // not pass.
      const std::string data = random_bytes(sizes.bytes[i], static_cast<unsigned>(61 + i));
      std::ofstream(dir + "/" + name, std::ios::binary) << data;
      out.emplace_back(name, data);
    }
    return out;
  }
  void expect_arrived(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& sent) {
    for (const auto& [name, data] : sent) {
      SCOPED_TRACE(name);
      const std::string got = read_whole(dir + "/" + name);
      EXPECT_EQ(got.size(), data.size());
      // Compared as a bool, since EXPECT_EQ would print up to 300,000 binary bytes on a failure.
      EXPECT_TRUE(got == data);
    }
  }
  std::string log() const { return read_whole(far_ + "/peer.log"); }

  // Order matters here: far_ and near_ are built from home_.dir, and line_, declared last, is
  // destroyed before the pty it has open.
  SimPlatform home_;  // a directory of its own
  const std::string far_ = home_.dir + "/far";
  const std::string near_ = home_.dir + "/near";
  PtyDevice device_;
  std::unique_ptr<RealLine> line_;
};

// An empty file, one a byte longer than a 1024-byte block, and one of many blocks (292 full ones
// and 992 bytes). Padding of a last block must not reach the file.
const Sizes kBatch{{0, 1025, 300000}};

TEST_F(BatchDeviceLine, ZmodemFromSz) {
  const auto sent = files_in(far_, kBatch);
  // The tool has to be running first, because the receive below returns only when the transfer is
  // over.
  const pid_t sz = run_peer(device_.master(), far_, {"sz", "f0.bin", "f1.bin", "f2.bin"});
  line_->sys().zmodem.zmodem_receive(near_);
  EXPECT_EQ(line_->sys().zmodem.failure(), "");
  EXPECT_EQ(exit_status(sz, std::chrono::seconds(20)), 0) << log();
  expect_arrived(near_, sent);
}

TEST_F(BatchDeviceLine, ZmodemToRz) {
  const auto sent = files_in(near_, kBatch);
  const pid_t rz = run_peer(device_.master(), far_, {"rz"});
  // Full paths are given, yet the files must arrive in far_ under their bare names.
  line_->sys().zmodem.zmodem_transmit({near_ + "/f0.bin", near_ + "/f1.bin", near_ + "/f2.bin"});
  EXPECT_EQ(line_->sys().zmodem.failure(), "");
  EXPECT_EQ(exit_status(rz, std::chrono::seconds(20)), 0) << log();
  expect_arrived(far_, sent);
}

TEST_F(BatchDeviceLine, YmodemFromSb) {
  const auto sent = files_in(far_, kBatch);
  const pid_t sb = run_peer(device_.master(), far_, {"sb", "f0.bin", "f1.bin", "f2.bin"});
  // ymodem_receive takes no directory, so the place for the files is chosen beforehand.
  ASSERT_TRUE(line_->sys().incoming.choose_directory(near_));
  EXPECT_TRUE(line_->sys().ymodem.ymodem_receive());
  EXPECT_EQ(exit_status(sb, std::chrono::seconds(20)), 0) << log();
  expect_arrived(near_, sent);
}

TEST_F(BatchDeviceLine, YmodemToRb) {
  const auto sent = files_in(near_, kBatch);
  const pid_t rb = run_peer(device_.master(), far_, {"rb"});
  EXPECT_TRUE(line_->sys().ymodem.ymodem_transmit({near_ + "/f0.bin", near_ + "/f1.bin", near_ + "/f2.bin"}));
  EXPECT_EQ(exit_status(rb, std::chrono::seconds(20)), 0) << log();
  expect_arrived(far_, sent);
}

}  // namespace
}  // namespace zarin::test
