// Arbitrary bytes from a telnet server: fed whole and cut at any point they give the same
// port bytes and replies, never more port bytes than were read, and a bounded reply; what the
// codec sends of arbitrary data comes back whole through a codec in the same mode.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/linux/telnet_codec.h"

namespace {

using namespace zarin;
using Bytes = std::vector<uint8_t>;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The longest reply a byte can bring: one option answer per three bytes read, or the far
// port's whole set-up once port control is agreed.
constexpr std::size_t kSetUpBytes = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, std::size_t n) {
  if (n == 0) return 0;
  const std::size_t cut = in[0] % n;
  const uint8_t* bytes = in + 1;
  const std::size_t size = n - 1;

  TelnetCodec whole, split;
  Bytes wire_whole, wire_split, data_whole, data_split;
  whole.start({}, wire_whole);
  split.start({}, wire_split);
  whole.receive(bytes, size, data_whole, wire_whole);
  const std::size_t first = cut < size ? cut : size;
  split.receive(bytes, first, data_split, wire_split);
  split.receive(bytes + first, size - first, data_split, wire_split);
  if (data_whole != data_split || wire_whole != wire_split) fail("a cut changes what is received");
  if (data_whole.size() > size) fail("more port bytes than read");
  if (wire_whole.size() > size + kSetUpBytes * (1 + size / 3)) fail("reply out of bounds");

  // What this end sends, as the server would read it in the same mode.
  Bytes wire;
  whole.encode(bytes, size, wire);
  TelnetCodec peer;
  Bytes ignored, back;
  peer.start({}, ignored);
  if (whole.binary_send()) {
    const Bytes agree = {telnet::kIac, telnet::kWill, telnet::kBinary};
    peer.receive(agree.data(), agree.size(), back, ignored);
  }
  peer.receive(wire.data(), wire.size(), back, ignored);
  if (back != Bytes(bytes, bytes + size)) fail("sent bytes do not come back");
  return 0;
}
