// A TCP connection as the line: connected when the port is opened (with a time-out of a few
// seconds), no delay on small writes; the line is up while the connection is.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/linux/line_link.h"

namespace zarin {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(3);

class TcpLink : public LineLink {
 public:
  // Runs once the string members exist; text that does not parse leaves host_ empty, which open()
  // turns into an error.
  explicit TcpLink(std::string host_port) : host_port_(std::move(host_port)) { split(); }
  ~TcpLink() override { close(); }

  std::string open(uint8_t) override;
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const override { return fd_; }
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE could end the
  // program. The socket is non-blocking, so a full send buffer gives EAGAIN or a short count.
  ssize_t write_some(const uint8_t* data, std::size_t n) override { return send(fd_, data, n, MSG_NOSIGNAL); }
  std::string ended(int err) override {
    return err == 0 ? "connection closed" : "connection closed: " + error_text(err);
  }

 private:
  void split();
  std::string failed(const std::string& why) const { return "tcp:" + host_port_ + ": " + why; }
  int connect_one(const addrinfo& a, std::chrono::steady_clock::time_point deadline);

  const std::string host_port_;
  std::string host_;
  std::string port_;
  int fd_ = -1;
};

// HOST:PORT, HOST may be [an IPv6 address].
void TcpLink::split() {
  // The last colon divides host and port, as an IPv6 address has colons itself: [::1]:23 gives
  // host ::1 and port 23.
  const std::size_t colon = host_port_.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == host_port_.size()) return;
  host_ = host_port_.substr(0, colon);
  port_ = host_port_.substr(colon + 1);
  if (host_.size() >= 2 && host_.front() == '[' && host_.back() == ']') host_ = host_.substr(1, host_.size() - 2);
}

// Returns 0 with fd_ connected, else the errno of the failure.
int TcpLink::connect_one(const addrinfo& a, std::chrono::steady_clock::time_point deadline) {
  // Non-blocking, so that connect can return at once with EINPROGRESS and the wait below can be
  // bounded.
  const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) return errno;
  int err = 0;
  if (connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      // With no time left poll is skipped, as a negative time-out would wait for ever; the 0 then
      // counts as timed out.
      const int r = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
      socklen_t len = sizeof err;
      // A socket that polls ready may also have failed: SO_ERROR overwrites err with the outcome,
      // 0 once connected.
      if (r == 0) err = ETIMEDOUT;
      else if (r < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
  }
  if (err != 0) {
    ::close(fd);
    return err;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  fd_ = fd;
  return 0;
}

std::string TcpLink::open(uint8_t) {
  if (host_.empty()) return failed("expected tcp:HOST:PORT");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int r = getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); r != 0) return failed(gai_strerror(r));
  // Taken after the name lookup and shared by the addresses: if the first uses 2 of the 3 seconds,
  // the next has 1 left.
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  int err = ECONNREFUSED;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // The first address that connects ends the search; if none does, the last one's error is
    // reported.
    err = connect_one(*a, deadline);
    if (err == 0) break;
  }
  freeaddrinfo(found);
  return err == 0 ? std::string() : failed(error_text(err));
}

}  // namespace

std::unique_ptr<LineLink> make_tcp_link(const std::string& host_port) { return std::make_unique<TcpLink>(host_port); }

}  // namespace zarin
