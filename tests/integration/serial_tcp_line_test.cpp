// tcp:HOST:PORT as COM1: a connection made at the first install; the line is up while it is.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/line_port.h"
#include "serial/real_line.h"
#include "serial/tcp_listener.h"

namespace zarin::test {
namespace {

TEST(SerialTcpLine, CarriesBytesWhileConnectedAndTellsWhenClosed) {
  Listener host;
  RealLine line(host.line());
  ASSERT_GE(host.accept_peer(), 0);
  EXPECT_EQ(line.serial().modem_status() & 0xF0, kMsrCd | kMsrDsr | kMsrCts);
  ASSERT_EQ(write(host.peer(), "login: ", 7), 7);
  EXPECT_EQ(line.take_until("login: "), "login: ");
  line.serial().serial_send_byte('u');
  EXPECT_EQ(host.read_for(200), "u");

  host.hang_up();
  EXPECT_EQ(line.wait_notice(), "COM1: connection closed" + std::string(kReopenHint));
  EXPECT_EQ(line.serial().modem_status() & 0xF0, 0);
  line.serial().serial_send_byte('v');  // dropped; no signal kills us

  // The next install connects again.
  line.serial().serial_release();
  line.serial().serial_install();
  ASSERT_GE(host.accept_peer(), 0);
  ASSERT_EQ(write(host.peer(), "again", 5), 5);
  EXPECT_EQ(line.take_until("again"), "again");
}

TEST(SerialTcpLine, ARefusedConnectionIsTold) {
  std::string line_text;
  {
    // The listener closes at the end of the block, so the text must be copied out before then.
    Listener gone;  // a port nobody listens on any more
    line_text = gone.line();
  }
  RealLine line(line_text);
  EXPECT_EQ(line.port().take_notice(), "COM1: " + line_text + ": Connection refused" + std::string(kReopenHint));
}

TEST(SerialTcpLine, ABadLineIsTold) {
  RealLine line("tcp:nohostport");
  EXPECT_EQ(line.port().take_notice(), "COM1: tcp:nohostport: expected tcp:HOST:PORT" + std::string(kReopenHint));
}

}  // namespace
}  // namespace zarin::test
