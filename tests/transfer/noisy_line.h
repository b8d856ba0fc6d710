// A noisy line between the system and a far end's program, for the transfer tests of any
// protocol: zarin-noise-proxy (built beside the tests) runs the program on a pty of its own and
// spoils the bytes both ways, seeded, so that a failing transfer can be run again as it was.
// Put through() in front of the program on the exec: line:
//   system on a real line:  RealLine("exec:cd DIR && " + noise.through() + " sz -e f 2>log", ...)
//                           or LrzszPeer's `through` (which includes this)
//   the real program:       command(noise.through() + " bash ...") with messages_on_line, and
//                           `from` set to what the far end says as its transfer starts, so
//                           that the prompt and the command typed into the shell pass whole
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zarin::test {

// zarin-noise-proxy, built beside the tests; empty when it is not there.
inline std::string noise_proxy() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path proxy = self.parent_path() / "zarin-noise-proxy";
  return std::filesystem::exists(proxy) ? proxy.string() : std::string();
}

struct NoisyLine {
  // spoiled: the share of bytes spoiled, half by a flipped bit, half dropped. from: the line
  // is clean until this came from the program (\xHH, \r, \n and \\ as escapes); empty:
  // noisy from the start. messages_on_line: the program's standard error goes onto the line
  // (a shell's prompt, its programs' messages); otherwise where the test's own goes.
  NoisyLine(unsigned seed, double spoiled, std::string from = "", bool messages_on_line = false)
      : seed(seed), spoiled(spoiled), from(std::move(from)), messages_on_line(messages_on_line) {}

  unsigned seed;
  double spoiled;
  std::string from;
  bool messages_on_line;

  // The proxy's command line, to be followed by the program's.
  std::string through() const {
    char noise[512];
    std::snprintf(noise, sizeof noise, "%s --seed %u --flip %g --drop %g", noise_proxy().c_str(), seed, spoiled / 2,
                  spoiled / 2);
    std::string command = noise;
    if (!from.empty()) command += " --from '" + from + "'";  // a test's text holds no quote
    if (messages_on_line) command += " --messages-on-line";
    return command + " --";
  }
};

// Transfers over the noisy line, ZARIN_NOISE_TRANSFERS of them (2 by default) at once, each
// with a seed of its own from `base` on; their results in order.
template <typename Result, typename Transfer>
std::vector<Result> noisy_transfers_at_once(unsigned base, Transfer one) {
  const char* env = std::getenv("ZARIN_NOISE_TRANSFERS");
  const int n = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 2;
  std::vector<Result> results(static_cast<std::size_t>(n));
  std::vector<std::thread> threads;
  constexpr unsigned kSeedStep = 7919;
  for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { results[i] = one(base + static_cast<unsigned>(i) * kSeedStep); });
  for (std::thread& t : threads) t.join();
  return results;
}

}  // namespace zarin::test
