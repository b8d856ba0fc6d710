// Each address of the host is tried in turn, a non-blocking connect polled until one deadline
// for them all, so a host that drops the connection requests costs the time-out once.
#include "platform/linux/tcp_connect.h"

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

// Returns the connected descriptor, else -1 with the errno of the failure in err.
int connect_one(const addrinfo& a, std::chrono::steady_clock::time_point deadline, int& err) {
  const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  err = 0;
  if (connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      const int r = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
      socklen_t len = sizeof err;
      if (r == 0) err = ETIMEDOUT;
      else if (r < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
  }
  if (err != 0) {
    ::close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

int connect_tcp(const std::string& kind, const std::string& host_port, std::string& why) {
  const std::string name = kind + ":" + host_port + ": ";
  const std::size_t colon = host_port.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == host_port.size()) {
    why = name + "expected " + kind + ":HOST:PORT";
    return -1;
  }
  std::string host = host_port.substr(0, colon);
  const std::string port = host_port.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0) {
    why = name + gai_strerror(r);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  int err = ECONNREFUSED;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = connect_one(*a, deadline, err);
  freeaddrinfo(found);
  if (fd < 0) why = name + error_text(err);
  return fd;
}

}  // namespace zarin
