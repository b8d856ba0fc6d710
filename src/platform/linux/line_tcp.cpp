// A TCP connection as the line: connected when the port is opened, raw both ways; the line is
// up while the connection is.
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux/line_link.h"
#include "platform/linux/tcp_connect.h"

namespace zarin {

namespace {

class TcpLink : public LineLink {
 public:
  explicit TcpLink(std::string host_port) : host_port_(std::move(host_port)) {}
  ~TcpLink() override { close(); }

  std::string open(uint8_t) override {
    std::string why;
    fd_ = connect_tcp("tcp", host_port_, why);
    return why;
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const override { return fd_; }
  ssize_t write_some(const uint8_t* data, std::size_t n) override { return send(fd_, data, n, MSG_NOSIGNAL); }
  std::string ended(int err) override { return connection_ended(err); }

 private:
  const std::string host_port_;
  int fd_ = -1;
};

}  // namespace

std::string connection_ended(int err) {
  return err == 0 ? "connection closed" : "connection closed: " + error_text(err);
}

std::unique_ptr<LineLink> make_tcp_link(const std::string& host_port) { return std::make_unique<TcpLink>(host_port); }

}  // namespace zarin
