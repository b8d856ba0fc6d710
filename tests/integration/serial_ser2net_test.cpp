// telnet:HOST:PORT to ser2net serving a pty as its serial device: the far port takes the line
// setting (as its termios shows), every byte value passes both ways, the status line shows
// the far port's signals, and ser2net's plain telnet accepter gives a line without port control.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/line_port.h"
#include "serial/pty_device.h"
#include "serial/real_line.h"
#include "serial/ser2net_server.h"
#include "transfer/xmodem_fixture.h"

namespace zarin::test {
namespace {

using Accepter = Ser2net::Accepter;

// Waits for the pty's termios to show the speed and stop bits, for up to two seconds.
bool reaches_speed(const PtyDevice& device, speed_t speed, bool two_stop_bits = false) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const termios t = device.settings();
    if (cfgetospeed(&t) == speed && ((t.c_cflag & CSTOPB) != 0) == two_stop_bits) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class Ser2netLine : public testing::Test {
 protected:
  void SetUp() override {
    if (!ser2net_installed()) GTEST_SKIP() << "ser2net is not installed";
  }
  // ser2net serving the device on one accepter, and COM1 a telnet: line to it.
  RealLine& connect(Accepter accepter = Accepter::kRfc2217, const std::string& speed = "", Timing timing = Timing::kSim) {
    server_ = std::make_unique<Ser2net>(device.path(), std::vector<Accepter>{accepter});
    line_ = std::make_unique<RealLine>("telnet:" + server_->host_port() + speed, true, timing);
    return *line_;
  }
  Ser2net& server() { return *server_; }

  PtyDevice device;
  std::unique_ptr<Ser2net> server_;
  std::unique_ptr<RealLine> line_;
};

TEST_F(Ser2netLine, TheFarPortTakesTheLineSettingAtInstallAndAfterSetup) {
  RealLine& line = connect();
  EXPECT_TRUE(reaches_speed(device, B1200));

  // 9600, two stop bits, even parity and seven bits from setup, sent to the live line. A pty
  // keeps eight bits and no parity whatever it is asked; the speed and the stop bits show.
  line.sys().settings().record().line_setting = 0xFE;
  line.serial().serial_release();
  line.serial().serial_install();
  EXPECT_TRUE(reaches_speed(device, B9600, true));

  // A restart (Alt-R) sets the far port up again, as does a new connection.
  line.sys().settings().record().line_setting = 0x43;  // 300, eight bits, one stop bit
  line.serial().serial_release();
  line.serial().serial_install();
  EXPECT_TRUE(reaches_speed(device, B300));
  EXPECT_EQ(line.port().take_notice(), "");
}

TEST_F(Ser2netLine, ASpeedAfterTheHostPortWinsOverTheSetting) {
  connect(Accepter::kRfc2217, "@115200");
  EXPECT_TRUE(reaches_speed(device, B115200));
}

TEST_F(Ser2netLine, EveryByteValuePassesBothWaysByteExact) {
  RealLine& line = connect(Accepter::kRfc2217, "", Timing::kReal);
  line.serial().set_transparent_receive(true);  // NUL and DEL kept as well
  ASSERT_TRUE(reaches_speed(device, B1200));
  constexpr std::size_t kSize = 1 << 20;

  const std::string from_host = random_bytes(kSize, 1);
  std::thread host([&] { device.write(from_host); });
  std::string got;
  line.wait_until(
      [&] {
        while (!line.serial().rx_empty()) got.push_back(static_cast<char>(line.serial().rx_take()));
        return got.size() >= kSize;
      },
      60000);
  host.join();
  EXPECT_EQ(got.size(), kSize);
  EXPECT_TRUE(got == from_host);
  device.read_for(100);  // an XON or XOFF of the ring's, if it filled meanwhile

  const std::string to_host = random_bytes(kSize, 2);
  std::string arrived;
  std::thread far([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (arrived.size() < kSize && std::chrono::steady_clock::now() < end) arrived += device.read_for(20);
  });
  constexpr std::size_t kRun = 1024;
  for (std::size_t i = 0; i < kSize; i += kRun)
    line.serial().serial_send_data_bytes(reinterpret_cast<const uint8_t*>(to_host.data()) + i, kRun);
  far.join();
  EXPECT_EQ(arrived.size(), kSize);
  EXPECT_TRUE(arrived == to_host);
}

// XON and XOFF are in the data: they reach the host through the server as on a device line.
TEST_F(Ser2netLine, AHostThatKeepsSendingGetsXoffOnceAndXonAfterTheDrain) {
  RealLine& line = connect();
  ASSERT_TRUE(reaches_speed(device, B1200));
  device.write(std::string(2000, 'x'));
  ASSERT_TRUE(line.wait_until([&] { return line.serial().rx_count() == 2000; }));
  EXPECT_EQ(device.read_for(300), "\x13");
  while (line.serial().rx_count() > kHighXonLevel) line.serial().rx_take();
  EXPECT_EQ(device.read_for(300), "\x11");
}

TEST_F(Ser2netLine, TheStatusLineShowsTheFarPortsSignals) {
  // A pty has no modem signals: ser2net says all are off (a raw connection, knowing nothing of
  // them, shows them on).
  RealLine& line = connect();
  EXPECT_TRUE(line.wait_until([&] { return (line.serial().modem_status() & kAllModemLines) == 0; }));
}

TEST_F(Ser2netLine, APlainTelnetAccepterGivesALineWithoutPortControlAndSaysSoOnce) {
  RealLine& line = connect(Accepter::kTelnet);
  EXPECT_EQ(line.wait_notice(), "COM1: telnet:" + server().host_port() +
                                    ": the server has no port control (RFC 2217)." + std::string(kWithoutPortControl));
  EXPECT_EQ(line.port().take_notice(), "");
  device.write("ok \xFF\x80!");
  EXPECT_EQ(line.take_until("!"), "ok \xFF\x80!");
  line.serial().send_break();
  const uint8_t sent[] = {'a', 0xFF, 'b'};
  line.serial().serial_send_data_bytes(sent, sizeof sent);
  EXPECT_EQ(device.read_for(300), "a\xFF" "b");
  EXPECT_EQ(line.port().modem_status() & kAllModemLines, kAllModemLines);
}

TEST_F(Ser2netLine, ALostServerIsADeadLineAndAnInstallConnectsAgain) {
  RealLine& line = connect();
  ASSERT_TRUE(reaches_speed(device, B1200));
  const int port = server().port();
  server_.reset();
  EXPECT_EQ(line.wait_notice(), "COM1: connection closed" + std::string(kReopenHint));
  EXPECT_TRUE(line.port().line_dead());

  // Back, with the line at 4800: the install connects, negotiates and sets the port up again
  // (ser2net itself opens it at 9600).
  server_ = std::make_unique<Ser2net>(device.path(), std::vector<Accepter>{Accepter::kRfc2217}, std::vector<int>{port});
  line.sys().settings().record().line_setting = 0xC3;
  line.serial().serial_release();
  line.serial().serial_install();
  EXPECT_FALSE(line.port().line_dead());
  EXPECT_TRUE(reaches_speed(device, B4800));
  device.write("back");
  EXPECT_EQ(line.take_until("back"), "back");
}

}  // namespace
}  // namespace zarin::test
