// zarin-xmodem-throughput [--only SERIES] [KB [ROUNDS]]: XMODEM-CRC over a pty pair, 300 KB of
// random bytes and the median of 5 rounds by default.
//
// The system's transmitter to lrzsz's rx and lrzsz's sx to the system's receiver (the system on
// an exec: line, the lrzsz program on the pty's slave side) are timed beside sx to rx over the
// same kind of pair, with the program the system stands in for on the master side: sx for the
// first, rx for the second. A round runs from the start of the lrzsz programs to the end of
// the receiving side, and counts only when the file arrived whole. SERIES is one of
// pair-to-rx, zarin-to-rx, pair-from-sx, zarin-from-sx.
//
// rx clears its input right after each answer, and when it ends: a block that comes back too
// fast is lost and costs rx's 6-second time-out, and the answer to the last EOT can be lost as
// rx leaves. Rounds where that happened are marked; a transmitter that never got the answer is
// stopped a second after rx ended, and the round ends where rx did.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pty_rounds.h"
#include "transfer/lrzsz_peer.h"

namespace {

using namespace zarin;
using namespace zarin::test;
using namespace zarin::bench;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDefaultKb = 300;
constexpr int kDefaultRounds = 5;
constexpr auto kPeerGrace = std::chrono::seconds(120);

struct Round {
  double seconds = 0;
  bool whole = false;
  bool retried = false;      // rx timed out at least once (a block or an EOT was lost)
  bool answer_lost = false;  // the transmitter never got the answer to its last EOT
};

std::string padded_to_blocks(const std::string& s) {
  std::string p = s;
  p.resize((s.size() + xmodem::kBlockBytes - 1) / xmodem::kBlockBytes * xmodem::kBlockBytes,
           static_cast<char>(xmodem::kFiller));
  return p;
}

double seconds_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

bool retried(const std::string& log) { return log.find("Retry") != std::string::npos; }

// sx to rx; rx_on_slave as the system's exec: line would have it, else sx there.
Round lrzsz_pair(const std::string& dir, bool rx_on_slave, const std::string& expected) {
  const std::string out = dir + "/pair-got.bin";
  std::remove(out.c_str());
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(1);
  const auto start = Clock::now();
  const pid_t r = spawn({"rx", "-X", "-c", "pair-got.bin"}, rx_on_slave ? slave : master, rx_on_slave, dir,
                        dir + "/pair-rx.log");
  const pid_t s = spawn({"sx", "-X", "pair-sends.bin"}, rx_on_slave ? master : slave, !rx_on_slave, dir,
                        dir + "/pair-sx.log");
  close(slave);
  Round round;
  const int rx_status = wait_exit(r, kPeerGrace);
  round.seconds = seconds_between(start, Clock::now());
  wait_exit(s, std::chrono::milliseconds(500));  // sx may still wait for an answer rx dropped
  close(master);
  round.whole = rx_status == 0 && read_whole(out) == expected;
  round.retried = retried(read_whole(dir + "/pair-rx.log"));
  return round;
}

Round zarin_to_rx(const std::string& dir, const std::string& data, const std::string& expected) {
  std::remove((dir + "/" + LrzszPeer::kReceivedName).c_str());
  std::remove((dir + "/peer.status").c_str());
  std::ofstream(dir + "/zarin-sends.bin", std::ios::binary) << data;
  const auto wall_start = std::chrono::system_clock::now();
  LrzszPeer peer(dir, PeerRole::kReceiver, true);
  peer.stop_once_ended();
  FileSystem& files = peer.line().sim().platform.files;
  const DosResult<int> f = files.open(dir + "/zarin-sends.bin", OpenMode::kRead);
  peer.transfer([&] { peer.sys().xmodem.xmodem_transmit(OpenFile(files, f.value)); });
  const std::optional<int> status = peer.exit_status(kPeerGrace);
  Round round;
  round.answer_lost = peer.stopped();
  // rx ended when its exit status was written.
  struct stat st {};
  stat(peer.status_path().c_str(), &st);
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  round.seconds = std::chrono::duration<double>(written - wall_start).count();
  round.whole = status == 0 && read_whole(peer.received_path()) == expected;
  round.retried = retried(peer.log());
  return round;
}

Round sx_to_zarin(const std::string& dir, const std::string& data, const std::string& expected) {
  std::remove((dir + "/peer.status").c_str());
  const auto start = Clock::now();
  LrzszPeer peer(dir, PeerRole::kSender, true, data);
  peer.wait_ready();
  FileSystem& files = peer.line().sim().platform.files;
  const DosResult<int> f = files.create(dir + "/zarin-got.bin");
  peer.sys().xmodem.xmodem_receive(OpenFile(files, f.value), 'C');
  Round round;
  round.seconds = seconds_between(start, Clock::now());
  round.whole = peer.exit_status(kPeerGrace) == 0 && read_whole(dir + "/zarin-got.bin") == expected &&
                peer.sys().xmodem.xmodem_aborted == 0;
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  int arg = 1;
  if (argc > 2 && std::strcmp(argv[1], "--only") == 0) {
    only = argv[2];
    arg = 3;
  }
  const std::size_t kb = argc > arg ? std::strtoul(argv[arg], nullptr, 10) : kDefaultKb;
  const int rounds = argc > arg + 1 ? std::atoi(argv[arg + 1]) : kDefaultRounds;
  SimPlatform home;  // a temporary directory
  const std::string dir = home.dir;
  std::mt19937 gen(300);
  std::string data(kb * 1000, '\0');
  for (char& c : data) c = static_cast<char>(gen() & 0xFF);
  std::ofstream(dir + "/pair-sends.bin", std::ios::binary) << data;
  const std::string expected = padded_to_blocks(data);

  Series<Round> series[] = {{"pair-to-rx", {}}, {"zarin-to-rx", {}}, {"pair-from-sx", {}}, {"zarin-from-sx", {}}};
  for (int r = 0; r < rounds; ++r) {
    for (Series<Round>& s : series) {
      if (!only.empty() && only != s.name) continue;
      const std::string name = s.name;
      if (name == "pair-to-rx") s.rounds.push_back(lrzsz_pair(dir, true, expected));
      if (name == "zarin-to-rx") s.rounds.push_back(zarin_to_rx(dir, data, expected));
      if (name == "pair-from-sx") s.rounds.push_back(lrzsz_pair(dir, false, expected));
      if (name == "zarin-from-sx") s.rounds.push_back(sx_to_zarin(dir, data, expected));
    }
  }
  std::printf("XMODEM-CRC over a pty pair, %zu KB, median of %d rounds (r: rx timed out, a: answer to EOT lost,\n"
              "x: file not whole)\n", kb, rounds);
  for (const Series<Round>& s : series) {
    if (s.rounds.empty()) continue;
    const double m = s.median_seconds();
    std::printf("  %-14s %7.3f s %9.1f KB/s  (", s.name, m, static_cast<double>(data.size()) / 1000 / m);
    for (const Round& r : s.rounds)
      std::printf(" %.2f%s%s%s", r.seconds, r.retried ? "r" : "", r.answer_lost ? "a" : "", r.whole ? "" : "x");
    std::printf(" )\n");
  }
  auto ratio = [&](int zarin, int pair) {
    const double z = series[zarin].median_seconds();
    return z > 0 ? 100 * series[pair].median_seconds() / z : 0;
  };
  if (only.empty()) {
    std::printf("zarin-to-rx: %.0f %% of the throughput of sx to rx; zarin-from-sx: %.0f %%\n", ratio(1, 0), ratio(3, 2));
  }
  return 0;
}
