// zarin-ymodem-throughput [--only SERIES] [KB [ROUNDS]]: YMODEM over a pty pair, 3000 KB of
// random bytes in one file and the median of 5 rounds by default.
//
// The system's transmitter to lrzsz's rb and lrzsz's sb to the system's receiver (the system
// on an exec: line, the lrzsz program on the pty's slave side) are timed beside sb to rb over
// the same kind of pair, with the program the system stands in for on the master side. A round
// runs from the start of the lrzsz programs to the end of the receiving side, and counts only
// when the file arrived whole, of its exact size. SERIES is one of pair-to-rb, zarin-to-rb,
// pair-from-sb, zarin-from-sb.
#include <pty.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "transfer_bench.h"
#include "transfer/lrzsz_peer.h"

namespace {

using namespace zarin;
using namespace zarin::test;
using namespace zarin::bench;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDefaultKb = 3000;
constexpr int kDefaultRounds = 5;
constexpr auto kPeerGrace = std::chrono::seconds(120);
constexpr const char* kName = "batch.bin";

struct Round {
  double seconds = 0;
  bool whole = false;
};


// A directory to send from (holding the file) and one to receive into, both fresh.
struct Places {
  std::string from, to;
  Places(const std::string& dir, const std::string& data) : from(dir + "/from"), to(dir + "/to") {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(from);
    std::filesystem::create_directories(to);
    std::ofstream(from + "/" + kName, std::ios::binary) << data;
  }
  bool arrived(const std::string& data) const { return read_whole(to + "/" + kName) == data; }
};

// sb to rb; rb_on_slave as the system's exec: line would have it, else sb there.
Round lrzsz_pair(const std::string& dir, bool rb_on_slave, const std::string& data) {
  const Places places(dir, data);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(1);
  const auto start = Clock::now();
  const pid_t r = spawn({"rb"}, rb_on_slave ? slave : master, rb_on_slave, places.to, dir + "/pair-rb.log");
  const pid_t s = spawn({"sb", kName}, rb_on_slave ? master : slave, !rb_on_slave, places.from, dir + "/pair-sb.log");
  close(slave);
  Round round;
  const int rb_status = wait_exit(r, kPeerGrace);
  round.seconds = seconds_between(start, Clock::now());
  wait_exit(s, std::chrono::milliseconds(500));
  close(master);
  round.whole = rb_status == 0 && places.arrived(data);
  return round;
}

Round zarin_to_rb(const std::string& dir, const std::string& data) {
  const Places places(dir, data);
  const auto wall_start = std::chrono::system_clock::now();
  LrzszPeer peer(places.to, PeerRole::kReceiver, LrzszPeer::Typed{"rb"});
  peer.stop_once_ended(std::chrono::seconds(8));
  peer.transfer([&] { peer.sys().ymodem.ymodem_transmit({places.from + "/" + kName}); });
  const std::optional<int> status = peer.exit_status(kPeerGrace);
  Round round;
  // rb ended when its exit status was written.
  round.seconds = seconds_until_written(peer.status_path(), wall_start);
  round.whole = status == 0 && places.arrived(data);
  return round;
}

Round sb_to_zarin(const std::string& dir, const std::string& data) {
  const Places places(dir, data);
  const auto start = Clock::now();
  LrzszPeer peer(places.from, PeerRole::kSender, LrzszPeer::Typed{std::string("sb ") + kName});
  peer.sys().incoming.choose_directory(places.to);
  const bool whole = peer.sys().ymodem.ymodem_receive();
  Round round;
  round.seconds = seconds_between(start, Clock::now());
  round.whole = whole && peer.exit_status(kPeerGrace) == 0 && places.arrived(data);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [only, kb, rounds] = arguments(argc, argv, kDefaultKb, kDefaultRounds);
  SimPlatform home;  // a temporary directory
  const std::string dir = home.dir;
  const std::string data = bench_data(kb, 3000);

  Series<Round> series[] = {
      {"pair-to-rb", [&] { return lrzsz_pair(dir, true, data); }, {}},
      {"zarin-to-rb", [&] { return zarin_to_rb(dir, data); }, {}},
      {"pair-from-sb", [&] { return lrzsz_pair(dir, false, data); }, {}},
      {"zarin-from-sb", [&] { return sb_to_zarin(dir, data); }, {}},
  };
  run_rounds(series, rounds, only);
  std::printf("YMODEM over a pty pair, %zu KB, median of %d rounds (x: file not whole)\n", kb, rounds);
  for (const Series<Round>& s : series) {
    if (s.rounds.empty()) continue;
    const double m = s.median_seconds();
    std::printf("  %-14s %7.3f s %7.2f MB/s  (", s.name, m, static_cast<double>(data.size()) / 1e6 / m);
    for (const Round& r : s.rounds) std::printf(" %.2f%s", r.seconds, r.whole ? "" : "x");
    std::printf(" )\n");
  }
  if (only.empty()) {
    std::printf("zarin-to-rb: %.0f %% of the throughput of sb to rb; zarin-from-sb: %.0f %%\n",
                per_cent_of(series, 1, 0), per_cent_of(series, 3, 2));
  }
  return 0;
}
