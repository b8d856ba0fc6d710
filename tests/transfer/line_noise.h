// One direction of a noisy line, for the transfer tests: each byte is dropped with probability
// `drop`, and one bit of a byte that gets through is flipped with probability `flip`, from a
// seeded generator so that a run can be repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace zarin::test {

class LineNoise {
 public:
  LineNoise(unsigned long long seed, double flip, double drop) : gen_(seed), flip_(flip), drop_(drop) {}

  // What of the byte gets through: nothing, the byte, or the byte with a bit flipped.
  std::optional<uint8_t> pass(uint8_t b) {
    if (chance_(gen_) < drop_) return std::nullopt;
    if (chance_(gen_) < flip_) b = static_cast<uint8_t>(b ^ (1u << (gen_() % 8)));
    return b;
  }
  std::string pass(const char* in, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      if (const std::optional<uint8_t> b = pass(static_cast<uint8_t>(in[i]))) out.push_back(static_cast<char>(*b));
    return out;
  }

 private:
  std::mt19937_64 gen_;
  std::uniform_real_distribution<double> chance_{0.0, 1.0};
  double flip_;
  double drop_;
};

}  // namespace zarin::test
