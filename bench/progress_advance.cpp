// zarin-progress-advance [BLOCKS]: what the progress box costs a transfer that reports every
// block. A loop over BLOCKS blocks of 1024 bytes (each summed, as a transfer's check would be)
// runs without a report and with TransferProgress::advance on the machine's real clock, and the
// time each takes per block is printed with the box's draws.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/system.h"
#include "platform/linux/local_clock.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace zarin;
constexpr uint64_t kBlockBytes = 1024;

template <class Report>
double ns_per_block(uint64_t blocks, const uint8_t* block, Report report) {
  const auto start = std::chrono::steady_clock::now();
  uint32_t sum = 0;
  for (uint64_t i = 0; i < blocks; ++i) {
    for (uint64_t j = 0; j < kBlockBytes; j += 64) sum += block[j];
    report((i + 1) * kBlockBytes);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  if (sum == 1) std::puts("");  // keeps the loop's work
  return took.count() / static_cast<double>(blocks);
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t blocks = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20'000'000;
  SimPlatform sim;
  System sys(sim.platform);
  LocalClock clock;
  TransferProgress progress(clock, sim.video, sys.screen, sys.status, sys.term());
  static uint8_t block[kBlockBytes] = {1};
  double bare = 0, reported = 0;
  for (int round = 0; round < 3; ++round) {  // alternating, the best of each
    const double b = ns_per_block(blocks, block, [](uint64_t) {});
    progress.begin("ZMODEM", true);
    progress.file("bench", blocks * kBlockBytes);
    const double r = ns_per_block(blocks, block, [&](uint64_t done) { progress.advance(done); });
    progress.end("");
    bare = round == 0 || b < bare ? b : bare;
    reported = round == 0 || r < reported ? r : reported;
  }
  std::printf("%llu blocks: %.2f ns per block without reports, %.2f with advance (%+.2f ns), %u draws\n",
              static_cast<unsigned long long>(blocks), bare, reported, reported - bare, progress.draws());
  return 0;
}
