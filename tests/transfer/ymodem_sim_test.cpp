// YMODEM on the sim line. A scripted host sends a batch through the receive prompt's "=y":
// hostile names in block 0 are reduced or refused (the refused file's data is taken and
// dropped, and the batch goes on), as are a FIFO and links in the directory; an existing file
// is asked about. Two systems send each
// other batches, on a clean line and on a noisy one (seeded): a file reported whole is the
// file sent, with its exact size and time. The prompts refuse what is no directory or names
// no file, and Ctrl-X cancels with CANs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

#include "sim_line_pair.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

struct Sent {
  std::string header;  // block 0's text: the name, NUL, the size and so on
  std::string data;
  const char* answer = nullptr;  // typed once block 0 has come: to the overwrite question
};

std::string header(const std::string& name, const std::string& data, const std::string& more = " 13333333333 100644") {
  return name + std::string(1, '\0') + std::to_string(data.size()) + more;
}

// A YMODEM sender: on "C" block 0 of the next file (the empty one after the last), on ACK
// and "C" the file's 1K and 128-byte blocks, EOT until it is acknowledged.
class SimYmodemSender : public SimFarEnd {
 public:
  SimYmodemSender(SimSystem& s, std::vector<Sent> files) : SimFarEnd(s), files_(std::move(files)) {}
  bool ended = false;  // the empty block 0 was acknowledged
  int cans_heard = 0;

 private:
  enum class Phase { kHeader, kHeaderSent, kDataStart, kData, kEot };
  void got(uint8_t b) override {
    if (b == xmodem::kCan) ++cans_heard;
    const bool again = b == xmodem::kNak || b == xmodem::kCrcStart;
    switch (phase_) {
      case Phase::kHeader:
        if (b == xmodem::kCrcStart) send_header();
        break;
      case Phase::kHeaderSent:
        if (b == xmodem::kAck) {
          ended = file_ == files_.size();
          phase_ = Phase::kDataStart;
        } else if (again) {
          send_header();
        }
        break;
      case Phase::kDataStart:
        if (b == xmodem::kCrcStart && !ended) {
          phase_ = Phase::kData;
          block_ = 0;
          send_block();
        }
        break;
      case Phase::kData:
        if (b == xmodem::kAck) ++block_;
        if (b == xmodem::kAck || again) send_block();
        break;
      case Phase::kEot:
        if (b == xmodem::kNak) send_later(std::string(1, static_cast<char>(xmodem::kEot)));
        if (b == xmodem::kAck) {
          ++file_;
          phase_ = Phase::kHeader;
        }
        break;
    }
  }
  void send_header() {
    std::string zero = file_ < files_.size() ? files_[file_].header : "";
    zero.resize(xmodem::kBlockBytes, '\0');
    send_later(xmodem_packet(0, zero, true));
    phase_ = Phase::kHeaderSent;
    if (file_ < files_.size() && files_[file_].answer != nullptr && !answered_[file_]) {
      answered_[file_] = true;
      const char* answer = files_[file_].answer;
      s_.sim.machine.at(500'000, [this, answer] { s_.sim.keyboard.type(answer); });
    }
  }
  void send_block() {
    const std::string& data = files_[file_].data;
    const std::vector<std::size_t> sizes = one_k_sizes(data.size());
    if (block_ >= sizes.size()) {
      phase_ = Phase::kEot;
      send_later(std::string(1, static_cast<char>(xmodem::kEot)));
      return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < block_; ++i) at += sizes[i];
    std::string d = data.substr(at, sizes[block_]);
    d.resize(sizes[block_], static_cast<char>(xmodem::kFiller));
    send_later(xmodem_packet(static_cast<uint8_t>(block_ + 1), d, true));
  }

  std::vector<Sent> files_;
  std::map<std::size_t, bool> answered_;
  std::size_t file_ = 0;
  std::size_t block_ = 0;
  Phase phase_ = Phase::kHeader;
};

// A YMODEM receiver that takes whatever comes: "C", then ACK for each block (and "C" after a
// block 0 that names a file, and after EOT), counting the CANs it hears.
class SimYmodemReceiver : public SimFarEnd {
 public:
  explicit SimYmodemReceiver(SimSystem& s) : SimFarEnd(s) { send_later("C"); }
  int blocks = 0;
  std::vector<uint64_t> cans;  // when a CAN came between blocks

