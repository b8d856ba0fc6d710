// ZMODEM on the sim line: the system sending to itself, on a clean line and on one that flips
// and drops bytes both ways (seeded, on the virtual clock): every file the receiver reports
// whole is identical, and a session that fails says why. The cancel keys send the abort and
// the far end gives up on it. A scripted sender offers names a receiver must not take as they
// stand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lrzsz_peer.h"
#include "sim_line_pair.h"
#include "transfer_fixture.h"
#include "transfer/zmodem_frames.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

using namespace zmodem;

constexpr int kReceiver = 0;
constexpr int kTransmitter = 1;

struct Case {
  double spoiled;
  int seeds;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.spoiled == 0 ? "Clean" : info.param.spoiled < 0.005 ? "PointOnePercent" : "OnePercent";
}

class ZmodemSimPair : public testing::TestWithParam<Case> {};

TEST_P(ZmodemSimPair, EveryFileReportedWholeIsIdentical) {
  const Case c = GetParam();
  const std::vector<std::size_t> sizes = {0, 1, 1025, 3000};
  int whole = 0, failed = 0;
  for (int n = 0; n < c.seeds; ++n) {
    const unsigned seed = 900u + static_cast<unsigned>(c.spoiled * 10000) * 100 + static_cast<unsigned>(n);
    SCOPED_TRACE("seed " + std::to_string(seed));
    SimLinePair pair(c.spoiled, seed);
    PairedSystem& rx = pair.side(kReceiver);
    PairedSystem& tx = pair.side(kTransmitter);
    const std::string in = rx.sim.path("in");
    std::filesystem::create_directories(in);
    std::vector<std::string> data, paths;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      data.push_back(random_bytes(sizes[i], seed + static_cast<unsigned>(i)));
      paths.push_back(tx.sim.path("f" + std::to_string(i)));
      std::ofstream(paths.back(), std::ios::binary) << data.back();
    }
    pair.run([&](PairedSystem& s) { s.sys.zmodem.zmodem_receive(in); },
             [&](PairedSystem& s) { s.sys.zmodem.zmodem_transmit(paths); });
    ASSERT_EQ(pair.failure(kReceiver), "");
    ASSERT_EQ(pair.failure(kTransmitter), "");
    const Zmodem& z = rx.sys.zmodem;
    if (c.spoiled == 0) {
      EXPECT_EQ(z.failure(), "");
      EXPECT_EQ(tx.sys.zmodem.failure(), "");
    }
    // Files are received in order: those reported whole come first.
    ASSERT_LE(z.files_done(), sizes.size());
    for (std::size_t i = 0; i < z.files_done(); ++i) {
      EXPECT_TRUE(read_whole(in + "/f" + std::to_string(i)) == data[i]) << "file " << i << " reported whole";
    }
    if (z.failure().empty()) {
      EXPECT_EQ(z.files_done(), sizes.size());
      ++whole;
    } else {
      ++failed;
      std::printf("receiver: %s; transmitter: %s; %u files\n", z.failure().c_str(), tx.sys.zmodem.failure().c_str(), z.files_done());
    }
  }
  std::printf("[ NOISE    ] zmodem zarin -> zarin %.1f %% spoiled: %d sessions whole, %d failed honestly\n",
              100 * c.spoiled, whole, failed);
}

INSTANTIATE_TEST_SUITE_P(SimNoise, ZmodemSimPair,
                         testing::Values(Case{0, 1}, Case{0.001, 4}, Case{0.01, 4}), case_name);

