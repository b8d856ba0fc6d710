#include "transfer/ymodem_header.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "transfer/xmodem_protocol.h"

namespace zarin::ymodem {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr unsigned kDecimal = 10;
constexpr unsigned kOctal = 8;

// A number in `base` from `at`, the blanks before it skipped; none when there are no digits
// or it does not fit.
std::optional<uint64_t> read_number(const uint8_t* data, std::size_t n, std::size_t& at, unsigned base) {
  while (at < n && data[at] == kBlank) ++at;
  uint64_t value = 0;
  std::size_t digits = 0;
  for (; at < n && data[at] >= '0' && data[at] < '0' + base; ++at, ++digits) {
    const unsigned d = data[at] - '0';
    if (value > (UINT64_MAX - d) / base) return std::nullopt;
    value = value * base + d;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<IncomingOffer> read_block_zero(const uint8_t* data, std::size_t n) {
  std::size_t at = 0;
  while (at < n && data[at] != 0) ++at;
  if (at == 0) return std::nullopt;
  IncomingOffer offer;
  offer.name.assign(reinterpret_cast<const char*>(data), at);
  ++at;
  offer.size = read_number(data, n, at, kDecimal);
  if (!offer.size) return offer;
  // A time of 0 is a sender's way of giving none.
  const std::optional<uint64_t> modified = read_number(data, n, at, kOctal);
  if (modified && *modified != 0 && *modified <= static_cast<uint64_t>(INT64_MAX)) {
    offer.modified = static_cast<int64_t>(*modified);
  }
  return offer;
}

std::vector<uint8_t> block_zero(const std::string& name, const FileFacts& facts) {
  std::string header = name;
  if (!name.empty()) {
    char fields[64];
    std::snprintf(fields, sizeof fields, "%llu %llo %o", static_cast<unsigned long long>(facts.size),
                  static_cast<unsigned long long>(facts.modified < 0 ? 0 : facts.modified),
                  static_cast<unsigned>(facts.mode));
    header.push_back('\0');
    header += fields;
  }
  // The header ends with a NUL of its own in either size.
  const std::size_t bytes = header.size() < xmodem::kBlockBytes ? xmodem::kBlockBytes : xmodem::kLongBlockBytes;
  std::vector<uint8_t> block(bytes, 0);
  std::copy_n(header.begin(), std::min(header.size(), bytes - 1), block.begin());
  return block;
}

std::vector<uint8_t> end_of_batch() { return block_zero("", {}); }

}  // namespace zarin::ymodem