 private:
  void got(uint8_t b) override {
    if (buffer_.empty()) {
      if (b == xmodem::kCan) cans.push_back(now());
      if (b == xmodem::kEot) send_later(std::string(1, static_cast<char>(xmodem::kAck)) + "C");
      if (b != xmodem::kSoh && b != xmodem::kStx) return;
    }
    buffer_ += static_cast<char>(b);
    const std::size_t data = buffer_[0] == xmodem::kStx ? xmodem::kLongBlockBytes : xmodem::kBlockBytes;
    if (buffer_.size() < xmodem::kHeaderBytes + data + 2) return;
    const bool names_a_file = buffer_[1] == 0 && buffer_[xmodem::kHeaderBytes] != 0 && blocks_in_file_ == 0;
    blocks_in_file_ = names_a_file ? 1 : blocks_in_file_ + 1;
    ++blocks;
    buffer_.clear();
    send_later(std::string(1, static_cast<char>(xmodem::kAck)) + (names_a_file ? "C" : ""));
  }
  std::string buffer_;
  int blocks_in_file_ = 0;
};

int64_t modified_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

// 13333333333 octal.
constexpr int64_t kSentTime = 013333333333;

TEST(YmodemFromAHost, NamesAreReducedOrRefusedAndAnExistingFileIsAskedAbout) {
  XmodemSim s;
  fs::create_directory(s.sim.path("recv"));
  fs::create_directory(s.sim.path("outside"));
  s.put_file("outside/evil", "kept outside");
  s.put_file("recv/taken", "mine");
  s.put_file("recv/replaced", "old");
  ASSERT_EQ(mkfifo(s.sim.path("recv/pipe").c_str(), 0644), 0);
  fs::create_symlink(s.sim.path("outside/evil"), s.sim.path("recv/link"));
  fs::create_symlink(s.sim.path("outside"), s.sim.path("recv/dirlink"));
  const std::string big = random_bytes(3000, 7);
  SimYmodemSender host(s, {
                              {header("../outside/evil", "from the host"), "from the host"},
                              {header("a\x1b[2Jb", big), big},
                              {header("/etc/name with blanks", big), big},
                              {header("taken", "theirs"), "theirs", "n\r"},
                              {header("C:\\TMP\\replaced", "new content"), "new content", "y\r"},
                              {header("..", "x"), "x"},
                              {header("pipe", "into a FIFO"), "into a FIFO"},
                              {header("link", "through a link"), "through a link"},
                              {header("dirlink", "into a directory"), "into a directory"},
                          });
  s.sim.keyboard.type("recv=y\r");
  s.sys.capture.receive_front_end(false);
  EXPECT_TRUE(host.ended) << s.screen();
  EXPECT_EQ(s.file("outside/evil"), "kept outside");
  EXPECT_EQ(s.file("recv/evil"), "from the host");
  EXPECT_EQ(modified_of(s.sim.path("recv/evil")), kSentTime);
  EXPECT_EQ(s.file("recv/name with blanks"), big);
  EXPECT_EQ(s.file("recv/taken"), "mine");
  EXPECT_EQ(s.file("recv/replaced"), "new content");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(s.sim.path("recv"))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dirlink", "evil", "link", "name with blanks", "pipe", "replaced", "taken"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(s.sim.path("outside")), fs::directory_iterator()), 1);
  EXPECT_TRUE(s.shows("File already exists. Do you want to overwrite it?")) << s.screen();
  EXPECT_EQ(host.cans_heard, 0);
}

TEST(YmodemFromAHost, AFileThatCameShortIsNotMadeUpToItsSize) {
  XmodemSim s;
  SimYmodemSender host(s, {{header("short", std::string(200, 'x')), "12345"}});
  ASSERT_TRUE(s.sys.incoming.choose_directory(""));
  EXPECT_FALSE(s.sys.ymodem.ymodem_receive());
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(s.file("short"), "12345" + std::string(123, '\x1a'));
  EXPECT_NE(modified_of(s.sim.path("short")), kSentTime);
}

// A full disk ends the batch with a cancel; what fitted is kept, without the sender's time.
TEST(YmodemFromAHost, AFullDiskCancelsKeepingWhatFitted) {
  XmodemSim s;
  const std::string big = random_bytes(20000, 4);
  SimYmodemSender host(s, {{header("big", big), big}, {header("next", "x"), "x"}});
  ASSERT_TRUE(s.sys.incoming.choose_directory(""));
  s.sim.files.room = 5000;
  EXPECT_FALSE(s.sys.ymodem.ymodem_receive());
  EXPECT_FALSE(host.ended);
  EXPECT_GE(host.cans_heard, 1);
  const std::string got = s.file("big");
  EXPECT_LE(got.size(), 5000u);
  EXPECT_EQ(got, big.substr(0, got.size()));
  EXPECT_NE(modified_of(s.sim.path("big")), kSentTime);
  EXPECT_EQ(s.file("next"), "");
}

// Ctrl-X in the middle of a file cancels with CANs within a second, Ctrl-F8 ends the program;
// either way what came is kept and the line is put back.
TEST(YmodemFromAHost, CtrlXCancelsAndCtrlF8EndsTheProgramKeepingWhatCame) {
  for (const TypedKey& key : kKeysDuringATransfer) {
    SCOPED_TRACE(key.name);
    XmodemSim s;
    const uint8_t line_setting = s.sys.settings().line_setting();
    const std::string big = random_bytes(20000, 3);
    SimYmodemSender host(s, {{header("big", big), big}});
    ASSERT_TRUE(s.sys.incoming.choose_directory(""));
    constexpr uint64_t kKeyAfterUs = 200'000;
    if (key.press) s.sim.machine.at(kKeyAfterUs, [&] { key.press(s.sim.keyboard); });
    const uint64_t started = s.sim.clock.now_us;
    bool whole = false;
    const bool program_ended = s.ends_program([&] { whole = s.sys.ymodem.ymodem_receive(); });
    EXPECT_EQ(program_ended, key.name == std::string("Ctrl-F8"));
    EXPECT_EQ(whole, key.press == nullptr);
    EXPECT_EQ(host.ended, key.press == nullptr);
    if (key.name == std::string("Ctrl-X")) {
      const std::vector<uint64_t> cans = host.times_of(xmodem::kCan);
      ASSERT_GE(cans.size(), 2u);
      EXPECT_LE(cans.front(), started + kKeyAfterUs + kUsPerSecond);
    }
    const std::string got = s.file("big");
    EXPECT_EQ(got, big.substr(0, got.size()));
    EXPECT_GT(got.size(), 0u);
    EXPECT_EQ(s.sys.settings().line_setting(), line_setting);
    EXPECT_FALSE(s.sys.xmodem.texts_to);
  }
}

TEST(YmodemToAHost, CtrlXCancelsWithCansWithinASecond) {
  XmodemSim s;
  s.put_file("big", random_bytes(60000, 9));
  SimYmodemReceiver host(s);
  constexpr uint64_t kKeyAfterUs = 300'000;
  const uint64_t started = s.sim.clock.now_us;
  s.sim.machine.at(kKeyAfterUs, [&] { s.sim.keyboard.type("\x18"); });
  EXPECT_FALSE(s.sys.ymodem.ymodem_transmit({s.sim.path("big")}));
  EXPECT_GT(host.blocks, 1);
  const std::vector<uint64_t>& cans = host.cans;
  ASSERT_GE(cans.size(), 2u);
  EXPECT_GE(cans.front(), started + kKeyAfterUs);
  EXPECT_LE(cans.front(), started + kKeyAfterUs + kUsPerSecond);
  EXPECT_FALSE(s.sys.xmodem.texts_to);
}

TEST(YmodemPrompts, ANameThatIsNoDirectoryIsRefusedAtTheReceivePrompt) {
  XmodemSim s;
  s.put_file("plain", "x");
  s.sim.keyboard.type("plain=y\r\r");
  s.sys.capture.receive_front_end(false);
  EXPECT_TRUE(s.shows("Not a directory: a batch is received into a directory")) << s.screen();
  EXPECT_EQ(s.sent(), "");
}

TEST(YmodemPrompts, NamesThatNameNoFileAreRefusedAtTheTransmitPrompt) {
  XmodemSim s;
  std::filesystem::create_directory(s.sim.path("adir"));
  s.sim.keyboard.type("nothing*.bin missing adir=y\r\r");
  s.sys.upload.transmit_front_end(false);
  EXPECT_TRUE(s.shows("File not found as specified")) << s.screen();
  EXPECT_EQ(s.sent(), "");
}

// Two systems: the first sends the batch typed at its transmit prompt, the second receives it
// into "recv".
struct Batch {
  std::vector<std::string> names;
  std::vector<std::string> contents;
};

Batch make_batch(PairedSystem& from, const std::vector<std::size_t>& sizes, unsigned seed) {
  Batch b;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    b.names.push_back("file" + std::to_string(i) + ".dat");
    b.contents.push_back(random_bytes(sizes[i], seed + static_cast<unsigned>(i)));
    const std::string path = from.sim.path(b.names.back());
    std::ofstream(path, std::ios::binary) << b.contents.back();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(kSentTime + 60 * i), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  return b;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(YmodemBetweenTwoSystems, ABatchTypedWithAWildcardArrivesWhole) {
  SimLinePair pair(0, 1);
  PairedSystem& sender = pair.side(0);
  PairedSystem& receiver = pair.side(1);
  const Batch b = make_batch(sender, {0, 1, 1023, 1024, 1025, 5000}, 11);
  fs::create_directory(receiver.sim.path("recv"));
  bool received = false;
  pair.run(
      [&](PairedSystem& s) {
        s.sim.keyboard.type("file*.dat=y\r");
        s.sys.upload.transmit_front_end(false);
      },
      [&](PairedSystem& s) {
        ASSERT_TRUE(s.sys.incoming.choose_directory("recv"));
        received = s.sys.ymodem.ymodem_receive();
      });
  ASSERT_EQ(pair.failure(0), "");
  ASSERT_EQ(pair.failure(1), "");
  EXPECT_TRUE(received) << receiver.screen();
  for (std::size_t i = 0; i < b.names.size(); ++i) {
    const std::string got = receiver.sim.path("recv/" + b.names[i]);
    EXPECT_EQ(read_file(got), b.contents[i]) << b.names[i];
    EXPECT_EQ(modified_of(got), kSentTime + static_cast<int64_t>(60 * i)) << b.names[i];
  }
}

// A noisy line: the batch is whole, or it says it is not; a file whose time was set (finished
// as whole) is the file sent, and no file is longer than the one sent.
struct NoiseCase {
  double spoiled;
  unsigned seeds;
};

class YmodemSimNoise : public testing::TestWithParam<NoiseCase> {};

TEST_P(YmodemSimNoise, AFileFinishedAsWholeIsTheFileSent) {
  const NoiseCase c = GetParam();
  int whole = 0;
  int failed = 0;
  for (unsigned seed = 1; seed <= c.seeds; ++seed) {
    SimLinePair pair(c.spoiled, seed);
    PairedSystem& sender = pair.side(0);
    PairedSystem& receiver = pair.side(1);
    const Batch b = make_batch(sender, {2000, 130, 1024}, seed * 10);
    bool received = false;
    bool sent = false;
    std::vector<std::string> paths;
    for (const std::string& n : b.names) paths.push_back(sender.sim.path(n));
    fs::create_directory(receiver.sim.path("recv"));
    pair.run([&](PairedSystem& s) { sent = s.sys.ymodem.ymodem_transmit(paths); },
             [&](PairedSystem& s) {
               ASSERT_TRUE(s.sys.incoming.choose_directory("recv"));
               received = s.sys.ymodem.ymodem_receive();
             });
    ASSERT_EQ(pair.failure(0), "") << "seed " << seed;
    ASSERT_EQ(pair.failure(1), "") << "seed " << seed;
    for (std::size_t i = 0; i < b.names.size(); ++i) {
      const std::string got_path = receiver.sim.path("recv/" + b.names[i]);
      const std::string got = read_file(got_path);
      if (received || modified_of(got_path) == kSentTime + static_cast<int64_t>(60 * i)) {
        EXPECT_EQ(got, b.contents[i]) << "seed " << seed << " " << b.names[i];
      }
      EXPECT_LE(got.size(), b.contents[i].size()) << "seed " << seed << " " << b.names[i];
    }
    if (sent) {
      EXPECT_TRUE(received) << "seed " << seed << receiver.screen();
    }
    (received ? whole : failed) += 1;
  }
  std::printf("[ NOISE    ] YMODEM sim %.1f %%: whole %d, failed %d\n", 100 * c.spoiled, whole, failed);
}

INSTANTIATE_TEST_SUITE_P(SimNoise, YmodemSimNoise, testing::Values(NoiseCase{0.001, 8}, NoiseCase{0.01, 8}),
                         [](const testing::TestParamInfo<NoiseCase>& info) {
                           return info.param.spoiled < 0.005 ? std::string("PointOnePercent") : std::string("OnePercent");
                         });

}  // namespace
}  // namespace zarin::test
