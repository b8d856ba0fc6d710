// A pty used as the serial device of COM1: the test plays the host at the master. The line is
// set up from the line-setting byte, bytes flow both ways, XON/XOFF reach the host, and a far
// end that goes away leaves a dead line until the port is installed again.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/linux/line_link.h"
#include "serial/pty_device.h"
#include "serial/real_line.h"

namespace zarin::test {
namespace {

TEST(SerialPtyDevice, IsSetUpFromTheLineSetting) {
  PtyDevice device;
  RealLine line(device.path());
  const termios t = device.settings();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_EQ(cfgetispeed(&t), B1200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | HUPCL | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  // No error marks on a pty: it has no line errors.
  EXPECT_EQ(t.c_iflag & (INPCK | PARMRK | IXON | IXOFF | ICRNL | ISTRIP | IGNBRK), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

  // 9600 and two stop bits, taken by a re-initialisation of the live line (a pty keeps eight
  // bits and no parity whatever it is asked).
  line.sys().settings().record().line_setting = 0xFE;
  line.serial().serial_release();
  line.serial().serial_install();
  const termios u = device.settings();
  EXPECT_EQ(cfgetospeed(&u), B9600);
  EXPECT_NE(u.c_cflag & CSTOPB, 0u);
}

TEST(SerialPtyDevice, ASpeedAfterThePathWinsOverTheSetting) {
  PtyDevice device;
  RealLine line(device.path() + "@115200");
  const termios t = device.settings();
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST(SerialPtyDevice, CarriesBytesBothWays) {
  PtyDevice device;
  RealLine line(device.path());
  device.write("hello\xFF\x80 world");
  EXPECT_EQ(line.take_until("world"), "hello\xFF\x80 world");
  line.serial().serial_send_byte('K');
  line.serial().serial_send_byte(0xFF);
  EXPECT_EQ(device.read_for(200), "K\xFF");
  EXPECT_EQ(line.serial().modem_status() & (kMsrCd | kMsrDsr | kMsrCts), kMsrCd | kMsrDsr | kMsrCts);
}

TEST(SerialPtyDevice, AHostThatKeepsSendingGetsXoffOnceAndXonAfterTheDrain) {
  PtyDevice device;
  RealLine line(device.path());
  device.write(std::string(2000, 'x'));
  ASSERT_TRUE(line.wait_until([&] { return line.serial().rx_count() == 2000; }));
  EXPECT_EQ(device.read_for(300), "\x13");
  EXPECT_EQ(line.serial().rx.xoff_sent(), 1);

  // Draining to the XON level releases the host, once.
  int taken = 0;
  while (line.serial().rx_count() > kHighXonLevel) {
    line.serial().rx_take();
    ++taken;
  }
  EXPECT_EQ(taken, 2000 - kHighXonLevel);
  EXPECT_EQ(device.read_for(300), "\x11");
  while (!line.serial().rx_empty()) line.serial().rx_take();
  EXPECT_EQ(device.read_for(100), "");

  // More than the ring holds: the rest waits in the kernel rather than being lost.
  std::string burst;
  for (int i = 0; i < 6000; ++i) burst.push_back(static_cast<char>('a' + i % 26));
  device.write(burst);
  ASSERT_TRUE(line.wait_until([&] { return line.serial().rx_count() >= kRxLossMarkAt; }));
  EXPECT_EQ(device.read_for(200), "\x13");
  std::string got;
  line.wait_until([&] {
    while (!line.serial().rx_empty()) got.push_back(static_cast<char>(line.serial().rx_take()));
    return got.size() >= burst.size();
  });
  EXPECT_EQ(got, burst);
  // The host ignored the XOFF, so the ring may have filled to the level again while draining:
  // XON and XOFF alternate, and the last is an XON.
  const std::string flow = device.read_for(200);
  ASSERT_FALSE(flow.empty());
  for (std::size_t i = 0; i < flow.size(); ++i) EXPECT_EQ(flow[i], i % 2 == 0 ? '\x11' : '\x13') << i;
  EXPECT_EQ(flow.back(), '\x11');
}

// A pty's name goes to the next terminal that is opened, someone else's: a pty line that went
// away is not opened again by itself, only by an install.
TEST(SerialPtyDevice, AFarEndThatGoesAwayLeavesADeadLineUntilAnInstall) {
  PtyDevice device;
  RealLine line(device.path());
  device.write("one");
  EXPECT_EQ(line.take_until("one"), "one");

  device.unplug();
  const std::string notice = line.wait_notice();
  EXPECT_EQ(notice.rfind("COM1: " + device.path() + ": ", 0), 0u) << notice;
  EXPECT_NE(notice.find("Ctrl-F10 or Alt-R opens the line again"), std::string::npos) << notice;
  EXPECT_EQ(line.serial().modem_status() & 0xF0, 0);
  EXPECT_TRUE(line.port().transmitter_ready());
  line.serial().serial_send_byte('z');  // dropped, without waiting

  // Another terminal under the same name: left alone, its modes as they were.
  device.plug_in();
  const termios before = device.settings();
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(line.serial().modem_status() & kMsrDsr, 0);
  EXPECT_EQ(device.settings().c_lflag, before.c_lflag);
  EXPECT_EQ(device.settings().c_iflag, before.c_iflag);
  line.serial().serial_send_byte('k');
  EXPECT_EQ(device.read_for(200), "");
  EXPECT_EQ(line.port().take_notice(), "") << "told once";

  // An install opens it, set up as before.
  line.serial().serial_release();
  line.serial().serial_install();
  EXPECT_NE(line.serial().modem_status() & kMsrDsr, 0);
  const termios t = device.settings();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
  device.write("three");
  EXPECT_EQ(line.take_until("three"), "three");
}

// A serial device that comes back is the same device, opened again by the line itself; a pty
// is not.
TEST(SerialPtyDevice, OnlySerialDevicesReopenByThemselves) {
  EXPECT_TRUE(make_device_link("/dev/ttyUSB0")->reopens_by_itself());
  EXPECT_TRUE(make_device_link("/dev/ttyS1@115200")->reopens_by_itself());
  EXPECT_FALSE(make_device_link("/dev/pts/3")->reopens_by_itself());
  PtyDevice device;  // a pty behind another name, known once opened
  const std::unique_ptr<LineLink> link = make_device_link(device.path());
  ASSERT_EQ(link->open(0x83), "");
  EXPECT_FALSE(link->reopens_by_itself());
}

TEST(SerialPtyDevice, AMissingDeviceIsToldAndTakesBytesWithoutBlocking) {
  RealLine line("/nonexistent/ttyUSB7");
  line.sim().video.video_set_cursor(2, 0);
  line.serial().modem_status();  // the redraw after the install
  EXPECT_EQ(line.serial().modem_status(), 0);
  std::string row;
  for (int c = 0; c < 45; ++c) row.push_back(static_cast<char>(line.sim().video.cell(2, c).ch));
  EXPECT_EQ(row, "COM1: /nonexistent/ttyUSB7: No such file or d");
  line.serial().serial_send_byte('a');
  line.serial().send_break();
  EXPECT_TRUE(line.serial().rx_empty());
}

}  // namespace
}  // namespace zarin::test
