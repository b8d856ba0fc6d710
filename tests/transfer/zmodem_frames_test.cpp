// ZMODEM's frames against byte strings worked out by hand from the framing rules (the CRCs
// checked against the published CRC-16/XMODEM and CRC-32), and the decoder against garbage,
// lost and spoiled bytes: it hands out what was encoded, or an error, never anything else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "transfer/crc16.h"
#include "transfer/crc32.h"
#include "transfer/zmodem_frames.h"

namespace zarin::test {
namespace {

using namespace zmodem;
using Event = ZmodemDecoder::Event;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

TEST(ZmodemCrc, MatchesThePublishedCheckValues) {
  const auto check = bytes("123456789");
  EXPECT_EQ(crc32_of(check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(crc16_step(0, check.data(), check.size()), 0x31C3);
  // Eight bytes at a time give what one at a time gives.
  std::vector<uint8_t> run(100);
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<uint8_t>(i * 73 + 5);
  for (std::size_t n = 0; n <= run.size(); ++n) {
    uint32_t bytewise = kCrc32Start;
    for (std::size_t i = 0; i < n; ++i) bytewise = crc32_feed(bytewise, run[i]);
    EXPECT_EQ(crc32_feed(kCrc32Start, run.data(), n), bytewise) << n;
  }
  // The table form gives what the XMODEM division gives.
  for (std::size_t n = 0; n <= check.size(); ++n) EXPECT_EQ(crc16_step(0, check.data(), n), crc16_of(check.data(), n));
}

TEST(ZmodemEncoder, WritesHeadersAndSubpacketsByteForByte) {
  struct Case {
    const char* what;
    std::function<void(ZmodemEncoder&, std::vector<uint8_t>&)> encode;
    std::string_view line;
  };
  const std::vector<uint8_t> mixed = bytes(std::string_view("@\r\x18\x91" "a\rb", 7));
  const std::vector<uint8_t> controls = {0x01, 0x85, 0x7F, 0x20};
  const Case kCases[] = {
      {"ZRQINIT in hex", [](auto& e, auto& o) { e.hex_header(o, ZmodemHeader::at(kZrqinit, 0)); },
       "**\x18" "B00000000000000\r\x8a\x11"},
      {"ZRINIT in hex, full duplex, overlapped I/O, CRC-32",
       [](auto& e, auto& o) { e.hex_header(o, ZmodemHeader::flags(kZrinit, kCanFdx | kCanOvio | kCanFc32)); },
       "**\x18" "B0100000023be50\r\x8a\x11"},
      {"ZFIN in hex: no XON", [](auto& e, auto& o) { e.hex_header(o, ZmodemHeader::at(kZfin, 0)); },
       "**\x18" "B0800000000022d\r\x8a"},
      {"ZACK in hex: no XON", [](auto& e, auto& o) { e.hex_header(o, ZmodemHeader::at(kZack, 0x10)); },
       "**\x18" "B0310000000f575\r\x8a"},
      {"ZDATA binary CRC-16, XON and XOFF in the position escaped",
       [](auto& e, auto& o) { e.binary_header(o, ZmodemHeader::at(kZdata, 0x1311), false); },
       std::string_view("*\x18" "A\x0a\x18Q\x18S\x00\x00\x31\x8e", 12)},
      {"ZDATA binary CRC-32, least significant byte first",
       [](auto& e, auto& o) { e.binary_header(o, ZmodemHeader::at(kZdata, 0x1311), true); },
       std::string_view("*\x18" "C\x0a\x18Q\x18S\x00\x00\x6f\xc2\x57\x7a", 14)},
      {"ZCRCG CRC-16: CR after @, ZDLE, XON with the 8th bit",
       [&](auto& e, auto& o) { e.subpacket(o, mixed, kZcrcg, false); },
       "@\x18M\x18X\x18\xd1" "a\rb\x18i\x7a\x37"},
      {"ZCRCW CRC-32, then XON", [&](auto& e, auto& o) { e.subpacket(o, mixed, kZcrcw, true); },
       "@\x18M\x18X\x18\xd1" "a\rb\x18k\xd2\x40\x62\x28\x11"},
      {"ZCRCE with every control character escaped",
       [&](auto& e, auto& o) {
         e.set_escape_controls(true);
         e.subpacket(o, controls, kZcrce, false);
       },
       "\x18" "A\x18\xc5\x7f \x18h\xd4\x5d"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ZmodemEncoder e;
    std::vector<uint8_t> out;
    c.encode(e, out);
    EXPECT_EQ(text(out), std::string(c.line));
  }
}

// What the decoder hands out for a line, in order: "H<type>@<position>", "D<frame end><size>",
// "bad header", "bad data", "cancel". Data is expected after ZFILE and ZDATA headers.
struct Decoded {
  std::vector<std::string> events;
  std::vector<std::vector<uint8_t>> data;
};
Decoded decode(const std::vector<uint8_t>& line, std::size_t piece = 1000000) {
  ZmodemDecoder d;
  Decoded out;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t n = std::min(piece, line.size() - at);
    Event e;
    const std::size_t used = d.take(line.data() + at, n, e);
    at += used;
    switch (e) {
      case Event::kNone: break;
      case Event::kHeader:
        out.events.push_back("H" + std::to_string(d.header().type) + "@" + std::to_string(d.header().position()));
        if (data_follows(d.header().type)) d.expect_data();
        break;
      case Event::kData:
        out.events.push_back(std::string("D") + static_cast<char>(d.frame_end()) + std::to_string(d.data().size()));
        out.data.emplace_back(d.data().begin(), d.data().end());
        break;
      case Event::kBadHeader: out.events.push_back("bad header"); break;
      case Event::kBadData: out.events.push_back("bad data"); break;
      case Event::kCancel: out.events.push_back("cancel"); break;
    }
  }
  return out;
}

// Every byte value, from 1 on: a CRC-16 starting at 0 cannot see zero bytes lost from the
// start of a subpacket (a weakness of ZMODEM's CRC-16 frames that CRC-32 ones do not have,
// which is why the receiver asks for CRC-32).
std::vector<uint8_t> all_bytes(int copies) {
  std::vector<uint8_t> v;
  for (int c = 0; c < copies; ++c)
    for (int b = 1; b <= 256; ++b) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// A sender's session: ZFILE and its facts, ZDATA with three subpackets, ZEOF, ZFIN.
std::vector<uint8_t> session_line(bool crc32, bool escape_controls, std::vector<std::vector<uint8_t>>& sent) {
  ZmodemEncoder e;
  e.set_escape_controls(escape_controls);
  std::vector<uint8_t> o;
  sent = {bytes(std::string_view("name\0" "3072 0 0\0", 14)), all_bytes(4), all_bytes(4), all_bytes(4)};
  e.hex_header(o, ZmodemHeader::at(kZrqinit, 0));
  e.binary_header(o, ZmodemHeader::flags(kZfile, kZcbin), crc32);
  e.subpacket(o, sent[0], kZcrcw, crc32);
  e.binary_header(o, ZmodemHeader::at(kZdata, 0), crc32);
  e.subpacket(o, sent[1], kZcrcg, crc32);
  e.subpacket(o, sent[2], kZcrcq, crc32);
  e.subpacket(o, sent[3], kZcrce, crc32);
  e.hex_header(o, ZmodemHeader::at(kZeof, 3072));
  e.hex_header(o, ZmodemHeader::at(kZfin, 0));
  return o;
}

TEST(ZmodemDecoder, TakesBackWhatWasEncodedWhateverThePieces) {
  const std::vector<std::string> kEvents = {"H0@0", "H4@16777216", "Dk14", "H10@0", "Di1024",
                                            "Dj1024", "Dh1024", "H11@3072", "H8@0"};
  for (const bool crc32 : {false, true})
    for (const bool esc : {false, true})
      for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{128}, std::size_t{100000}}) {
        SCOPED_TRACE(std::to_string(crc32) + std::to_string(esc) + " " + std::to_string(piece));
        std::vector<std::vector<uint8_t>> sent;
        std::vector<uint8_t> line = session_line(crc32, esc, sent);
        // Garbage before the first header and flow control anywhere are passed over.
        line.insert(line.begin(), {'r', 'z', '\r', 0x2A, 0x11});
        line.insert(line.begin() + 300, 0x13);
        const Decoded d = decode(line, piece);
        EXPECT_EQ(d.events, kEvents);
        EXPECT_EQ(d.data, sent);
      }
}

TEST(ZmodemDecoder, RefusesWhatIsBadAndFindsTheNextHeader) {
  ZmodemEncoder e;
  std::vector<uint8_t> hex, bin, sub, next;
  e.hex_header(hex, ZmodemHeader::at(kZrpos, 1234));
  e.binary_header(bin, ZmodemHeader::at(kZdata, 0), true);
  e.subpacket(sub, all_bytes(1), kZcrcw, true);
  e.hex_header(next, ZmodemHeader::at(kZeof, 256));
  struct Case {
    const char* what;
    std::vector<uint8_t> line;
    std::vector<std::string> events;
  };
  const auto joined = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  auto flipped_hex = hex;
  flipped_hex[8] ^= 0x01;  // '0' -> '1'
  auto flipped_sub = sub;
  flipped_sub[100] ^= 0x04;
  std::vector<uint8_t> lost_sub(sub.begin(), sub.begin() + 50);
  lost_sub.insert(lost_sub.end(), sub.begin() + 51, sub.end());
  auto bad_escape = sub;
  bad_escape.insert(bad_escape.begin() + 10, {kZdle, 0x05});
  const std::vector<uint8_t> cans = {kZdle, kZdle, kZdle, kZdle, kZdle};
  const Case kCases[] = {
      {"a good hex header", hex, {"H9@1234"}},
      {"a hex digit spoiled", joined({flipped_hex, next}), {"bad header", "H11@256"}},
      {"a header cut short by the next", joined({std::vector<uint8_t>(hex.begin(), hex.begin() + 9), next}),
       {"bad header", "H11@256"}},
      {"a subpacket spoiled", joined({bin, flipped_sub, next}), {"H10@0", "bad data", "H11@256"}},
      {"a byte of a subpacket lost", joined({bin, lost_sub, next}), {"H10@0", "bad data", "H11@256"}},
      {"a bad escape", joined({bin, bad_escape, next}), {"H10@0", "bad data", "H11@256"}},
      {"five CANs", joined({bin, std::vector<uint8_t>(sub.begin(), sub.begin() + 20), cans}), {"H10@0", "bad data", "cancel"}},
      {"too long a subpacket", joined({bin, all_bytes(40), next}), {"H10@0", "bad data", "H11@256"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.line).events, c.events);
  }
}

// Many random spoilings of a session: what the decoder accepts is always what was sent. A
// CRC-16 lets about one spoiled frame in 65536 through, so its rounds are fewer (this seed
// meets none); CRC-32 frames, which the receiver asks for, take many more.
TEST(ZmodemDecoder, NeverAcceptsASpoiledFrame) {
  std::vector<std::vector<uint8_t>> sent;
  for (const bool crc32 : {false, true}) {
    const std::vector<uint8_t> clean = session_line(crc32, false, sent);
    const Decoded good = decode(clean);
    std::mt19937 gen(crc32 ? 7 : 3);
    for (int round = 0; round < (crc32 ? 30000 : 3000); ++round) {
      std::vector<uint8_t> line = clean;
      const int faults = 1 + static_cast<int>(gen() % 3);
      for (int f = 0; f < faults; ++f) {
        const std::size_t at = gen() % line.size();
        switch (gen() % 3) {
          case 0: line[at] ^= static_cast<uint8_t>(1u << (gen() % 8)); break;
          case 1: line.erase(line.begin() + static_cast<std::ptrdiff_t>(at)); break;
          default: line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(gen())); break;
        }
      }
      const Decoded d = decode(line);
      for (std::size_t i = 0; i < d.data.size(); ++i) {
        bool known = false;
        for (const auto& s : sent) known = known || s == d.data[i];
        ASSERT_TRUE(known) << "CRC-32 " << crc32 << ", round " << round << ": " << testing::PrintToString(d.events);
      }
      for (const std::string& ev : d.events) {
        if (ev[0] != 'H') continue;
        ASSERT_NE(std::find(good.events.begin(), good.events.end(), ev), good.events.end()) << ev << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace zarin::test