// A cancel key typed at either end: that end sends eight CANs and eight backspaces, the other
// gives up on them; neither waits out a time-out.
TEST(ZmodemSimCancel, EitherEndsKeyAbortsBoth) {
  for (const int cancelling : {kReceiver, kTransmitter}) {
    for (const char* key : {"\x18", "\x03"}) {
      SCOPED_TRACE(std::to_string(cancelling) + (key[0] == 0x18 ? " Ctrl-X" : " Ctrl-C"));
      SimLinePair pair(0, 1);
      PairedSystem& rx = pair.side(kReceiver);
      PairedSystem& tx = pair.side(kTransmitter);
      const std::string path = tx.sim.path("f");
      std::ofstream(path, std::ios::binary) << random_bytes(2000, 5);
      pair.side(cancelling).sim.keyboard.type(key);
      pair.run([&](PairedSystem& s) { s.sys.zmodem.zmodem_receive(rx.sim.path("")); },
               [&](PairedSystem& s) { s.sys.zmodem.zmodem_transmit({path}); });
      const std::string sent = pair.side(cancelling).port().sent_text();
      EXPECT_NE(sent.find(std::string(8, '\x18') + std::string(8, '\x08')), std::string::npos);
      EXPECT_EQ(pair.side(cancelling).sys.zmodem.failure(), "cancelled from the keyboard");
      EXPECT_EQ(pair.side(1 - cancelling).sys.zmodem.failure(), "cancelled by the far end");
      EXPECT_LT(pair.elapsed_us(), 1'000'000u);
    }
  }
}

// A sender the test plays: it offers the names in turn (the next on the receiver's ZRINIT
// after a ZSKIP or a file's end), sends "hello" for each file asked for, and ends with ZFIN
// and "OO".
class ScriptedSender : public SimFarEnd {
 public:
  ScriptedSender(SimSystem& s, std::vector<std::string> names) : SimFarEnd(s), names_(std::move(names)) {}
  std::vector<std::string> skipped;  // names answered with ZSKIP
  std::vector<std::string> written;  // names asked for

 protected:
  void got(uint8_t b) override {
    ZmodemDecoder::Event e;
    decoder_.take(&b, 1, e);
    if (e != ZmodemDecoder::Event::kHeader) return;
    const ZmodemHeader h = decoder_.header();
    std::vector<uint8_t> out;
    if (h.type == kZrinit) {
      if (at_ < names_.size()) {
        const std::string& n = names_[at_];
        std::vector<uint8_t> info(n.begin(), n.end());
        for (const char c : std::string("\0" "5\0", 3)) info.push_back(static_cast<uint8_t>(c));
        encoder_.binary_header(out, ZmodemHeader::flags(kZfile, kZcbin), true);
        encoder_.subpacket(out, info, kZcrcw, true);
      } else {
        encoder_.hex_header(out, ZmodemHeader::at(kZfin, 0));
      }
    } else if (h.type == kZskip) {
      skipped.push_back(names_[at_++]);
    } else if (h.type == kZrpos) {
      written.push_back(names_[at_++]);
      const std::string hello = "hello";
      encoder_.binary_header(out, ZmodemHeader::at(kZdata, 0), true);
      encoder_.subpacket(out, std::vector<uint8_t>(hello.begin(), hello.end()), kZcrce, true);
      encoder_.binary_header(out, ZmodemHeader::at(kZeof, 5), true);
    } else if (h.type == kZfin) {
      out = {'O', 'O'};
    }
    if (!out.empty()) send_later(std::string(out.begin(), out.end()));
  }

 private:
  std::vector<std::string> names_;
  std::size_t at_ = 0;
  ZmodemEncoder encoder_;
  ZmodemDecoder decoder_;
};

TEST(ZmodemSimNames, ANameThatLeadsOutOfTheDirectoryIsNeverWrittenThere) {
  StartedSystem s;
  const std::string dir = s.sim.path("in");
  std::filesystem::create_directories(dir);
  ScriptedSender host(s, {"..", "../x", "ok.txt"});
  s.sys.zmodem.zmodem_receive(dir);
  EXPECT_EQ(s.sys.zmodem.failure(), "");
  ASSERT_FALSE(host.skipped.empty());
  EXPECT_EQ(host.skipped[0], "..");
  EXPECT_FALSE(std::filesystem::exists(s.sim.path("x")));  // beside the directory, not in it
  EXPECT_EQ(read_whole(dir + "/ok.txt"), "hello");
  EXPECT_EQ(host.written.back(), "ok.txt");
  // Below the progress box, whose rows the transfer's own lines scroll under.
  std::string screen;
  for (int r = 0; r < 24; ++r) screen += s.row_text(r) + "\n";
  EXPECT_NE(screen.find("ZMODEM: .. skipped: "), std::string::npos) << screen;
}

}  // namespace
}  // namespace zarin::test

