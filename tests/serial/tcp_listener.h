// A TCP server on a loopback port that the test plays: it takes one connection at a time and
// reads and writes it directly.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace zarin::test {

// Plays the host's end of a TCP line. The constructor already listens, so line() can be given out
// at once; accept_peer() then fetches the connection that read_for() and peer() use, and hang_up()
// goes before another accept_peer(), which overwrites the kept descriptor.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reports.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 1);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
  }
  std::string line(const std::string& kind = "tcp") const { return kind + ":127.0.0.1:" + std::to_string(port_); }
  int accept_peer() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 3000) == 1) peer_ = accept(fd_, nullptr, nullptr);
    return peer_;
  }
  // `ms` limits each silence, not the whole read; end of file or an error ends it early.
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
    peer_ = -1;
  }
  int peer() const { return peer_; }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

}  // namespace zarin::test
