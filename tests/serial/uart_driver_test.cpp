// Installing and releasing the handler: the handler found at a port's first install is put
// back at every release, DTR and RTS are raised and stay up, and a line's notice is shown.
#include <gtest/gtest.h>

#include "serial_fixture.h"

namespace zarin::test {
namespace {

struct Previous : SerialReceiver {
  void serial_interrupt(uint8_t, uint8_t) override {}
};

TEST(UartDriver, ReleasePutsBackTheHandlerFoundAtTheFirstInstall) {
  SimSystem s;
  Previous previous;
  SimPort& com1 = s.sim.serial.ports[0];
  com1.handler = &previous;
  Serial& serial = s.sys.serial;
  serial.serial_select_port();
  serial.serial_install();
  EXPECT_EQ(com1.handler, &serial);
  EXPECT_TRUE(com1.receive_enabled);
  EXPECT_EQ(com1.modem_control, kModemControlOn);
  EXPECT_EQ(com1.line_setting, 0x83);
  serial.serial_release();
  EXPECT_EQ(com1.handler, &previous);
  EXPECT_FALSE(com1.receive_enabled);
  EXPECT_EQ(com1.modem_control, kModemControlOn);  // DTR and RTS stay up

  // An install without a release between must not make our own handler the one put back.
  serial.serial_install();
  serial.serial_install();
  serial.serial_release();
  EXPECT_EQ(com1.handler, &previous);
  serial.serial_release();  // a second release changes nothing
  EXPECT_EQ(com1.handler, &previous);
}

TEST(UartDriver, AChangedPortKeepsEachPortsOwnHandler) {
  SimSystem s;
  Previous previous;
  s.sim.serial.ports[0].handler = &previous;
  Serial& serial = s.sys.serial;
  serial.serial_select_port();
  serial.serial_install();
  serial.serial_release();
  s.sys.settings().record().port_com2 = 1;
  serial.serial_select_port();
  EXPECT_EQ(serial.active_port, 1);
  serial.serial_install();
  EXPECT_EQ(s.sim.serial.ports[1].handler, &serial);
  EXPECT_EQ(s.sim.serial.ports[0].handler, &previous);
  serial.serial_release();
  EXPECT_EQ(s.sim.serial.ports[1].handler, nullptr);
}

TEST(UartDriver, InstallSetsTheLineUpWithTheLineSettingAndTheAutoWrap) {
  for (uint8_t auto_wrap : {0, 1}) {
    SimSystem s;
    s.sys.settings().record().line_setting = 0xFA;  // 9600, even parity, 2 stop bits, 7 bits
    s.sys.settings().record().auto_wrap = auto_wrap;
    s.sim.serial.ports[0].auto_wrap = !auto_wrap;
    s.sys.serial.serial_select_port();
    s.sys.serial.serial_install();
    EXPECT_EQ(s.sim.serial.ports[0].line_setting, 0xFA);
    EXPECT_EQ(s.sim.serial.ports[0].initialisations, 1);
    // A program the port starts as the host is told whether its terminal wraps.
    EXPECT_EQ(s.sim.serial.ports[0].auto_wrap, auto_wrap == 1);
  }
}

TEST(UartDriver, ALineNoticeIsShownOnceAfterTheRedrawThatFollowsAnInstall) {
  InstalledLine line;
  line.port().notice = "COM1: program ended";
  line.s.sim.video.video_set_cursor(3, 4);
  line.serial().modem_status();  // the status-line redraw of the install
  EXPECT_EQ(line.s.row(3), "");
  line.serial().modem_status();
  EXPECT_EQ(line.s.row(4), "COM1: program ended");
  EXPECT_EQ(line.s.cursor().row, 5);
  EXPECT_EQ(line.s.cursor().col, 0);
  line.serial().modem_status();
  EXPECT_EQ(line.s.row(5), "");
}

TEST(UartDriver, ModemStatusComesFromThePort) {
  InstalledLine line;
  line.port().msr = kMsrCd | kMsrDsr | kMsrDeltaDsr;
  EXPECT_EQ(line.serial().modem_status(), kMsrCd | kMsrDsr | kMsrDeltaDsr);
  EXPECT_EQ(line.serial().modem_status(), kMsrCd | kMsrDsr);
}

}  // namespace
}  // namespace zarin::test