namespace zarin::test {
namespace {

// A receiver the test plays: ZRINIT on the sender's ZRQINIT, ZRPOS 0 for every file offered,
// ZRINIT after each file's ZEOF, ZFIN for ZFIN. What it got: each file's name and data.
class ScriptedReceiver : public SimFarEnd {
 public:
  explicit ScriptedReceiver(SimSystem& s) : SimFarEnd(s) {}
  std::vector<std::pair<std::string, std::string>> files;
  bool over = false;  // the sender said "OO"

 protected:
  void got(uint8_t b) override {
    if (finished_ && b == 'O') over = true;
    ZmodemDecoder::Event e;
    decoder_.take(&b, 1, e);
    std::vector<uint8_t> out;
    if (e == ZmodemDecoder::Event::kData) {
      const auto d = decoder_.data();
      if (in_file_info_) {
        files.emplace_back(std::string(reinterpret_cast<const char*>(d.data())), "");
        in_file_info_ = false;
        encoder_.hex_header(out, ZmodemHeader::at(kZrpos, 0));
      } else {
        files.back().second.append(d.begin(), d.end());
      }
    } else if (e == ZmodemDecoder::Event::kHeader) {
      const ZmodemHeader h = decoder_.header();
      if (data_follows(h.type)) decoder_.expect_data();
      in_file_info_ = h.type == kZfile;
      if (h.type == kZrqinit || h.type == kZeof) {
        encoder_.hex_header(out, ZmodemHeader::flags(kZrinit, kCanFdx | kCanOvio | kCanFc32));
      } else if (h.type == kZfin) {
        finished_ = true;
        encoder_.hex_header(out, ZmodemHeader::at(kZfin, 0));
      }
    }
    if (!out.empty()) send_later(std::string(out.begin(), out.end()));
  }

 private:
  bool in_file_info_ = false;
  bool finished_ = false;
  ZmodemEncoder encoder_;
  ZmodemDecoder decoder_;
};

TEST(ZmodemPrompts, EqualsZAtTheReceivePromptTakesTheFilesIntoTheDirectoryNamed) {
  struct Case {
    const char* typed;
    const char* lands_in;
  };
  const Case kCases[] = {{"in=z", "in/"}, {"in=Z", "in/"}, {"=z", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    Transfers s;
    std::filesystem::create_directories(s.sim.path("in"));
    ScriptedSender host(s, {"ok.txt"});
    s.command(PcKey::kCtrlF3, std::string(c.typed) + "\r");
    EXPECT_EQ(s.file(std::string(c.lands_in) + "ok.txt"), "hello");
    EXPECT_EQ(s.sys.zmodem.failure(), "");
  }
}

TEST(ZmodemPrompts, EqualsZAtTheTransmitPromptSendsEveryNameTyped) {
  Transfers s;
  s.write_file("a.txt", "first");
  s.write_file("b.txt", std::string(3000, 'b'));
  ScriptedReceiver host(s);
  s.command(PcKey::kCtrlF4, "a.txt b.txt=z\r");
  ASSERT_EQ(host.files.size(), 2u);
  EXPECT_EQ(host.files[0], std::make_pair(std::string("a.txt"), std::string("first")));
  EXPECT_EQ(host.files[1], std::make_pair(std::string("b.txt"), std::string(3000, 'b')));
  EXPECT_TRUE(host.over);
  EXPECT_EQ(s.sys.zmodem.failure(), "");
}

// The emulator hands the host's headers over: a sender's ZRQINIT starts a receive into the
// current directory, a receiver's ZRINIT the transmit prompt, whose names go by ZMODEM.
TEST(ZmodemHostStart, ASendersRequestReceivesAndAReceiversOpensThePrompt) {
  {
    StartedSystem s;
    ScriptedSender host(s, {"ok.txt"});
    s.sys.transfers.host_zmodem(true);
    EXPECT_EQ(s.file("ok.txt"), "hello");
  }
  {
    StartedSystem s;
    s.write_file(s.sim.path("a.txt"), "first");
    ScriptedReceiver host(s);
    s.sim.keyboard.type("a.txt\r");
    s.sys.transfers.host_zmodem(false);
    ASSERT_EQ(host.files.size(), 1u);
    EXPECT_EQ(host.files[0].second, "first");
  }
}

}  // namespace
}  // namespace zarin::test
