// The line switch on the linux platform's real lines: a serial device at 7 data bits, parity
// and 2 stop bits runs at 8N1 for the transfer and is set back after it, the sender getting
// every acknowledgement; an exec: line, which has no word length, keeps its program running across
// the switch.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "lrzsz_peer.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

// 9600 bit/s, even parity, 2 stop bits, 7 data bits. A pty keeps its word length at 8 bits
// and takes no parity, whatever it is told; the stop bits show.
constexpr uint8_t kSevenEvenTwo9600 = 0xFE;
constexpr uint8_t kEightNone9600 = 0xE3;

void use_line(System& sys, uint8_t setting) {
  sys.settings().record().line_setting = setting;
  sys.serial.serial_release();
  sys.serial.serial_install();
}

TEST(XmodemRealLines, ASevenBitDeviceRunsAtEightBitsAndIsSetBack) {
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  SimPlatform home;  // a directory of its own
  const std::string dir = home.dir;
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  const std::string data = random_bytes(3000, 31);
  std::ofstream(dir + "/sends.bin", std::ios::binary) << data;

  RealLine line(name, true, Timing::kReal);
  use_line(line.sys(), kSevenEvenTwo9600);
  auto two_stop_bits = [&] {
    termios t{};
    tcgetattr(slave, &t);  // the settings the line made, as the device has them
    return (t.c_cflag & CSTOPB) != 0;
  };
  ASSERT_TRUE(two_stop_bits());

  // sx on the far end of the device: the pty's master side.
  const pid_t sx = fork();
  if (sx == 0) {
    close(slave);
    dup2(master, STDIN_FILENO);
    dup2(master, STDOUT_FILENO);
    const int log = open((dir + "/sx.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execlp("sx", "sx", "-X", "sends.bin", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto ready_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read_whole(dir + "/sx.log").find("receive command now") == std::string::npos &&
         std::chrono::steady_clock::now() < ready_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool one_stop_bit_throughout = true;
  int looks = 0;
  line.real_machine().on_wait = [&] {
    if (line.sys().settings().record().line_setting != kEightNone9600) return;  // between the switch and the restore
    ++looks;
    one_stop_bit_throughout = one_stop_bit_throughout && !two_stop_bits();
  };
  FileSystem& files = line.sim().platform.files;
  const DosResult<int> f = files.create(dir + "/got.bin");
  ASSERT_TRUE(f.ok());
  line.sys().xmodem.xmodem_receive(OpenFile(files, f.value), 'C');
  line.real_machine().on_wait = nullptr;

  int status = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(sx, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_whole(dir + "/sx.log");
  EXPECT_EQ(read_whole(dir + "/got.bin"), padded(data));
  EXPECT_GT(looks, 0);
  EXPECT_TRUE(one_stop_bit_throughout);
  EXPECT_TRUE(two_stop_bits());
  EXPECT_EQ(line.sys().settings().record().line_setting, kSevenEvenTwo9600);
  close(slave);
  close(master);
}

TEST(XmodemRealLines, AnExecLineKeepsItsProgramAcrossTheSwitch) {
  if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  SimPlatform home;
  const std::string data = random_bytes(1000, 32);
  LrzszPeer peer(home.dir, PeerRole::kSender, true, data);
  use_line(peer.sys(), kSevenEvenTwo9600);
  ASSERT_TRUE(peer.wait_ready()) << peer.log();
  FileSystem& files = peer.line().sim().platform.files;
  const DosResult<int> f = files.create(home.dir + "/got.bin");
  ASSERT_TRUE(f.ok());
  peer.sys().xmodem.xmodem_receive(OpenFile(files, f.value), 'C');
  EXPECT_EQ(read_whole(home.dir + "/got.bin"), padded(data));
  EXPECT_NE(peer.screen().find("Switching to 8 data bits for XMODEM transfer."), std::string::npos) << peer.screen();
  EXPECT_EQ(peer.exit_status(std::chrono::seconds(20)), 0) << peer.log();
  EXPECT_EQ(peer.sys().settings().record().line_setting, kSevenEvenTwo9600);
}

}  // namespace
}  // namespace zarin::test
