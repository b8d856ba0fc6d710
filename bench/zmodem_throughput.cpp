// zarin-zmodem-throughput [MB [ROUNDS]]: ZMODEM over a pty pair, 20 MB of random bytes and the
// median of 5 rounds by default.
//
// The system's receiver taking lrzsz's sz and its transmitter sending to lrzsz's rz (the
// system on an exec: line, the lrzsz program on the pty's slave side) are timed beside sz to
// rz over the same kind of pair, with the program the system stands in for on the master
// side. A round is the data phase: from the received file's first bytes on the disk until it
// has its whole size (not the session's end, where lrzsz's rz can wait seconds for an "OO"
// that its sender took with it); it counts only when the file arrived whole.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "transfer_bench.h"
#include "transfer/lrzsz_peer.h"

namespace {

using namespace zarin;
using namespace zarin::test;
using namespace zarin::bench;
using zarin::bench::Clock;

constexpr std::size_t kDefaultMb = 20;
constexpr int kDefaultRounds = 5;
constexpr auto kPeerGrace = std::chrono::seconds(120);
constexpr const char* kName = "data.bin";

struct Round {
  double seconds = 0;
  bool whole = false;
};

// Times, on a thread of its own, how long the file at path takes from its first bytes to
// `size` of them.
class SizeWatch {
 public:
  SizeWatch(std::string path, std::size_t size, Clock::time_point)
      : thread_([this, path = std::move(path), size] {
          std::error_code ec;
          std::optional<Clock::time_point> first;
          while (!stop_) {
            const std::uintmax_t now = std::filesystem::file_size(path, ec);
            if (!ec && now > 0 && !first) first = Clock::now();
            if (!ec && now == size) {
              seconds_ = std::chrono::duration<double>(Clock::now() - *first).count();
              return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
        }) {}
  bool done() const { return seconds_ > 0; }
  // The time, once the transfer is over (0: never whole).
  double seconds() {
    stop_ = true;
    thread_.join();
    return seconds_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> seconds_{0};
  std::thread thread_;
};

void fresh(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

// sz in from/ to rz in to/; sz_on_slave as the system's exec: line has it when it receives.
Round lrzsz_pair(const std::string& from, const std::string& to, bool sz_on_slave, const std::string& data) {
  fresh(to);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(1);
  const auto start = Clock::now();
  const pid_t r = spawn({"rz"}, sz_on_slave ? master : slave, !sz_on_slave, to, "/dev/null");
  const pid_t s = spawn({"sz", kName}, sz_on_slave ? slave : master, sz_on_slave, from, "/dev/null");
  SizeWatch watch(to + "/" + kName, data.size(), start);
  close(slave);
  Round round;
  // rz can wait long for an "OO" its sender took with it: once the file is whole it is given
  // a moment to end, then stopped.
  const auto end = Clock::now() + kPeerGrace;
  int status = 0;
  while (waitpid(r, &status, WNOHANG) == 0 && !watch.done() && Clock::now() < end) usleep(200);
  const int rz_status = watch.done() ? 0 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  wait_exit(r, std::chrono::seconds(1));
  round.seconds = watch.seconds();
  wait_exit(s, std::chrono::seconds(1));
  close(master);
  round.whole = rz_status == 0 && read_whole(to + "/" + kName) == data;
  return round;
}

Round sz_to_zarin(const std::string& dir, const std::string& to, const std::string& data) {
  fresh(to);
  std::remove((dir + "/peer.status").c_str());
  const auto start = Clock::now();
  SizeWatch watch(to + "/" + kName, data.size(), start);
  LrzszPeer peer(dir, PeerRole::kSender, LrzszPeer::Program{"(cd from && sz " + std::string(kName) + ")", ""});
  System& sys = peer.sys();
  // sz's first header: its terminal is raw by then.
  peer.line().wait_until([&] { return sys.serial.rx_count() >= 20; }, 10000);
  sys.zmodem.zmodem_receive(to);
  Round round;
  round.seconds = watch.seconds();
  round.whole = sys.zmodem.failure().empty() && read_whole(to + "/" + kName) == data;
  return round;
}

Round zarin_to_rz(const std::string& dir, const std::string& from, const std::string& data) {
  const std::string to = dir + "/to";
  fresh(to);
  std::remove((dir + "/peer.status").c_str());
  const auto start = Clock::now();
  SizeWatch watch(to + "/" + kName, data.size(), start);
  LrzszPeer peer(dir, PeerRole::kReceiver, LrzszPeer::Program{"(cd to && rz)", ""});
  System& sys = peer.sys();
  peer.line().wait_until([&] { return sys.serial.rx_count() >= 20; }, 10000);
  sys.zmodem.zmodem_transmit({from + "/" + kName});
  Round round;
  round.seconds = watch.seconds();
  round.whole = sys.zmodem.failure().empty() && read_whole(to + "/" + kName) == data;
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultMb;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
  SimPlatform home;  // a temporary directory
  const std::string dir = home.dir;
  const std::string from = dir + "/from";
  std::filesystem::create_directories(from);
  std::mt19937 gen(20);
  std::string data(mb * 1000 * 1000, '\0');
  for (char& c : data) c = static_cast<char>(gen() & 0xFF);
  std::ofstream(from + "/" + kName, std::ios::binary) << data;

  Series<Round> series[] = {
      {"sz-to-rz", [&] { return lrzsz_pair(from, dir + "/to", true, data); }, {}},
      {"sz-to-zarin", [&] { return sz_to_zarin(dir, dir + "/to", data); }, {}},
      {"rz-from-sz", [&] { return lrzsz_pair(from, dir + "/to", false, data); }, {}},
      {"zarin-to-rz", [&] { return zarin_to_rz(dir, from, data); }, {}},
  };
  run_rounds(series, rounds, "");
  std::printf("ZMODEM over a pty pair, %zu MB, median of %d rounds (x: file not whole)\n", mb, rounds);
  for (const Series<Round>& s : series) {
    const double m = s.median_seconds();
    std::printf("  %-12s %7.3f s %8.1f MB/s  (", s.name, m, static_cast<double>(data.size()) / 1e6 / m);
    for (const Round& r : s.rounds) std::printf(" %.3f%s", r.seconds, r.whole && r.seconds > 0 ? "" : "x");
    std::printf(" )\n");
  }
  std::printf("ZARIN's receive: %.0f %% of the throughput of sz to rz on the same side; its send: %.0f %%\n",
              per_cent_of(series, 1, 0), per_cent_of(series, 3, 2));
  return 0;
}
