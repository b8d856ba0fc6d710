// The serial device's reading of the tty's error marks: FF FF is a data FF, FF 00 x is x
// received with an error, also when a mark is split between two reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/line_link.h"

namespace zarin {
namespace {

struct Received {
  std::string bytes;
  std::vector<uint8_t> status;
};

Received decode_all(LineLink& link, const std::vector<std::string>& reads) {
  Received r;
  RxChunk chunk;
  for (const std::string& data : reads) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    if (!link.decode(p, data.size(), chunk)) {
      r.bytes += data;
      r.status.insert(r.status.end(), data.size(), kLsrDataReady);
      continue;
    }
    r.bytes.append(chunk.bytes.begin(), chunk.bytes.end());
    r.status.insert(r.status.end(), chunk.status.begin(), chunk.status.end());
  }
  return r;
}

struct MarkCase {
  std::vector<std::string> reads;
  std::string bytes;
  std::vector<uint8_t> status;
};

class DeviceMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(DeviceMarks, TurnsMarksIntoBytesWithLineStatus) {
  const MarkCase& c = GetParam();
  auto link = make_device_link("/dev/null-device");
  const Received r = decode_all(*link, c.reads);
  EXPECT_EQ(r.bytes, c.bytes);
  EXPECT_EQ(r.status, c.status);
}

// Without parity on the line an error can only be a framing error.
constexpr uint8_t kOk = kLsrDataReady;
constexpr uint8_t kBad = kLsrDataReady | kLsrFraming;

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceMarks,
    testing::Values(MarkCase{{"plain"}, "plain", {kOk, kOk, kOk, kOk, kOk}},
                    MarkCase{{std::string("a\xFF\xFF" "b")}, "a\xFF" "b", {kOk, kOk, kOk}},
                    MarkCase{{std::string("a\xFF\0x", 4)}, "ax", {kOk, kBad}},
                    MarkCase{{std::string("\xFF\0\0", 3)}, std::string(1, '\0'), {kBad}},
                    MarkCase{{"a\xFF", std::string("\0y", 2)}, "ay", {kOk, kBad}},
                    MarkCase{{"\xFF", std::string("\0", 1), "z"}, "z", {kBad}},
                    MarkCase{{"\xFF", "\xFF"}, "\xFF", {kOk}}));

}  // namespace
}  // namespace zarin
