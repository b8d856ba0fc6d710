// A pty pair playing a serial device and the host at its far end: the device is reached through
// a link of our own, which can be pointed at a new pair as if the device had been unplugged
// and plugged in again.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace zarin::test {

class PtyDevice {
 public:
  PtyDevice() {
    char tmpl[] = "/tmp/zarin-line-XXXXXX";
    dir_ = mkdtemp(tmpl);
    link_ = dir_ / "ttyTEST";
    plug_in();
  }
  ~PtyDevice() {
    unplug();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void plug_in() {
    int slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    close(slave);  // the master keeps the pty; the program opens the slave by its name
    fcntl(master_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);  // a program started meanwhile must not keep it open
    const std::filesystem::path fresh = dir_ / "fresh";
    std::filesystem::create_symlink(name, fresh);
    std::filesystem::rename(fresh, link_);
  }
  void unplug() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  std::string path() const { return link_.string(); }
  int master() const { return master_; }

  void write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += n;
      } else {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 100);
      }
    }
  }
  // What the program sent, collected for up to ms.
  std::string read_for(int ms) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) got.append(buf, n);
      }
    }
    return got;
  }
  termios settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path link_;
  int master_ = -1;
};

}  // namespace zarin::test
