// ser2net on loopback in front of a serial device (a pty standing in for one), for the
// telnet: and tcp: lines: started with a configuration of its own on free ports, ready once
// its ports take connections, stopped with the fixture. ser2net is a test dependency (.ci/run
// installs it); without it the tests skip.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zarin::test {

// Debian puts it in /usr/sbin, which a user's PATH may lack.
inline std::string ser2net_program() {
  if (std::system("command -v ser2net >/dev/null") == 0) return "ser2net";
  return access("/usr/sbin/ser2net", X_OK) == 0 ? "/usr/sbin/ser2net" : "";
}
inline bool ser2net_installed() { return !ser2net_program().empty(); }

// A loopback port nobody listens on now.
inline int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

inline bool takes_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

class Ser2net {
 public:
  // The accepters ser2net offers for the device, one port each.
  enum class Accepter { kRfc2217, kTelnet, kTcp };

  // ports: those of the accepters, else free ones.
  Ser2net(const std::string& device, std::vector<Accepter> accepters, std::vector<int> ports = {}) {
    char tmpl[] = "/tmp/zarin-ser2net-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::ofstream config(dir_ / "ser2net.yaml");
    for (std::size_t i = 0; i < accepters.size(); ++i) {
      const int port = i < ports.size() ? ports[i] : free_loopback_port();
      ports_.push_back(port);
      config << "connection: &line" << i << "\n"
             << "  accepter: " << accepter_text(accepters[i]) << ",127.0.0.1," << port << "\n"
             << "  connector: serialdev," << device << ",9600n81,local\n"
             << "  options:\n    kickolduser: true\n";
    }
    config.close();
    const std::string program = ser2net_program();
    pid_ = fork();
    if (pid_ == 0) {
      const std::string log = (dir_ / "ser2net.log").string();
      const std::string conf = (dir_ / "ser2net.yaml").string();
      const std::string pid_file = (dir_ / "ser2net.pid").string();
      freopen(log.c_str(), "w", stdout);
      freopen(log.c_str(), "a", stderr);
      execlp(program.c_str(), "ser2net", "-n", "-u", "-c", conf.c_str(), "-P", pid_file.c_str(), nullptr);
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const int port : ports_)
      while (!takes_connections(port) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Ser2net() {
    if (pid_ > 0) stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  int port(std::size_t i = 0) const { return ports_[i]; }
  std::string host_port(std::size_t i = 0) const { return "127.0.0.1:" + std::to_string(ports_[i]); }

 private:
  // A SIGTERM that ser2net takes in the middle of closing a connection can go unseen: it is
  // killed after a while.
  void stop() {
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static const char* accepter_text(Accepter a) {
    switch (a) {
      case Accepter::kRfc2217: return "telnet(rfc2217),tcp";
      case Accepter::kTelnet: return "telnet,tcp";
      case Accepter::kTcp: return "tcp";
    }
    return "tcp";
  }

  std::filesystem::path dir_;
  std::vector<int> ports_;
  pid_t pid_ = -1;
};

}  // namespace zarin::test
