// zarin-serial-receive [MIB [ROUNDS]]: bytes per second from the far end of a pty through the
// linux platform's receiver thread, serial_interrupt and the ring, and out through rx_take on
// a consumer thread (which sleeps on the wake signal when the ring is empty, as the main loop
// does). A bare read of a pty is measured alongside for comparison. Rounds of 64 MiB, 7 of
// them by default; the median and the best round are shown.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/system.h"
#include "platform/linux/serial_lines.h"
#include "platform/linux/wake.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace zarin;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kDefaultMiB = 64;
constexpr int kDefaultRounds = 7;
constexpr std::size_t kWriteBlock = 64 * 1024;
constexpr int kPatternLength = 26;  // printable bytes only: none is filtered or marked

uint8_t pattern(std::size_t i) { return static_cast<uint8_t>('a' + i % kPatternLength); }

struct Pty {
  int master = -1;
  std::string slave_path;
  int slave = -1;
};

Pty open_pty(bool keep_slave) {
  Pty p;
  char name[256];
  if (openpty(&p.master, &p.slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  p.slave_path = name;
  if (!keep_slave) {
    close(p.slave);
    p.slave = -1;
  }
  return p;
}

// The host: writes `total` bytes of the pattern at the master, reading and dropping what the
// terminal sends back (XON and XOFF) so that its direction never fills.
void play_host(int master, std::size_t total) {
  std::vector<uint8_t> block(kWriteBlock);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = pattern(i);
  std::size_t sent = 0;
  char back[256];
  while (sent < total) {
    const std::size_t offset = sent % kPatternLength;
    const std::size_t n = std::min(block.size() - kPatternLength, total - sent);
    const ssize_t w = write(master, block.data() + offset, n);
    if (w > 0) sent += static_cast<std::size_t>(w);
    [[maybe_unused]] ssize_t r = read(master, back, sizeof back);
    if (w <= 0) {
      pollfd p{master, POLLOUT | POLLIN, 0};
      poll(&p, 1, 10);
    }
  }
}

double bare_read(std::size_t total) {
  Pty p = open_pty(true);
  termios t{};
  tcgetattr(p.slave, &t);
  cfmakeraw(&t);
  tcsetattr(p.slave, TCSANOW, &t);
  fcntl(p.master, F_SETFL, O_NONBLOCK);
  const auto start = Clock::now();
  std::thread host(play_host, p.master, total);
  std::vector<uint8_t> buf(4096);
  std::size_t got = 0;
  while (got < total) {
    const ssize_t n = read(p.slave, buf.data(), buf.size());
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  host.join();
  close(p.slave);
  close(p.master);
  return seconds;
}

struct Result {
  double seconds = 0;
  std::size_t wrong = 0;
};

Result through_the_ring(std::size_t total) {
  Pty p = open_pty(false);
  fcntl(p.master, F_SETFL, O_NONBLOCK);
  SimPlatform sim;
  WakeSignal wake;
  SerialLineOptions options;
  options.com1 = p.slave_path;
  std::unique_ptr<SerialPorts> ports = make_serial_ports(options, wake);
  Platform platform{sim.video, sim.keyboard, sim.clock, sim.speaker, *ports, sim.printers, sim.dos_files, sim.machine,
                    sim.clipboard};
  auto sys = std::make_unique<System>(platform);
  Serial& serial = sys->serial;
  serial.serial_select_port();
  serial.apply_flow_levels();
  serial.serial_install();
  serial.rx_flush();

  Result result;
  const auto start = Clock::now();
  std::thread host(play_host, p.master, total);
  std::thread consumer([&] {
    std::size_t got = 0;
    uint8_t expected = pattern(0);
    while (got < total) {
      if (serial.rx_empty()) {
        pollfd w{wake.fd(), POLLIN, 0};
        if (poll(&w, 1, 100) > 0) wake.drain();
        continue;
      }
      if (serial.rx_take() != expected) ++result.wrong;
      expected = expected == pattern(kPatternLength - 1) ? pattern(0) : static_cast<uint8_t>(expected + 1);
      ++got;
    }
  });
  consumer.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  host.join();
  {
    InterruptsOff off(*ports);
    serial.serial_release();
  }
  sys.reset();
  ports.reset();
  close(p.master);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultMiB;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
  const std::size_t total = mib * kMiB;
  std::vector<double> bare, ring;
  std::size_t wrong = 0;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(total / bare_read(total) / 1e6);
    const Result result = through_the_ring(total);
    ring.push_back(total / result.seconds / 1e6);
    wrong += result.wrong;
  }
  auto show = [&](const char* what, std::vector<double>& rates) {
    std::sort(rates.begin(), rates.end());
    std::printf("%-28s median %7.1f MB/s   best %7.1f MB/s\n", what, rates[rates.size() / 2], rates.back());
  };
  show("bare pty read:", bare);
  show("receiver, ring, rx_take:", ring);
  std::printf("%zu bytes out of order or lost\n", wrong);
  return wrong == 0 ? 0 : 1;
}
