// tcp:HOST:PORT as COM1: a connection made at the first install; the line is up while it is.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/line_port.h"
#include "serial/real_line.h"

namespace zarin::test {
namespace {

// Plays the host on a loopback TCP socket, so a RealLine can be taken through connecting, traffic,
// a hang-up and a second connection. The listener offers its port as the line's text and holds one
// peer at a time, so accept_peer has to succeed before a test reads from or writes to that peer.
// The last two tests need no live host: they check what is told for a refused connection and for a
// malformed line.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialiser, so the kernel picks a free one; getsockname
    // reads it back for line().
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The kernel completes a connection into the backlog, so the line can be up before accept_peer
    // is called.
    listen(fd_, 1);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
  }
  std::string line() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  // Waits at most three seconds; with no peer held, a timeout leaves -1, which the callers'
  // ASSERT_GE catches.
  int accept_peer() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 3000) == 1) peer_ = accept(fd_, nullptr, nullptr);
    return peer_;
  }
  // The wait starts afresh after each read, so this returns after ms of silence, or at once when
  // the peer closes.
  std::string read_for(int ms) {
    std::string got;
    pollfd p{peer_, POLLIN, 0};
    while (poll(&p, 1, ms) == 1) {
      char buf[256];
      const ssize_t n = read(peer_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }
  void hang_up() {
    close(peer_);
    // Keeps the destructor from closing the same descriptor again.
    peer_ = -1;
  }
  int peer() const { return peer_; }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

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
